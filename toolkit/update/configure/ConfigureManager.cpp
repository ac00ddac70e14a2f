// The configure step: its two entries, the level loop, locking and releasing what the
// relation finder reached, and storing what was found as the interaction's found data and
// rules.
#include "update/configure/ConfigureManager.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceCombination.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "solver/autoconstraint/YSKManager.h"
#include "solver/configure/RelationFamilies.h"
#include "solver/operations/BlendRadiusOp.h"
#include "solver/operations/OffsetFacesOp.h"
#include "solver/operations/SolverOperation.h"
#include "update/records/FoundData.h"
#include "update/records/Rule.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace QEL {

ConfigureManager::ConfigureManager(Interaction* interaction, Solver* solver, YSKManager* ysk,
                                   SolverOperation* operation)
    : m_interaction(interaction),
      m_solver(solver),
      m_ysk(ysk),
      m_operation(operation),
      m_foundData(interaction)
{
}

ConfigureManager::~ConfigureManager()
{
    if (m_ysk)
        m_ysk->ResetYSK(false);
}

bool ConfigureManager::IsOperationOfChangedFaces() const
{
    return BlendRadiusOp::Of(m_operation) || OffsetFacesOp::Of(m_operation);
}

bool ConfigureManager::Configure(UpdateStatus& status)
{
    m_initialising = true;
    MapExistingFoundDataAndRules();
    m_solver->CreateBodyStars(m_interaction->GetInstances());
    if (m_operation) {
        m_operation->AddToSolver(m_solver);
        m_operation->GetChangedFaces(m_forcedBlendFaces, m_neverBlendFaces);
    }
    bool result = FindAndConfigure(status);
    if (status != UpdateSolveFailed && result) {
        result = m_solver->AddConfigureFoundData(m_foundData, status, m_ysk, false);
        if (result && status != UpdateSolveFailed)
            result = Autodefine(status);
    }
    if (m_operation && m_operation->HasAnimationBond()) {
        CreateOrUpdateFoundDataAndRules();
        return result;
    }
    if (result && m_solver->RemoveYSKGeometries()) {
        CreateOrUpdateFoundDataAndRules();
        return true;
    }
    CreateOrUpdateFoundDataAndRules();
    return false;
}

bool ConfigureManager::ConfigureFromRelations(UpdateStatus& status)
{
    m_initialising = false;
    m_keepReferencesOn = true;
    m_solver->CreateBodyStars(m_interaction->GetInstances());
    m_solver->DefineFeatureData(m_interaction->GetFeatures());
    if (m_operation) {
        m_operation->AddToSolver(m_solver);
        m_operation->GetChangedFaces(m_forcedBlendFaces, m_neverBlendFaces);
    }
    SolverOperation::SeedList seeds;
    if (m_operation)
        m_operation->GetConfigureSeeds(seeds);
    RecordSeeds(seeds);
    ConfigureKeyList found;
    if (!AddAllRelations(0, seeds) || !FindAroundKeys(0, seeds, found))
        return false;
    return m_solver->AddConfigureFoundData(m_foundData, status, m_ysk, false);
}

