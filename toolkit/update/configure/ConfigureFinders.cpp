// The configure's finders: from each key they walk to what ties its entity to others, record
// it for the Solver and hand on the keys the walk goes on from. Every key, object, face and
// (point, face) pair is handled once per configure.
#include "update/configure/ConfigureManager.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/patterns/FacePattern.h"
#include "model/patterns/Section.h"
#include "model/references/Reference.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "solver/operations/SolverOperation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace QEL {

// The blend-radius operation's chain of the face: its under faces appended and held fixed.
// False, doing nothing, for an operation of any other class.
bool AddBlendChainOfOperation(SolverOperation* operation, Solver* solver, int face,
                              std::vector<int>& unders, ConfigureKeySet& fixedKeys);

namespace {

// The blend identifications the finders ask the kernel for.
constexpr int s_identifyChain = 22241;
constexpr int s_identifyDependents = 22244;

}  // namespace

Reference* ConfigureManager::KeyReference(const ConfigureKey& key) const
{
    if (m_keyReference && m_keyReference->first == key)
        return m_keyReference->second;
    std::vector<Reference*> references;
    m_interaction->FindReferencesOnEntity(key.first, key.second, references);
    return references.size() == 1 ? references.front() : nullptr;
}

const std::vector<Reference*>& ConfigureManager::ReferencesOn(int entity)
{
    if (!m_keepReferencesOn) {
        Reference::FindInteractionReferences(m_interaction, entity, m_referencesAsked, false);
        return m_referencesAsked;
    }
    auto kept = m_referencesOn.find(entity);
    if (kept == m_referencesOn.end()) {
        kept = m_referencesOn.emplace(entity, std::vector<Reference*>()).first;
        Reference::FindInteractionReferences(m_interaction, entity, kept->second, false);
    }
    return kept->second;
}

bool ConfigureManager::MayReferenceBounds(int body)
{
    if (!m_keepReferencesOn || body == 0)
        return true;
    const auto known = m_boundsReferenced.find(body);
    if (known != m_boundsReferenced.end())
        return known->second;
    // A group holds only entities of its own part, so a reference on an edge or a vertex of the
    // body lies in a group filed in the body's part.
    std::vector<int> groups;
    Reference::FindInteractionReferencesGroupsForBody(m_interaction, body, groups);
    bool any = false;
    std::vector<int> members;
    for (size_t i = 0; i < groups.size() && !any; ++i) {
        members.clear();
        GetGroupEntities(groups[i], &members);
        for (int member : members) {
            const int memberClass = GetEntityClass(member);
            any = any || memberClass == KernelClassEdge || memberClass == KernelClassVertex;
        }
    }
    m_boundsReferenced.emplace(body, any);
    return any;
}

int ConfigureManager::ClassOf(int entity) const
{
    return entity != 0 && entity == m_keyClass.first ? m_keyClass.second : GetEntityClass(entity);
}

void ConfigureManager::AddFoundKey(const ConfigureKey& key, ConfigureKeyList& found)
{
    found.push_back(key);
    m_relatedEntities.insert(key.first);
}

bool ConfigureManager::FindAroundKeys(int level, const ConfigureKeyList& keys,
                                      ConfigureKeyList& found)
{
    ConfigureKeyList work;
    // The keys name an entity once for every relation on it; its neighbour keys are the same
    // each time, and all but the first of them would be passed over as processed.
    std::unordered_set<int> expanded;
    expanded.reserve(keys.size());
    for (const ConfigureKey& key : keys)
        if (expanded.insert(key.first).second)
            AddNeighbourKeys(key.first, work);
    while (!work.empty()) {
        ConfigureKeyList next;
        for (const ConfigureKey& key : work) {
            if (m_processedKeys.count(key))
                continue;
            m_keyClass = {key.first, GetEntityClass(key.first)};
            if (m_keepReferencesOn)
                m_keyReference.emplace(key, KeyReference(key));
            FindRelations(level, key, next, found);
            FindVirtualVertices(level, key, next, found);
            FindTopology(level, key, next, found);
            FindSections(level, key, next, found);
            FindFacePatterns(level, key, next, found);
            FindFeatures(level, key, next, found);
            FindShellClusters(level, key, next, found);
            FindReblendChains(level, key, next, found);
            FindDependentBlends(key, next);
            FindVertexTippingPoints(level, key);
            MarkApplicationRulesFound(key);
            m_processedKeys.insert(key);
            m_keyClass = {0, 0};
            m_keyReference.reset();
        }
        work.swap(next);
    }
    return true;
}

