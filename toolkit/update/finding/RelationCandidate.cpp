// Relation candidates: made from what the auto-constraint manager reports, keyed, indexed
// lazily, merged level by level, and finally matched with existing relations or made.
#include "update/finding/RelationCandidate.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityComparison.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceCombination.h"
#include "model/relations/Relation.h"
#include "update/finding/RelationFinder.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace QEL {

namespace {

// The candidates a list reserves room for: the manager's callback then only appends.
constexpr size_t s_reservedCandidates = 100;
// Six words: a find passes over hundreds of thousands of candidates several times, each pass
// reading them all from memory.
static_assert(sizeof(RelationCandidate) <= 6 * sizeof(void*), "a candidate grew");

// The behaviour a reference on the entity would get: that of the interaction's first
// reference on it, else modelling.
ReferenceBehaviour BehaviourFor(Interaction* interaction, int entity)
{
    // Modelling stays the behaviour when the lookup leaves it unchanged.
    ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
    Reference::FindBehaviourForEntity(interaction, entity, behaviour);
    return behaviour;
}

}  // namespace

RelationCandidate::RelationCandidate(int level, RelationType type, Instance* instance1, int entity1,
                                     Instance* instance2, int entity2, Instance* instance3,
                                     int entity3)
    : m_level(level), m_type(type)
{
    m_instances[0] = instance1;
    m_instances[1] = instance2;
    m_instances[2] = instance3;
    m_entities[0] = entity1;
    m_entities[1] = entity2;
    m_entities[2] = entity3;
}

RelationType RelationCandidate::ToRelationType(int code)
{
    static const RelationType types[] = {RelationTypeCoPlanar,  RelationTypeConcentric,
                                         RelationTypeParallel,  RelationTypePerpendicular,
                                         RelationTypeCoPlaxis,  RelationTypeTangent,
                                         RelationTypeSymmetric, RelationTypeSimilar};
    // Codes 0 to 7 index the table; for example, 5 gives Tangent. Any other code, negative ones
    // included, becomes Distance, which counts no entities and is dropped by AddRelationship.
    return code >= 0 && code < 8 ? types[code] : RelationTypeDistance;
}

// This gives the number of entity slots a relation type uses. Types not listed give 0.
int RelationCandidate::GetEntityCount(RelationType type)
{
    switch (type) {
        case RelationTypeEqualRadius:
        case RelationTypeSimilar:
        case RelationTypeParallel:
        case RelationTypePerpendicular:
        case RelationTypeCoincident:
        case RelationTypeConcentric:
        case RelationTypeTangent:
        case RelationTypeCoPlanar:
        case RelationTypeRigid:
            return 2;
        case RelationTypeSymmetric:
        case RelationTypeCoPlaxis:
            return 3;
        case RelationTypeFixed:
            return 1;
        default:
            return 0;
    }
}

RelationCandidate RelationCandidate::FromRelationship(int level,
                                                      const YSK_dnode_data_s& relationship)
{
    const RelationType type = ToRelationType(relationship.relation);
    RelationCandidate candidate(
        level, type, static_cast<Instance*>(relationship.ends[0].instance),
        relationship.ends[0].entity, static_cast<Instance*>(relationship.ends[1].instance),
        relationship.ends[1].entity, static_cast<Instance*>(relationship.ends[2].instance),
        relationship.ends[2].entity);
    const int count = GetEntityCount(type);
    // Slots past the type's count are cleared so leftover ends cannot split keys. Parallel, for
    // example, clears slot 2.
    for (int i = count; i < 3; ++i) {
        candidate.m_instances[i] = nullptr;
        candidate.m_entities[i] = 0;
    }
    // A relation within one Instance is a change of that body's shape: it is kept without
    // Instance.
    if (count == 2 && candidate.m_instances[0] == candidate.m_instances[1])
        candidate.m_instances[0] = candidate.m_instances[1] = nullptr;
    if (count == 3 && candidate.m_instances[0] == candidate.m_instances[1] &&
        candidate.m_instances[1] == candidate.m_instances[2])
        candidate.m_instances[0] = candidate.m_instances[1] = candidate.m_instances[2] = nullptr;
    return candidate;
}

