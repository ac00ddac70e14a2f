// What a configure found, turned into solver objects: each record once, then the pending
// bonds handed to the auto-constraint manager. Beside it the bonds of reblends, topological
// sets, sections and the blend chains of a blend-radius edit.
#include "solver/configure/ConfigureStore.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/patterns/FacePattern.h"
#include "model/patterns/Section.h"
#include "model/references/Reference.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "solver/autoconstraint/YSKManager.h"
#include "solver/configure/ConfigureFoundData.h"
#include "solver/configure/RelationFamilies.h"
#include "solver/configure/TemporaryTestSwitches.h"
#include "solver/groups/Stars.h"

#include <algorithm>
#include <cmath>

namespace QEL {

// Off by default, so AddTangentTopologicalBond makes a tangent TypedBond even when relations go to
// the manager as pending bonds.
bool TemporaryTestSwitches::m_useTangentAtEdgeForTopologicalConstraints = false;

namespace {

// The body-level geometry of the entity, entered into the system when it is not there yet.
Geometry* EntityGeometry(ConfigureStore& store, Interaction* interaction, int entity)
{
    const GeometryKey key(entity, nullptr);
    // Looking first keeps an entity already in the system from being entered again; the second
    // lookup can still come back null, and every caller then returns without a bond.
    if (Geometry* found = store.FindGeometry(key))
        return found;
    store.AddEntityGeometry(interaction, entity);
    return store.FindGeometry(key);
}

ZMR3_d_type RadiusTypeOfClass(int geometryClass)
{
    // A torus blend is sized by its minor radius; a blend of any other class is sized by its
    // radius.
    return geometryClass == KernelClassTorus ? ZMR3_MINOR_RADIUS : ZMR3_RADIUS;
}

}  // namespace

// Relation records that are neither applied nor relaxed are gathered and passed to
// FindImpliedRelations. An implied record is marked applied and gets no bond. Every other record
// is dispatched by kind and then marked applied. Unless defer is set, the switches below decide
// whether the pending bonds go to the manager now.
bool ConfigureStore::AddConfigureFoundData(ConfigureFoundDataArray& records, UpdateStatus& status,
                                           YSKManager* manager, bool defer)
{
    Interaction* interaction = records.GetInteraction();
    // The relations of a family that the others of this hand-over imply (see
    // RelationFamilies.h) are held by them and make no bond of their own; a configure from
    // relations leaves them out of its records already.
    std::vector<Relation*> relations;
    // Maps each entry of relations back to its record index, since FindImpliedRelations answers
    // per entry of its input, in order.
    std::vector<size_t> relationRecords;
    for (size_t i = 0; i < records.GetRecords().size(); ++i) {
        const ConfigureFoundData& record = records.GetRecords()[i];
        if (!record.GetApplied() && !record.IsRelaxed() &&
            record.GetKind() == ConfigureFoundDataRelation) {
            relations.push_back(static_cast<Relation*>(record.GetObject()));
            relationRecords.push_back(i);
        }
    }
    // Sized to all records and zeroed, so a record of any other kind is never skipped. With
    // records [feature, relation, relation], relations holds records 1 and 2; an answer of {0, 1}
    // gives {0, 0, 1}, and only record 2 is marked applied without a bond.
    std::vector<char> implied(records.GetRecords().size(), 0);
    const std::vector<char> impliedRelations = FindImpliedRelations(relations);
    for (size_t r = 0; r < relationRecords.size(); ++r)
        implied[relationRecords[r]] = impliedRelations[r];
    // Indices, not references: a record's handling never adds records, but keeps the walk
    // safe should it.
    for (size_t i = 0; i < records.GetRecords().size(); ++i) {
        ConfigureFoundData& record = records.GetRecords()[i];
        // An applied record was handled by an earlier hand-over; a relaxed one is passed over and
        // stays unapplied.
        if (record.GetApplied() || record.IsRelaxed())
            continue;
        // A record past the end of implied was not part of the family check and is handled like
        // any other.
        if (i < implied.size() && implied[i]) {
            record.SetApplied(true);
            continue;
        }
        switch (record.GetKind()) {
            case ConfigureFoundDataFeature:
                // This switch picks between a rigid group found by the feature's tag and a
                // procedural feature built from the Feature object.
                if (GetHXRPFBasedAlgorithm())
                    MakeRigidGroupForFeature(interaction, record.GetFeatureTag());
                else
                    AddProceduralFeature(static_cast<Feature*>(record.GetObject()));
                break;
            case ConfigureFoundDataRelation:
                AddRelation(static_cast<Relation*>(record.GetObject()));
                break;
            case ConfigureFoundDataShellCluster:
                // The flag is inverted: when the edit sets the thickness, AddShellThickness makes
                // no distance bond.
                AddShellCluster(record.GetCluster(), interaction, !record.IsThicknessEdited());
                break;
            case ConfigureFoundDataFacePattern:
                AddFacePattern(static_cast<FacePattern*>(record.GetObject()));
                break;
            case ConfigureFoundDataSectionCluster:
                AddSectionCluster(record.GetSectionKey());
                break;
            case ConfigureFoundDataVirtualVertex:
                AddVirtualVertex(static_cast<VirtualVertex*>(record.GetObject()));
                break;
            case ConfigureFoundDataReblend:
                AddReblend(record.GetReblendData(), interaction);
                break;
            case ConfigureFoundDataTopological:
                AddTopological(record.GetFaces(), interaction);
                break;
            case ConfigureFoundDataTippingPoint:
                AddTippingPoint(record.GetTippingPointData(), interaction);
                break;
            default:
                break;
        }
        // Fetched again by index rather than through record, so the mark still lands if a handler
        // grew the records.
        records.GetRecords()[i].SetApplied(true);
    }
    // With defer set, bonds made here stay pending until a later AddBondsToYSK call.
    if (defer)
        return true;
    // With delayed calls the manager is always asked, and AddBondsToYSK returns true by itself
    // when nothing is pending; otherwise it is asked only when relations go through add-bonds and
    // something is pending.
    if (GetDelayAddDCalls())
        return AddBondsToYSK(manager, status);
    if (!GetUseAddBondsForRelations())
        return true;
    if (!GetPendingBonds().Empty() || !GetPendingRelationships().Empty())
        return AddBondsToYSK(manager, status);
    return true;
}

bool ConfigureStore::AddBondsToYSK(YSKManager* manager, UpdateStatus& status)
{
    // Runs before the emptiness check, so the check sees the lists after any delayed bonds are in.
    AddDelayedBonds();
    if (GetPendingBonds().Empty() && GetPendingRelationships().Empty())
        return true;
    // The manager's bonds for the records become the Solver's and stay for the whole edit; what
    // it reported is then forgotten so that a later hand-over reports only new bonds.
    const bool ok = manager &&
                    manager->AddBonds(GetPendingRelationships(), GetPendingBonds(), status) &&
                    status != UpdateSolveFailed && manager->GetBonds(false, true);
    // A null manager, a refused AddBonds, a failed status or a failed GetBonds all set the status
    // to failed. The chain stops at the first of these, so GetBonds is called only after a
    // successful add.
    if (!ok)
        status = UpdateSolveFailed;
    // A record goes to the manager once, whether it took it or not.
    GetPendingBonds().Clear();
    GetPendingRelationships().Clear();
    return ok;
}

void ConfigureStore::AddReblend(ReblendData& reblend, Interaction* interaction)
{
    int geometryClass = 0;
    int geometry = 0;
    // A face with no constrainable class gets no bond at all, not even tangents; otherwise
    // geometryClass picks the radius type below.
    if (!Geometry::FindConstrainableGeomClassFromEntity(reblend.GetFace(), geometryClass, geometry))
        return;
    Geometry* blend = EntityGeometry(*this, interaction, reblend.GetFace());
    if (!blend)
        return;
    // The radius bond is made only when the record asks for one. The tangents to the underlying
    // faces are made either way and, unlike those of a blend-radius chain, leave those faces free.
    if (reblend.GetRadiusBond()) {
        if (TypedBond* bond = TypedBond::CreateTypedBond(this, RadiusTypeOfClass(geometryClass),
                                                         {blend}, reblend.GetRadius(), nullptr)) {
            bond->SetDebugName("Reblend Radius");
            AddBond(bond);
        }
    }
    for (int under : reblend.GetFaces())
        AddTangentTopologicalBond(interaction, blend, under, false);
}

void ConfigureStore::AddTangentTopologicalBond(Interaction* interaction, GeometryBase* first,
                                               int face, bool fix)
{
    Geometry* other = EntityGeometry(*this, interaction, face);
    if (!other)
        return;
    // Fixing the face before bonding it means only the first geometry can move to meet the
    // tangency.
    if (fix)
        other->Fix(true);
    // Both switches must be on for the tangency to go to the manager as a pending relationship; in
    // that case no TypedBond is made.
    if (TemporaryTestSwitches::m_useTangentAtEdgeForTopologicalConstraints &&
        GetUseAddBondsForRelations()) {
        GetPendingRelationships().AddData(
            RelationshipData(YSK_RELATION_TANGENT, {BondEndData(first), BondEndData(other)}));
        return;
    }
    if (TypedBond* bond =
            TypedBond::CreateTypedBond(this, ZMR3_TANGENT, {first, other}, 0.0, nullptr)) {
        bond->SetDebugName("topological");
        AddBond(bond);
    }
}

void ConfigureStore::AddTopological(std::vector<int>& entities, Interaction* interaction)
{
    if (entities.empty())
        return;
    // The first entity is the hub: each other entity is bonded to it, not to its neighbour. With
    // no entities, or no geometry for the first one, nothing is bonded.
    Geometry* first = EntityGeometry(*this, interaction, entities.front());
    if (!first)
        return;
    for (size_t i = 1; i < entities.size(); ++i)
        AddTopologicalBond(interaction, first, entities[i],
                           GetTopologicalDType(first, entities[i]));
}

ZMR3_d_type ConfigureStore::GetTopologicalDType(GeometryBase* first, int entity)
{
    Geometry* firstGeometry = dynamic_cast<Geometry*>(first);
    // Only a circle bonded to a torus can get the spine type; every other pair, and any lookup
    // that fails, gets plain coincidence.
    if (!firstGeometry || GetGeometryClassOfTopology(entity) != KernelClassTorus ||
        GetGeometryClassOfTopology(firstGeometry->GetEntity()) != KernelClassCircle)
        return ZMR3_COINCIDENT;
    Dir circleAxis;
    if (!first->GetAxis(circleAxis))
        return ZMR3_COINCIDENT;
    Position torusAxis;
    if (GetStandardGeometry(entity, nullptr, nullptr, nullptr, &torusAxis, nullptr, nullptr,
                            nullptr) != KernelClassTorus)
        return ZMR3_COINCIDENT;
    const Dir axis = MakeDir(Vec(torusAxis.x, torusAxis.y, torusAxis.z));
    const double dot = circleAxis.x * axis.x + circleAxis.y * axis.y + circleAxis.z * axis.z;
    // With a circle axis of (0,0,1) and a torus axis of (1,0,0), the dot is 0 and the circle goes
    // around the spine. With both axes along z, the dot is 1 and the pair gets plain coincidence.
    return std::fabs(dot) < 1e-11 ? ZMR3_COINCIDENT_AROUND_SPINE : ZMR3_COINCIDENT;
}

void ConfigureStore::AddTopologicalBond(Interaction* interaction, GeometryBase* first, int entity,
                                        ZMR3_d_type type)
{
    Geometry* other = EntityGeometry(*this, interaction, entity);
    if (!other)
        return;
    // When relations go through add-bonds but not relationships only, the bond waits as pending
    // data for the manager and no TypedBond is made here.
    if (GetUseAddBondsForRelations() && !GetUseAddBondsForRelationshipsOnly()) {
        GetPendingBonds().AddData(
            BondData(type, {BondEndData(first), BondEndData(other)}, false, -1.0));
        return;
    }
    if (TypedBond* bond = TypedBond::CreateTypedBond(this, type, {first, other}, 0.0, nullptr)) {
        bond->SetDebugName("topological");
        AddBond(bond);
    }
}

// radiusBond is in and out: the first chain of the operation gets it set to the new radius bond,
// and later chains are tied to that bond's geometry.
void ConfigureStore::AddBlendRadiusOpData(Interaction* interaction, std::vector<int>& chain,
                                          double radius, Bond*& radiusBond)
{
    if (chain.empty())
        return;
    Geometry* blend = EntityGeometry(*this, interaction, chain.front());
    if (!blend)
        return;
    // The operation keeps its radius bond across configures; one this Solver does not hold
    // (made by an earlier Solver, or taken out since) is no bond to tie to.
    if (radiusBond && !HoldsBond(radiusBond))
        radiusBond = nullptr;
    int geometryClass = 0;
    int geometry = 0;
    if (Geometry::FindConstrainableGeomClassFromEntity(chain.front(), geometryClass, geometry)) {
        if (!radiusBond) {
            // Not rigid, so the edit's new radius can move it. Each later chain gets an
            // equal-radius bond to the first blend: chain A makes this bond, chain B is then made
            // equal to A.
            if (TypedBond* bond = TypedBond::CreateTypedBond(this, RadiusTypeOfClass(geometryClass),
                                                             {blend}, radius, nullptr)) {
                radiusBond = bond;
                bond->SetRigid(false);
                bond->SetDebugName("internalRadiusDimensionForChangeBlendRadius");
                AddBond(bond);
            }
        } else if (GeometryBase* first = radiusBond->GetGeom(0)) {
            if (TypedBond* bond = TypedBond::CreateTypedBond(this, ZMR3_EQUAL_RADIUS,
                                                             {first, blend}, 0.0, nullptr)) {
                bond->SetDebugName("internalEqualRadiusConstraintForChangeBlendRadius");
                Geometry* firstGeometry = dynamic_cast<Geometry*>(first);
                // End 0 is the first chain's blend and end 1 is this blend; each end that is a
                // torus is compared by its minor radius.
                if (firstGeometry && GetEntityClass(GetGeometryOfTopology(
                                         firstGeometry->GetEntity())) == KernelClassTorus)
                    bond->SetEqualRadiusMinorRadiusForGeom(0);
                if (geometryClass == KernelClassTorus)
                    bond->SetEqualRadiusMinorRadiusForGeom(1);
                AddBond(bond);
            }
        }
    }
    // The other faces of the chain are fixed and kept tangent to the blend, so only the blend
    // changes with the radius.
    for (size_t i = 1; i < chain.size(); ++i)
        AddTangentTopologicalBond(interaction, blend, chain[i], true);
}

void ConfigureStore::AddSectionCluster(const SectionClusterData& section)
{
    Reference* reference = section.m_reference;
    if (!reference || !section.m_section)
        return;
    // The reference's geometry is entered first; constraints follow only if that produced geometry
    // for it.
    AddReferenceGeometry(reference->GetInteraction(),
                         GeometryKey(reference->GetEntityTag(), reference->GetInstance()),
                         reference->GetBehaviour(), RelationSubtypeBoundary);
    if (FindGeometry(reference))
        AddSectionConstraints(section.m_section, section.m_cutInstance, reference);
}

void ConfigureStore::AddSectionConstraints(Section* section, Instance* cut, Reference* reference)
{
    if (!section || !cut || !reference)
        return;
    Instance* sectionInstance =
        reference->GetInstance() ? reference->GetInstance() : section->GetSectionInstance(cut);
    Geometry* entity = GetOrMakeGeometry(GeometryKey(reference->GetEntityTag(), sectionInstance));
    Reference* planeReference = section->GetSectionPlane();
    Geometry* plane = planeReference ? GetOrMakeGeometry(planeReference) : nullptr;
    if (!entity || !plane)
        return;
    // Each bond is looked for before it is made, so handling the same section again adds no
    // duplicates.
    if (!FindBondOfGeometries(entity, plane, ZMR3_COINCIDENT)) {
        if (TypedBond* bond = TypedBond::CreateBinary(this, ZMR3_COINCIDENT, entity, plane, 0.0)) {
            AddBond(bond);
            bond->SetDebugName("section entity to section plane coincidence");
        }
    }
    std::vector<int> sources;
    section->GetSourceEntities(cut, reference->GetEntityTag(), sources);
    const Xform& placement = cut->GetXform();
    for (int source : sources) {
        ZMR3_d_type type = ZMR3_COINCIDENT;
        if (GetGeometryClassOfTopology(source) == KernelClassTorus) {
            if (section->IsTheAxisOnSectionPlane(source, placement))
                type = ZMR3_COINCIDENT_AROUND_SPINE;
            // This test comes second, so when the axis lies on the plane and the spine plane also
            // coincides, the spine type wins.
            if (section->IsTheAxisParallelToSectionPlane(source, placement) &&
                section->IsTorusSpinePlaneCoincidentToSectionPlane(source, placement))
                type = ZMR3_COINCIDENT_WITH_SPINE;
        }
        Geometry* sourceGeometry = GetOrMakeGeometry(GeometryKey(source, cut));
        if (!sourceGeometry || FindBondOfGeometries(entity, sourceGeometry, type))
            continue;
        TypedBond* bond = TypedBond::CreateBinary(this, type, entity, sourceGeometry, 0.0);
        if (!bond)
            continue;
        AddBond(bond);
        bond->SetDebugName("section entity to source entity coincidence");
        // The source is also recorded in the cut body's star with the reference's behaviour, as a
        // boundary.
        if (BodyStar* star = GetBodyStar(cut->GetBodyTag()))
            star->AddReference(GeometryKey(source, cut), reference->GetBehaviour(),
                               RelationSubtypeBoundary);
    }
    // The section plane's bonds to the sources' construction axes and centres follow the bonds to
    // the source faces.
    AddSectionSourceAxisConstraints(section, cut, reference);
}

void ConfigureStore::AddSectionSourceAxisConstraints(Section* section, Instance* cut,
                                                     Reference* reference)
{
    if (!section || !cut || !reference)
        return;
    Reference* planeReference = section->GetSectionPlane();
    Geometry* plane = planeReference ? GetOrMakeGeometry(planeReference) : nullptr;
    if (!plane)
        return;
    // Skips a null construction and any bond of the same type already holding it to the plane.
    const auto bondOnce = [&](GeometryBase* geometry, ZMR3_d_type type) {
        if (!geometry || FindBondOfGeometries(geometry, plane, type))
            return;
        if (TypedBond* bond = TypedBond::CreateBinary(this, type, geometry, plane, 0.0)) {
            AddBond(bond);
            bond->SetDebugName("section entity axis to section plane constraint");
        }
    };
    std::vector<int> sources;
    section->GetSourceEntities(cut, reference->GetEntityTag(), sources);
    const Xform& placement = cut->GetXform();
    for (int source : sources) {
        const GeometryKey key(source, cut);
        const int geometryClass = GetGeometryClassOfTopology(source);
        std::vector<GeometryBase*> made;
        if (geometryClass == KernelClassCylinder || geometryClass == KernelClassCone ||
            geometryClass == KernelClassTorus) {
            const bool on = section->IsTheAxisOnSectionPlane(source, placement);
            const bool along = section->IsTheAxisParallelToSectionPlane(source, placement);
            // An axis that lies on the plane is held coincident to it; an axis that only runs
            // along the plane is held parallel.
            if (on || along) {
                GetOrMakeTemporaryConstructionGeometry(RelationSubtypeAxis, key, made);
                bondOnce(GetTemporaryConstructionGeometry(key, RelationSubtypeAxis),
                         on ? ZMR3_COINCIDENT : ZMR3_PARALLEL);
            }
            // A torus whose spine plane coincides with the section plane also has that spine plane
            // held to it.
            if (geometryClass == KernelClassTorus &&
                section->IsTorusSpinePlaneCoincidentToSectionPlane(source, placement)) {
                std::vector<GeometryBase*> centre;
                GetOrMakeTemporaryConstructionGeometry(RelationSubtypeCentre, key, centre);
                // The torus centre's construction: the point, the spine circle, the spine plane.
                if (centre.size() > 2)
                    bondOnce(centre[2], ZMR3_COINCIDENT);
            }
        } else if (geometryClass == KernelClassSphere &&
                   section->IsCentreOnSectionPlane(source, placement)) {
            GetOrMakeTemporaryConstructionGeometry(RelationSubtypeCentre, key, made);
            bondOnce(GetTemporaryConstructionGeometry(key, RelationSubtypeCentre), ZMR3_COINCIDENT);
        }
    }
}

}  // namespace QEL