void ConfigureManager::AddNeighbourKeys(int entity, ConfigureKeyList& keys)
{
    const std::vector<Reference*>& references = ReferencesOn(entity);
    keys.emplace_back(entity, nullptr);
    for (Reference* reference : references) {
        if (!reference || !reference->GetInstance())
            continue;
        if (reference->GetBehaviour() == ReferenceBehaviourModelling) {
            keys.emplace_back(entity, reference->GetInstance());
        } else if (reference->GetBehaviour() == ReferenceBehaviourPositioning) {
            keys.emplace_back(entity, reference->GetInstance());
            AddBodyReferenceKeys(entity, keys);
        }
    }
}

void ConfigureManager::AddBodyReferenceKeys(int entity, ConfigureKeyList& keys)
{
    std::vector<Reference*> references;
    Reference::FindInteractionReferencesForBody(m_interaction, GetOwningBody(entity), references);
    for (Reference* reference : references) {
        if (!reference || reference->GetEntityTag() == entity)
            continue;
        keys.emplace_back(reference->GetEntityTag(), nullptr);
        if (reference->GetInstance())
            keys.emplace_back(reference->GetEntityTag(), reference->GetInstance());
    }
}

void ConfigureManager::FindRelations(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                     ConfigureKeyList& found)
{
    if (!m_initialising)
        return;
    Reference* reference = KeyReference(key);
    if (!reference)
        return;
    std::vector<Relation*> relations;
    reference->GetRelations(relations);
    for (Relation* relation : relations) {
        if (!relation || m_processedObjects.count(relation) ||
            IsCreatedByRelationFinder(m_interaction, relation))
            continue;
        m_processedObjects.insert(relation);
        if (!AddFoundDataUnlessRelaxed(
                ConfigureFoundData(ConfigureFoundDataRelation, relation, false, level)))
            continue;
        for (Reference* other : relation->GetReferences()) {
            if (!other)
                continue;
            const ConfigureKey otherKey(other->GetEntityTag(), other->GetInstance());
            AddNeighbourKeys(otherKey.first, next);
            AddFoundKey(otherKey, found);
            if (relation->GetType() == RelationTypeFixed &&
                relation->GetRelationSubtype(other) == RelationSubtypeBoundary)
                m_fixedKeys.insert(otherKey);
        }
    }
}

void ConfigureManager::FindVirtualVertices(int level, const ConfigureKey& key,
                                           ConfigureKeyList& next, ConfigureKeyList& found)
{
    Reference* reference = KeyReference(key);
    if (!reference)
        return;
    std::vector<VirtualVertex*> vertices;
    reference->GetVirtualVertices(vertices);
    for (VirtualVertex* vertex : vertices) {
        if (!vertex || m_processedObjects.count(vertex) ||
            (m_initialising && IsCreatedByRelationFinder(m_interaction, vertex)))
            continue;
        Reference* point = vertex->GetPointReference();
        if (!point)
            continue;
        const ConfigureKey pointKey(point->GetEntityTag(), point->GetInstance());
        const bool fixed = IsKeyFixed(pointKey);
        if (!fixed) {
            m_foundData.Add(
                ConfigureFoundData(ConfigureFoundDataVirtualVertex, vertex, false, level));
            m_processedObjects.insert(vertex);
        } else {
            AddTippingPoints(level, 0, vertex, false, nullptr);
        }
        for (int i = 0; i < vertex->GetDefiningReferenceCount(); ++i) {
            Reference* defining = vertex->GetDefiningReference(i);
            if (!defining)
                continue;
            AddNeighbourKeys(defining->GetEntityTag(), next);
            if (!fixed)
                AddFoundKey(ConfigureKey(defining->GetEntityTag(), defining->GetInstance()), found);
        }
        AddNeighbourKeys(pointKey.first, next);
        if (!fixed)
            AddFoundKey(pointKey, found);
    }
}