// The first two ends are ordered by entity, so a pair given as (7, 3) or (3, 7) prints 3 first.
// Each instance travels with its entity, and the third end stays put.
std::string RelationCandidate::GetKey() const
{
    int first = 0, second = 1;
    if (m_entities[1] <= m_entities[0])
        std::swap(first, second);
    char text[160];
    std::snprintf(text, sizeof(text), "%i %i %p %i %p %i %p", static_cast<int>(m_type),
                  m_entities[first], static_cast<void*>(m_instances[first]), m_entities[second],
                  static_cast<void*>(m_instances[second]), m_entities[2],
                  static_cast<void*>(m_instances[2]));
    return text;
}

bool RelationCandidateKey::operator==(const RelationCandidateKey& other) const
{
    return type == other.type && std::equal(entities, entities + 3, other.entities) &&
           std::equal(instances, instances + 3, other.instances);
}

size_t RelationCandidateKeyHash::operator()(const RelationCandidateKey& key) const
{
    // The type, then each entity and instance in slot order, are folded into one hash.
    size_t hash = std::hash<int>()(key.type);
    for (int i = 0; i < 3; ++i) {
        hash = hash * 1000003u ^ std::hash<int>()(key.entities[i]);
        hash = hash * 1000003u ^ std::hash<const void*>()(key.instances[i]);
    }
    return hash;
}

// This uses the same ordering as GetKey, so swapped two-entity candidates compare equal as keys.
RelationCandidateKey RelationCandidate::GetKeyValue() const
{
    int first = 0, second = 1;
    if (m_entities[1] <= m_entities[0])
        std::swap(first, second);
    RelationCandidateKey key;
    key.type = static_cast<int>(m_type);
    const int order[3] = {first, second, 2};
    for (int i = 0; i < 3; ++i) {
        key.entities[i] = m_entities[order[i]];
        key.instances[i] = m_instances[order[i]];
    }
    return key;
}

bool RelationCandidate::IsTangentOfAdjacentFaces() const
{
    return m_type == RelationTypeTangent && !m_instances[0] && !m_instances[1] &&
           IsFace(m_entities[0]) && IsFace(m_entities[1]) &&
           AreFacesAdjacent(m_entities[0], m_entities[1]);
}

bool RelationCandidate::IsShellPartnerPair(ShellClusterMemo* memo) const
{
    // Perpendicular and similar relations, pairs that are not both faces, and tangents of adjacent
    // faces are never shell partners. Only the first face's partner list is searched.
    if (m_type == RelationTypePerpendicular || m_type == RelationTypeSimilar ||
        !IsFace(m_entities[0]) || !IsFace(m_entities[1]) || IsTangentOfAdjacentFaces())
        return false;
    if (memo) {
        const ShellClusterMemo::Cluster& cluster = memo->Get(m_entities[0]);
        return cluster.found && std::find(cluster.partners.begin(), cluster.partners.end(),
                                          m_entities[1]) != cluster.partners.end();
    }
    std::vector<int> partners;
    if (!FindShellCluster(m_entities[0], nullptr, &partners, nullptr))
        return false;
    return std::find(partners.begin(), partners.end(), m_entities[1]) != partners.end();
}

// Each face's cluster is found once and kept, even when the find fails and found is false.
const ShellClusterMemo::Cluster& ShellClusterMemo::Get(int face)
{
    auto known = m_clusters.find(face);
    if (known != m_clusters.end())
        return known->second;
    Cluster cluster;
    cluster.found = FindShellCluster(face, &cluster.side, &cluster.partners, nullptr);
    return m_clusters.emplace(face, std::move(cluster)).first->second;
}

