#pragma once
// What the nodes of one constraint problem share: the dimension-system manager they are added
// to, the ids they are numbered by, the kernel reading their geometries answer from, and the
// geometry of each model key. The stores above it (bonds, groups, features) extend it, and the
// Solver is built on them all; a node reaches its problem through this class alone.

#include "core/enums/Enums.h"
#include "solver/nodes/GeometryTable.h"
#include "solver/nodes/SolverObjects.h"

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace QEL {

class Interaction;
class MappingData;
class Reference;

// (kernel entity tag, Instance or null), ordered by tag, then null, then by Instance tag.
using GeometryKey = std::pair<int, Instance*>;
struct GeometryKeyLess {
    bool operator()(const GeometryKey& a, const GeometryKey& b) const;
};
// What GeometryKeyLess orders Instances by: the tag, -1 for none.
struct InstanceTagOf {
    int operator()(const Instance* instance) const;
};
using ConstructionKey = std::pair<GeometryKey, RelationSubtype>;
struct ConstructionKeyLess {
    bool operator()(const ConstructionKey& a, const ConstructionKey& b) const;
};

class NodeStore {
public:
    NodeStore();
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;
    virtual ~NodeStore();

    WOF_dimension_system_manager* GetManager() const { return m_manager; }
    ZMR3_dimension_system* GetDimensionSystem() const { return m_manager; }

    // A reading lasts one evaluation of the dimension system: while it lasts the geometries
    // read the kernel once and answer the callbacks from what they read. A procedural object
    // regenerating may change kernel geometry, so it starts a new reading. 0 outside one.
    int GetKernelReading() const { return m_kernelReading; }
    void BeginKernelReading() { m_kernelReading = ++m_kernelReadings; }
    void EndKernelReading() { m_kernelReading = 0; }
    // The present reading's answer for an entity, shared by its geometries (see
    // SharedKernelRead); an entry left from an earlier reading is stale. An entry, once made,
    // stays at its address until the store goes.
    SharedKernelRead& GetKernelRead(int entity);

    // Whether the dimension system may take every answer of the nodes as its last evaluation
    // read them: the model stands exactly at the rollback mark of the interaction that it stood
    // at then (so the kernel and the toolkit's objects answer as they did), and no node has
    // changed an answer of its own since. Asked before each evaluation, which it then counts
    // as the last; never true without an interaction to ask.
    bool AnswersStand();
    void WatchModelMarks(const Interaction* interaction) { m_marks = interaction; }
    // Every change of what a node answers the dimension system besides the model (a bond's
    // value or options, a geometry's alternative) is counted here.
    void NoteAnswerChange() { ++m_answerChanges; }

    // The id for the next node; the counter then moves on.
    int GetNextNodeId() { return m_nextNodeId++; }
    void AddSet(Set* set) { m_sets.push_back(set); }
    // Adds geometry the store keeps until it goes.
    GeometryBase* AddConstruction(GeometryBase* geometry);
    // Keeps geometry already in the system without adding it again.
    void KeepConstruction(GeometryBase* geometry) { m_constructionGeometries.push_back(geometry); }
    void AddYSKGeometry(Node* node) { m_yskNodes.push_back(node); }
    std::vector<Node*>& GetYSKGeometries() { return m_yskNodes; }
    bool RemoveYSKGeometries();

    // Geometry of model entities, made by the Solver when missing. Geometry of the faces an
    // offset object drives is that object's procedural geometry.
    virtual Geometry* GetOrMakeGeometry(const GeometryKey& key) = 0;
    Geometry* GetOrMakeGeometry(Reference* reference);
    Geometry* FindGeometry(const GeometryKey& key) const { return m_geometries.Find(key); }
    Geometry* FindGeometry(Reference* reference) const;
    // Appends the body-level geometry of the entity, then its geometry through each of the
    // Interaction's Instances in their order, each only when it exists; true when the list is
    // then non-empty.
    bool FindGeometry(Interaction* interaction, int entity, std::list<Geometry*>& found) const;
    // Sorts the model geometry by its entity's class, in key order; procedural geometry, and
    // placed geometry of an entity whose body-level geometry is procedural, go nowhere.
    void GetGeometryEntitiesByClass(std::list<Geometry*>& faces, std::list<Geometry*>& edges,
                                    std::list<Geometry*>& vertices,
                                    std::list<Geometry*>& bare) const;
    // The same for the geometry the last evaluation changed, faces and bare geometry only: the
    // dimension system names what it moved, so the rest is not visited.
    void GetChangedGeometryEntitiesByClass(std::list<Geometry*>& faces,
                                           std::list<Geometry*>& bare) const;
    // Drops every geometry's alternative entity.
    void ClearGeometryAltTopols();
    // clear: drops every alternative entity. Otherwise each geometry whose entity the mapping
    // replaced takes the new entity as its alternative, and one whose entity was removed
    // leaves the dimension system; without a mapping nothing changes.
    void UpdateGeometriesWithAltTopols(MappingData* mapping, bool clear);

    // Relates procedural geometry to other geometry that moves with it; the store keeps the
    // relationship.
    virtual void RelateProceduralGeometry(GeometryBase* procedural, GeometryBase* other) = 0;

protected:
    // Every entry of the geometry table, sorted by GeometryKeyLess.
    std::vector<std::pair<GeometryKey, Geometry*>> GeometriesInKeyOrder() const;
    // Sorts entries (in key order) by their entity's class as GetGeometryEntitiesByClass does;
    // a class with no list given (null) is dropped.
    void SortByClass(const std::vector<std::pair<GeometryKey, Geometry*>>& entries,
                     std::list<Geometry*>& faces, std::list<Geometry*>* edges,
                     std::list<Geometry*>* vertices, std::list<Geometry*>& bare) const;
    // The nodes go with the system, which nothing evaluates again: each is erased from it
    // first only when journalled, for the journal to record it.
    void DeleteSets(bool journalled);
    // The model geometry, erased from the system in key order when journalled.
    void DeleteGeometries(bool journalled);
    void DeleteConstruction();
    void DeleteManager();

    // Looked up for every face the Solver meets; walked in key order where the order shows.
    GeometryTable<GeometryKey, InstanceTagOf> m_geometries;

private:
    WOF_dimension_system_manager* m_manager = nullptr;
    int m_kernelReading = 0;
    int m_kernelReadings = 0;
    // The records, in blocks that never move, found by their entity through the index.
    FlatHashMap<int, SharedKernelRead*, std::hash<int>, std::equal_to<int>> m_kernelReadIndex;
    std::vector<std::unique_ptr<SharedKernelRead[]>> m_kernelReadBlocks;
    size_t m_kernelReadsInLastBlock = 0;
    int m_nextNodeId = 1;
    const Interaction* m_marks = nullptr;
    int m_answerChanges = 0;
    // The mark the model stood exactly at for the last evaluation (0: none), and the count of
    // answer changes then.
    int m_readAtMark = 0;
    int m_readAtChanges = 0;
    std::list<Set*> m_sets;
    std::vector<GeometryBase*> m_constructionGeometries;
    std::vector<Node*> m_yskNodes;
};

// Erases each node from the dimension system, deletes it and empties the container.
template <class Container>
void RemoveAndDelete(Container& nodes)
{
    for (auto* node : nodes) {
        node->RemoveFromZMR();
        delete node;
    }
    nodes.clear();
}

}  // namespace QEL