void ConfigureManager::FindTopology(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                    ConfigureKeyList& found)
{
    const int entity = key.first;
    const int entityClass = ClassOf(entity);
    if (entityClass == KernelClassFace) {
        // A bound is followed only when a reference holds it; on a body whose references all
        // lie on faces no bound is, and the face's are not listed.
        if (!MayReferenceBounds(GetOwningBody(entity)))
            return;
        std::vector<int> bounds;
        GetFaceEdgesAndVertices(entity, &bounds);
        for (int bound : bounds)
            if (!IsEntityFree(bound, nullptr, true))
                AddNeighbourKeys(bound, next);
        return;
    }
    if ((entityClass != KernelClassEdge && entityClass != KernelClassVertex) ||
        m_topologyDone.count(entity))
        return;
    if (entityClass == KernelClassVertex && IsKeyFixed(ConfigureKey(entity, nullptr))) {
        AddTippingPoints(level, entity, nullptr, false, nullptr);
        return;
    }
    std::vector<int> faces;
    GetFacesOfEdgeOrVertex(entity, &faces);
    if (faces.empty())
        return;
    if (IsEntityFree(entity, nullptr, true) && !IsSeedEntity(entity)) {
        m_topologyDone.insert(entity);
        return;
    }
    std::vector<int> list{entity};
    for (int face : faces) {
        double radius = 0.0;
        bool hasCluster = false;
        if (IsReblendFace(face, &radius) && IsFaceFree(face, &hasCluster, true))
            continue;
        AddNeighbourKeys(face, next);
        list.push_back(face);
        AddFoundKey(ConfigureKey(face, nullptr), found);
    }
    m_foundData.Add(ConfigureFoundData(ConfigureFoundDataTopological, list, false, level));
    m_topologyDone.insert(entity);
}

void ConfigureManager::FindSections(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                    ConfigureKeyList& found)
{
    Reference* reference = KeyReference(key);
    if (!reference ||
        (reference->GetObjectCount() == 0 && !m_interaction->IsSelectedReference(reference)))
        return;
    const int entity = key.first;
    const int entityClass = ClassOf(entity);
    if (entityClass == KernelClassEdge || entityClass == KernelClassVertex ||
        entityClass == KernelClassPoint) {
        Section* section = nullptr;
        for (Section* candidate : m_interaction->GetSections())
            if (candidate && candidate->DoesReferToSections(key)) {
                section = candidate;
                break;
            }
        if (!section)
            return;
        Instance* cut = reference->GetInstance() ? section->GetCutInstance(reference->GetInstance())
                                                 : section->GetCutInstance(entity);
        SectionClusterData data;
        data.m_section = section;
        data.m_cutInstance = cut;
        data.m_reference = reference;
        m_foundData.Add(ConfigureFoundData(ConfigureFoundDataSectionCluster, data, false, level));
        if (!cut)
            return;
        std::vector<int> sources;
        section->GetSourceEntities(cut, entity, sources);
        for (int source : sources) {
            AddNeighbourKeys(source, next);
            AddFoundKey(ConfigureKey(source, nullptr), found);
        }
        return;
    }
    // A reference that no section uses leaves nothing to walk: the kernel is asked for the
    // entity's geometry only when one does.
    std::vector<Section*> sections;
    reference->GetSections(sections);
    if (sections.empty() ||
        (GetGeometryClassOfTopology(entity) != KernelClassPlane && entityClass != KernelClassPlane))
        return;
    for (Section* section : sections) {
        if (!section)
            continue;
        std::set<Instance*, TaggedEntityPtrLessThan> cuts;
        section->GetCutInstances(cuts);
        for (Instance* cut : cuts) {
            Instance* sectionInstance = nullptr;
            Array<int> sources;
            Array<int> sectionEntities;
            if (!section->GetSectionMapping(cut, sectionInstance, sources, sectionEntities))
                continue;
            for (int i = 0; i < sectionEntities.GetSize(); ++i)
                AddNeighbourKeys(sectionEntities[i], next);
        }
    }
}

void ConfigureManager::FindFacePatterns(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                        ConfigureKeyList& found)
{
    Reference* reference = KeyReference(key);
    if (!reference)
        return;
    std::vector<FacePattern*> patterns;
    reference->GetFacePatterns(patterns);
    for (FacePattern* pattern : patterns) {
        if (!pattern)
            continue;
        const bool rigid = pattern->GetRigidOccurrences();
        if (rigid && m_processedObjects.count(pattern))
            continue;
        m_foundData.Add(ConfigureFoundData(ConfigureFoundDataFacePattern, pattern, false, level));
        m_processedObjects.insert(pattern);
        std::vector<Reference*> walk;
        if (rigid) {
            walk = pattern->GetAllReferences(false);
            std::vector<Reference*> defining;
            pattern->GetDefiningReferences(defining);
            walk.insert(walk.end(), defining.begin(), defining.end());
        } else if (ClassOf(key.first) == KernelClassFace) {
            int position = -1;
            pattern->GetCorrespondingReferences(key.first, &position, walk, false);
        }
        for (Reference* other : walk) {
            if (!other)
                continue;
            AddNeighbourKeys(other->GetEntityTag(), next);
            AddFoundKey(ConfigureKey(other->GetEntityTag(), other->GetInstance()), found);
        }
    }
}

