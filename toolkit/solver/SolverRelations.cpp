// The model's relations and virtual vertices as nodes of the dimension system: each relation
// becomes its bonds, waits as a record for the auto-constraint manager, fixes its geometry or
// makes a rigid group.
#include "solver/Solver.h"

#include "core/kernel/KernelFacade.h"
#include "model/references/Reference.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "solver/groups/RigidGroup.h"
#include "solver/nodes/SolverObjects.h"

namespace QEL {

namespace {

// Both tags must be kernel faces before AreFacesAdjacent is asked, because && stops at the first
// false class check.
bool AreAdjacentFaces(Reference* first, Reference* second)
{
    const int a = first->GetEntityTag(), b = second->GetEntityTag();
    return GetEntityClass(a) == KernelClassFace && GetEntityClass(b) == KernelClassFace &&
           AreFacesAdjacent(a, b);
}

// An empty list counts as all planes. The null out-parameters ask the kernel only for each tag's
// standard geometry class.
bool AreAllPlanes(const std::vector<Reference*>& references)
{
    for (Reference* reference : references)
        if (GetStandardGeometry(reference->GetEntityTag(), nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr) != KernelClassPlane)
            return false;
    return true;
}

bool HasNullReference(const std::vector<Reference*>& references)
{
    for (Reference* reference : references)
        if (!reference)
            return true;
    return false;
}

}  // namespace

// Only the three relationship types map to a manager type. Any other type returns false and leaves
// relationType as it was. The geometry list is not read, so AddRelationToYSK can pass a list of
// nulls.
bool Solver::getYSK_relation_type(RelationType type, YSK_relation_type& relationType,
                                  const std::vector<GeometryBase*>&)
{
    switch (type) {
        case RelationTypeSimilar:
            relationType = YSK_RELATION_SIMILAR;
            return true;
        case RelationTypeCoPlanar:
            relationType = YSK_RELATION_COPLANAR;
            return true;
        case RelationTypeCoPlaxis:
            relationType = YSK_RELATION_COPLAXIS;
            return true;
        default:
            return false;
    }
}

// A null reference returns false without touching the solver. Otherwise the geometry is keyed by
// entity tag and instance, and the result is whatever AddReferenceGeometry reports.
bool Solver::AddGeometryForReference(Reference* reference, RelationSubtype subtype)
{
    if (!reference)
        return false;
    return AddReferenceGeometry(reference->GetInteraction(),
                                GeometryKey(reference->GetEntityTag(), reference->GetInstance()),
                                reference->GetBehaviour(), subtype);
}

// The add's result is ignored because FindGeometry answers whether the geometry exists; the return
// can still be null.
Geometry* Solver::GetOrMakeGeometryToDrag(Reference* reference)
{
    AddGeometryForReference(reference, RelationSubtypeBoundary);
    return FindGeometry(reference);
}

// The list holds one entry per reference, in reference order, which is the order the bonds take
// their ends in. A temporary construction geometry with the same key and subtype is preferred over
// the model geometry. An entry is null when neither exists. Every reference is dereferenced, so
// callers must have rejected null references.
std::vector<GeometryBase*> Solver::AddRelationGeometries(Relation* relation)
{
    std::vector<GeometryBase*> geometries;
    for (Reference* reference : relation->GetReferences()) {
        const RelationSubtype subtype = relation->GetRelationSubtype(reference);
        AddGeometryForReference(reference, subtype);
        GeometryBase* construction = GetTemporaryConstructionGeometry(
            GeometryKey(reference->GetEntityTag(), reference->GetInstance()), subtype);
        geometries.push_back(construction ? construction : FindGeometry(reference));
    }
    return geometries;
}

// Null geometries are skipped, so a relation whose geometry is only partly available is fixed only
// partly.
void Solver::FixRelationGeometry(Relation* relation)
{
    const std::vector<GeometryBase*> geometries = AddRelationGeometries(relation);
    for (GeometryBase* geometry : geometries)
        if (geometry)
            geometry->Fix(true);
}

// Any null geometry returns an empty list before a bond is made. A planar angle yields three
// bonds, with the angle bond first. That order matters because SetRelationValue only ever changes
// the front bond.
std::vector<TypedBond*> Solver::AddRelationBonds(RelationType type, ZMR3_d_type dType,
                                                 const std::vector<GeometryBase*>& geometries,
                                                 double value)
{
    for (GeometryBase* geometry : geometries)
        if (!geometry)
            return {};
    std::vector<TypedBond*> bonds;
    if (type == RelationTypeDirectedDistance) {
        bonds.push_back(
            DirectedDistanceBond::CreateDirectedDistanceBond(this, dType, geometries, value));
    } else if (type == RelationTypePlanarAngle) {
        // The angle is measured in the third geometry's plane, so both lines must lie across it.
        if (geometries.size() != 3)
            return {};
        bonds.push_back(
            PlanarAngleBond::CreatePlanarAngleBond(this, dType, geometries, value, nullptr));
        bonds.push_back(
            TypedBond::CreateBinary(this, ZMR3_PERPENDICULAR, geometries[0], geometries[2], 0.0));
        bonds.push_back(
            TypedBond::CreateBinary(this, ZMR3_PERPENDICULAR, geometries[1], geometries[2], 0.0));
    } else {
        bonds.push_back(TypedBond::CreateTypedBond(this, dType, geometries, value, nullptr));
    }
    // Nothing is added to the solver unless the first bond, the one carrying the value, was
    // created.
    if (!bonds.front())
        return {};
    for (TypedBond* bond : bonds)
        AddBond(bond);
    return bonds;
}

// Null, empty or null-holding relations are ignored, as are relations already present as keys in
// m_relationBonds, so adding the same relation twice has no effect. When the manager path is on
// and AddRelationToYSK takes the relation, no bonds are built here. When it declines, the relation
// falls through to direct bonds: a tangent refused in relationships-only mode, for example,
// reaches the default case and gets a ZMR3_TANGENT-style bond through getZMR3_d_type.
void Solver::AddRelation(Relation* relation)
{
    if (!relation || m_relationBonds.count(relation) || relation->GetReferences().empty() ||
        HasNullReference(relation->GetReferences()))
        return;
    if (GetUseAddBondsForRelations() && AddRelationToYSK(relation))
        return;
    // Only this local copy changes; the relation keeps its coplanar type, and only the bond built
    // for it differs.
    RelationType type = relation->GetType();
    // Two coplanar planes are one plane: their coincidence says so without the manager.
    if (type == RelationTypeCoPlanar && relation->GetNumReferences() == 2 &&
        AreAllPlanes(relation->GetReferences()))
        type = RelationTypeCoincident;
    // Without the manager, Similar, CoPlanar and CoPlaxis record nothing, so GetRelationBonds
    // returns null for them. Types ordered after RelationTypeRigid are dropped the same way.
    switch (type) {
        case RelationTypeSimilar:
        case RelationTypeCoPlanar:
        case RelationTypeCoPlaxis:
            return;
        case RelationTypeFixed:
            FixRelationGeometry(relation);
            return;
        case RelationTypeRigid:
            MakeRigidGroup(relation->GetReferences(), true);
            return;
        default:
            if (type > RelationTypeRigid)
                return;
            break;
    }
    std::vector<GeometryBase*> geometries = AddRelationGeometries(relation);
    ZMR3_d_type dType = ZMR3_DISTANCE;
    // A refusal here leaves the relation out of m_relationBonds, so a later AddRelation call will
    // try it again.
    if (!getZMR3_d_type(type, dType, geometries))
        return;
    const std::vector<TypedBond*> bonds =
        AddRelationBonds(type, dType, geometries, relation->GetValue());
    // The map entry is written only when bonds exist, so a relation whose bonds failed stays
    // retryable.
    if (!bonds.empty())
        m_relationBonds[relation].assign(bonds.begin(), bonds.end());
}

// Returns true once the relation is queued for the manager, fixed or made rigid. False hands it
// back to AddRelation's direct path. The null list only supplies the size the type lookups accept.
bool Solver::AddRelationToYSK(Relation* relation)
{
    const RelationType type = relation->GetType();
    // The manager's ends are named by their geometry later; the type alone decides here.
    std::vector<GeometryBase*> unnamed(relation->GetReferences().size(), nullptr);
    switch (type) {
        case RelationTypeEqualRadius:
        case RelationTypeParallel:
        case RelationTypePerpendicular:
        case RelationTypeCoincident:
        case RelationTypeConcentric:
        case RelationTypeSymmetric: {
            ZMR3_d_type dType = ZMR3_DISTANCE;
            return getZMR3_d_type(type, dType, unnamed) && AddRelationBondData(relation, dType);
        }
        case RelationTypeSimilar:
        case RelationTypeCoPlanar:
        case RelationTypeCoPlaxis: {
            YSK_relation_type relationType = YSK_RELATION_COPLANAR;
            return getYSK_relation_type(type, relationType, unnamed) &&
                   AddRelationRelationshipData(relation, relationType);
        }
        // Two adjacent faces become a manager tangent relationship. Any other tangent, such as a
        // face against an edge, is queued as a tangent bond.
        case RelationTypeTangent:
            if (relation->GetNumReferences() == 2 &&
                AreAdjacentFaces(relation->GetReference(0), relation->GetReference(1)))
                return AddRelationRelationshipData(relation, YSK_RELATION_TANGENT);
            return AddRelationBondData(relation, ZMR3_TANGENT);
        case RelationTypeFixed:
            FixRelationGeometry(relation);
            return true;
        case RelationTypeRigid:
            MakeRigidGroup(relation->GetReferences(), true);
            return true;
        default:
            return false;
    }
}

namespace {

// Each geometry pointer is converted into one BondEndData, keeping the order of the list.
std::vector<BondEndData> EndsOf(const std::vector<GeometryBase*>& geometries)
{
    return std::vector<BondEndData>(geometries.begin(), geometries.end());
}

}  // namespace

// In relationships-only mode this returns false, so AddRelation builds the bond itself. The null
// placeholder registers the relation so it is not re-added. SetRelationValue and
// SetRelationNonRigid return false for it while the front stays null.
bool Solver::AddRelationBondData(Relation* relation, ZMR3_d_type type)
{
    if (GetUseAddBondsForRelationshipsOnly())
        return false;
    GetPendingBonds().AddData(BondData(type, EndsOf(AddRelationGeometries(relation)), false, -1.0));
    m_relationBonds[relation].push_back(nullptr);
    return true;
}

// Never refuses. It registers the same null placeholder as a queued bond.
bool Solver::AddRelationRelationshipData(Relation* relation, YSK_relation_type type)
{
    GetPendingRelationships().AddData(
        RelationshipData(type, EndsOf(AddRelationGeometries(relation))));
    m_relationBonds[relation].push_back(nullptr);
    return true;
}

// Without a point geometry nothing is recorded, so a later call retries. Once the point exists the
// map entry is created even if no bond follows, which blocks repeats. Each defining reference
// whose geometry or bond cannot be made is skipped, so the list may be shorter than the defining
// count.
void Solver::AddVirtualVertex(VirtualVertex* vertex)
{
    if (!vertex || m_virtualVertexBonds.count(vertex))
        return;
    Reference* pointReference = vertex->GetPointReference();
    AddGeometryForReference(pointReference, RelationSubtypeBoundary);
    Geometry* point = FindGeometry(pointReference);
    if (!point)
        return;
    std::list<Bond*>& bonds = m_virtualVertexBonds[vertex];
    for (int i = 0; i < vertex->GetDefiningReferenceCount(); ++i) {
        Reference* defining = vertex->GetDefiningReference(i);
        AddGeometryForReference(defining, RelationSubtypeBoundary);
        Geometry* geometry = FindGeometry(defining);
        if (!geometry)
            continue;
        TypedBond* bond = TypedBond::CreateBinary(this, ZMR3_COINCIDENT, point, geometry, 0.0);
        if (!bond)
            continue;
        bond->SetDebugName("Virtual Vertex bond");
        AddBond(bond);
        bonds.push_back(bond);
    }
}

const std::list<Bond*>* Solver::GetVirtualVertexBonds(VirtualVertex* vertex) const
{
    const auto it = m_virtualVertexBonds.find(vertex);
    // The pointer refers into the map's own list, and null means the vertex was never registered.
    return it == m_virtualVertexBonds.end() ? nullptr : &it->second;
}

const std::list<Bond*>* Solver::GetRelationBonds(Relation* relation) const
{
    const auto it = m_relationBonds.find(relation);
    return it == m_relationBonds.end() ? nullptr : &it->second;
}

// For a planar angle the value reaches only the angle bond, never the two perpendicular bonds.
// This returns false for unregistered relations, empty lists and manager placeholders.
bool Solver::SetRelationValue(Relation* relation, double value)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    if (!bonds || bonds->empty() || !bonds->front())
        return false;
    return bonds->front()->SetValue(value);
}

bool Solver::SetRelationNonRigid(Relation* relation)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    // A front bond that is a null placeholder or not a TypedBond both give false.
    TypedBond* bond = bonds && !bonds->empty() ? dynamic_cast<TypedBond*>(bonds->front()) : nullptr;
    return bond && bond->SetRigid(false);
}

}  // namespace QEL
