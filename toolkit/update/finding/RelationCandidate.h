#pragma once
// A relation found but not yet made, and the lists a find gathers them in. A list is the sink
// of the auto-constraint manager's find: each relationship it reports is appended as a
// candidate, and the list indexes its candidates by key only when asked.

#include "core/enums/Enums.h"
#include "core/frame/QelExport.h"
#include "model/references/ReferenceCombination.h"
#include "solver/autoconstraint/YSKManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QEL {

class Instance;
class Interaction;
class Reference;
class Relation;

// A candidate's key as the list compares it: the same fields as its text key, in the same order,
// so that two keys are equal exactly when their texts are, without the text being made.
struct RelationCandidateKey {
    int type = 0;
    int entities[3] = {0, 0, 0};
    const Instance* instances[3] = {nullptr, nullptr, nullptr};
    bool operator==(const RelationCandidateKey& other) const;
};

struct RelationCandidateKeyHash {
    size_t operator()(const RelationCandidateKey& key) const;
};

// The shell clusters of the faces a find's checks ask about, each asked of the add-on once: the
// checks ask about the same faces for each of their many candidates. It holds while the model
// stays as it is; its owner forgets it at each level.
class QEL_API ShellClusterMemo {
public:
    struct Cluster {
        bool found = false;  // as FindShellCluster answers
        std::vector<int> side;
        std::vector<int> partners;
    };
    const Cluster& Get(int face);
    void Clear() { m_clusters.clear(); }

private:
    std::unordered_map<int, Cluster> m_clusters;
};

// The interaction's relations on two references, by type and reference pair, gathered from a
// reference's relations the first time a candidate asks about it. A find made again over the
// relations it made matches every candidate with one, and intersecting the relations of a
// candidate's two references costs, for each candidate, all the relations on them: the
// gathering costs each reference's relations once.
class QEL_API ExistingRelationIndex {
public:
    // Appends, in tag order, the relations of the type on exactly the two references (in
    // either order) with value 0 and every subtype the boundary: those a candidate matches.
    void Find(RelationType type, Reference* first, Reference* second, std::vector<Relation*>& out);

private:
    void Gather(Reference* reference);
    struct Key {
        int type;
        const Reference* low;
        const Reference* high;
        bool operator==(const Key& other) const
        {
            return type == other.type && low == other.low && high == other.high;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, std::vector<Relation*>, KeyHash> m_pairs;
    std::unordered_set<const Reference*> m_gathered;
};

// A candidate holds no interaction: every candidate of a list is of the list's, and a find
// passes over hundreds of thousands of them several times, so each byte saved here is read that
// many times less.
class QEL_API RelationCandidate {
public:
    RelationCandidate() = default;
    RelationCandidate(int level, RelationType type, Instance* instance1, int entity1,
                      Instance* instance2 = nullptr, int entity2 = 0, Instance* instance3 = nullptr,
                      int entity3 = 0);
    // From a relationship the manager reported: its type mapped, its ends' Instances and
    // entities, the Instances cleared when all of them are one Instance.
    static RelationCandidate FromRelationship(int level, const YSK_dnode_data_s& relationship);
    // The manager's relation code as a relation type; Distance for an unknown code.
    static RelationType ToRelationType(int code);
    // 2, 3, 1 (Fixed) or 0 by type.
    static int GetEntityCount(RelationType type);

    // The type, the smaller then the larger of the first two entities with their Instances,
    // and the third: equal keys are one relation.
    std::string GetKey() const;
    // The same key, for comparing and hashing.
    RelationCandidateKey GetKeyValue() const;

    int GetLevel() const { return m_level; }
    void SetLevel(int level) { m_level = level; }
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }
    bool IsCreated() const { return m_created; }
    void SetCreated(bool created) { m_created = created; }
    RelationType GetType() const { return m_type; }
    int GetEntity(int index) const { return m_entities[index]; }
    Instance* GetInstance(int index) const { return m_instances[index]; }

