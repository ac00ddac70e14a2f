// Features in the Solver: one procedural object per feature added, and which entities a
// feature drives.
#include "solver/features/FeatureStore.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/features/InteractionFeatures.h"
#include "model/references/Reference.h"
#include "solver/features/SolverFeature.h"
#include "solver/groups/RigidGroup.h"
#include "solver/groups/Stars.h"

namespace QEL {

// Null, a type outside the Simple to ComplexRecreate range, or a feature with no references and no
// profile references all add nothing. Otherwise one SolverFeature is made and put into the system.
// For a feature not treated as simple, every reference, profile reference and (ComplexRecreate
// only) dependent entity is recorded as feature-driven. GetOrMakeGeometry then sends those
// entities to the feature for procedural geometry.
void FeatureStore::AddFeature(Feature* feature)
{
    if (!feature)
        return;
    const FeatureType type = feature->GetFeatureType();
    if (type < FeatureTypeSimple || type > FeatureTypeComplexRecreate ||
        (feature->GetReferenceCount() == 0 && feature->GetProfileReferenceCount() == 0))
        return;
    SolverFeature* solverFeature = SolverFeature::CreateSolverFeature(this, feature);
    // Putting the object into the system is what builds its rigid group or its profile frame, so
    // it happens before any reference is added.
    solverFeature->AddToZMR();
    m_features.insert(solverFeature);
    // A feature treated as simple moves through its rigid group, so its entities keep ordinary
    // geometry and stay out of the feature-driven set.
    if (feature->IsTreatedAsSimple())
        return;
    for (Reference* reference : feature->GetReferences()) {
        solverFeature->AddReference(reference);
        m_proceduralFeatureEntities.insert(reference->GetEntityTag());
    }
    for (Reference* reference : feature->GetProfileReferences()) {
        solverFeature->AddProfileReference(reference);
        m_proceduralFeatureEntities.insert(reference->GetEntityTag());
    }
    // Only a complex recreated feature drives its dependents; for the other types they stay
    // ordinary entities.
    if (type == FeatureTypeComplexRecreate)
        for (Reference* reference : feature->GetDependents()) {
            solverFeature->AddDependent(reference);
            m_proceduralFeatureEntities.insert(reference->GetEntityTag());
        }
}

void FeatureStore::AddProceduralFeature(Feature* feature)
{
    if (feature && feature->IsTreatedAsSimple())
        AddFeature(feature);
}

void FeatureStore::DefineFeatureData(const std::vector<Feature*>& features)
{
    // A null feature still reaches AddFeature, which ignores it.
    for (Feature* feature : features)
        if (!(GetNewPFAlgorithm() && feature &&
              feature->GetFeatureType() == FeatureTypeSimpleRecreate))
            AddFeature(feature);
}

SolverFeature* FeatureStore::FindSolverFeature(Feature* feature) const
{
    // A linear scan, returning the first object whose feature matches.
    for (SolverFeature* solverFeature : m_features)
        if (solverFeature->GetFeature() == feature)
            return solverFeature;
    return nullptr;
}

bool FeatureStore::IsFeatureProfileOrParent(Interaction* interaction, int entity)
{
    return interaction && (IsUsedByFeatureProfileReference(*interaction, entity) ||
                           IsUsedByFeatureParentReference(*interaction, entity));
}

bool FeatureStore::HasNonSimpleFeatureOnEntity(Interaction* interaction, int entity)
{
    return Reference::IsEntityUsedByNonSimpleFeature(interaction, entity);
}

void FeatureStore::AddOffsetFacesOp(OffsetSurfaces* operation)
{
    if (!operation)
        return;
    // The object is fixed so the solve does not move it. Each face is recorded both on the object
    // and in the store's set, and the set is what GetOrMakeProceduralGeometry checks.
    SolverOffset* offset = SolverOffset::CreateSolverOffset(this, operation);
    const std::vector<int> faces = operation->GetOffsetFaces();
    offset->AddToZMR();
    offset->Fix(true);
    m_offsets.insert(offset);
    for (int face : faces) {
        offset->GetProceduralEntities().insert(face);
        m_offsetFaceEntities.insert(face);
    }
}

void FeatureStore::RegenerateOffsets()
{
    for (SolverOffset* offset : m_offsets)
        offset->Regenerate();
}

void FeatureStore::DeleteProceduralObjects()
{
    // Both entity sets are cleared too, so that later lookups no longer route any entity to the
    // deleted objects.
    RemoveAndDelete(m_offsets);
    RemoveAndDelete(m_features);
    m_proceduralFeatureEntities.clear();
    m_offsetFaceEntities.clear();
}

Geometry* FeatureStore::GetOrMakeGeometry(const GeometryKey& key)
{
    // A Solver makes the geometry of every face it meets, and the map holds thousands of them:
    // it is hashed, so that a lookup costs the same however many there are.
    if (Geometry* listed = m_geometries.Find(key))
        return listed;
    // Procedural geometry stores itself in the map. Only an entity no object drives gets ordinary
    // geometry, made and stored here.
    Geometry* geometry = GetOrMakeProceduralGeometry(key.first, key.second);
    if (!geometry) {
        geometry = Geometry::CreateGeometry(this, key.first, key.second);
        if (!geometry)
            return nullptr;
        m_geometries[key] = geometry;
    }
    const std::list<RigidGroup*>* groups = FindRigidGroups(key);
    if (!groups || groups->empty())
        return geometry;
    // New geometry of a key a rigid group holds joins that group's Set at once.
    geometry->AddToZMR();
    // Only the first group listed for the key is used.
    RigidGroup* group = groups->front();
    // A body-level key (no instance) whose entity has an owning body goes into that body's Set of
    // the group. An instanced key, or an entity without a body, goes into the group's global Set.
    Set* set = !key.second && GetOwningBody(key.first) ? group->GetBodyLevelSetForEnt(key.first)
                                                       : group->GetGlobalSet();
    if (set)
        set->UnionGeometry(geometry);
    return geometry;
}

Geometry* FeatureStore::GetOrMakeProceduralGeometry(int entity, Instance* instance)
{
    const GeometryKey key(entity, instance);
    // Entities that neither an offset nor a feature drives return null at once, before any object
    // is asked.
    if (!m_offsetFaceEntities.count(entity) && !m_proceduralFeatureEntities.count(entity))
        return nullptr;
    if (m_offsetFaceEntities.count(entity) && !m_offsets.empty()) {
        // Only the first offset object in the set is asked, whichever edit listed the face.
        GeometryBase* made = (*m_offsets.begin())->GetOrMakeProceduralGeometry(entity, instance);
        if (Geometry* geometry = dynamic_cast<Geometry*>(made))
            m_geometries[key] = geometry;
    }
    // The loop stops once the map holds geometry for the key, so the first feature to make one
    // wins. Each feature is asked as a procedural entity first, then as a profile entity.
    for (auto it = m_features.begin(); it != m_features.end() && !FindGeometry(key); ++it) {
        GeometryBase* made = nullptr;
        if ((*it)->GetProceduralEntities().count(entity))
            made = (*it)->GetOrMakeProceduralGeometry(entity, instance);
        if (!made)
            made = (*it)->GetOrMakeProfileGeometry(entity, instance);
        if (Geometry* geometry = dynamic_cast<Geometry*>(made))
            m_geometries[key] = geometry;
    }
    // Every feature the entity depends on relates it to its own geometry, so each is asked even
    // once the geometry is made.
    for (SolverFeature* feature : m_features)
        if (Geometry* geometry =
                dynamic_cast<Geometry*>(feature->GetOrMakeDependentGeometry(entity, instance)))
            if (!FindGeometry(key))
                m_geometries[key] = geometry;
    // Null when no object made geometry for the key.
    return FindGeometry(key);
}

bool FeatureStore::IsUsingProceduralObject(Interaction* interaction, int entity,
                                           bool requireNonSimpleFeature,
                                           bool excludeFeatureReferences)
{
    if (excludeFeatureReferences && IsFeatureProfileOrParent(interaction, entity))
        return false;
    // A tag counts when a feature or an offset drives it. With requireNonSimpleFeature, a
    // non-simple feature must also use it.
    auto answer = [&](int tag) {
        if (!m_proceduralFeatureEntities.count(tag) && !m_offsetFaceEntities.count(tag))
            return false;
        return !requireNonSimpleFeature || HasNonSimpleFeatureOnEntity(interaction, tag);
    };
    if (answer(entity))
        return true;
    // A vertex or edge counts through any face around it. An edge between an offset face and a
    // plain face answers true; other classes answer false.
    const int entityClass = GetEntityClass(entity);
    if (entityClass != KernelClassVertex && entityClass != KernelClassEdge)
        return false;
    std::vector<int> faces;
    if (entityClass == KernelClassVertex)
        GetVertexFaces(entity, &faces);
    else
        GetEdgeFaces(entity, &faces);
    bool found = false;
    for (size_t i = 0; i < faces.size() && !found; ++i)
        found = answer(faces[i]);
    return found;
}

bool FeatureStore::IsUsingProceduralObject(Reference* reference, bool requireNonSimpleFeature,
                                           bool excludeFeatureReferences)
{
    return reference &&
           IsUsingProceduralObject(reference->GetInteraction(), reference->GetEntityTag(),
                                   requireNonSimpleFeature, excludeFeatureReferences);
}

SolverOffset* FeatureStore::FindSolverOffset(const OffsetSurfaces* operation) const
{
    for (SolverOffset* offset : m_offsets)
        if (offset->GetOperation() == operation)
            return offset;
    return nullptr;
}

RigidGroup* FeatureStore::MakeRigidGroup(const std::vector<Reference*>& references,
                                         bool registerPatternedFaces)
{
    RigidGroup* group = RigidGroup::CreateRigidGroup(this, references);
    // A group that fails to build is not kept, but the faces are still walked.
    if (group)
        KeepRigidGroup(group);
    std::set<int> seen, visited;
    for (Reference* reference : references) {
        const int entity = reference ? reference->GetEntityTag() : 0;
        // Zero tags, repeated entities and non-faces are skipped, so each face is handled once.
        if (!entity || !seen.insert(entity).second || GetEntityClass(entity) != KernelClassFace)
            continue;
        // A face a feature is made from stands in the system on its own.
        Interaction* interaction = reference->GetInteraction();
        if (IsProceduralFeatureEntity(entity) && IsFeatureProfileOrParent(interaction, entity))
            AddEntityGeometry(interaction, entity);
        // The face's pattern partners come into the pattern stars with it.
        if (registerPatternedFaces && IsPatternedFace(entity))
            AddToFacePatternStarMap(entity, &visited);
    }
    return group;
}

bool FeatureStore::MakeRigidGroupForFeature(Interaction* interaction, int feature)
{
    // Only a non-null cached group ends the call early; a null entry is rebuilt.
    const auto known = m_featureRigidGroups.find(feature);
    if (known != m_featureRigidGroups.end() && known->second)
        return true;
    std::vector<int> topologies;
    if (!GetFeatureTopologies(feature, &topologies, nullptr))
        return false;
    std::vector<Reference*> references;
    for (int topology : topologies)
        // A face the interaction cannot refer to cannot be held by the group either.
        if (Reference* reference = Reference::Create(interaction, topology, nullptr))
            references.push_back(reference);
    RigidGroup* group = MakeRigidGroup(references, true);
    if (!group)
        return false;
    // The group is cached under the feature tag, so later calls return at once.
    m_featureRigidGroups[feature] = group;
    return true;
}

void FeatureStore::GetFeatureTransform(int feature, Xform& transform) const
{
    transform.SetIdentity();
    const auto known = m_featureRigidGroups.find(feature);
    // Only a feature with a cached group has a body-level Set to read.
    Set* set = known != m_featureRigidGroups.end() && known->second
                   ? known->second->GetBodyLevelSet(nullptr)
                   : nullptr;
    double matrix[4][4];
    // A non-zero return from transform is read as a change, which replaces the identity.
    if (set && set->GetGNode() && GetManager()->transform(set->GetGNode(), matrix) != 0)
        transform.SetFrom4x4(matrix);
}

void FeatureStore::GetFeatureReferences(Interaction* interaction, int feature,
                                        std::vector<Reference*>& references)
{
    if (!MakeRigidGroupForFeature(interaction, feature))
        return;
    // The map entry exists here, because MakeRigidGroupForFeature returned true only after storing
    // a group.
    references = m_featureRigidGroups[feature]->GetReferences();
}

void FeatureStore::GetFeatures(std::vector<int>& features) const
{
    // The map orders its keys, so the tags come out ascending. The output is appended to, never
    // cleared.
    for (const auto& entry : m_featureRigidGroups)
        features.push_back(entry.first);
}

// Procedural geometry can stand outside every set only where rigid groups hold geometry.
bool FeatureStore::CheckProceduralGeometriesInSets()
{
    // Without rigid groups, no procedural geometry is required to be in a Set.
    if (GetRigidGroupMap().empty())
        return true;
    // Offset faces are checked first, then feature-driven entities; the first entity found outside
    // a Set ends the check.
    for (const std::set<int>* entities : {&m_offsetFaceEntities, &m_proceduralFeatureEntities})
        for (int entity : *entities)
            if (IsProceduralEntityOutsideSets(entity))
                return false;
    return true;
}

bool FeatureStore::IsProceduralEntityOutsideSets(int entity)
{
    // An entity without a body star counts as inside.
    BodyStar* star = GetBodyStar(GetOwningBody(entity));
    if (!star)
        return false;
    std::vector<GeometryKey> keys;
    star->GetEntityKeys(entity, keys);
    for (const GeometryKey& key : keys) {
        // Only keys a rigid group holds, with geometry that has a node, are checked.
        Geometry* geometry = GetRigidGroupMap().count(key) ? FindGeometry(key) : nullptr;
        if (!geometry || !geometry->GetGNode())
            continue;
        void* setApp = nullptr;
        // A zero return from get_s_of_g counts as outside a Set. So does an application object
        // that is not a Set.
        if (GetDimensionSystem()->get_s_of_g(geometry->GetGNode(), nullptr, &setApp) == 0)
            return true;
        if (setApp && !dynamic_cast<Set*>(static_cast<Node*>(setApp)))
            return true;
    }
    return false;
}

}  // namespace QEL
