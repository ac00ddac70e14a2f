/*
 * Holds a relation: a type, a value, an ordered list of references, a subtype per reference, an
 * application string and a found-data pointer. Every reference in the list has the relation
 * registered as its dependent, and adding, removing, destroying and reading all keep that
 * registration in step with the list. New reference lists are checked through ReferenceCombination
 * before anything changes. Dimension types get their value from a temporary solver; the other
 * geometric types are tested by reducing each reference to a point, line or plane. The XML form
 * writes the type, the value, an optional application string and one RelRef element per reference
 * with its subtype.
 */
#include "model/relations/Relation.h"

#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/LinesAndPlanes.h"
#include "core/maths/Position.h"
#include "core/maths/Tolerance.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/persist/ObjectReaders.h"
#include "core/persist/XMLIO.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceCombination.h"
#include "model/relations/RelationEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace QEL {

namespace {

// Returned by GetEffectiveGeomType for a boundary subtype;
// IsReferenceRelationSubtypeCombinationValid accepts it for every relation type.
constexpr int s_effectiveEntity = 500;
// Returned for a centre or axis subtype on geometry that has no centre or axis; the switch in
// IsReferenceRelationSubtypeCombinationValid rejects it.
constexpr int s_effectiveUnusable = 503;

// Depends on the dimension types forming one contiguous run of RelationType from Distance to
// MinorRadius; a type added outside that run is not measured.
bool IsDimensionType(RelationType type)
{
    return type >= RelationTypeDistance && type <= RelationTypeMinorRadius;
}

bool IsOneOfClasses(int classCode, std::initializer_list<int> classes)
{
    return std::find(classes.begin(), classes.end(), classCode) != classes.end();
}

// A reference's geometry reduced to what the satisfaction tests measure.
enum MeasuringKind { MeasuringNone, MeasuringPoint, MeasuringLine, MeasuringPlane };

// The kind decides which of the other fields the tests use. Points use location; lines and planes
// use location with direction, the axis for a line and the normal for a plane; radius is used by
// the tangency and equal-radius tests.
struct MeasuringGeometry {
    MeasuringKind kind = MeasuringNone;
    Vec location;
    Dir direction;
    double radius = 0.0;
};

// A null reference, or geometry of any class not listed, gives MeasuringNone, which every test
// treats as not measurable. An instanced reference is read through its instance's transform, so
// relations between instances compare placed geometry.
MeasuringGeometry ReadMeasuringGeometry(Reference* reference)
{
    MeasuringGeometry geometry;
    if (!reference)
        return geometry;
    Position location;
    Position axis;
    double radius = 0.0;
    Instance* instance = reference->GetInstance();
    const int classCode = GetStandardGeometry(reference->GetEntityTag(), nullptr,
                                              instance ? &instance->GetXform() : nullptr, &location,
                                              &axis, &radius, nullptr, nullptr);
    geometry.location = Vec(location.x, location.y, location.z);
    geometry.direction = Dir(axis.x, axis.y, axis.z);
    geometry.radius = radius;
    // Circles and spheres reduce to their centre, and cylinders and cones to their axis; the
    // radius the kernel reports is kept alongside.
    if (IsOneOfClasses(classCode, {KernelClassPoint, KernelClassCircle, KernelClassSphere}))
        geometry.kind = MeasuringPoint;
    else if (IsOneOfClasses(classCode, {KernelClassLine, KernelClassCylinder, KernelClassCone}))
        geometry.kind = MeasuringLine;
    else if (classCode == KernelClassPlane)
        geometry.kind = MeasuringPlane;
    return geometry;
}

// The distance between two measuring geometries; -1.0 when it is not measurable.
double GetGeometryDistance(const MeasuringGeometry& a, const MeasuringGeometry& b)
{
    if (a.kind == MeasuringNone || b.kind == MeasuringNone)
        return -1.0;
    // Relies on the enum order None, Point, Line, Plane: low is the simpler kind, so each pair of
    // kinds is handled once, whatever order a and b come in.
    const MeasuringGeometry& low = a.kind <= b.kind ? a : b;
    const MeasuringGeometry& high = a.kind <= b.kind ? b : a;
    switch (low.kind) {
        case MeasuringPoint:
            if (high.kind == MeasuringPoint)
                return (a.location - b.location).Length();
            if (high.kind == MeasuringLine)
                return GetPointLineDistance(low.location, high.location, high.direction);
            return GetPointPlaneDistance(low.location, high.location, high.direction);
        case MeasuringLine:
            if (high.kind == MeasuringLine)
                return GetLineLineDistance(a.location, a.direction, b.location, b.direction);
            // A line whose direction is perpendicular to the plane's normal runs parallel to the
            // plane, so one point of the line gives the distance; any other line meets the plane
            // and gets -1.0.
            return ArePerpendicular(low.direction, high.direction)
                       ? GetPointPlaneDistance(low.location, high.location, high.direction)
                       : -1.0;
        default:
            // Two planes: from the first reference's plane point to the second plane.
            return AreParallel(a.direction, b.direction)
                       ? GetPointPlaneDistance(a.location, b.location, b.direction)
                       : -1.0;
    }
}

bool AreGeometriesParallel(const MeasuringGeometry& a, const MeasuringGeometry& b)
{
    // Points have no direction, so a point in either argument never counts as parallel or
    // perpendicular.
    if (a.kind < MeasuringLine || b.kind < MeasuringLine)
        return false;
    // For a line and a plane the plane's direction is its normal: the line is parallel to the
    // plane when it is perpendicular to the normal, and AreGeometriesPerpendicular inverts the
    // test in the same way.
    if (a.kind != b.kind)
        return a.direction.IsPerpendicular(b.direction);
    return a.direction.IsParallel(b.direction);
}

bool AreGeometriesPerpendicular(const MeasuringGeometry& a, const MeasuringGeometry& b)
{
    if (a.kind < MeasuringLine || b.kind < MeasuringLine)
        return false;
    if (a.kind != b.kind)
        return a.direction.IsParallel(b.direction);
    return a.direction.IsPerpendicular(b.direction);
}

bool AreRelationGeometriesCoincident(const MeasuringGeometry& a, const MeasuringGeometry& b)
{
    // The -1.0 of an unmeasurable pair fails the distance test. A point needs only to lie on the
    // other geometry; two lines or two planes must also be parallel, so crossing lines at distance
    // 0 do not coincide.
    return std::fabs(GetGeometryDistance(a, b)) < s_linearTolerance &&
           (a.kind == MeasuringPoint || b.kind == MeasuringPoint || AreGeometriesParallel(a, b));
}

bool AreGeometriesTangent(const MeasuringGeometry& a, const MeasuringGeometry& b)
{
    const double distance = GetGeometryDistance(a, b);
    // Catches the -1.0 of an unmeasurable pair, and nothing else, since a measured distance is
    // never negative.
    if (distance < -s_linearTolerance)
        return false;
    // Two planes are never tangent; without a point, a line must be involved and must be parallel
    // to the other geometry.
    if (a.kind != MeasuringPoint && b.kind != MeasuringPoint) {
        if (a.kind != MeasuringLine && b.kind != MeasuringLine)
            return false;
        if (!AreGeometriesParallel(a, b))
            return false;
    }
    // External or internal contact. For two cylinders with parallel axes and radii 3 and 1, axes 4
    // apart give |3+1-4| = 0, and axes 2 apart give ||3-1|-2| = 0; both count as tangent.
    return std::fabs(a.radius + b.radius - distance) < s_linearTolerance ||
           std::fabs(std::fabs(a.radius - b.radius) - distance) < s_linearTolerance;
}

// The relation's references sorted by interaction-wide id, for a comparison that does not
// depend on the order in which they were given.
std::vector<Reference*> SortedById(const std::vector<Reference*>& references)
{
    std::vector<Reference*> sorted = references;
    std::sort(sorted.begin(), sorted.end(), [](Reference* a, Reference* b) {
        return TaggedEntityIdLessThan()(UpcastEntity(a), UpcastEntity(b));
    });
    return sorted;
}

}  // namespace