size_t ExistingRelationIndex::KeyHash::operator()(const Key& key) const
{
    size_t hash = std::hash<int>()(key.type);
    hash = hash * 1000003u ^ std::hash<const void*>()(key.low);
    return hash * 1000003u ^ std::hash<const void*>()(key.high);
}

void ExistingRelationIndex::Gather(Reference* reference)
{
    // Each reference is gathered only once. Only relations with exactly two references are
    // indexed, under their type and the pointer-ordered pair.
    if (!m_gathered.insert(reference).second)
        return;
    std::vector<Relation*> relations;
    reference->GetRelations(relations);
    for (Relation* relation : relations) {
        const std::vector<Reference*>& references = relation->GetReferences();
        if (references.size() != 2)
            continue;
        const Reference* other = references[0] == reference ? references[1] : references[0];
        // A relation on a reference gathered before went in with it.
        if (other != reference && m_gathered.count(other))
            continue;
        const Key key{static_cast<int>(relation->GetType()), std::min(references[0], references[1]),
                      std::max(references[0], references[1])};
        m_pairs[key].push_back(relation);
    }
}

void ExistingRelationIndex::Find(RelationType type, Reference* first, Reference* second,
                                 std::vector<Relation*>& out)
{
    Gather(first);
    Gather(second);
    const auto pair =
        m_pairs.find({static_cast<int>(type), std::min(first, second), std::max(first, second)});
    if (pair == m_pairs.end())
        return;
    std::vector<Relation*> matching;
    for (Relation* relation : pair->second) {
        // Exact: a value that differs in the last digit is another relation.
        bool same = relation->GetValue() == 0.0;
        for (Reference* reference : relation->GetReferences())
            same = same && relation->GetRelationSubtype(reference) == RelationSubtypeBoundary;
        if (same)
            matching.push_back(relation);
    }
    // The matches are sorted and duplicates dropped before being appended. Entries already in out
    // stay.
    std::sort(matching.begin(), matching.end(), TaggedEntityPtrLessThan());
    matching.erase(std::unique(matching.begin(), matching.end()), matching.end());
    out.insert(out.end(), matching.begin(), matching.end());
}

int RelationCandidate::FindMatchingRelations(Interaction* interaction, std::vector<Relation*>& out,
                                             ExistingRelationIndex* index) const
{
    // The search takes one reference per distinct key and gives up when the keys' references
    // number otherwise, as they do for every candidate on an entity without one: counted here
    // first, so that such a candidate, most often all of a find's, costs no key map.
    if (!interaction)
        return static_cast<int>(out.size());
    // The return value is out's size, entries given by the caller included. Keys repeated within
    // the candidate are counted once.
    const int count = GetEntityCount(m_type);
    int distinct = 0;
    size_t references = 0;
    std::vector<Reference*> found;
    Reference* only[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < count; ++i) {
        bool repeated = false;
        for (int j = 0; j < i && !repeated; ++j)
            repeated = m_entities[j] == m_entities[i] && m_instances[j] == m_instances[i];
        if (repeated)
            continue;
        found.clear();
        interaction->FindReferencesOnEntity(m_entities[i], m_instances[i], found);
        if (found.size() == 1)
            only[distinct] = found.front();
        ++distinct;
        references += found.size();
    }
    // For example, two distinct keys with one and no references sum to 1, not 2, so the search is
    // skipped and out is returned unchanged.
    if (references != static_cast<size_t>(distinct))
        return static_cast<int>(out.size());
    // The index is used only when both distinct keys have exactly one reference each.
    if (index && count == 2 && distinct == 2 && only[0] && only[1]) {
        index->Find(m_type, only[0], only[1], out);
        return static_cast<int>(out.size());
    }
    Relation::KeyMap keys;
    // Repeated keys collapse into one entry of the map.
    for (int i = 0; i < count; ++i)
        keys[{m_entities[i], m_instances[i]}] = RelationSubtypeBoundary;
    return Relation::FindMatchingRelations(interaction, nullptr, m_type, 0.0, keys, out);
}