namespace {

// The memo keeps what the combinations ask of each entity (its body, whether its geometry can be
// constrained): a face held by a thousand relations is asked once, not once a relation. The
// walk changes nothing in the model, so the memo holds throughout it.
bool IsConfigurable(const Relation* relation, EntityFactsMemo& facts)
{
    return relation && !relation->GetIsDangling() &&
           Relation::IsReferenceCombinationValid(relation->GetReferences(), relation->GetType(),
                                                 &facts);
}

// The references of a face pattern or a virtual vertex, which tie their entities together.
std::vector<Reference*> LinkedReferences(FacePattern* pattern)
{
    std::vector<Reference*> references = pattern->GetAllReferences(false);
    std::vector<Reference*> defining;
    pattern->GetDefiningReferences(defining);
    references.insert(references.end(), defining.begin(), defining.end());
    return references;
}

std::vector<Reference*> LinkedReferences(VirtualVertex* vertex)
{
    std::vector<Reference*> references{vertex->GetPointReference()};
    for (int i = 0; i < vertex->GetDefiningReferenceCount(); ++i)
        references.push_back(vertex->GetDefiningReference(i));
    return references;
}

// The parts of the model that the configure's walks could join: each entity stands for its
// owning body (itself when it has none), and every relation, face pattern and virtual vertex
// that names entities on several bodies links them. Asking an entity's owner and whether a
// relation is configurable both cost kernel queries, so the walk from the seeds starts from
// what it reaches alone: of a body, the entities its topology and reference groups name; of an
// entity, the interaction's references on it; of a reference, the objects that use it. Whatever
// the edit cannot reach is never asked about, nor even listed.
class JoinedBodies {
public:
    explicit JoinedBodies(Interaction* interaction)
        : m_interaction(interaction), m_references(interaction->GetReferenceMap())
    {
        // Each relation is met from every reference it names. The interaction's relations are
        // marked in a table by their tags, which lie close together: a part held by thousands
        // of found relations pays no hashed entry for each. A relation outside the table (none
        // but one met through a reference and not kept by the interaction) goes to the sets.
        int low = 0, high = 0;
        for (const Relation* relation : interaction->GetRelations()) {
            const int tag = relation ? relation->GetTag() : 0;
            if (tag > 0) {
                low = low > 0 ? std::min(low, tag) : tag;
                high = std::max(high, tag);
            }
        }
        const size_t relations = interaction->GetRelations().size();
        if (low > 0 && static_cast<size_t>(high - low) < 8 * relations + 4096) {
            m_low = low;
            m_state.assign(static_cast<size_t>(high - low) + 1, 0);
        }
    }