Relation::Relation(Interaction* interaction, RelationType type, double value)
    : SavedObject(interaction), m_relationType(type), m_value(value)
{
    SetType(ObjectTypeRelation);
    // Most relations hold one or two references.
    m_references.reserve(2);
    if (interaction)
        RecordCreated();
}

Relation::Relation(Interaction* interaction, RelationType type, std::vector<Reference*>& references)
    : SavedObject(interaction), m_relationType(type), m_value(0.0)
{
    SetType(ObjectTypeRelation);
    m_references.reserve(references.size());
    for (Reference* reference : references) {
        m_references.push_back(reference);
        // Create has already refused null entries, so this constructor does not test for them.
        reference->AddDependent(this);
    }
    if (interaction)
        RecordCreated();
    bool measured = false;
    // Replaces m_value with the measured value, which is 0.0 for any type that is not a dimension
    // or cannot be measured; the value passed to the other constructor is not used here.
    MeasureRelationValueAndValidate(m_value, measured);
}

Relation::~Relation() = default;

QEL_INSTALL_ENTITY_CASTS(Relation)
QEL_INSTALL_OBJECT_READER(Relation)

// ---- Creation ------------------------------------------------------------------------------

Relation* Relation::Create(Interaction* interaction, RelationType type,
                           std::vector<Reference*>& references, EntityFactsMemo* memo)
{
    // Checks both the absence of nulls and the combination before any object exists, so a refused
    // call leaves no dependents registered.
    if (!interaction || std::count(references.begin(), references.end(), nullptr) != 0 ||
        !IsReferenceCombinationValid(references, type, memo))
        return nullptr;
    Relation* relation = new Relation(interaction, type, references);
    relation->AddToInteraction();
    return relation;
}