Relation* RelationCandidate::CreateRelation(Interaction* interaction, ReferenceCache* cache,
                                            EntityFactsMemo* memo) const
{
    std::vector<Reference*> references;
    references.reserve(3);
    std::vector<Reference*> made;
    bool complete = true;
    // References come from the cache when present. Otherwise one is created and cached, and it is
    // noted as made when the entity had no reference before. The first failure stops the loop.
    for (int i = 0; i < GetEntityCount(m_type) && complete; ++i) {
        const std::pair<int, Instance*> key(m_entities[i], m_instances[i]);
        const auto cached = cache ? cache->find(key) : ReferenceCache::iterator();
        if (cache && cached != cache->end()) {
            references.push_back(cached->second);
            continue;
        }
        std::vector<Reference*> existing;
        interaction->FindReferencesOnEntity(m_entities[i], m_instances[i], existing);
        Reference* reference = Reference::Create(interaction, m_entities[i], m_instances[i]);
        complete = reference != nullptr;
        if (!reference)
            break;
        references.push_back(reference);
        if (existing.empty())
            made.push_back(reference);
        if (cache)
            cache->emplace(key, reference);
    }
    Relation* relation =
        complete ? Relation::Create(interaction, m_type, references, memo) : nullptr;
    // A made reference is destroyed, and dropped from the cache, only when no object holds it.
    if (!relation) {
        // Only references this attempt made go again; a reference the application holds stays.
        for (Reference* reference : made)
            if (reference->GetObjectCount() == 0) {
                if (cache)
                    cache->erase({reference->GetEntityTag(), reference->GetInstance()});
                reference->Destroy();
            }
    }
    return relation;
}

RelationCandidateList::RelationCandidateList(Interaction* interaction) : m_interaction(interaction)
{
    m_candidates.reserve(s_reservedCandidates);
}

void RelationCandidateList::AddRelationship(Interaction* interaction, int level,
                                            const YSK_dnode_data_s& relationship)
{
    // Entity behaviours are looked up once per entity for the list's lifetime. Candidates are
    // added unindexed, and the index is rebuilt on the next need.
    const RelationCandidate candidate = RelationCandidate::FromRelationship(level, relationship);
    const int count = RelationCandidate::GetEntityCount(candidate.GetType());
    if (count != 2 && count != 3)
        return;
    ReferenceKey keys[3];
    for (int i = 0; i < count; ++i) {
        const int entity = candidate.GetEntity(i);
        auto behaviour = m_behaviours.find(entity);
        if (behaviour == m_behaviours.end())
            behaviour = m_behaviours.emplace(entity, BehaviourFor(interaction, entity)).first;
        keys[i] = ReferenceKey(entity, candidate.GetInstance(i), behaviour->second);
    }
    if (ReferenceCombination(keys, count, &m_facts).IsValidForRelationType(candidate.GetType()))
        Add(candidate, false);
}

void RelationCandidateList::ForgetEntityFacts()
{
    // Both memos are dropped, so later additions ask the entity facts and behaviours anew.
    m_facts = EntityFactsMemo();
    m_behaviours.clear();
}

// This is open addressing with linear probing over a power-of-two table. It returns the slot
// holding the key or the first empty one. Index keeps the table at most half full, so an empty
// slot always ends the probe.
size_t RelationCandidateList::SlotOf(const RelationCandidateKey& key) const
{
    // The key's hash mixed so that its low bits, which pick the slot, depend on all of it.
    std::uint64_t hash = RelationCandidateKeyHash()(key);
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t position = m_slots[slot];
        if (position == s_emptySlot || m_candidates[position].GetKeyValue() == key)
            return slot;
    }
}