    int Node(int entity)
    {
        const int body = m_facts.BodyOf(entity);
        return body != 0 ? body : entity;
    }
    void Reach(const std::vector<int>& seeds)
    {
        std::vector<int> pending = seeds;
        while (!pending.empty()) {
            const int next = pending.back();
            pending.pop_back();
            if (!m_reached.insert(next).second)
                continue;
            for (int entity : EntitiesOfNode(next))
                FollowReferencesOn(entity, next, pending);
        }
    }
    // Whether the relation was met by the walk and found configurable.
    bool IsReachedRelation(const Relation* relation) const
    {
        if (const char* state = StateOf(relation))
            return *state == kFollowed;
        return m_followed.count(relation) != 0;
    }

private:
    // The entities with references that may stand for the node: the node itself and, for a
    // body, its faces, edges and vertices and the entities of the references filed in its part.
    // Each is checked against its owner before it is followed.
    std::vector<int> EntitiesOfNode(int node) const
    {
        std::vector<int> entities{node};
        if (GetEntityClassOrZero(node) != KernelClassBody)
            return entities;
        std::vector<int> topology, vertices;
        GetBodyFaceList(node, &topology);
        GetBodyVertexList(node, &vertices);
        const size_t faces = topology.size();
        for (size_t i = 0; i < faces; ++i)
            GetFaceEdges(topology[i], &topology);
        topology.insert(topology.end(), vertices.begin(), vertices.end());
        std::vector<Reference*> filed;
        Reference::FindInteractionReferencesForBody(m_interaction, node, filed);
        for (const Reference* reference : filed)
            if (reference)
                topology.push_back(reference->GetEntityTag());
        std::sort(topology.begin(), topology.end());
        topology.erase(std::unique(topology.begin(), topology.end()), topology.end());
        // The entities come in the map's order, so each is sought from where the last one was
        // found: a whole body's entities are checked in one pass along the map rather than by a
        // search from its root for each.
        auto at = m_references.begin();
        for (int entity : topology) {
            at = FirstReferenceFrom(at, entity);
            if (entity != node && at != m_references.end() && at->first.first == entity)
                entities.push_back(entity);
        }
        return entities;
    }
    // The interaction's first reference on the entity, whatever its instance: the map orders
    // by entity, then by instance with none first.
    ReferenceMultimap::const_iterator FirstReferenceOn(int entity) const
    {
        return m_references.lower_bound(ReferenceMapKey(entity, nullptr));
    }
    // The same, for an entity after every one `from` stands past: the next referenced entity
    // of a body is most often a few references on, and only a farther one is searched for.
    ReferenceMultimap::const_iterator FirstReferenceFrom(ReferenceMultimap::const_iterator from,
                                                         int entity) const
    {
        constexpr int kSteps = 8;
        for (int step = 0; step < kSteps; ++step, ++from)
            if (from == m_references.end() || from->first.first >= entity)
                return from;
        return FirstReferenceOn(entity);
    }
    void FollowReferencesOn(int entity, int node, std::vector<int>& pending)
    {
        auto at = FirstReferenceOn(entity);
        if (at == m_references.end() || at->first.first != entity || Node(entity) != node)
            return;
        for (; at != m_references.end() && at->first.first == entity; ++at) {
            if (!at->second)
                continue;
            m_relations.clear();
            at->second->GetRelations(m_relations);
            for (Relation* relation : m_relations)
                if (relation && Ask(relation) && IsConfigurable(relation, m_facts)) {
                    Follow(relation);
                    Join(relation->GetReferences(), pending, node);
                }
            std::vector<FacePattern*> patterns;
            at->second->GetFacePatterns(patterns);
            for (FacePattern* pattern : patterns)
                if (pattern && m_asked.insert(pattern).second)
                    Join(LinkedReferences(pattern), pending);
            std::vector<VirtualVertex*> vertices;
            at->second->GetVirtualVertices(vertices);
            for (VirtualVertex* vertex : vertices)
                if (vertex && m_asked.insert(vertex).second)
                    Join(LinkedReferences(vertex), pending);
        }
    }
    enum : char { kUnasked = 0, kAsked = 1, kFollowed = 2 };
    // The relation's place in the table; false for one outside it.
    bool InTable(const Relation* relation, size_t& at) const
    {
        const int tag = relation->GetTag();
        at = static_cast<size_t>(tag - m_low);
        return m_low > 0 && tag >= m_low && at < m_state.size();
    }
    // The relation's mark in the table; null for one outside it.
    char* StateOf(const Relation* relation)
    {
        size_t at = 0;
        return InTable(relation, at) ? &m_state[at] : nullptr;
    }
    const char* StateOf(const Relation* relation) const
    {
        size_t at = 0;
        return InTable(relation, at) ? &m_state[at] : nullptr;
    }
    // Whether the relation is met for the first time, which it then no longer is.
    bool Ask(const Relation* relation)
    {
        char* state = StateOf(relation);
        if (!state)
            return m_asked.insert(relation).second;
        if (*state != kUnasked)
            return false;
        *state = kAsked;
        return true;
    }
    void Follow(const Relation* relation)
    {
        if (char* state = StateOf(relation))
            *state = kFollowed;
        else
            m_followed.insert(relation);
    }
    // The nodes of the references go on the walk, but for the one being followed, from which a
    // part's own relations, thousands of them, lead nowhere else.
    void Join(const std::vector<Reference*>& references, std::vector<int>& pending, int from = 0)
    {
        for (const Reference* reference : references)
            if (reference && reference->GetEntityTag() != 0) {
                const int node = Node(reference->GetEntityTag());
                if (node != from)
                    pending.push_back(node);
            }
    }