Relation* Relation::CreateUnary(Interaction* interaction, RelationType type, Reference* reference)
{
    std::vector<Reference*> references{reference};
    return Create(interaction, type, references);
}

Relation* Relation::CreateBinary(Interaction* interaction, RelationType type, Reference* first,
                                 Reference* second)
{
    std::vector<Reference*> references{first, second};
    return Create(interaction, type, references);
}

Relation* Relation::CreateFromXML(Interaction* interaction, XMLIO& xmlio)
{
    if (!xmlio.IsReading())
        return nullptr;
    // Type and value are placeholders that DoIO overwrites; the relation joins the interaction
    // only after the whole element has been read.
    Relation* relation = new Relation(interaction, RelationTypeFixed, 0.0);
    if (!relation->DoIO(xmlio)) {
        relation->Destroy();
        return nullptr;
    }
    relation->AddToInteraction();
    return relation;
}

Relation* Relation::TestCreateInvalid(int kind, Interaction* interaction, RelationType type,
                                      double value, Reference* first, Reference* second)
{
    Relation* relation = new Relation(interaction, type, value);
    for (Reference* reference : {first, second})
        if (reference)
            relation->AddReference(reference);
    if (kind == 1)
        relation->SetType(ObjectTypeUnknown);
    else if (kind == 2) {
        relation->m_references.push_back(reinterpret_cast<Reference*>(interaction));
        relation->m_references.push_back(nullptr);
    }
    return relation;
}

void Relation::TestDestroyInvalid(int kind)
{
    if (kind == 2)
        m_references.resize(m_references.size() >= 2 ? m_references.size() - 2 : 0);
    for (Reference* reference : m_references)
        if (reference)
            reference->RemoveDependent(this);
    TaggedEntity::Destroy();
}

// ---- Accessors -----------------------------------------------------------------------------

void Relation::SetValue(double value)
{
    // An unchanged value records no modification; the comparison is exact.
    if (value == m_value)
        return;
    RecordModified();
    m_value = value;
}

bool Relation::SetApplicationString(const char* text)
{
    // Null and an empty string are stored alike, and GetApplicationString gives back null for
    // both.
    const std::string next = text ? text : "";
    if (next != m_applicationString) {
        RecordModified();
        m_applicationString = next;
    }
    return true;
}

const char* Relation::GetApplicationString() const
{
    return m_applicationString.empty() ? nullptr : m_applicationString.c_str();
}

