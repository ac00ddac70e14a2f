// The relation finder's options and state: defaults, setters with their rollback recording,
// the hooks the interaction calls when it drops an object, copy and compare.
#include "update/finding/RelationFinder.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"

#include <algorithm>

namespace QEL {

namespace {

// The maker handed to InstallRelationFinderStateMaker: each call returns a new finder bound to the
// given interaction.
std::unique_ptr<RelationFinderState> MakeRelationFinder(Interaction* interaction)
{
    return std::make_unique<RelationFinder>(interaction);
}

// The install call runs while this translation unit's statics are initialized. The bool exists
// only to hold its result, and nothing reads it, hence maybe_unused.
[[maybe_unused]] const bool s_relationFinderInstalled =
    InstallRelationFinderStateMaker(&MakeRelationFinder);

// The geometry kinds of the default table, by their option indices.
const std::vector<int> s_all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// These groups are the from and to sets of the default table. s_axial holds the axial surfaces and
// also the linear and circular edges, while s_round holds the six axial surfaces alone.
const std::vector<int> s_plane = {FindGeometryTypePlane};
const std::vector<int> s_axial = {FindGeometryTypeCylinderFull,   FindGeometryTypeCylinderPartial,
                                  FindGeometryTypeConeFull,       FindGeometryTypeConePartial,
                                  FindGeometryTypeTorusMajorFull, FindGeometryTypeTorusMajorPartial,
                                  FindGeometryTypeLinearEdge,     FindGeometryTypeCircularEdge};
const std::vector<int> s_round = {
    FindGeometryTypeCylinderFull,   FindGeometryTypeCylinderPartial,
    FindGeometryTypeConeFull,       FindGeometryTypeConePartial,
    FindGeometryTypeTorusMajorFull, FindGeometryTypeTorusMajorPartial};
const std::vector<int> s_sphere = {FindGeometryTypeSphereFull, FindGeometryTypeSpherePartial};

// Concatenates the parts in order and keeps duplicates. Duplicates do no harm, since offer only
// writes 0 into the same cell twice. For example, Join({s_plane, s_round, s_sphere}) gives 1 + 6 +
// 2 = 9 indices.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> joined;
    for (const std::vector<int>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Keeps the indices of s_all, in order, that are not among those given. For example, AllBut of
// plane and the two torus-minor kinds keeps the remaining indices of the 0 to 12 range.
std::vector<int> AllBut(std::initializer_list<int> left)
{
    std::vector<int> kept;
    for (int type : s_all)
        if (std::find(left.begin(), left.end(), type) == left.end())
            kept.push_back(type);
    return kept;
}

// The relation types and geometry classes the test maps know.
const RelationType s_testRelationTypes[] = {
    RelationTypeDistance,   RelationTypeAngle,       RelationTypeHalfAngle,
    RelationTypeRadius,     RelationTypeMinorRadius, RelationTypeFixed,
    RelationTypeConcentric, RelationTypeParallel,    RelationTypePerpendicular,
    RelationTypeCoincident, RelationTypeEqualRadius, RelationTypeTangent,
};
// Together with s_testRelationTypes, these are the only keys the constructor puts into the test
// maps. The Set...Type setters below refuse any other key.
const int s_testGeometryClasses[] = {KernelClassPoint, KernelClassLine,     KernelClassCircle,
                                     KernelClassPlane, KernelClassCylinder, KernelClassSphere,
                                     KernelClassTorus, KernelClassCone};

// A null object gives id 0, so lists compared through ids see a null entry as id 0.
int EntityIdOf(const TaggedEntity* entity) { return entity ? entity->GetEntityId() : 0; }

template <typename Container>
std::vector<int> IdsOf(const Container& objects)
{
    // Keeps the objects' order. IsEqual uses it for the reference lists, whose order is part of
    // equality.
    std::vector<int> ids;
    for (const auto* object : objects)
        ids.push_back(EntityIdOf(object));
    return ids;
}

template <typename Container>
std::vector<int> SortedIdsOf(const Container& objects)
{
    // Sorting makes the comparison independent of the order the objects were held in. IsEqual uses
    // it for sets and for tag-ordered lists.
    std::vector<int> ids = IdsOf(objects);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Classifies by the kernel class of the reference's entity tag. A null reference is of no class.
bool EntityIsOfClass(Reference* reference, std::initializer_list<int> classes)
{
    if (!reference)
        return false;
    const int classCode = GetEntityClass(reference->GetEntityTag());
    return std::find(classes.begin(), classes.end(), classCode) != classes.end();
}

bool Contains(const std::vector<Reference*>& list, Reference* reference)
{
    // A null reference is never contained, whatever the list holds.
    return reference && std::find(list.begin(), list.end(), reference) != list.end();
}

// The class of an entity's geometry: itself for a geometry, its geometry's for topology.
int GeometryClassOfEntity(int entity)
{
    // For topology, the class of its underlying geometry is used. A face on a cylinder therefore
    // counts as KernelClassCylinder.
    return IsGeometry(entity) ? GetEntityClass(entity) : GetGeometryClassOfTopology(entity);
}

}  // namespace

// Every test type and class is entered here as off, so the key sets of both maps are fixed from
// construction on. The table then gets its defaults, and relation creation is switched on.
RelationFinder::RelationFinder(Interaction* interaction) : m_interaction(interaction)
{
    for (RelationType type : s_testRelationTypes)
        m_testRelationTypes[type] = false;
    for (int classCode : s_testGeometryClasses)
        m_testGeometryClasses[classCode] = false;
    ApplyOptionDefaults();
    m_createRelations = true;
}

RelationFinder::~RelationFinder() = default;

// Gives null both for a null interaction and for an interaction whose finder state is of another
// kind.
RelationFinder* RelationFinder::Of(Interaction* interaction)
{
    return interaction ? dynamic_cast<RelationFinder*>(interaction->GetRelationFinder()) : nullptr;
}

std::unique_ptr<RelationFinderState> RelationFinder::Clone() const
{
    // A snapshot's finder belongs to no interaction.
    auto copy = std::make_unique<RelationFinder>(nullptr);
    // CopyFrom writes the fields directly, so the snapshot records nothing. With no interaction,
    // its own later changes record nothing either.
    copy->CopyFrom(*this);
    return copy;
}

// Another kind of state, or this finder itself, leaves everything unchanged. The copy names the
// same relations, vertices and references as the source.
void RelationFinder::CopyFrom(const RelationFinderState& state)
{
    const RelationFinder* other = dynamic_cast<const RelationFinder*>(&state);
    if (!other || other == this)
        return;
    m_testRelationTypes = other->m_testRelationTypes;
    m_testGeometryClasses = other->m_testGeometryClasses;
    // The table is copied as one flat run of ints whose length is its whole size. The three
    // dimensions need no loops because the array is contiguous.
    std::copy(&other->m_options[0][0][0],
              &other->m_options[0][0][0] + sizeof(m_options) / sizeof(int), &m_options[0][0][0]);
    m_acceptCallback = other->m_acceptCallback;
    m_createRelations = other->m_createRelations;
    m_similarMatchAxes = other->m_similarMatchAxes;
    m_symmetryMatchExact = other->m_symmetryMatchExact;
    m_lockCylinderRadius = other->m_lockCylinderRadius;
    m_lockSphereRadius = other->m_lockSphereRadius;
    m_lockTorusRadius = other->m_lockTorusRadius;
    m_lockTorusMinorRadius = other->m_lockTorusMinorRadius;
    m_lockConeHalfAngle = other->m_lockConeHalfAngle;
    m_relations = other->m_relations;
    m_createdVertices = other->m_createdVertices;
    m_symmetryPlanes = other->m_symmetryPlanes;
    m_coPlaxisReferences = other->m_coPlaxisReferences;
    m_principalPlanes = other->m_principalPlanes;
}

// The lists and sets are compared by entity ids rather than addresses. Objects held by two finders
// can thus be compared by identity in the model.
bool RelationFinder::IsEqual(const RelationFinderState& state) const
{
    const RelationFinder* other = dynamic_cast<const RelationFinder*>(&state);
    if (!other)
        return false;
    // The eight flags sit in matching positions of the two arrays, so a single std::equal compares
    // them all. Any flag added to one array must be added at the same position in the other.
    const bool flags[] = {m_createRelations,      m_similarMatchAxes, m_symmetryMatchExact,
                          m_lockCylinderRadius,   m_lockSphereRadius, m_lockTorusRadius,
                          m_lockTorusMinorRadius, m_lockConeHalfAngle};
    const bool otherFlags[] = {other->m_createRelations,      other->m_similarMatchAxes,
                               other->m_symmetryMatchExact,   other->m_lockCylinderRadius,
                               other->m_lockSphereRadius,     other->m_lockTorusRadius,
                               other->m_lockTorusMinorRadius, other->m_lockConeHalfAngle};
    if (!std::equal(std::begin(flags), std::end(flags), std::begin(otherFlags)))
        return false;
    if (m_testRelationTypes != other->m_testRelationTypes ||
        m_testGeometryClasses != other->m_testGeometryClasses)
        return false;
    // The option table is compared cell by cell, -1 cells included. Two finders differ when the
    // shape of what is offered differs, not only when a level does.
    if (!std::equal(&m_options[0][0][0], &m_options[0][0][0] + sizeof(m_options) / sizeof(int),
                    &other->m_options[0][0][0]))
        return false;
    if (IdsOf(m_coPlaxisReferences) != IdsOf(other->m_coPlaxisReferences) ||
        IdsOf(m_symmetryPlanes) != IdsOf(other->m_symmetryPlanes) ||
        IdsOf(m_principalPlanes) != IdsOf(other->m_principalPlanes))
        return false;
    // GetCreatedRelations is ordered by tag. Re-sorting by id makes the comparison independent of
    // that order.
    if (SortedIdsOf(GetCreatedRelations()) != SortedIdsOf(other->GetCreatedRelations()) ||
        SortedIdsOf(m_createdVertices) != SortedIdsOf(other->m_createdVertices))
        return false;
    // Found relations are compared as sorted (id, level) pairs. The same relations found at
    // different levels make the finders unequal.
    std::vector<std::pair<int, int>> found, otherFound;
    for (const auto& entry : GetFoundRelations())
        found.emplace_back(EntityIdOf(entry.first), entry.second);
    for (const auto& entry : other->GetFoundRelations())
        otherFound.emplace_back(EntityIdOf(entry.first), entry.second);
    std::sort(found.begin(), found.end());
    std::sort(otherFound.begin(), otherFound.end());
    return found == otherFound;
}

// Each mutator calls this before it writes, so the interaction is told of the change while the old
// values still stand. A finder with no interaction tells no one.
void RelationFinder::Record()
{
    if (m_interaction)
        m_interaction->ObjectModified(m_interaction);
}

// Records even when the flag already has the value.
void RelationFinder::SetFlag(bool& flag, bool on)
{
    Record();
    flag = on;
}

// Replaces the list, keeping the order and any duplicates, but drops null entries. The stored
// lists therefore never hold null.
void RelationFinder::SetList(std::vector<Reference*>& list,
                             const std::vector<Reference*>& references)
{
    Record();
    list.clear();
    for (Reference* reference : references)
        if (reference)
            list.push_back(reference);
}

void RelationFinder::ApplyOptionDefaults()
{
    // -1 marks a combination that is not offered, and 0 marks one offered at level 0.
    // SetRelationGeometryOption refuses -1 cells, so the table's shape is fixed here and only its
    // levels can change later.
    std::fill(&m_options[0][0][0], &m_options[0][0][0] + sizeof(m_options) / sizeof(int), -1);
    // Writes 0 into every cell of relations × from × to. For example, Parallel and Perpendicular
    // from plane to the 9 kinds of Join({s_plane, s_axial}) open 2 × 1 × 9 = 18 cells.
    auto offer = [this](std::initializer_list<int> relations, const std::vector<int>& from,
                        const std::vector<int>& to) {
        for (int relation : relations)
            for (int f : from)
                for (int t : to)
                    m_options[relation][f][t] = 0;
    };
    // Symmetric and similar pairs are offered between the two forms of one kind only.
    auto offerSameKind = [this](std::initializer_list<int> relations,
                                const std::vector<int>& kind) {
        for (int relation : relations)
            for (int f : kind)
                for (int t : kind)
                    m_options[relation][f][t] = 0;
    };
    // Coplanar is offered from a plane or from either torus-minor kind to every kind.
    offer(
        {FindRelationTypeCoPlanar},
        {FindGeometryTypePlane, FindGeometryTypeTorusMinorFull, FindGeometryTypeTorusMinorPartial},
        s_all);
    // Concentric is offered from an axial kind to every kind except plane and the two torus-minor
    // kinds.
    offer({FindRelationTypeConcentric}, s_axial,
          AllBut({FindGeometryTypePlane, FindGeometryTypeTorusMinorFull,
                  FindGeometryTypeTorusMinorPartial}));
    offer({FindRelationTypeParallel, FindRelationTypePerpendicular}, s_plane,
          Join({s_plane, s_axial}));
    offer({FindRelationTypeCoPlaxis}, s_axial, s_all);
    // Tangent is offered from a plane, round or sphere kind to everything except the torus-minor
    // kinds.
    offer({FindRelationTypeTangent}, Join({s_plane, s_round, s_sphere}),
          AllBut({FindGeometryTypeTorusMinorFull, FindGeometryTypeTorusMinorPartial}));
    // Tangent at edge covers plane–round, round–plane/round/sphere and sphere–round. Plane–plane,
    // plane–sphere, sphere–plane and sphere–sphere stay at -1.
    offer({FindRelationTypeTangentAtEdge}, s_plane, s_round);
    offer({FindRelationTypeTangentAtEdge}, s_round, Join({s_plane, s_round, s_sphere}));
    offer({FindRelationTypeTangentAtEdge}, s_sphere, s_round);
    // Symmetry between planes and between edges of one shape is offered. A linear edge is never
    // paired with a circular one.
    offer({FindRelationTypeSymmetric}, s_plane, s_plane);
    offer({FindRelationTypeSymmetric}, {FindGeometryTypeLinearEdge}, {FindGeometryTypeLinearEdge});
    offer({FindRelationTypeSymmetric}, {FindGeometryTypeCircularEdge},
          {FindGeometryTypeCircularEdge});
    // Full and partial forms of one surface pair with each other, for example a full with a
    // partial cylinder. Different surfaces, such as a cylinder and a cone, do not pair.
    const std::vector<int> kinds[] = {
        {FindGeometryTypeCylinderFull, FindGeometryTypeCylinderPartial},
        {FindGeometryTypeConeFull, FindGeometryTypeConePartial},
        {FindGeometryTypeTorusMajorFull, FindGeometryTypeTorusMajorPartial},
        s_sphere,
    };
    for (const std::vector<int>& kind : kinds)
        offerSameKind({FindRelationTypeSymmetric, FindRelationTypeSimilar}, kind);
}

bool RelationFinder::IsIndexInMatrix(int relation, int from, int to) const
{
    // Checks that all three indices lie inside the table, so neither the getter nor the setter
    // reads out of bounds.
    return relation >= 0 && relation < s_relationTypeCount && from >= 0 &&
           from < s_geometryTypeCount && to >= 0 && to < s_geometryTypeCount;
}

int RelationFinder::SetRelationGeometryOption(FindRelationType relation, FindGeometryType from,
                                              FindGeometryType to, int level)
{
    // Out-of-range indices, a cell not offered and a negative level all return -1 without
    // recording. Level 0 is accepted.
    if (!IsIndexInMatrix(relation, from, to) || m_options[relation][from][to] == -1 || level < 0)
        return -1;
    Record();
    m_options[relation][from][to] = level;
    return level;
}

int RelationFinder::GetRelationGeometryOption(FindRelationType relation, FindGeometryType from,
                                              FindGeometryType to) const
{
    // -1 here means either an index out of range or a combination not offered.
    return IsIndexInMatrix(relation, from, to) ? m_options[relation][from][to] : -1;
}

void RelationFinder::ResetRelationGeometryOptions()
{
    // One record covers the rewrite of the whole table.
    Record();
    ApplyOptionDefaults();
}

void RelationFinder::SetAcceptRelationCallback(FindAcceptRelationFunction callback)
{
    // Setting the same callback again records nothing, unlike SetFlag.
    if (callback == m_acceptCallback)
        return;
    Record();
    m_acceptCallback = callback;
}

void RelationFinder::SetSymmetryPlanes(const std::vector<Reference*>& references)
{
    SetList(m_symmetryPlanes, references);
}

void RelationFinder::SetCoPlaxisReferences(const std::vector<Reference*>& references)
{
    SetList(m_coPlaxisReferences, references);
}

void RelationFinder::SetPrinciplePlanes(const std::vector<Reference*>& references)
{
    SetList(m_principalPlanes, references);
}

bool RelationFinder::SetFindQelRelationType(RelationType type, bool on)
{
    // Only types that the constructor entered can be switched. Any other type returns false
    // without recording.
    const auto entry = m_testRelationTypes.find(type);
    if (entry == m_testRelationTypes.end())
        return false;
    Record();
    entry->second = on;
    return true;
}

bool RelationFinder::SetFindQelGeometryType(int geometryClass, bool on)
{
    const auto entry = m_testGeometryClasses.find(geometryClass);
    if (entry == m_testGeometryClasses.end())
        return false;
    Record();
    entry->second = on;
    return true;
}

bool RelationFinder::IsSymmetryPlane(Reference* reference) const
{
    // A listed reference counts only while its entity is a plane. If its entity becomes another
    // class, it answers false while still staying in the list.
    return Contains(m_symmetryPlanes, reference) && EntityIsOfClass(reference, {KernelClassPlane});
}

bool RelationFinder::IsCoPlaxisReference(Reference* reference) const
{
    // A co-plaxis reference may be a plane or a line.
    return Contains(m_coPlaxisReferences, reference) &&
           EntityIsOfClass(reference, {KernelClassPlane, KernelClassLine});
}

bool RelationFinder::IsPrincipalPlane(Reference* reference) const
{
    return Contains(m_principalPlanes, reference) && EntityIsOfClass(reference, {KernelClassPlane});
}

std::vector<std::pair<Relation*, RelationFinder::FoundRelationEntry>>
RelationFinder::SortedRelations() const
{
    // Each tag is read once and held beside its relation for the sort: compared through the
    // relations, every step of a sort of hundreds of thousands would read two objects scattered
    // through memory.
    struct Tagged {
        int tag;
        Relation* relation;
        FoundRelationEntry entry;
    };
    std::vector<Tagged> tagged;
    tagged.reserve(m_relations.size());
    // The map keys are stored untyped, so each is cast back to the Relation it was entered as.
    m_relations.ForEach([&](const AddressMap<FoundRelationEntry>::Slot& slot) {
        Relation* relation = static_cast<Relation*>(const_cast<void*>(slot.key));
        tagged.push_back({relation->GetTag(), relation, slot.value});
    });
    // Orders by tag ascending. std::sort is not stable, so any entries with equal tags would come
    // out in no set order.
    std::sort(tagged.begin(), tagged.end(),
              [](const Tagged& a, const Tagged& b) { return a.tag < b.tag; });
    std::vector<std::pair<Relation*, FoundRelationEntry>> relations;
    relations.reserve(tagged.size());
    for (const Tagged& entry : tagged)
        relations.emplace_back(entry.relation, entry.entry);
    return relations;
}

// Entries whose level is 0 are created but not found, and are left out.
std::vector<std::pair<Relation*, int>> RelationFinder::GetFoundRelations() const
{
    std::vector<std::pair<Relation*, int>> found;
    for (const auto& entry : SortedRelations())
        if (entry.second.level != 0)
            found.emplace_back(entry.first, entry.second.level);
    return found;
}

std::vector<Relation*> RelationFinder::GetCreatedRelations() const
{
    std::vector<Relation*> created;
    for (const auto& entry : SortedRelations())
        if (entry.second.created)
            created.push_back(entry.first);
    return created;
}

// Gives 0 both for a relation the map lacks and for one that is only created.
int RelationFinder::GetFoundRelationLevel(Relation* relation) const
{
    const FoundRelationEntry* entry = m_relations.find(relation);
    return entry ? entry->level : 0;
}

void RelationFinder::AddFoundRelation(Relation* relation, int level)
{
    if (!relation)
        return;
    Record();
    // operator[] adds the entry if it is absent. An entry already marked created keeps that mark.
    m_relations[relation].level = level;
}

void RelationFinder::AddCreatedRelation(Relation* relation)
{
    if (!relation)
        return;
    Record();
    // The level of an existing entry stays as it was.
    m_relations[relation].created = true;
}

void RelationFinder::AddMadeRelation(Relation* relation, int level)
{
    if (!relation)
        return;
    Record();
    // Sets both halves of the entry with a single lookup.
    FoundRelationEntry& entry = m_relations[relation];
    entry.level = level;
    entry.created = true;
}

void RelationFinder::ForgetFoundLevels()
{
    // As many slots as the whole map: addresses taken in the order of one array's slots and
    // put into a smaller array would crowd into its first slots.
    AddressMap<FoundRelationEntry> created;
    // Entries that held only a level disappear. Created entries stay, with the level a fresh entry
    // starts with.
    created.reserve(m_relations.size());
    m_relations.ForEach([&](const AddressMap<FoundRelationEntry>::Slot& slot) {
        if (slot.value.created)
            created[slot.key].created = true;
    });
    m_relations = std::move(created);
}

void RelationFinder::ReserveRelations(size_t count)
{
    Record();
    // Reserves room for count more entries beyond those held.
    m_relations.reserve(m_relations.size() + count);
}

void RelationFinder::AddCreatedVirtualVertex(VirtualVertex* vertex)
{
    if (!vertex)
        return;
    Record();
    // The set ignores a vertex added twice.
    m_createdVertices.insert(vertex);
}

void RelationFinder::ClearFoundRelations(bool destroy)
{
    // Without destroy, the finder only forgets what it found and made, and the objects stay in the
    // model.
    if (destroy && m_interaction) {
        // Newest first, in the interaction's own order: each then leaves the end of the
        // interaction's containers and of its references' dependents, so destroying n objects
        // costs n steps, not n squared. Destroying calls back into RemoveRelation and
        // RemoveVirtualVertex, which change the sets: walk copies.
        const std::vector<Relation*> relations = m_interaction->GetRelations();
        for (auto it = relations.rbegin(); it != relations.rend(); ++it)
            if (IsCreatedRelation(*it))
                (*it)->Destroy();
        const std::vector<VirtualVertex*> vertices = m_interaction->GetVirtualVertices();
        for (auto it = vertices.rbegin(); it != vertices.rend(); ++it)
            if (m_createdVertices.count(*it))
                (*it)->Destroy();
    }
    if (destroy) {
        // What the interaction no longer holds is destroyed all the same.
        for (Relation* relation : GetCreatedRelations())
            relation->Destroy();
        // A copy is walked because each Destroy can erase from m_createdVertices through
        // RemoveVirtualVertex.
        const std::set<VirtualVertex*> vertices = m_createdVertices;
        for (VirtualVertex* vertex : vertices)
            vertex->Destroy();
    }
    // Record comes after the destruction loops, just before the maps are emptied.
    Record();
    m_relations.clear();
    m_createdVertices.clear();
}

void RelationFinder::RemoveRelation(Relation* relation)
{
    // A relation the finder never entered changes nothing and records nothing.
    if (!m_relations.contains(relation))
        return;
    Record();
    m_relations.erase(relation);
}

void RelationFinder::RemoveReference(Reference* reference)
{
    // Every occurrence is erased from each of the three lists, with one record per list that held
    // the reference.
    for (std::vector<Reference*>* list :
         {&m_symmetryPlanes, &m_coPlaxisReferences, &m_principalPlanes}) {
        if (std::find(list->begin(), list->end(), reference) == list->end())
            continue;
        Record();
        list->erase(std::remove(list->begin(), list->end(), reference), list->end());
    }
}

void RelationFinder::RemoveVirtualVertex(VirtualVertex* vertex)
{
    // A vertex the finder did not make is ignored.
    if (!m_createdVertices.count(vertex))
        return;
    Record();
    m_createdVertices.erase(vertex);
}

void RelationFinder::TestSetupFoundRelations()
{
    if (!m_interaction)
        return;
    // Each of the interaction's relations is marked both found and made, at levels following its
    // position. For example, three relations get levels 1, 2 and 3.
    const std::vector<Relation*> relations = m_interaction->GetRelations();
    for (size_t i = 0; i < relations.size(); ++i) {
        AddFoundRelation(relations[i], static_cast<int>(i) + 1);
        AddCreatedRelation(relations[i]);
    }
}

int RelationFinder::TestQelFindRelations()
{
    if (!m_interaction)
        return 0;
    std::vector<Reference*> gathered;
    // Gathers each selected reference and the references on the same entity. A reference may
    // appear more than once, which only repeats work, since found relations are skipped below.
    for (Reference* selected : m_interaction->GetSelectedReferences()) {
        if (!selected)
            continue;
        std::vector<Reference*> same;
        selected->FindSameEntityReferences(false, same);
        gathered.push_back(selected);
        gathered.insert(gathered.end(), same.begin(), same.end());
    }
    auto isGathered = [&](Reference* reference) {
        return std::find(gathered.begin(), gathered.end(), reference) != gathered.end();
    };
    std::vector<Relation*> found;
    for (Reference* reference : gathered) {
        std::vector<Relation*> relations;
        reference->GetRelations(relations);
        for (Relation* relation : relations) {
            // Each relation is kept once, however many gathered references it sits on.
            if (!relation || std::find(found.begin(), found.end(), relation) != found.end())
                continue;
            const auto type = m_testRelationTypes.find(relation->GetType());
            if (type == m_testRelationTypes.end() || !type->second)
                continue;
            const std::vector<Reference*>& references = relation->GetReferences();
            // Every reference of the relation must have been gathered, so relations reaching
            // outside the selection are left out.
            if (!std::all_of(references.begin(), references.end(), isGathered))
                continue;
            // A relation on one reference passes on its type alone. Otherwise it passes when any
            // reference after the first has an enabled geometry class. For example, a distance
            // from a plane to a cylinder face passes if the cylinder class is on, whatever the
            // plane class is.
            bool classOn = references.size() == 1;
            for (size_t i = 1; i < references.size() && !classOn; ++i) {
                const auto geometry = m_testGeometryClasses.find(
                    GeometryClassOfEntity(references[i]->GetEntityTag()));
                classOn = geometry != m_testGeometryClasses.end() && geometry->second;
            }
            if (classOn)
                found.push_back(relation);
        }
    }
    // Records once, and only when a relation is about to be marked.
    if (!found.empty())
        Record();
    for (Relation* relation : found)
        m_relations[relation].level = 1;
    return static_cast<int>(found.size());
}

}  // namespace QEL