    Interaction* m_interaction;
    EntityFactsMemo m_facts;
    const ReferenceMultimap& m_references;
    int m_low = 0;              // the tag of the table's first relation; 0 without a table
    std::vector<char> m_state;  // per tag from m_low: unasked, asked or followed
    std::unordered_set<const void*> m_asked;
    std::unordered_set<const Relation*> m_followed;
    std::vector<Relation*> m_relations;  // room for the relations of one reference at a time
    std::unordered_set<int> m_reached;
};

}  // namespace

void ConfigureManager::GetRelationsReachedFromSeeds(const ConfigureKeyList& seeds,
                                                    std::vector<Relation*>& relations) const
{
    // Sections and features tie bodies through cut instances and tool bodies of their own;
    // an edit without seeds has nothing to start from. Both keep every relation.
    if (seeds.empty() || !m_interaction->GetSections().empty() ||
        !m_interaction->GetFeatures().empty()) {
        EntityFactsMemo facts;
        for (Relation* relation : m_interaction->GetRelations())
            if (IsConfigurable(relation, facts))
                relations.push_back(relation);
        return;
    }
    JoinedBodies joined(m_interaction);
    std::vector<int> reached;
    for (const ConfigureKey& seed : seeds)
        if (seed.first != 0)
            reached.push_back(joined.Node(seed.first));
    joined.Reach(reached);
    // In the interaction's order, as the Solver has always been given them.
    for (Relation* relation : m_interaction->GetRelations())
        if (relation && joined.IsReachedRelation(relation))
            relations.push_back(relation);
}

bool ConfigureManager::AddAllRelations(int level, ConfigureKeyList& keys)
{
    // A relation that shares no body with what the edit moves, directly or through other
    // relations, patterns and virtual vertices, cannot change the solution: its bodies keep
    // their places whether the solve holds them or not, so only the connected part is solved.
    std::vector<Relation*> relations;
    GetRelationsReachedFromSeeds(keys, relations);
    // A relation its family's others imply (see RelationFamilies.h) is held by them: it gets no
    // record, nor the keys its faces already have through the family's tree.
    const std::vector<char> implied = FindImpliedRelations(relations);
    const size_t solved =
        relations.size() - static_cast<size_t>(std::count(implied.begin(), implied.end(), 1));
    m_foundData.ReserveMore(solved);
    for (size_t i = 0; i < relations.size(); ++i) {
        if (implied[i])
            continue;
        Relation* relation = relations[i];
        m_foundData.Add(ConfigureFoundData(ConfigureFoundDataRelation, relation, false, level));
        for (Reference* reference : relation->GetReferences()) {
            if (!reference)
                continue;
            const ConfigureKey key(reference->GetEntityTag(), reference->GetInstance());
            keys.push_back(key);
            m_relatedEntities.insert(key.first);
            if (relation->GetType() == RelationTypeFixed &&
                relation->GetRelationSubtype(reference) == RelationSubtypeBoundary)
                m_fixedKeys.insert(key);
        }
    }
    return true;
}

void ConfigureManager::RecordSeeds(const ConfigureKeyList& seeds)
{
    const bool changesFaces = IsOperationOfChangedFaces();
    for (const ConfigureKey& seed : seeds) {
        m_seedEntities.insert(seed.first);
        if (!changesFaces)
            m_relatedEntities.insert(seed.first);
    }
}