Reference* Relation::GetReference(int index) const
{
    return index >= 0 && index < GetNumReferences() ? m_references[index] : nullptr;
}

RelationSubtype Relation::GetRelationSubtype(Reference* reference) const
{
    auto found = m_subtypes.find(reference);
    // A reference with no entry, including one the relation does not hold, answers Boundary, which
    // is why SetSubtypeEntry stores no entry for it.
    return found != m_subtypes.end() ? found->second : RelationSubtypeBoundary;
}

void Relation::SetSubtypeEntry(Reference* reference, RelationSubtype subtype)
{
    if (subtype == RelationSubtypeBoundary)
        m_subtypes.erase(reference);
    else
        m_subtypes[reference] = subtype;
}

bool Relation::SetRelationSubtype(Reference* reference, RelationSubtype subtype, bool remeasure)
{
    // A subtype is kept only for a reference the relation holds: an entry for any other would
    // outlive that reference, since only held references tell the relation when they go.
    if (!reference ||
        std::find(m_references.begin(), m_references.end(), reference) == m_references.end())
        return false;
    // Checks the subtype against the entity's geometry: for example Centre on a cylinder gives the
    // unusable code and is refused, but Axis on it gives a line, which a Parallel relation
    // accepts.
    if (!IsReferenceRelationSubtypeCombinationValid(m_relationType, reference->GetEntityTag(),
                                                    subtype))
        return false;
    RecordModified();
    SetSubtypeEntry(reference, subtype);
    // A subtype can move the measured point or line, so the value is measured again when asked;
    // the remeasured value replaces m_value.
    if (remeasure) {
        bool measured = false;
        MeasureRelationValueAndValidate(m_value, measured);
    }
    return true;
}

void Relation::SetFoundData(FoundData* foundData)
{
    if (foundData == m_foundData)
        return;
    RecordModified();
    if (m_foundData && foundData)
        ClearFoundDataObject(m_foundData);
    m_foundData = foundData;
}

bool Relation::GetIsDangling() const
{
    // A relation with even one dangling reference counts as dangling; null entries are skipped.
    return std::any_of(m_references.begin(), m_references.end(), [](Reference* reference) {
        return reference && reference->GetIsDangling();
    });
}

// ---- References ----------------------------------------------------------------------------

bool Relation::AddReference(Reference* reference)
{
    if (!reference)
        return false;
    // The combination check runs on a copy that already holds the new reference, so a refused
    // reference leaves the list and the dependents untouched.
    std::vector<Reference*> next = m_references;
    next.push_back(reference);
    if (!IsReferenceCombinationValid(next, m_relationType))
        return false;
    RecordModified();
    m_references.push_back(reference);
    reference->AddDependent(this);
    // Erases any subtype left under this pointer, so a newly added reference always starts as
    // Boundary.
    SetSubtypeEntry(reference, RelationSubtypeBoundary);
    return true;
}

void Relation::RemoveReference(Reference* reference)
{
    auto found = std::find(m_references.begin(), m_references.end(), reference);
    // A reference that the relation does not hold is ignored, and only its first occurrence is
    // removed.
    if (found == m_references.end())
        return;
    if (reference)
        reference->RemoveDependent(this);
    RecordModified();
    m_references.erase(found);
    m_subtypes.erase(reference);
}

bool Relation::ReplaceReference(Reference* oldReference, Reference* replacement)
{
    // Both the old reference and the replacement go through the checks first, and the old one is
    // removed before the new one is added, so the combination check sees the list without the old
    // reference. The replacement lands at the end of the list.
    if (std::find(m_references.begin(), m_references.end(), oldReference) == m_references.end() ||
        std::find(m_references.begin(), m_references.end(), replacement) != m_references.end())
        return false;
    RemoveReference(oldReference);
    return AddReference(replacement);
}

bool Relation::IsReferenceCombinationValid() const
{
    return IsReferenceCombinationValid(m_references, m_relationType);
}

bool Relation::IsReferenceCombinationValid(const std::vector<Reference*>& references,
                                           RelationType type, EntityFactsMemo* memo)
{
    return ReferenceCombination(references, memo).IsValidForRelationType(type);
}

