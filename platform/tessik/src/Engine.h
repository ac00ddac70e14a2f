// The dimension system behind the ZMR3, JUN and KEV interfaces: its nodes, its
// callback tables, its journal and its evaluations.
#pragma once

#include "Geometry.h"
#include "Journal.h"
#include "Node.h"
#include "Residuals.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessik {

struct Evaluation;
class ComponentMemory;

class Engine {
public:
    Engine(void* application, double resolution, double size);
    ~Engine();

    void* Application() const { return m_application; }
    double Resolution() const { return m_resolution; }
    double AngularResolution() const { return m_resolution * 1e-3; }
    double Size() const { return m_size; }
    Journal& GetJournal() { return m_journal; }

    // Nodes
    NodeRecord* NewNode(NodeKind kind, void* app);
    NodeRecord* LiveGNode(g_node* handle) const;  // null unless a live g-node of this system
    NodeRecord* Live(const void* handle) const;   // any live node of this system
    bool Owns(const NodeRecord* node) const;
    int Erase(NodeRecord* node);
    // Counts the references a live node holds once they are set, and stops counting them
    // before they change or the node dies.
    void Refer(NodeRecord* node) { CountReferences(node, 1); }
    void Unrefer(NodeRecord* node) { CountReferences(node, -1); }
    int Fix(NodeRecord* node);
    int MoveToSet(NodeRecord* g, NodeRecord* set);
    int MoveToFeature(NodeRecord* g, NodeRecord* feature);
    const std::vector<std::unique_ptr<NodeRecord>>& Nodes() const { return m_nodes; }

    // Tables
    ZMR3_frustum_functions& ZmrTable() { return m_zmr; }
    // The table that answers for the node.
    const ZMR3_frustum_functions& TableOf(const NodeRecord* node) const
    {
        return node != nullptr && node->answers != nullptr ? *node->answers : m_zmr;
    }
    JUN_frustum_functions& JunTable() { return m_jun; }
    KEV_frustum_functions& KevTable() { return m_kev; }

    // Evaluation
    ZMR3_solve_type Undo();
    struct DragRequest {
        NodeRecord* node = nullptr;
        int kind = ZMR3_DT_TRANSLATION;
        Rigid motion;         // rigid kinds
        double radius = 0.0;  // ZMR3_DT_RADIUS
    };
    // keep: the evaluation may be kept for the application's word that its answers stand
    // (AnswersStand); evaluations the application does not ask for itself are never kept, and
    // void the one kept before.
    ZMR3_solve_type Evaluate(const std::vector<DragRequest>& drags,
                             const std::vector<NodeRecord*>& held, bool exact, int maxIterations,
                             int* dragResult, bool keep = false);
    bool Evaluated() const { return m_evaluated; }
    // The application's word that every answer it gave the last evaluation stands; the next
    // evaluation then solves what it read then again, unless the nodes have changed since.
    void AnswersStand() { m_answersStand = true; }
    // Every change of the nodes, their tables or their application pointers is counted, so
    // that an evaluation read before it is never used again.
    void Changed() { ++m_changes; }
    // Notes a node whose answer the evaluation has just set to a change.
    void NoteMoved(NodeRecord* node) { m_moved.push_back(node); }
    // The live g-nodes the application answers for whose answer is a change, by id.
    std::vector<NodeRecord*> ChangedGNodes() const;
    // Sets the status an evaluation answers for the node, keeping the list of the nodes whose
    // status tells a problem: a solve is judged, and listed, without visiting every node.
    void SetStatus(NodeRecord* node, int status);
    // Whether the status tells a problem: a g-node neither solved nor fixed, any other node
    // neither satisfied nor not evaluated.
    static bool HasProblem(const NodeRecord& node);
    // The live nodes whose status tells a problem, by id; none while the answers are undone.
    std::vector<NodeRecord*> ProblemNodes();
    // Undoing an evaluation hides its answers rather than clearing every node: until the next
    // evaluation every node answers as unevaluated, and an evaluation solved again from the
    // kept one then rewrites only the nodes its solve reached.
    bool AnswersHidden() const { return m_hidden; }
    // What solving a component leaves for the next evaluation, found by the component's first
    // unknown. What one evaluation did not use is let go when the next one starts, except what
    // the evaluation kept for a drag's later steps used: those steps solve again only what they
    // reach, and the next evaluation made afresh solves the same components again.
    ComponentMemory& MemoryFor(int firstUnknown);

    // Whoever keeps nodes of this system beside it (the auto-constraint manager) hears of
    // the system's end, whichever of the two goes first.
    void Watch(const void* who, std::function<void()> gone);
    void Unwatch(const void* who);

private:
    void ClearAnswers();
    // Drops from the moved list the nodes answered unchanged since and the repeats, so that
    // the list kept over evaluations solved again grows only with what they move.
    void CompactMoved();
    void CountReferences(NodeRecord* node, int delta);
    // Lets go of the memory no evaluation since the last call used, bar the kept evaluation's.
    void LetGoUnusedMemory();
    // Marks the memory the evaluation made afresh used as the kept evaluation's, or none.
    void HoldUsedMemory(bool kept);
    void ApplyForcedStatuses();
    // Statuses, the drag result, the journal summary and the answer of an evaluation.
    ZMR3_solve_type Conclude(Evaluation& ev, int* dragResult);

    void* m_application;
    double m_resolution;
    double m_size;
    int m_nextId = 1;
    bool m_evaluated = false;
    std::vector<std::unique_ptr<NodeRecord>> m_nodes;
    ZMR3_frustum_functions m_zmr;
    JUN_frustum_functions m_jun;
    KEV_frustum_functions m_kev;
    Journal m_journal;
    std::vector<std::pair<const void*, std::function<void()>>> m_watchers;
    struct KeptMemory {
        std::unique_ptr<ComponentMemory> memory;
        bool used = false;
        bool held = false;  // used by the solve of the kept evaluation
    };
    std::unordered_map<int, KeptMemory> m_memories;
    // The last evaluation, kept with what it read while nothing in the nodes changes.
    std::shared_ptr<Evaluation> m_kept;
    int m_changes = 0;
    int m_keptChanges = 0;
    bool m_answersStand = false;
    // Every node an answer of the evaluation has named as changed (some may since have been
    // answered unchanged).
    std::vector<NodeRecord*> m_moved;
    std::vector<NodeRecord*> m_problems;  // see SetStatus
    bool m_hidden = false;
    // A status was forced over the last answers: the next evaluation answers every node anew.
    bool m_answerAll = false;
};

}  // namespace tessik