bool ConfigureManager::FindAndConfigure(UpdateStatus& status)
{
    SolverOperation::SeedList seeds;
    if (m_operation)
        m_operation->GetConfigureSeeds(seeds);
    if (seeds.empty())
        return true;
    RecordSeeds(seeds);
    ConfigureKeyList n0;
    bool result = FindAroundKeys(0, seeds, n0);
    NormaliseKeys(seeds);
    NormaliseKeys(n0);
    AddLockRules(seeds);
    AddPrincipalPlaneRules(seeds);
    AddLockRules(n0);
    AddPrincipalPlaneRules(n0);

    if (result)
        result = m_solver->AddConfigureFoundData(m_foundData, status, m_ysk, true);
    if (result && status != UpdateSolveFailed && m_operation)
        result = m_operation->AddDesiredChange(m_solver, m_ysk, status);
    if (result && status != UpdateSolveFailed)
        result = m_solver->AddBondsToYSK(m_ysk, status);
    if (result && status != UpdateSolveFailed)
        result = Autodefine(status);
    if (!result || status == UpdateSolveFailed)
        return result;

    ConfigureKeyList r;
    std::set<std::pair<int, Instance*>> relationKeys;
    if (m_operation)
        m_operation->GetRelationEntities(relationKeys);
    r.assign(relationKeys.begin(), relationKeys.end());
    r.insert(r.end(), n0.begin(), n0.end());
    NormaliseKeys(r);
    if (status == UpdateSolveFailed)
        return result;

    auto search = MakeConfigureSearch(m_interaction, this);
    ConfigureKeyList a = seeds;
    ConfigureKeyList b = n0;
    if (a.empty() && b.empty())
        return result;
    for (int level = 1;; ++level) {
        ConfigureKeyList c;
        ConfigureKeyList d;
        std::vector<FoundEntityData> e;
        BeginConfigureSearchLevel(*search);
        if (result && !a.empty())
            result = FindLevel(level, a, *search, c, d, e);
        if (result && !b.empty())
            result = FindLevel(level, b, *search, c, d, e);
        if (result) {
            ConfigureKeyList f = c;
            f.insert(f.end(), d.begin(), d.end());
            if (level == 1)
                f.insert(f.end(), r.begin(), r.end());
            if (!f.empty())
                result = FindAmongFound(level, f, *search, c, d);
        }
        if (result) {
            AddLockRules(c);
            AddPrincipalPlaneRules(c);
            AddLockRules(d);
            AddPrincipalPlaneRules(d);
            result = LockFoundEntities(e, status);
            if (result)
                result = ReleaseFoundEntities(e);
            if (result) {
                NormaliseKeys(c);
                NormaliseKeys(d);
            }
        }
        if (!result || status == UpdateSolveFailed || (c.empty() && d.empty()))
            break;
        a = c;
        b = d;
    }
    return result;
}

bool ConfigureManager::FindLevel(int level, const ConfigureKeyList& keys, ConfigureSearch& search,
                                 ConfigureKeyList& c, ConfigureKeyList& d,
                                 std::vector<FoundEntityData>& e)
{
    SetConfigureSearchFixedKeys(search, m_fixedKeys);
    const bool configureMode = level == 1 && m_operation && m_operation->GetBlendRadiusFlag();
    std::vector<Relation*> relations;
    std::vector<int> entities;
    if (!SearchConfigureLevel(search, level, configureMode, keys, relations, entities))
        return false;
    MakeFoundEntities(entities, e);
    ConfigureKeyList z;
    AddFoundRelations(level, relations, z);
    AddFoundEntityTippingPoints(level, e);
    ConfigureKeyList w;
    const bool result = FindAroundKeys(level, z, w);
    c.insert(c.end(), z.begin(), z.end());
    d.insert(d.end(), w.begin(), w.end());
    return result;
}

bool ConfigureManager::FindAmongFound(int level, const ConfigureKeyList& keys,
                                      ConfigureSearch& search, ConfigureKeyList& c,
                                      ConfigureKeyList& d)
{
    SetConfigureSearchFixedKeys(search, m_fixedKeys);
    std::vector<Relation*> relations;
    if (!SearchAmongFound(search, level, keys, relations))
        return false;
    ConfigureKeyList z;
    AddFoundRelations(level, relations, z);
    ConfigureKeyList w;
    const bool result = FindAroundKeys(level, z, w);
    c.insert(c.end(), z.begin(), z.end());
    d.insert(d.end(), w.begin(), w.end());
    return result;
}