    // Tangent, no Instances, two faces sharing an edge.
    bool IsTangentOfAdjacentFaces() const;
    // Two faces, not perpendicular or similar, not adjacent tangents, the second among the
    // first's shell partners (taken from the memo when given).
    bool IsShellPartnerPair(ShellClusterMemo* memo = nullptr) const;
    // The interaction's relations of the type on the candidate's entities; a candidate on two
    // entities is answered from the index when given. None without an interaction.
    int FindMatchingRelations(Interaction* interaction, std::vector<Relation*>& out,
                              ExistingRelationIndex* index = nullptr) const;
    // The reference found or made for each (entity, Instance), kept across the relations of one
    // pass.
    using ReferenceCache = std::map<std::pair<int, Instance*>, Reference*>;
    // One reference per entity (taken from the cache when given and holding it), then the
    // relation: null, with the references made for it destroyed again unless something else
    // uses them, when either cannot be made. The memo, when given, answers the relation's check.
    Relation* CreateRelation(Interaction* interaction, ReferenceCache* cache = nullptr,
                             EntityFactsMemo* memo = nullptr) const;

private:
    // Widest first, so that no padding falls between the fields.
    Instance* m_instances[3] = {nullptr, nullptr, nullptr};
    int m_entities[3] = {0, 0, 0};
    int m_level = 0;
    RelationType m_type = RelationTypeDistance;
    bool m_accepted = false;
    bool m_created = false;
};

class QEL_API RelationCandidateList : public YSKRelationshipSink {
public:
    explicit RelationCandidateList(Interaction* interaction);

    // The manager's report: the candidate, when its references could make a relation of its
    // type, appended without indexing.
    void AddRelationship(Interaction* interaction, int level,
                         const YSK_dnode_data_s& relationship) override;
    // What the reports ask of each entity (its body, its geometry, the behaviour a reference on
    // it would get) is kept from one report to the next; this forgets it. Called before each
    // pass of the manager, since between passes the application's callback may change the
    // model.
    void ForgetEntityFacts();

    Interaction* GetInteraction() const { return m_interaction; }
    std::vector<RelationCandidate>& GetCandidates() { return m_candidates; }
    const std::vector<RelationCandidate>& GetCandidates() const { return m_candidates; }
    size_t GetCount() const { return m_candidates.size(); }
    RelationCandidate& operator[](size_t index) { return m_candidates[index]; }

    // Appends a copy; with indexNow, and an index that is up to date, indexes it too.
    void Add(const RelationCandidate& candidate, bool indexNow);
    // Rebuilds a stale index; where keys repeat, the first candidate keeps the key.
    void EnsureIndex();
    bool Find(const RelationCandidate& candidate, size_t* position);
    bool ContainsEntity(int entity);
    // Keeps the first candidate of each key, in order, when the index is stale; the count.
    size_t RemoveDuplicates();
    // Moves every accepted candidate of other that is not created yet to the end of this list;
    // other is left empty. Into an empty list the candidates move without being copied.
    void Merge(RelationCandidateList& other);
    // Matches or makes a relation for each accepted candidate not yet created, listing each as
    // found with its level and appending it to out when given; Fail when one cannot be made.
    ResultType CreateRelations(std::vector<Relation*>* out);
    // For each neighbour of the face but the excluded one whose tangent with the face this list
    // holds: that tangent (no Instances, the found one's level, not accepted) into out.
    void AddNeighbourTangents(int face, int excluded, RelationCandidateList& out);
    void Clear();

private:
    bool IsIndexUpToDate() const { return m_indexed == m_candidates.size(); }
    void Index(size_t position);
    void ClearIndex();
    // The slot that holds the key's first candidate, else the empty slot where it would go.
    size_t SlotOf(const RelationCandidateKey& key) const;
    void GrowSlots();
    // Empty slots enough for count keys.
    void ReserveSlots(size_t count);

    static constexpr std::uint32_t s_emptySlot = ~std::uint32_t(0);

    Interaction* m_interaction;
    std::vector<RelationCandidate> m_candidates;
    // The index: the position of the first candidate of each key, open-addressed in a power of
    // two of slots that is kept at least half empty, its keys read from the candidates. A find
    // indexes each of its hundreds of thousands of candidates, which a node per key would
    // allocate one by one and then wander through.
    std::vector<std::uint32_t> m_slots;
    size_t m_indexed = 0;  // keys held
    std::unordered_set<int> m_entities;
    EntityFactsMemo m_facts;
    std::unordered_map<int, ReferenceBehaviour> m_behaviours;
};

}  // namespace QEL