void RelationCandidateList::GrowSlots()
{
    // The table doubles, to at least 16 slots, and every stored position is placed again under the
    // new mask.
    std::vector<std::uint32_t> old(std::max<size_t>(16, 2 * m_slots.size()), s_emptySlot);
    old.swap(m_slots);
    for (std::uint32_t position : old)
        if (position != s_emptySlot)
            m_slots[SlotOf(m_candidates[position].GetKeyValue())] = position;
}

void RelationCandidateList::ClearIndex()
{
    m_slots.clear();
    m_indexed = 0;
    m_entities.clear();
}

void RelationCandidateList::Index(size_t position)
{
    // The table grows before it would pass half full. For example, with 16 slots and 8 keys
    // indexed, the ninth gives 18 > 16, so the table grows to 32.
    if (2 * (m_indexed + 1) > m_slots.size())
        GrowSlots();
    const RelationCandidate& candidate = m_candidates[position];
    // The first candidate of a key keeps it, as RemoveDuplicates keeps the first.
    const size_t slot = SlotOf(candidate.GetKeyValue());
    if (m_slots[slot] == s_emptySlot) {
        m_slots[slot] = static_cast<std::uint32_t>(position);
        ++m_indexed;
    }
    // Entities named only by similar candidates or adjacent-face tangents are not recorded, so
    // ContainsEntity does not see them. Those of a repeated key are recorded again.
    if (candidate.GetType() == RelationTypeSimilar || candidate.IsTangentOfAdjacentFaces())
        return;
    for (int i = 0; i < RelationCandidate::GetEntityCount(candidate.GetType()); ++i)
        m_entities.insert(candidate.GetEntity(i));
}

void RelationCandidateList::Add(const RelationCandidate& candidate, bool indexNow)
{
    const bool upToDate = IsIndexUpToDate();
    m_candidates.push_back(candidate);
    // A repeated key leaves the index short of the list: it is rebuilt on next need.
    if (indexNow && upToDate)
        Index(m_candidates.size() - 1);
}

void RelationCandidateList::ReserveSlots(size_t count)
{
    // This takes the smallest power of two at least twice the count, and no less than 16. For
    // example, 20 candidates get 64 slots.
    size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    m_slots.assign(slots, s_emptySlot);
}

void RelationCandidateList::EnsureIndex()
{
    if (IsIndexUpToDate())
        return;
    ClearIndex();
    ReserveSlots(m_candidates.size());
    for (size_t i = 0; i < m_candidates.size(); ++i)
        Index(i);
}

bool RelationCandidateList::Find(const RelationCandidate& candidate, size_t* position)
{
    EnsureIndex();
    // With no slots, nothing is indexed.
    if (m_slots.empty())
        return false;
    const std::uint32_t found = m_slots[SlotOf(candidate.GetKeyValue())];
    if (found == s_emptySlot)
        return false;
    if (position)
        *position = found;
    return true;
}

bool RelationCandidateList::ContainsEntity(int entity)
{
    EnsureIndex();
    return m_entities.count(entity) != 0;
}

size_t RelationCandidateList::RemoveDuplicates()
{
    if (IsIndexUpToDate())
        return m_candidates.size();
    // Kept candidates move forward in place, each indexed as it lands: one pass, no copy of
    // the list.
    ClearIndex();
    ReserveSlots(m_candidates.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        // A key that already has a slot is a later duplicate and is dropped. Survivors keep their
        // order.
        if (m_slots[SlotOf(m_candidates[i].GetKeyValue())] != s_emptySlot)
            continue;
        if (kept != i)
            m_candidates[kept] = m_candidates[i];
        Index(kept++);
    }
    m_candidates.resize(kept);
    return m_candidates.size();
}