int Relation::GetEffectiveGeomType(int entity, RelationSubtype subtype)
{
    if (subtype == RelationSubtypeBoundary)
        return s_effectiveEntity;
    const int classCode =
        GetStandardGeometry(entity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Only geometry with a centre accepts Centre, and only geometry with an axis accepts Axis. A
    // cone has both, while a cylinder gives only an axis.
    if (subtype == RelationSubtypeCentre &&
        IsOneOfClasses(classCode,
                       {KernelClassCircle, KernelClassCone, KernelClassSphere, KernelClassTorus}))
        return KernelClassPoint;
    if (subtype == RelationSubtypeAxis &&
        IsOneOfClasses(classCode, {KernelClassCircle, KernelClassCylinder, KernelClassCone,
                                   KernelClassSphere, KernelClassTorus}))
        return KernelClassLine;
    return s_effectiveUnusable;
}

bool Relation::IsReferenceRelationSubtypeCombinationValid(RelationType type, int entity,
                                                          RelationSubtype subtype)
{
    switch (GetEffectiveGeomType(entity, subtype)) {
        case s_effectiveEntity:
            return true;
        case KernelClassPoint:
            return IsOneOfClasses(
                type, {RelationTypeDistance, RelationTypeDirectedDistance, RelationTypeCoincident,
                       RelationTypeConcentric, RelationTypeFixed});
        case KernelClassLine:
            return IsOneOfClasses(
                type, {RelationTypeDistance, RelationTypeDirectedDistance, RelationTypeAngle,
                       RelationTypePlanarAngle, RelationTypeParallel, RelationTypePerpendicular,
                       RelationTypeCoincident, RelationTypeConcentric, RelationTypeTangent,
                       RelationTypeFixed});
        default:
            return false;
    }
}

// ---- Measurement and satisfaction ----------------------------------------------------------

bool Relation::MeasureRelationValueAndValidate(double& value, bool& measured)
{
    // Outputs are zeroed first, so a non-dimension type, or a relation without references, always
    // leaves 0.0 and false.
    value = 0.0;
    measured = false;
    if (!IsDimensionType(m_relationType) || m_references.empty())
        return false;
    return MeasureRelationInTemporarySolver(this, value, measured);
}

bool Relation::IsGeometricallySatisfied()
{
    if (IsDimensionType(m_relationType)) {
        double measured = 0.0;
        bool valid = false;
        // What cannot be measured cannot be shown to be broken.
        if (!MeasureRelationValueAndValidate(measured, valid))
            return true;
        // The measured value is compared against the stored value rather than written back, so a
        // dimension that the geometry has drifted from reports false.
        return std::fabs(measured - m_value) < s_linearTolerance;
    }
    switch (m_relationType) {
        case RelationTypeEqualRadius:
        case RelationTypeParallel:
        case RelationTypePerpendicular:
        case RelationTypeCoincident:
        case RelationTypeConcentric:
        case RelationTypeTangent:
            return IsSatisfiedBetweenGeometries();
        default:
            // Types without a geometric test, such as Fixed, are always reported as satisfied.
            return true;
    }
}

bool Relation::IsSatisfiedBetweenGeometries()
{
    // Only the first two references are read; a missing one comes back null and measures as
    // MeasuringNone.
    const MeasuringGeometry a = ReadMeasuringGeometry(GetReference(0));
    const MeasuringGeometry b = ReadMeasuringGeometry(GetReference(1));
    switch (m_relationType) {
        case RelationTypeParallel:
            return AreGeometriesParallel(a, b);
        case RelationTypePerpendicular:
            return AreGeometriesPerpendicular(a, b);
        case RelationTypeCoincident:
        case RelationTypeConcentric:
            return AreRelationGeometriesCoincident(a, b);
        case RelationTypeTangent:
            return AreGeometriesTangent(a, b);
        case RelationTypeEqualRadius:
            // Both references need measurable geometry. Two circles of radius 5 pass the test
            // whatever their positions, since only the radii are compared.
            return a.kind != MeasuringNone && b.kind != MeasuringNone &&
                   std::fabs(a.radius - b.radius) < s_linearTolerance;
        default:
            return true;
    }
}

// ---- Search --------------------------------------------------------------------------------

int Relation::FindMatchingRelations(Interaction* interaction, Relation* given, RelationType type,
                                    double value, const KeyMap& keys, std::vector<Relation*>& out)
{
    std::vector<Reference*> references;
    if (given) {
        // Given a relation, its own references are matched. Otherwise every key is looked up, and
        // the keys must yield exactly one reference each in total; with two keys where one entity
        // has two references, 3 differs from 2 and nothing is searched.
        references = given->m_references;
    } else if (interaction) {
        for (const auto& key : keys)
            interaction->FindReferencesOnEntity(key.first.first, key.first.second, references);
        if (references.size() != keys.size())
            references.clear();
    }
    // Nothing is cleared from out, so the returned count includes whatever the caller passed in.
    if (references.empty() || !references.front())
        return static_cast<int>(out.size());

    std::set<Relation*, TaggedEntityPtrLessThan> candidates;
    std::vector<Relation*> first;
    references.front()->GetRelations(first);
    // With several references, a candidate must share the first reference and at least one of the
    // others. Sorting lets set_intersection work on pointer order.
    if (references.size() == 1) {
        candidates.insert(first.begin(), first.end());
    } else {
        std::sort(first.begin(), first.end());
        for (size_t i = 1; i < references.size(); ++i) {
            if (!references[i])
                continue;
            std::vector<Relation*> other;
            references[i]->GetRelations(other);
            std::sort(other.begin(), other.end());
            std::vector<Relation*> shared;
            std::set_intersection(first.begin(), first.end(), other.begin(), other.end(),
                                  std::back_inserter(shared));
            candidates.insert(shared.begin(), shared.end());
        }
    }

    for (Relation* candidate : candidates) {
        // Exact: a value that differs in the last digit is another relation.
        if (candidate == given || candidate->m_references.size() != references.size() ||
            candidate->m_relationType != type || candidate->m_value != value)
            continue;
        bool same = true;
        for (Reference* reference : candidate->m_references) {
            RelationSubtype expected = RelationSubtypeBoundary;
            if (given) {
                // With a given relation, each candidate reference's subtype must equal the given
                // relation's subtype for the same pointer. With keys, the subtype stored under the
                // reference's entity and instance is expected, and Boundary when no key matches.
                expected = given->GetRelationSubtype(reference);
            } else if (reference) {
                auto key =
                    keys.find(std::make_pair(reference->GetEntityTag(), reference->GetInstance()));
                if (key != keys.end())
                    expected = key->second;
            }
            if (candidate->GetRelationSubtype(reference) != expected) {
                same = false;
                break;
            }
        }
        if (same)
            out.push_back(candidate);
    }
    return static_cast<int>(out.size());
}

int Relation::FindDuplicates(std::vector<Relation*>& out)
{
    // An empty key map, since a given relation supplies the references itself.
    return FindMatchingRelations(GetInteraction(), this, m_relationType, m_value, KeyMap(), out);
}

// ---- Lifecycle -----------------------------------------------------------------------------

void Relation::Destroy()
{
    // Unregisters from every reference before the object goes, so no reference keeps a pointer to
    // a destroyed relation.
    for (Reference* reference : m_references)
        if (reference)
            reference->RemoveDependent(this);
    ClearFoundDataObject(m_foundData);
    TaggedEntity::Destroy();
}

bool Relation::Compare(TaggedEntity* other)
{
    if (!TaggedEntity::Compare(other))
        return false;
    Relation* relation = dynamic_cast<Relation*>(other);
    // Unlike the exact match in FindMatchingRelations, values here need only be equal within
    // tolerance.
    if (!relation || m_applicationString != relation->m_applicationString ||
        m_relationType != relation->m_relationType ||
        !IsEqualWithinTolerance(m_value, relation->m_value))
        return false;
    // Sorting by id makes the comparison independent of reference order; nulls must still fall at
    // the same places in both lists.
    const std::vector<Reference*> mine = SortedById(m_references);
    const std::vector<Reference*> theirs = SortedById(relation->m_references);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i] || !theirs[i]) {
            if (mine[i] != theirs[i])
                return false;
            continue;
        }
        if (!mine[i]->Compare(theirs[i]) ||
            GetRelationSubtype(mine[i]) != relation->GetRelationSubtype(theirs[i]))
            return false;
    }
    return true;
}

