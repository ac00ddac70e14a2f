/*
 * Builds and runs the procedural object of one Feature for the FeatureStore. The store creates it,
 * calls AddToZMR once, then feeds it references, profile references and dependents. Geometry for
 * those entities is made on demand when the store finds none for a key. A simple feature, or a
 * recreated one treated as simple, becomes a rigid group. A recreated one becomes a procedural
 * object with a two-line profile frame, and after a solve the frame's movement gives the current
 * profile-to-feature transform. Regenerate reruns the feature's procedure when an input geometry
 * moved.
 */
#include "solver/features/SolverFeature.h"

#include "core/objects/Instance.h"
#include "model/features/Feature.h"
#include "model/references/Reference.h"
#include "solver/features/FeatureStore.h"
#include "solver/groups/Stars.h"

namespace QEL {

namespace {

bool IsRecreated(Feature* feature)
{
    return feature && (feature->GetFeatureType() == FeatureTypeSimpleRecreate ||
                       feature->GetFeatureType() == FeatureTypeComplexRecreate);
}

const Xform& PlacementOf(Instance* instance)
{
    // A null instance stands for body level, whose placement is the identity.
    return instance ? instance->GetXform() : GetIdentityXform();
}

// The change the last evaluation made to the node; moved false when none.
Xform ChangeOf(GNode* node, bool& moved)
{
    double m[4][4];
    moved = false;
    // The identity comes back when there is no node, no recorded change, or no movement.
    if (!node || !node->GetZMRChange(moved, m, nullptr, nullptr) || !moved)
        return Xform();
    return Xform(m);
}

// Whether the change only slid the line along itself.
bool OnlySlidAlong(GeometryBase* line, const Xform& change)
{
    Dir direction;
    // Only a pure translation can be a slide; any rotation, or a line without a direction, answers
    // false.
    if (!change.rotation.IsIdentity(true) || !line->GetDirection(direction))
        return false;
    const Vec& t = change.translation;
    // With direction (1,0,0) and translation (3,4,0), the across part is (0,4,0), length 4, so the
    // line moved. With translation (3,0,0) the across part is zero, so it only slid.
    const Vec across = t - direction * Dot(t, direction);
    return across.Length() <= 1e-8;
}

}  // namespace

SolverFeature::SolverFeature(FeatureStore* store, Feature* feature)
    : SolverProceduralObject(store), m_store(store), m_feature(feature)
{
}

SolverFeature* SolverFeature::CreateSolverFeature(FeatureStore* store, Feature* feature)
{
    return new SolverFeature(store, feature);
}

SolverFeature::~SolverFeature()
{
    // The two procedural lines are taken out of the system before their unique_ptrs delete them.
    for (auto* line : {m_proceduralA.get(), m_proceduralB.get()})
        if (line)
            line->RemoveFromZMR();
}

bool SolverFeature::IsTreatedAsSimple() const
{
    // A missing feature counts as simple.
    return !m_feature || m_feature->IsTreatedAsSimple();
}

void SolverFeature::AddToZMR()
{
    if (!m_feature)
        return;
    const FeatureType type = m_feature->GetFeatureType();
    if (type == FeatureTypeSimple || (IsRecreated(m_feature) && IsTreatedAsSimple())) {
        // No procedure regenerates such a feature: its faces move as one body instead.
        MakeRigidGroup();
        return;
    }
    // Any other type gets no procedural object in the system.
    if (!IsRecreated(m_feature))
        return;
    SolverProceduralObject::AddToZMR();
    // A complex recreated feature is fixed; a simple recreated one is not.
    if (m_feature->GetFeatureType() == FeatureTypeComplexRecreate)
        Fix(true);
    MakeProfileFrame();
}

void SolverFeature::MakeRigidGroup()
{
    // The group is built at most once.
    if (m_rigidGroup || !m_feature)
        return;
    std::vector<Reference*> references = m_feature->GetReferences();
    const std::vector<Reference*>& profile = m_feature->GetProfileReferences();
    references.insert(references.end(), profile.begin(), profile.end());
    m_rigidGroup = m_store->MakeRigidGroup(references, true);
}

void SolverFeature::AddReference(Reference* reference)
{
    if (!reference)
        return;
    // Each reference overwrites the instance, so the last one added decides it.
    m_featureInstance = reference->GetInstance();
    GetProceduralEntities().insert(reference->GetEntityTag());
}

void SolverFeature::AddDependent(Reference* reference)
{
    if (!reference)
        return;
    m_featureInstance = reference->GetInstance();
    m_dependentEntities.insert(reference->GetEntityTag());
}

void SolverFeature::AddProfileReference(Reference* reference)
{
    if (!reference)
        return;
    m_profileInstance = reference->GetInstance();
    m_profileEntities.insert(reference->GetEntityTag());
}

void SolverFeature::AddGeometry(GeometryBase* g)
{
    if (!g)
        return;
    g->AddToZMR();
    if (!IsTreatedAsSimple())
        AddProceduralGeometry(g);
}

GeometryBase* SolverFeature::GetOrMakeProceduralGeometry(int entity, Instance* instance)
{
    if (Geometry* found = m_store->FindGeometry(GeometryKey(entity, instance)))
        return found;
    // Only body-level keys of the object's own procedural entities are made here; an instanced key
    // always returns null.
    if (instance || !GetProceduralEntities().count(entity))
        return nullptr;
    Geometry* g =
        IsTreatedAsSimple()
            ? Geometry::CreateGeometry(m_store, entity, static_cast<Instance*>(nullptr))
            : ProceduralGeometry::CreateProceduralGeometry(m_store, entity, nullptr, this);
    if (!g)
        return nullptr;
    g->AddToZMR();
    AddGeometry(g);
    return g;
}

GeometryBase* SolverFeature::GetOrMakeProfileGeometry(int entity, Instance* instance)
{
    if (Geometry* found = m_store->FindGeometry(GeometryKey(entity, instance)))
        return found;
    // The profile instance must match exactly. The geometry is neither put into the system nor
    // stored in the map here.
    if (m_profileEntities.count(entity) && instance == m_profileInstance)
        return Geometry::CreateGeometry(m_store, entity, instance);
    return nullptr;
}

GeometryBase* SolverFeature::GetOrMakeDependentGeometry(int entity, Instance* instance)
{
    GeometryBase* g = m_store->FindGeometry(GeometryKey(entity, instance));
    // For any other entity, instance or feature type, the existing geometry is returned, which may
    // be null.
    if (!m_dependentEntities.count(entity) || instance || !m_feature ||
        m_feature->GetFeatureType() != FeatureTypeComplexRecreate)
        return g;
    if (!g)
        g = Geometry::CreateGeometry(m_store, entity, static_cast<Instance*>(nullptr));
    if (!g)
        return nullptr;
    g->AddToZMR();
    // Every complex feature listing the dependent relates the same geometry to its own
    // procedural geometry.
    for (int procedural : GetProceduralEntities())
        if (auto* own = dynamic_cast<ProceduralGeometry*>(
                m_store->GetOrMakeGeometry(GeometryKey(procedural, nullptr)))) {
            own->AddRelationTo(g);
            // Only the first procedural geometry found takes the relation.
            break;
        }
    return g;
}

bool SolverFeature::TakeRelatedGeometry(GeometryBase* g)
{
    // Only a recreated feature collects related geometry; a movement of any of it triggers
    // Regenerate.
    if (!IsRecreated(m_feature))
        return false;
    m_inputGeometry.insert(g);
    return true;
}

void SolverFeature::MakeProfileFrame()
{
    // Only the first reference and the first profile reference are used, so each list needs at
    // least one entry.
    if (!m_feature || m_feature->GetFeatureType() == FeatureTypeSimple ||
        m_feature->GetProfileReferenceCount() < 1 || m_feature->GetReferenceCount() < 1)
        return;
    Instance* profile = m_feature->GetProfileReference(0)->GetInstance();
    Instance* placed = m_feature->GetReference(0)->GetInstance();
    // The start transform is the feature placement's inverse times the profile placement. With
    // pure translations, a profile at (0,0,5) and a feature at (0,0,2) give (0,0,3).
    m_startXform.reset(
        new Xform(MultiplyXforms(PlacementOf(placed).GetInverse(), PlacementOf(profile))));
    BodyStar* profileStar = profile ? m_store->GetBodyStar(profile->GetBodyTag()) : nullptr;
    BodyStar* featureStar = placed ? m_store->GetBodyStar(placed->GetBodyTag()) : nullptr;
    StarElement* element = featureStar ? featureStar->GetStarElement(placed) : nullptr;
    Set* main = profileStar ? profileStar->GetMainSet(profile) : nullptr;
    if (!main || !element)
        return;
    // The profile's main Set is unfixed so that it can move, and LinkSets then fills the new frame
    // Set.
    main->Fix(false);
    Set* frame = Set::CreateSet(m_store);
    element->LinkSets(frame, main);
    // The first two geometries of the frame Set, in its own order, become lines A and B; with
    // fewer than two, no frame is built.
    if (frame->GetGeometry().size() < 2)
        return;
    auto member = frame->GetGeometry().begin();
    m_frameA = *member;
    m_frameB = *++member;
    std::unique_ptr<ProceduralGLine>* copies[2] = {&m_proceduralA, &m_proceduralB};
    GeometryBase* lines[2] = {m_frameA, m_frameB};
    for (int i = 0; i < 2; ++i) {
        Vec location;
        Dir direction;
        lines[i]->GetLocation(location);
        lines[i]->GetDirection(direction);
        const double p[3] = {location.x, location.y, location.z};
        const double d[3] = {direction.x, direction.y, direction.z};
        copies[i]->reset(new ProceduralGLine(m_store, p, d));
        ProceduralGLine* copy = copies[i]->get();
        copy->AddToZMR();
        if (!IsTreatedAsSimple())
            AddProceduralGeometry(copy);
        // Each copy is related to both frame lines, and both lines become inputs whose movement
        // triggers Regenerate.
        copy->AddRelationTo(m_frameA);
        copy->AddRelationTo(m_frameB);
        m_inputGeometry.insert(m_frameA);
        m_inputGeometry.insert(m_frameB);
    }
}

Xform SolverFeature::GetCurrentProfileToLocalFeatureXform(bool useSetChange)
{
    if (!m_startXform)
        return Xform();
    if (useSetChange) {
        bool moved = false;
        const Xform change = ChangeOf(m_frameA ? m_frameA->GetSet() : nullptr, moved);
        return moved ? MultiplyXforms(change, *m_startXform) : *m_startXform;
    }
    bool movedA = false, movedB = false;
    const Xform changeA = ChangeOf(m_frameA, movedA);
    const Xform changeB = ChangeOf(m_frameB, movedB);
    Xform change = changeA;
    // When both lines agree within the tolerances, A's change stands. When they differ and only
    // one line moved, that line's change is used, unless it merely slid along itself. When both
    // moved but disagree, A's change is kept.
    if (!changeA.IsClose(changeB, 1e-8, 1e-11)) {
        if (!movedA) {
            change = changeB;
            if (OnlySlidAlong(m_frameB, changeB)) {
                change = Xform();
                movedB = false;
            }
        } else if (!movedB) {
            change = changeA;
            if (OnlySlidAlong(m_frameA, changeA)) {
                change = Xform();
                movedA = false;
            }
        }
    }
    // With no movement left, the start transform comes back unchanged.
    return movedA || movedB ? MultiplyXforms(change, *m_startXform) : *m_startXform;
}

int SolverFeature::Regenerate()
{
    // With nothing to rebuild, the object reports success.
    if (!m_feature || GetProceduralGeometryBaseSet().empty() || IsTreatedAsSimple())
        return KEV_REGENERATED;
    bool moved = m_feature->GetUpdateRequired();
    // The scan stops at the first input whose node reports a non-zero transform.
    for (GeometryBase* input : m_inputGeometry) {
        if (moved)
            break;
        double m[4][4];
        moved = input->GetGNode() &&
                m_store->GetDimensionSystem()->transform(input->GetGNode(), m) != 0;
    }
    // The update flag keeps whether a rerun was needed.
    m_feature->SetUpdateRequired(moved);
    if (!moved)
        return KEV_REGENERATED;
    ProcedureRunContext context;
    // The procedure runs with the store's procedure Solver and makes its tool body; any result
    // other than Ok is reported as a failed regeneration.
    context.solver = m_store->GetProcedureSolver();
    context.createToolBody = true;
    return m_feature->RunProcedure(context) == ResultTypeOk ? KEV_REGENERATED
                                                            : KEV_REGENERATION_FAILED;
}

}  // namespace QEL
