// Construction geometry for references to a centre or an axis: a point or a line that the
// dimension system knows, bonded to the real geometry so that it follows it in a solve. Built
// once per key and subtype and kept for the Solver's life.
#include "solver/bonds/BondStore.h"

#include "core/kernel/KernelFacade.h"

#include <cmath>

namespace QEL {

namespace {

// The standard form of the base geometry in its own frame; directions normalised.
struct BaseForm {
    int classCode = 0;
    double location[3] = {0.0, 0.0, 0.0};
    double axis[3] = {0.0, 0.0, 1.0};
    double radius = 0.0;
    double halfAngle = 0.0;
};

// Reads the base through its frustum geometry tag with no transform passed, so location and axis
// stay in the base's own frame; the minor radius is read but not kept in the form.
BaseForm ReadBase(Geometry* base)
{
    BaseForm form;
    Position location, axis;
    double minor = 0.0;
    form.classCode = GetStandardGeometry(base->GetFrustumGeomTag(), nullptr, nullptr, &location,
                                         &axis, &form.radius, &form.halfAngle, &minor);
    // The axis becomes a unit direction here, so the cone's apex offset below can scale it by a
    // plain length.
    const Dir unit = MakeDir(Vec(axis.x, axis.y, axis.z));
    const double l[3] = {location.x, location.y, location.z};
    const double a[3] = {unit.x, unit.y, unit.z};
    std::copy(l, l + 3, form.location);
    std::copy(a, a + 3, form.axis);
    return form;
}

}  // namespace

// Construction bonds carry value 0 and are handed straight to the store through AddBond; the first
// geometry is always the newly made one or its helper.
void BondStore::BondConstruction(ZMR3_d_type type, GeometryBase* first, GeometryBase* second)
{
    AddBond(TypedBond::CreateBinary(this, type, first, second, 0.0));
}

// A line through the base's location along its axis, bonded concentric to the base; nothing
// auxiliary is made, so the auxiliary vector is left untouched.
bool BondStore::MakeAxisConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                             std::vector<GeometryBase*>&)
{
    const BaseForm form = ReadBase(base);
    construction =
        AddConstruction(new GLine(this, form.location, form.axis, base->GetInstance(), nullptr));
    BondConstruction(ZMR3_CONCENTRIC, construction, base);
    return true;
}

bool BondStore::MakeCircleCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                                     std::vector<GeometryBase*>& auxiliary)
{
    // The plane through the centre, normal to the axis, is made and bonded first, because the
    // point's coincidence bond needs it; the plane goes to the auxiliary list.
    const BaseForm form = ReadBase(base);
    GeometryBase* plane =
        AddConstruction(new GPlane(this, form.location, form.axis, base->GetInstance(), nullptr));
    auxiliary.push_back(plane);
    BondConstruction(ZMR3_COINCIDENT, plane, base);
    construction = AddConstruction(new GPoint(this, form.location, base->GetInstance(), nullptr));
    BondConstruction(ZMR3_COINCIDENT, construction, plane);
    BondConstruction(ZMR3_CONCENTRIC, construction, base);
    return true;
}

bool BondStore::MakeConeApexConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                                 std::vector<GeometryBase*>& auxiliary)
{
    const BaseForm form = ReadBase(base);
    GeometryBase* line =
        AddConstruction(new GLine(this, form.location, form.axis, base->GetInstance(), nullptr));
    auxiliary.push_back(line);
    BondConstruction(ZMR3_CONCENTRIC, line, base);
    // Distance from the located circle back along the axis to the apex; for example radius 10,
    // half angle pi/4 gives tan 1, back 10, so location (0,0,0) and axis (0,0,1) put the apex at
    // (0,0,-10).
    const double back = form.radius / std::tan(form.halfAngle);
    double apex[3];
    for (int i = 0; i < 3; ++i)
        apex[i] = form.location[i] - form.axis[i] * back;
    construction = AddConstruction(new GPoint(this, apex, base->GetInstance(), nullptr));
    BondConstruction(ZMR3_COINCIDENT, construction, base);
    BondConstruction(ZMR3_COINCIDENT, construction, line);
    return true;
}

bool BondStore::MakeSphereCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                                     std::vector<GeometryBase*>&)
{
    const BaseForm form = ReadBase(base);
    construction = AddConstruction(new GPoint(this, form.location, base->GetInstance(), nullptr));
    BondConstruction(ZMR3_CONCENTRIC, construction, base);
    return true;
}