void Relation::CheckReferencePointers(std::vector<TaggedEntity*>& badObjects,
                                      std::vector<InvalidityType>& codes)
{
    Interaction* interaction = GetInteraction();
    for (Reference* reference : m_references) {
        // Known first: only an object of the interaction may be looked at to learn its class.
        const bool known = reference && interaction && interaction->IsKnownObject(reference);
        if (!known || !DowncastEntity<Reference>(reinterpret_cast<TaggedEntity*>(reference))) {
            badObjects.push_back(this);
            codes.push_back(InvalidityTypeBadPointer);
        }
    }
}

bool Relation::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                             std::vector<InvalidityType>& codes)
{
    // Counting from the size on entry means entries the caller passed in do not make this relation
    // invalid.
    const size_t before = badObjects.size();
    Object::CheckValidity(badObjects, codes);
    if (TaggedEntity::GetType() != ObjectTypeRelation) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadObject);
    }
    CheckReferencePointers(badObjects, codes);
    return badObjects.size() == before;
}

void Relation::CopyState(const Relation& from)
{
    // Copies the pointers, not the references, and the dependent registrations are not touched.
    m_references = from.m_references;
    m_relationType = from.m_relationType;
    m_value = from.m_value;
    m_subtypes = from.m_subtypes;
    m_applicationString = from.m_applicationString;
    m_foundData = from.m_foundData;
}