void RelationCandidateList::Merge(RelationCandidateList& other)
{
    ClearIndex();
    // Only accepted candidates not yet made are taken from the other list.
    const auto taken = [](const RelationCandidate& candidate) {
        return candidate.IsAccepted() && !candidate.IsCreated();
    };
    if (m_candidates.empty()) {
        // An empty list takes the other's storage by swap and then filters it. Otherwise this
        // list's own candidates all stay, and the other's are appended after growing capacity at
        // least twofold.
        m_candidates.swap(other.m_candidates);
        m_candidates.erase(
            std::remove_if(m_candidates.begin(), m_candidates.end(),
                           [&](const RelationCandidate& candidate) { return !taken(candidate); }),
            m_candidates.end());
    } else {
        const size_t needed = m_candidates.size() + other.m_candidates.size();
        if (needed > m_candidates.capacity())
            m_candidates.reserve(std::max(needed, 2 * m_candidates.capacity()));
        for (const RelationCandidate& candidate : other.m_candidates)
            if (taken(candidate))
                m_candidates.push_back(candidate);
    }
    // The other list is emptied either way, and this list's index is rebuilt on next need.
    other.Clear();
}

void RelationCandidateList::AddNeighbourTangents(int face, int excluded, RelationCandidateList& out)
{
    std::vector<int> neighbours;
    GetNeighbourFaces(face, neighbours);
    for (int neighbour : neighbours) {
        if (neighbour == excluded)
            continue;
        // For each neighbour except the excluded face, the instance-free tangent with the face is
        // looked up in this list in either order. If found, it is copied to out with the level of
        // the stored one.
        RelationCandidate tangent(0, RelationTypeTangent, nullptr, face, nullptr, neighbour);
        size_t position = 0;
        if (!Find(tangent, &position))
            continue;
        tangent.SetLevel(m_candidates[position].GetLevel());
        out.Add(tangent, true);
    }
}

void RelationCandidateList::Clear()
{
    m_candidates.clear();
    ClearIndex();
}

ResultType RelationCandidateList::CreateRelations(std::vector<Relation*>* out)
{
    RelationFinder* finder = RelationFinder::Of(m_interaction);
    ExistingRelationIndex existing;
    // The candidates left to make are counted in the same pass: a second pass over hundreds of
    // thousands of them would read them all from memory again.
    size_t making = 0;
    for (RelationCandidate& candidate : m_candidates) {
        if (!candidate.IsAccepted() || candidate.IsCreated())
            continue;
        std::vector<Relation*> matching;
        // matching starts empty, so a count of zero means no existing relation matches and the
        // candidate is left for the second pass.
        if (candidate.FindMatchingRelations(m_interaction, matching, &existing) == 0) {
            ++making;
            continue;
        }
        // A candidate matched by an existing relation is marked made and reported as found, so the
        // second pass skips it.
        candidate.SetCreated(true);
        for (Relation* relation : matching) {
            if (finder)
                finder->AddFoundRelation(relation, candidate.GetLevel());
            if (out)
                out->push_back(relation);
        }
    }
    // Everything that holds a relation made here is grown once to take them all.
    if (making == 0)
        return ResultTypeOk;
    if (m_interaction)
        m_interaction->ReserveForNewRelations(making);
    if (finder)
        finder->ReserveRelations(making);
    // The reference each entity's relations go on is sought once, not once per relation, and
    // what the relations' check asks of each entity is asked once.
    RelationCandidate::ReferenceCache references;
    EntityFactsMemo facts;
    for (RelationCandidate& candidate : m_candidates) {
        if (!candidate.IsAccepted() || candidate.IsCreated())
            continue;
        Relation* relation = candidate.CreateRelation(m_interaction, &references, &facts);
        // The first failure ends the call with Fail. Relations made earlier stay, marked made.
        if (!relation)
            return ResultTypeFail;
        if (finder)
            finder->AddMadeRelation(relation, candidate.GetLevel());
        candidate.SetCreated(true);
        if (out)
            out->push_back(relation);
    }
    return ResultTypeOk;
}

}  // namespace QEL