void ConfigureManager::AddFoundRelations(int level, const std::vector<Relation*>& relations,
                                         ConfigureKeyList& z)
{
    std::set<int> entities;
    for (Relation* relation : relations) {
        if (!relation || !m_processedObjects.insert(relation).second)
            continue;
        if (!AddFoundDataUnlessRelaxed(
                ConfigureFoundData(ConfigureFoundDataRelation, relation, false, level)))
            continue;
        // The first reference is the entity the search started from.
        for (int i = 1; i < relation->GetNumReferences() && i < 3; ++i)
            if (Reference* reference = relation->GetReference(i))
                z.emplace_back(reference->GetEntityTag(), reference->GetInstance());
        for (Reference* reference : relation->GetReferences())
            if (reference)
                entities.insert(reference->GetEntityTag());
    }
    for (int entity : entities) {
        if (m_shellClusters.ContainsFace(entity, nullptr))
            if (ConfigureFoundData* shell = m_foundData.FindShellRecordOfFace(entity))
                shell->SetRelaxed(false);
        if (m_reblendFacesDone.count(entity) && !m_relatedEntities.count(entity)) {
            m_reblendFacesDone.erase(entity);
            ConfigureKeyList next;
            ConfigureKeyList found;
            FindReblendChains(level, ConfigureKey(entity, nullptr), next, found);
        }
        m_relatedEntities.insert(entity);
    }
    const size_t before = z.size();
    for (size_t i = 0; i < before; ++i) {
        const ConfigureKey key = z[i];
        if (!m_processedKeys.count(key))
            continue;
        FindVertexTippingPoints(level, key);
        ConfigureKeyList found;
        FindVirtualVertices(level, key, z, found);
    }
}

void ConfigureManager::MakeFoundEntities(const std::vector<int>& entities,
                                         std::vector<FoundEntityData>& e)
{
    for (int entity : entities) {
        FoundEntityData record;
        record.m_entity = entity;
        const int entityClass = GetEntityClass(entity);
        if (entityClass == KernelClassFace) {
            record.m_kind = FoundEntityData::Face;
        } else if (entityClass == KernelClassVertex) {
            record.m_kind = FoundEntityData::Vertex;
        } else if (entityClass == KernelClassPoint) {
            std::vector<Reference*> references;
            m_interaction->FindReferencesOnEntity(entity, nullptr, references);
            std::vector<VirtualVertex*> vertices;
            if (references.size() == 1 && references.front())
                references.front()->GetVirtualVertices(vertices);
            if (!vertices.empty()) {
                record.m_kind = FoundEntityData::VirtualPoint;
                record.m_virtualVertex = vertices.front();
            }
        }
        record.m_lockable = IsFoundEntityLockable(record);
        record.m_removable = IsFoundEntityRemovable(record);
        e.push_back(record);
    }
}

void ConfigureManager::AddFoundEntityTippingPoints(int level, std::vector<FoundEntityData>& e)
{
    for (FoundEntityData& record : e) {
        if (!record.m_lockable)
            continue;
        if (record.m_kind == FoundEntityData::VirtualPoint &&
            !m_processedObjects.count(record.m_virtualVertex))
            AddTippingPoints(level, 0, record.m_virtualVertex, record.m_removable,
                             &record.m_tippingIndices);
        else if (record.m_kind == FoundEntityData::Vertex && !m_topologyDone.count(record.m_entity))
            AddTippingPoints(level, record.m_entity, nullptr, record.m_removable,
                             &record.m_tippingIndices);
    }
}