// ---- XML -----------------------------------------------------------------------------------

bool Relation::DoIO(XMLIO& xmlio)
{
    if (!xmlio.BeginElement("Relation"))
        return false;
    bool done = DoIOID(xmlio) &&
                xmlio.DoIOEnum<RelationType>("relationType", m_relationType, RelationTypeToString,
                                             RelationTypeFromString) &&
                xmlio.DoIO("relationValue", m_value, 16);
    // The application string is written only when it is set, but reading always asks for it.
    if (done && (xmlio.IsReading() || !m_applicationString.empty()))
        done = xmlio.DoIO("appID", m_applicationString);
    done = done && DoIOReferences(xmlio);
    xmlio.EndElement(true);
    return done;
}

bool Relation::DoIOReferences(XMLIO& xmlio)
{
    const bool reading = xmlio.IsReading();
    if (reading) {
        // On reading, the list is sized from the RelRef children and filled with nulls, and the
        // loop below fills it in place through the reference to each slot.
        m_references.assign(xmlio.GetChildElementCount("RelRef"), nullptr);
        m_subtypes.clear();
    }
    Interaction* interaction = GetInteraction();
    for (Reference*& reference : m_references) {
        if (!xmlio.BeginElement("RelRef"))
            return false;
        // A null reference (id 0) counts as a failure just as an unresolved id does, so a relation
        // read back never holds a null.
        bool done = DoIOReferencePtr(xmlio, "referenceRef", reference, interaction) && reference;
        if (!done && reading)
            xmlio.AddError(GetEntityId(), XMLErrorCodeRelationUnresolved);
        // When writing, a reference's subtype comes from the map; when reading, the subtype starts
        // as Boundary until the file's value is read.
        RelationSubtype subtype = reading ? RelationSubtypeBoundary : GetRelationSubtype(reference);
        done = done && xmlio.DoIOEnum<RelationSubtype>("subType", subtype, RelationSubtypeToString,
                                                       RelationSubtypeFromString);
        if (done && reading) {
            SetSubtypeEntry(reference, subtype);
            // Read references become dependents here, since no constructor registered them.
            reference->AddDependent(this);
        }
        xmlio.EndElement(true);
        // EndElement has already closed the RelRef, so on failure the caller's EndElement still
        // pairs with the outer element.
        if (!done)
            return false;
    }
    return true;
}

}  // namespace QEL