// The spine circle takes form.radius, the one radius ReadBase keeps; the auxiliary list and the
// cache entry hold the spine before the plane.
bool BondStore::MakeTorusCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                                    std::vector<GeometryBase*>& auxiliary)
{
    const BaseForm form = ReadBase(base);
    GeometryBase* spine = AddConstruction(
        new GCircle(this, form.location, form.radius, form.axis, base->GetInstance(), nullptr));
    auxiliary.push_back(spine);
    BondConstruction(ZMR3_COINCIDENT_WITH_SPINE, spine, base);
    GeometryBase* plane =
        AddConstruction(new GPlane(this, form.location, form.axis, base->GetInstance(), nullptr));
    auxiliary.push_back(plane);
    BondConstruction(ZMR3_COINCIDENT, spine, plane);
    construction = AddConstruction(new GPoint(this, form.location, base->GetInstance(), nullptr));
    BondConstruction(ZMR3_COINCIDENT, construction, plane);
    BondConstruction(ZMR3_CONCENTRIC, construction, base);
    return true;
}

// Returns false only when no base exists for the key, or for an uncached boundary subtype; it
// returns true even when no construction geometry is made for the surface's class.
bool BondStore::MakeTemporaryConstructionGeometry(RelationSubtype subtype, const GeometryKey& key,
                                                  Geometry*& base, GeometryBase*& construction,
                                                  std::vector<GeometryBase*>& auxiliary)
{
    // Both outputs are cleared first, so every false return leaves a null construction.
    base = nullptr;
    construction = nullptr;
    base = GetOrMakeGeometry(key);
    if (!base)
        return false;
    // The base is added to the dimension system on every call, including the boundary case that
    // returns false.
    base->AddToZMR();
    const auto cached = m_temporaryConstruction.find(ConstructionKey(key, subtype));
    if (cached != m_temporaryConstruction.end()) {
        // A cached entry holds the construction first and its auxiliaries after it; only the
        // auxiliaries go to the caller's list.
        construction = cached->second.front();
        auxiliary.insert(auxiliary.end(), cached->second.begin() + 1, cached->second.end());
        // The null check matters: an entry can hold a null construction when the class had no
        // rule.
        for (GeometryBase* geometry : cached->second)
            if (geometry)
                geometry->AddToZMR();
        return true;
    }
    // Boundary references are never cached, since this return comes before any entry is made.
    if (subtype == RelationSubtypeBoundary)
        return false;
    // The surface's class is read only for what is made here: a configure asks this of every
    // reference of every relation, and most are kept already or are boundaries.
    const int classCode = GetStandardGeometry(key.first, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr);
    std::vector<GeometryBase*> made;
    // A sphere or a torus also gets a line for an axis reference.
    if (subtype == RelationSubtypeAxis) {
        if (classCode == KernelClassCircle || classCode == KernelClassCylinder ||
            classCode == KernelClassCone || classCode == KernelClassSphere ||
            classCode == KernelClassTorus)
            MakeAxisConstructionGeometry(base, construction, made);
    } else if (subtype == RelationSubtypeCentre) {
        switch (classCode) {
            case KernelClassCylinder:
                // A cylinder's centre reference uses the same line as its axis reference.
                MakeAxisConstructionGeometry(base, construction, made);
                break;
            case KernelClassCone:
                MakeConeApexConstructionGeometry(base, construction, made);
                break;
            case KernelClassSphere:
                MakeSphereCentreConstructionGeometry(base, construction, made);
                break;
            case KernelClassTorus:
                MakeTorusCentreConstructionGeometry(base, construction, made);
                break;
            case KernelClassCircle:
                MakeCircleCentreConstructionGeometry(base, construction, made);
                break;
            default:
                break;
        }
    }
    auxiliary.insert(auxiliary.end(), made.begin(), made.end());
    // The entry is new here, because the lookup above missed; so its front is the construction
    // even when null, and a later call reuses that null without trying again.
    std::vector<GeometryBase*>& entry = m_temporaryConstruction[ConstructionKey(key, subtype)];
    entry.push_back(construction);
    entry.insert(entry.end(), made.begin(), made.end());
    return true;
}

// Appends the whole cached entry, construction first, to whatever out already holds; nothing is
// appended when there is no entry, as for a boundary or a missing base.
bool BondStore::GetOrMakeTemporaryConstructionGeometry(RelationSubtype subtype,
                                                       const GeometryKey& key,
                                                       std::vector<GeometryBase*>& out)
{
    Geometry* base = nullptr;
    GeometryBase* construction = nullptr;
    std::vector<GeometryBase*> auxiliary;
    const bool made =
        MakeTemporaryConstructionGeometry(subtype, key, base, construction, auxiliary);
    const auto cached = m_temporaryConstruction.find(ConstructionKey(key, subtype));
    if (cached != m_temporaryConstruction.end())
        out.insert(out.end(), cached->second.begin(), cached->second.end());
    return made;
}

// Looks up without making anything; returns null both when there is no entry and when the entry's
// construction is null.
GeometryBase* BondStore::GetTemporaryConstructionGeometry(const GeometryKey& key,
                                                          RelationSubtype subtype) const
{
    const auto cached = m_temporaryConstruction.find(ConstructionKey(key, subtype));
    return cached == m_temporaryConstruction.end() ? nullptr : cached->second.front();
}

}  // namespace QEL
