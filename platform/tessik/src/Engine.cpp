/*
 * Keeps a graph of node records the engine owns, handing them out as opaque handles and checking
 * them back through their owner pointer and alive flag. Each edit (new node, erase, fix, moving
 * into a set or feature) calls Changed(), and changes to a node's links are bracketed by Unrefer
 * and Refer. Solver memory for a component is kept under the component's first unknown. After a
 * solve, m_moved and m_problems gather nodes with changes or a bad status; ChangedGNodes and
 * ProblemNodes report them sorted by id, and report nothing while Undo has hidden the answers.
 */
#include "Engine.h"

#include "ComponentSolver.h"

#include <algorithm>
#include <cstring>

namespace tessik {

// A non-positive resolution falls back to 1e-8, and a non-positive size to 1000.
Engine::Engine(void* application, double resolution, double size)
    : m_application(application),
      m_resolution(resolution > 0.0 ? resolution : 1e-8),
      m_size(size > 0.0 ? size : 1000.0)
{
    std::memset(&m_zmr, 0, sizeof m_zmr);
    std::memset(&m_jun, 0, sizeof m_jun);
    std::memset(&m_kev, 0, sizeof m_kev);
}

Engine::~Engine()
{
    // Each callback registered by Watch and not removed by Unwatch runs once here, in the order it
    // was added.
    for (auto& watcher : m_watchers)
        watcher.second();
}

ComponentMemory& Engine::MemoryFor(int firstUnknown)
{
    // operator[] makes an empty entry on a key's first use; the memory itself is only allocated
    // then.
    KeptMemory& kept = m_memories[firstUnknown];
    if (kept.memory == nullptr)
        kept.memory = std::make_unique<ComponentMemory>();
    kept.used = true;
    return *kept.memory;
}

void Engine::Watch(const void* who, std::function<void()> gone)
{
    m_watchers.emplace_back(who, std::move(gone));
}

void Engine::Unwatch(const void* who)
{
    // Removes every callback registered under who, however many there are.
    m_watchers.erase(std::remove_if(m_watchers.begin(), m_watchers.end(),
                                    [who](const auto& w) { return w.first == who; }),
                     m_watchers.end());
}

NodeRecord* Engine::NewNode(NodeKind kind, void* app)
{
    auto node = std::make_unique<NodeRecord>();
    node->kind = kind;
    node->owner = this;
    node->app = app;
    // Ids rise with creation, so sorting by id gives creation order.
    node->id = m_nextId++;
    m_nodes.push_back(std::move(node));
    Changed();
    // The pointer stays valid as m_nodes grows, since each record lives in its own heap
    // allocation.
    return m_nodes.back().get();
}

bool Engine::Owns(const NodeRecord* node) const { return node != nullptr && node->owner == this; }

NodeRecord* Engine::Live(const void* handle) const
{
    // Any handle is read as a record; a handle from another engine fails the owner check, and an
    // erased node fails the alive check.
    auto* node = reinterpret_cast<NodeRecord*>(const_cast<void*>(handle));
    return Owns(node) && node->alive ? node : nullptr;
}

NodeRecord* Engine::LiveGNode(g_node* handle) const
{
    NodeRecord* node = Live(handle);
    return node != nullptr && node->IsGNode() ? node : nullptr;
}

void Engine::CountReferences(NodeRecord* node, int delta)
{
    if (node == nullptr || !node->alive)
        return;
    // Each non-null link among these seven has its target's referrers moved by delta, for example
    // +1 when linking and -1 when unlinking.
    for (NodeRecord* to : {node->set, node->feature, node->original, node->reference,
                           node->geoms[0], node->geoms[1], node->geoms[2]})
        if (to != nullptr)
            to->referrers += delta;
}

int Engine::Erase(NodeRecord* node)
{
    // Returns 0 for null or an already erased node, so erasing twice changes nothing.
    if (node == nullptr || !node->alive)
        return 0;
    Changed();
    Unrefer(node);
    // Cleared before any recursive Erase, so a recursion that reaches this node again stops at the
    // check above.
    node->alive = false;
    if (node->valueNode != nullptr)
        Erase(node->valueNode);
    // A value node detaches itself from the node it measures, but only if that node still points
    // back to it.
    if (node->kind == NodeKind::Value && node->measured != nullptr &&
        node->measured->valueNode == node)
        node->measured->valueNode = nullptr;
    // Only a g-node that still has referrers needs the full scan: each link to it is cleared
    // between Unrefer and Refer, and d-nodes or radius nodes using it as a geometry are erased in
    // turn.
    if (node->IsGNode() && node->referrers > 0) {
        for (auto& other : m_nodes) {
            if (!other->alive)
                continue;
            Unrefer(other.get());
            if (other->set == node)
                other->set = nullptr;
            if (other->feature == node)
                other->feature = nullptr;
            if (other->original == node)
                other->original = nullptr;
            if (other->reference == node)
                other->reference = nullptr;
            Refer(other.get());
            for (int i = 0; i < other->geomCount; ++i)
                if (other->geoms[i] == node &&
                    (other->IsDNode() || other->kind == NodeKind::Radius))
                    Erase(other.get());
        }
    }
    return 1;
}

int Engine::Fix(NodeRecord* node)
{
    if (node == nullptr || !node->IsGNode())
        return 0;
    node->fixed = !node->fixed;
    Changed();
    return 1;
}

int Engine::MoveToSet(NodeRecord* g, NodeRecord* set)
{
    // A geometry cannot be its own set; a null set takes it out of any set.
    if (g == nullptr || g->kind != NodeKind::Geometry || g == set)
        return 0;
    if (set != nullptr && set->kind != NodeKind::Geometry)
        return 0;
    Unrefer(g);
    g->set = set;
    Refer(g);
    Changed();
    return 1;
}

int Engine::MoveToFeature(NodeRecord* g, NodeRecord* feature)
{
    if (g == nullptr || g->kind != NodeKind::Geometry)
        return 0;
    if (feature != nullptr && feature->kind != NodeKind::Feature)
        return 0;
    Unrefer(g);
    g->feature = feature;
    Refer(g);
    Changed();
    return 1;
}

std::vector<NodeRecord*> Engine::ChangedGNodes() const
{
    std::vector<NodeRecord*> changed;
    // m_hidden, set by Undo, hides every change.
    if (m_hidden)
        return changed;
    for (NodeRecord* node : m_moved)
        if (node->alive && node->IsGNode() && node->changeMask != 0 && node->answers == nullptr)
            changed.push_back(node);
    std::sort(changed.begin(), changed.end(),
              [](const NodeRecord* a, const NodeRecord* b) { return a->id < b->id; });
    // m_moved may list a node more than once, so duplicates are dropped after sorting.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

void Engine::CompactMoved()
{
    // Sorting by pointer brings duplicates together; nodes whose change mask is zero are then
    // dropped.
    std::sort(m_moved.begin(), m_moved.end());
    m_moved.erase(std::unique(m_moved.begin(), m_moved.end()), m_moved.end());
    m_moved.erase(std::remove_if(m_moved.begin(), m_moved.end(),
                                 [](const NodeRecord* node) { return node->changeMask == 0; }),
                  m_moved.end());
}

bool Engine::HasProblem(const NodeRecord& node)
{
    if (node.IsGNode())
        return node.status != ZMR3_G_STATUS_SOLVED && node.status != ZMR3_G_STATUS_FIXED;
    return node.status != ZMR3_D_STATUS_NOT_EVALUATED && node.status != ZMR3_D_STATUS_SATISFIED;
}

void Engine::SetStatus(NodeRecord* node, int status)
{
    node->status = status;
    // listedProblem keeps a node from being pushed twice.
    if (!node->listedProblem && HasProblem(*node)) {
        node->listedProblem = true;
        m_problems.push_back(node);
    }
}

std::vector<NodeRecord*> Engine::ProblemNodes()
{
    // Recomputes each listed node's flag and drops nodes whose status is no longer a problem, even
    // while answers are hidden.
    m_problems.erase(std::remove_if(m_problems.begin(), m_problems.end(),
                                    [](NodeRecord* node) {
                                        node->listedProblem = HasProblem(*node);
                                        return !node->listedProblem;
                                    }),
                     m_problems.end());
    std::vector<NodeRecord*> live;
    if (m_hidden)
        return live;
    for (NodeRecord* node : m_problems)
        if (node->alive)
            live.push_back(node);
    std::sort(live.begin(), live.end(),
              [](const NodeRecord* a, const NodeRecord* b) { return a->id < b->id; });
    return live;
}

void Engine::ClearAnswers()
{
    m_moved.clear();
    for (NodeRecord* node : m_problems)
        node->listedProblem = false;
    m_problems.clear();
    m_answerAll = false;
    for (auto& node : m_nodes) {
        // Fixed g-nodes restart with the fixed status; every other node restarts at 0.
        node->status = node->IsGNode() && node->fixed ? ZMR3_G_STATUS_FIXED : 0;
        node->changeMask = 0;
        node->firstValue = node->secondValue = 0.0;
        node->hasValue = false;
        node->measuredValue = 0.0;
    }
}

ZMR3_solve_type Engine::Undo()
{
    // Only hides the answers and marks the engine unevaluated; it always reports solved.
    m_hidden = true;
    m_evaluated = false;
    return ZMR3_SOLVED;
}

}  // namespace tessik