void ConfigureManager::FindFeatures(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                    ConfigureKeyList& found)
{
    const bool addOn = GetHXRPFBasedAlgorithm();
    if (!GetNewPFAlgorithm() && !addOn)
        return;
    Reference* reference = KeyReference(key);
    if (!reference)
        return;
    const int entity = key.first;
    if (reference->GetFeatureCount() == 0 && !HasTopologyFeatures(entity))
        return;
    std::vector<Reference*> walk;
    if (addOn) {
        std::vector<int> features;
        GetTopologyFeatures(entity, &features);
        for (int feature : features) {
            if (!m_addOnFeaturesDone.insert(feature).second)
                continue;
            m_foundData.Add(ConfigureFoundData::MakeAddOnFeature(feature, false, level));
            std::vector<Reference*> references;
            m_solver->GetFeatureReferences(m_interaction, feature, references);
            walk.insert(walk.end(), references.begin(), references.end());
        }
    } else {
        std::vector<Feature*> features;
        reference->GetFeatures(features);
        for (Feature* feature : features) {
            if (!feature || !m_processedObjects.insert(feature).second)
                continue;
            m_foundData.Add(ConfigureFoundData(ConfigureFoundDataFeature, feature, false, level));
            if (feature->IsTreatedAsSimple())
                walk.insert(walk.end(), feature->GetReferences().begin(),
                            feature->GetReferences().end());
        }
    }
    for (Reference* other : walk) {
        if (!other)
            continue;
        AddNeighbourKeys(other->GetEntityTag(), next);
        AddFoundKey(ConfigureKey(other->GetEntityTag(), other->GetInstance()), found);
    }
}