bool ConfigureManager::LockFoundEntities(std::vector<FoundEntityData>& e, UpdateStatus& status)
{
    if (e.empty())
        return true;
    // The level's own status: a failure here is reported, not left to stand for the edit's.
    UpdateStatus local = UpdateApplied;
    bool result = m_solver->AddConfigureFoundData(m_foundData, local, m_ysk, false);
    if (!result || local == UpdateSolveFailed) {
        // The bonds of this level's relations made the edit unsolvable: the caller must stop.
        if (local == UpdateSolveFailed)
            status = UpdateSolveFailed;
        return result;
    }
    for (FoundEntityData& record : e) {
        if (!record.m_lockable)
            continue;
        int index = -1;
        if (!AddRuleUnlessRelaxed(
                ConfigureRule(ConfigureKey(record.m_entity, nullptr), RuleTypeDoNotMove, Vec()),
                index))
            index = -1;
        record.m_ruleIndex = index;
    }
    result = Autodefine(local);
    if (!result || local == UpdateSolveFailed)
        return result;
    for (FoundEntityData& record : e) {
        const ConfigureRule* rule =
            record.m_ruleIndex >= 0 ? m_rules.GetRule(record.m_ruleIndex) : nullptr;
        if (rule && rule->IsApplied())
            record.m_ruleApplied = true;
    }
    return true;
}

bool ConfigureManager::ReleaseFoundEntities(std::vector<FoundEntityData>& e)
{
    bool last = true;
    for (FoundEntityData& record : e) {
        if (!record.IsRemovableUnlocked())
            continue;
        if (!record.m_tippingIndices.empty()) {
            std::vector<TippingPointData*> points;
            for (int index : record.m_tippingIndices)
                points.push_back(
                    &m_foundData.GetRecords()[static_cast<size_t>(index)].GetTippingPointData());
            last = m_solver->RemoveTippingPoints(points);
        }
        if (last && record.m_kind == FoundEntityData::VirtualPoint && record.m_virtualVertex) {
            record.m_virtualVertex->Destroy();
            record.m_virtualVertex = nullptr;
        }
    }
    return last;
}

bool ConfigureManager::Autodefine(UpdateStatus& status)
{
    const bool result = AutodefineRules(&m_rules, m_ysk, &status);
    for (const ConfigureRule& rule : m_rules.GetRuleVector())
        if (rule.GetType() == RuleTypeDoNotMove && rule.GetPassedToYSK() && rule.IsApplied())
            m_fixedKeys.insert(rule.GetKey());
    return result;
}

void ConfigureManager::NormaliseKeys(ConfigureKeyList& keys)
{
    std::vector<int> kept;
    std::set<int> seen;
    const auto keep = [&](int entity) {
        if (seen.insert(entity).second)
            kept.push_back(entity);
    };
    for (const ConfigureKey& key : keys) {
        const int entity = key.first;
        if (seen.count(entity))
            continue;
        if (GetEntityClass(entity) == KernelClassFace) {
            const int surface = GetGeometryClassOfTopology(entity);
            const bool simple = surface == KernelClassPlane || surface == KernelClassCylinder ||
                                surface == KernelClassCone || surface == 4011;
            if (!simple && m_reblendChains.ContainsTagAsBlend(entity)) {
                seen.insert(entity);
                continue;
            }
            ShellClusterData cluster;
            if (m_shellClusters.ContainsFace(entity, &cluster)) {
                keep(entity);
                for (int face : cluster.GetSide1())
                    keep(face);
                for (int face : cluster.GetSide2())
                    keep(face);
                continue;
            }
        }
        keep(entity);
    }
    keys.clear();
    for (int entity : kept) {
        keys.emplace_back(entity, nullptr);
        const int body = GetOwningBody(entity);
        for (Instance* instance : m_interaction->GetInstances())
            if (instance && body && instance->GetBodyTag() == body)
                keys.emplace_back(entity, instance);
    }
}