namespace {

// Where a face's surface lies, as a wall's side is measured: a plane by its oriented normal and
// its offset along it; a cylinder or sphere by its axis (a sphere's is none) and radius.
struct WallSurface {
    int kind = 0;
    Position location, axis;
    Dir normal;  // a plane's, as the face is oriented
    double radius = 0.0;
};

// A plane's oriented normal is read only `withNormal`: only the first faces of the two sides are
// compared by it.
WallSurface ReadWallSurface(int face, bool withNormal)
{
    WallSurface surface;
    surface.kind = GetStandardGeometry(face, nullptr, nullptr, &surface.location, &surface.axis,
                                       &surface.radius, nullptr, nullptr);
    if (withNormal && surface.kind == KernelClassPlane)
        EvaluatePlanarFaceNormal(face, &surface.normal);
    return surface;
}

double Dot(const Position& a, const Position& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Position Minus(const Position& a, const Position& b)
{
    return Position(a.x - b.x, a.y - b.y, a.z - b.z);
}
// The length of the part of the vector across the unit direction.
double Across(const Position& v, const Position& direction)
{
    const double along = Dot(v, direction);
    return std::sqrt(std::max(0.0, Dot(v, v) - along * along));
}

// How far apart two surfaces of one kind lie when they are offsets of each other: parallel
// planes, coaxial cylinders, concentric spheres; -1 for any other pair. Lengths and directions
// are judged at the toolkit's tolerances, as every relation is.
double OffsetBetween(const WallSurface& a, const WallSurface& b)
{
    if (a.kind != b.kind)
        return -1.0;
    const Position apart = Minus(b.location, a.location);
    switch (a.kind) {
        case KernelClassPlane:
            if (Across(b.axis, a.axis) > s_angularTolerance)
                return -1.0;
            return std::fabs(Dot(apart, a.axis));
        case KernelClassCylinder:
            if (Across(b.axis, a.axis) > s_angularTolerance ||
                Across(apart, a.axis) > s_linearTolerance)
                return -1.0;
            return std::fabs(a.radius - b.radius);
        case KernelClassSphere:
            if (std::sqrt(Dot(apart, apart)) > s_linearTolerance)
                return -1.0;
            return std::fabs(a.radius - b.radius);
        default:
            return -1.0;
    }
}

// Whether the faces the add-on paired are a wall of the thickness it gave, as the configure's
// bonds will hold them: every face of a side on the surface of that side's first face, and the
// first faces of the two sides that far apart (planes facing away from each other). A cluster
// that is not would have the solve keep a thickness or a coincidence the part does not have, so
// that no face of it could move; faces of kinds the test does not measure are taken as given.
bool IsWallAsPaired(const std::vector<int>& side, const std::vector<int>& partners,
                    double thickness)
{
    const WallSurface first = ReadWallSurface(side.front(), true);
    const WallSurface opposite = ReadWallSurface(partners.front(), true);
    const auto onSurface = [](const WallSurface& surface, const std::vector<int>& faces) {
        for (size_t i = 1; i < faces.size(); ++i) {
            const double offset = OffsetBetween(surface, ReadWallSurface(faces[i], false));
            if (offset < 0.0 || offset > s_linearTolerance)
                return false;
        }
        return true;
    };
    if (first.kind != KernelClassPlane && first.kind != KernelClassCylinder &&
        first.kind != KernelClassSphere)
        return true;
    const double offset = OffsetBetween(first, opposite);
    if (offset < 0.0 || std::fabs(offset - thickness) > s_linearTolerance)
        return false;
    if (first.kind == KernelClassPlane && first.normal.x * opposite.normal.x +
                                                  first.normal.y * opposite.normal.y +
                                                  first.normal.z * opposite.normal.z >
                                              0.0)
        return false;
    return onSurface(first, side) && onSurface(opposite, partners);
}

}  // namespace

void ConfigureManager::FindShellClusters(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                         ConfigureKeyList& found)
{
    const int face = key.first;
    if (ClassOf(face) != KernelClassFace || m_shellFacesDone.count(face))
        return;
    std::vector<int> side;
    std::vector<int> partners;
    double thickness = 0.0;
    // The wall a face stands in is a matter of its geometry alone: a face reached again under
    // another instance's key would ask the same search and get the same answer.
    if (!FindShellCluster(face, &side, &partners, &thickness) || side.empty() || partners.empty() ||
        !IsWallAsPaired(side, partners, thickness)) {
        m_shellFacesDone.insert(face);
        return;
    }
    const ShellClusterData cluster(side, partners, thickness);
    std::vector<int> notFree;
    AreFacesFree(side, partners, notFree);
    // The cluster takes part once a face other than the key's own is held by something.
    const bool active = notFree.size() > 1 || (notFree.size() == 1 && notFree.front() != face);
    ConfigureFoundData record(ConfigureFoundDataShellCluster, cluster, !active, false, level);
    const bool thicknessEdited = IsThicknessEdited(side, partners);
    record.SetThicknessEdited(thicknessEdited);
    if (!AddFoundDataUnlessRelaxed(record))
        return;
    // The walls listed here have one side follow the other when the solution is applied; the
    // sides of a wall whose thickness the edit sets are solved apart and must stay so.
    if (!thicknessEdited)
        m_shellClusters.AddClusterData(cluster);
    for (int sideFace : side) {
        m_shellFacesDone.insert(sideFace);
        if (sideFace == face)
            continue;
        AddNeighbourKeys(sideFace, next);
        if (active)
            AddFoundKey(ConfigureKey(sideFace, nullptr), found);
    }
    for (int partner : partners) {
        m_shellFacesDone.insert(partner);
        AddNeighbourKeys(partner, next);
        if (active)
            AddFoundKey(ConfigureKey(partner, nullptr), found);
    }
}

void ConfigureManager::FindReblendChains(int level, const ConfigureKey& key, ConfigureKeyList& next,
                                         ConfigureKeyList& found)
{
    const int entity = key.first;
    if (m_reblendFacesDone.count(entity))
        return;
    double radius = 0.0;
    if (IsReblendFace(entity, &radius)) {
        std::vector<int> faces;
        IdentifyBlendFacesOfFace(entity, s_identifyChain, m_interaction->GetModellingTolerance(),
                                 true, &faces);
        std::vector<int> added;
        m_reblendChains.AddChain(ReblendChain(faces, radius), added);
        AddReblendChain(level, entity, faces, radius, next, found);
    }
    m_reblendFacesDone.insert(entity);
}

void ConfigureManager::AddReblendChain(int level, int face, const std::vector<int>& chain,
                                       double radius, ConfigureKeyList& next,
                                       ConfigureKeyList& found)
{
    const double tolerance = m_interaction->GetModellingTolerance();
    for (int blend : chain) {
        bool hasCluster = false;
        if (m_forcedBlendFaces.count(blend)) {
            if (IsFaceFree(blend, &hasCluster, true))
                continue;
            std::vector<int> unders;
            // Only a blend-radius edit ties its chains to its radius; any other operation that
            // names forced blends has no chain to add.
            if (!AddBlendChainOfOperation(m_operation, m_solver, blend, unders, m_fixedKeys))
                continue;
            AddFoundKey(ConfigureKey(blend, nullptr), found);
            if (blend != face)
                AddNeighbourKeys(blend, next);
            for (int under : unders)
                AddNeighbourKeys(under, next);
            continue;
        }
        if (!IsSeedEntity(blend) && IsFaceFree(blend, &hasCluster, true))
            continue;
        std::vector<int> unders;
        GetBlendUnderFaces(blend, tolerance, &unders);
        AddFoundKey(ConfigureKey(blend, nullptr), found);
        if (blend != face)
            AddNeighbourKeys(blend, next);
        for (int under : unders)
            AddNeighbourKeys(under, next);
        m_foundData.Add(ConfigureFoundData(
            ConfigureFoundDataReblend,
            ReblendData(blend, unders, radius, !HasRelationOfType(blend, RelationTypeRadius)),
            false, level));
    }
}

void ConfigureManager::FindDependentBlends(const ConfigureKey& key, ConfigureKeyList& next)
{
    const int entity = key.first;
    if (!IsDependentBlendCandidate(entity))
        return;
    std::vector<int> blends;
    IdentifyBlendFacesOfFace(entity, s_identifyDependents, m_interaction->GetModellingTolerance(),
                             m_interaction->GetIncludeMutuallyDependentBlends(), &blends);
    for (int blend : blends) {
        bool hasCluster = false;
        if (!IsFaceFree(blend, &hasCluster, false) || hasCluster)
            AddNeighbourKeys(blend, next);
    }
    m_reblendChains.AddDependentChain(entity, ReblendChain(blends, 0.0));
    m_dependentBlendFacesDone.insert(entity);
}

void ConfigureManager::FindVertexTippingPoints(int level, const ConfigureKey& key)
{
    if (ClassOf(key.first) != KernelClassFace)
        return;
    std::vector<int> vertices;
    GetFaceVertices(key.first, &vertices);
    for (int vertex : vertices)
        if (IsKeyFixed(ConfigureKey(vertex, nullptr)))
            AddTippingPoints(level, vertex, nullptr, false, nullptr);
}

void ConfigureManager::MarkApplicationRulesFound(const ConfigureKey& key)
{
    for (ConfigureRule& rule : m_rules.GetRuleVector())
        if (rule.IsFromApplication() && rule.GetKey().first == key.first &&
            rule.GetKey().second == key.second)
            rule.SetFound(true);
}

void ConfigureManager::AddTippingPoints(int level, int vertex, VirtualVertex* virtualVertex,
                                        bool flag, std::vector<int>* indices)
{
    int point = vertex;
    std::vector<int> faces;
    if (vertex) {
        GetFacesOfEdgeOrVertex(vertex, &faces);
    } else if (virtualVertex) {
        if (Reference* pointReference = virtualVertex->GetPointReference())
            point = pointReference->GetEntityTag();
        for (int i = 0; i < virtualVertex->GetDefiningReferenceCount(); ++i)
            if (Reference* defining = virtualVertex->GetDefiningReference(i))
                faces.push_back(defining->GetEntityTag());
    }
    if (!point)
        return;
    for (int face : faces) {
        if (!m_relatedEntities.count(face) || m_tippingPairs.count(std::make_pair(point, face)))
            continue;
        const int index = m_foundData.Add(ConfigureFoundData(
            ConfigureFoundDataTippingPoint, TippingPointData(point, face, flag), false, level));
        if (indices)
            indices->push_back(index);
        m_tippingPairs.insert(std::make_pair(point, face));
        m_relatedEntities.insert(point);
    }
}

}  // namespace QEL