void ConfigureManager::MapExistingFoundDataAndRules()
{
    m_storedFoundData.clear();
    m_storedRules.clear();
    for (FoundData* stored : m_interaction->GetFoundData()) {
        if (!stored)
            continue;
        stored->SetFoundInLastConfigure(false);
        if (Object* object = stored->GetQELObject()) {
            m_storedFoundData[object->GetTag()] = stored;
        } else if (stored->GetFoundDataType() == FoundDataTypeShell) {
            for (int face : stored->GetShellClusterData().GetSide1())
                m_storedFoundData[face] = stored;
            for (int face : stored->GetShellClusterData().GetSide2())
                m_storedFoundData[face] = stored;
        }
    }
    for (Rule* stored : m_interaction->GetRules()) {
        if (!stored)
            continue;
        stored->SetFoundInLastConfigure(false);
        Reference* reference = stored->GetReference();
        if (!reference)
            continue;
        ConfigureRule rule(ConfigureKey(reference->GetEntityTag(), reference->GetInstance()),
                           stored->GetRuleType(), stored->GetDirection());
        m_storedRules[rule] = stored;
        if (stored->GetApplicationDefined() && stored->GetState() == RuleStateApply) {
            rule.SetFromApplication(true);
            rule.SetFound(false);
            int index = -1;
            m_rules.AddRule(rule, index);
        }
    }
}

void ConfigureManager::CreateOrUpdateFoundDataAndRules()
{
    for (const ConfigureFoundData& record : m_foundData.GetRecords()) {
        if (FoundData* stored = FindStoredFoundData(record)) {
            stored->SetFoundInLastConfigure(true);
            stored->SetFoundLevel(record.GetLevel());
        } else {
            FoundData::CreateFromConfigureFoundData(m_interaction, record);
        }
    }
    for (const ConfigureRule& rule : m_rules.GetRuleVector()) {
        if (Rule* stored = FindStoredRule(rule)) {
            stored->SetFoundInLastConfigure(rule.IsFromApplication() ? rule.GetFound() : true);
            stored->SetAppliedInLastConfigure(rule.IsApplied());
        } else if (rule.IsApplied()) {
            Rule::CreateFromConfigureRule(m_interaction, rule);
        }
    }
}

bool ConfigureManager::IsRuleRelaxed(const ConfigureRule& rule)
{
    Rule* stored = FindStoredRule(rule);
    return stored && stored->GetState() == RuleStateRelax;
}

bool ConfigureManager::IsFoundDataRelaxed(const ConfigureFoundData& record)
{
    FoundData* stored = FindStoredFoundData(record);
    return stored && stored->GetState() == FoundDataStateRelax;
}

bool ConfigureManager::IsObjectRelaxed(Object* object)
{
    if (!object)
        return false;
    const auto found = m_storedFoundData.find(object->GetTag());
    return found != m_storedFoundData.end() && found->second->GetState() == FoundDataStateRelax;
}

FoundData* ConfigureManager::FindStoredFoundData(const ConfigureFoundData& record)
{
    if (record.GetKind() == ConfigureFoundDataRelation) {
        if (!record.GetObject())
            return nullptr;
        const auto found = m_storedFoundData.find(record.GetObject()->GetTag());
        return found == m_storedFoundData.end() ? nullptr : found->second;
    }
    if (record.GetKind() == ConfigureFoundDataShellCluster) {
        const std::vector<int>& side = record.GetCluster().GetSide1();
        if (side.empty())
            return nullptr;
        const auto found = m_storedFoundData.find(side.front());
        if (found == m_storedFoundData.end() ||
            !(found->second->GetShellClusterData() == record.GetCluster()))
            return nullptr;
        return found->second;
    }
    return nullptr;
}

Rule* ConfigureManager::FindStoredRule(const ConfigureRule& rule)
{
    const auto found = m_storedRules.find(rule);
    return found == m_storedRules.end() ? nullptr : found->second;
}

bool ConfigureManager::AddRuleUnlessRelaxed(const ConfigureRule& rule, int& index)
{
    if (IsRuleRelaxed(rule))
        return false;
    return m_rules.AddRule(rule, index);
}

bool ConfigureManager::AddFoundDataUnlessRelaxed(const ConfigureFoundData& record)
{
    if (IsFoundDataRelaxed(record))
        return false;
    return m_foundData.Add(record) >= 0;
}

}  // namespace QEL
