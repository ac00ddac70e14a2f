// The public classes: each call checks its handles, journals itself and hands over to the engine.
#include "Engine.h"
#include "TestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using tessik::CallRecord;
using tessik::Engine;
using tessik::Handle;
using tessik::NodeKind;
using tessik::NodeRecord;

namespace {

// A missing, dead or wrong-kind handle journals as id 0, so 0 in a record always means "no node"
// and never a real node id.
int IdOf(const NodeRecord* node) { return node != nullptr ? node->id : 0; }

// Shared by the plain creators that need no input checks: the engine makes the node, its id
// becomes the journalled answer, and the caller gets the record back as a public handle of type H.
template <class H>
H* AddNode(Engine& e, CallRecord& call, NodeKind kind, void* app)
{
    NodeRecord* node = e.NewNode(kind, app);
    call.Answer(node->id);
    return Handle<H>(node);
}

// The live nodes of `list` (records or pointers to them) that `take` accepts, as a listing call
// answers them.
template <class H, class List>
int ListingOf(const List& list, int count, H** nodes, void** apps, bool (*take)(const NodeRecord&))
{
    // n counts every accepted node, but only the first count of them are written out. With five
    // matches and count 3, three slots are filled and 3 is returned. With count 0 nothing is
    // written and 5 is returned, so a caller can size its arrays first.
    int n = 0;
    for (const auto& listed : list) {
        // Dereferencing works the same for owning pointers and raw pointers, which lets one
        // template serve both the engine's node store and its problem list.
        NodeRecord& node = *listed;
        if (!node.alive || !take(node))
            continue;
        if (count > 0 && n < count) {
            if (nodes != nullptr)
                nodes[n] = Handle<H>(&node);
            if (apps != nullptr)
                apps[n] = node.app;
        }
        ++n;
    }
    return count > 0 ? std::min(n, count) : n;
}

// Walks every node the engine owns, dead ones included; ListingOf drops the dead ones.
template <class H>
int Listing(Engine& e, int count, H** nodes, void** apps, bool (*take)(const NodeRecord&))
{
    return ListingOf(e.Nodes(), count, nodes, apps, take);
}

}  // namespace

// ---- ZMR3_dimension_system ------------------------------------------------------------

ZMR3_dimension_system::ZMR3_dimension_system(void* application, double resolution, double size)
    : m_engine(std::make_unique<tessik::Engine>(application, resolution, size))
{
}

ZMR3_dimension_system::~ZMR3_dimension_system() = default;

void* ZMR3_dimension_system::application() const { return m_engine->Application(); }

// The extended and procedural facades are built on this reference, so all three work on one
// engine.
tessik::Engine& ZMR3_dimension_system::engine() { return *m_engine; }

// A geometry node takes no inputs, so it cannot fail and is never answered with 0.
g_node* ZMR3_dimension_system::add_g(void* app)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::add_g");
    return AddNode<g_node>(*m_engine, call, NodeKind::Geometry, app);
}

// a and b must both resolve to live geometry. c is optional: a null c makes a two-geometry
// dimension, while a non-null c that does not resolve fails the whole call.
d_node* ZMR3_dimension_system::add_d(void* app, g_node* a, g_node* b, g_node* c)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::add_d");
    NodeRecord* ra = m_engine->LiveGNode(a);
    NodeRecord* rb = m_engine->LiveGNode(b);
    NodeRecord* rc = m_engine->LiveGNode(c);
    call.Arg(IdOf(ra)).Arg(IdOf(rb)).Arg(IdOf(rc));
    // The comma expression journals the failure as id 0 and still returns nullptr.
    if (ra == nullptr || rb == nullptr || (c != nullptr && rc == nullptr))
        return call.Answer(0), nullptr;
    NodeRecord* d = m_engine->NewNode(NodeKind::Dimension, app);
    d->geoms[0] = ra;
    d->geoms[1] = rb;
    d->geoms[2] = rc;
    // Only a resolved third geometry raises the count to 3, so geoms[2] stays null for a
    // two-geometry dimension.
    d->geomCount = rc != nullptr ? 3 : 2;
    // Refer is called only after the geometry slots and count are filled in, so it sees the
    // finished links.
    m_engine->Refer(d);
    call.Answer(d->id);
    return Handle<d_node>(d);
}

// A radius hangs on exactly one live geometry; anything else is answered 0 with no node made.
r_node* ZMR3_dimension_system::add_r(void* app, g_node* g)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::add_r");
    NodeRecord* rg = m_engine->LiveGNode(g);
    call.Arg(IdOf(rg));
    if (rg == nullptr)
        return call.Answer(0), nullptr;
    NodeRecord* r = m_engine->NewNode(NodeKind::Radius, app);
    r->geoms[0] = rg;
    r->geomCount = 1;
    m_engine->Refer(r);
    call.Answer(r->id);
    return Handle<r_node>(r);
}

namespace {

// Each target carries at most one value node. A second request for the same target fails while
// target->valueNode is set. The link runs both ways: measured points at the target, and valueNode
// points back.
v_node* AddValue(Engine& e, CallRecord& call, void* app, NodeRecord* target)
{
    call.Arg(IdOf(target));
    if (target == nullptr || target->valueNode != nullptr)
        return call.Answer(0), nullptr;
    NodeRecord* v = e.NewNode(NodeKind::Value, app);
    v->measured = target;
    target->valueNode = v;
    call.Answer(v->id);
    return Handle<v_node>(v);
}

}  // namespace

// The kind is checked here. A relationship node from the procedural manager is not Dimension kind,
// so it gets no value node through this overload.
v_node* ZMR3_dimension_system::add_v(void* app, d_node* d)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::add_v");
    NodeRecord* rd = m_engine->Live(d);
    return AddValue(*m_engine, call, app,
                    rd != nullptr && rd->kind == NodeKind::Dimension ? rd : nullptr);
}

// A dimension handle passed as an r_node fails the Radius check and reaches AddValue as null.
v_node* ZMR3_dimension_system::add_v(void* app, r_node* r)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::add_v");
    NodeRecord* rr = m_engine->Live(r);
    return AddValue(*m_engine, call, app,
                    rr != nullptr && rr->kind == NodeKind::Radius ? rr : nullptr);
}

namespace {

// All four erase overloads share one record name and one path. No kind check is made here, and an
// unresolved handle is still handed to Erase as null. The answer is whatever Erase returns.
int EraseCall(Engine& e, const void* handle)
{
    CallRecord call(e.GetJournal(), "ZMR3::erase");
    NodeRecord* node = e.Live(handle);
    call.Arg(IdOf(node));
    return call.Answer(e.Erase(node));
}

}  // namespace

int ZMR3_dimension_system::erase(g_node* node) { return EraseCall(*m_engine, node); }
int ZMR3_dimension_system::erase(d_node* node) { return EraseCall(*m_engine, node); }
int ZMR3_dimension_system::erase(r_node* node) { return EraseCall(*m_engine, node); }
int ZMR3_dimension_system::erase(v_node* node) { return EraseCall(*m_engine, node); }

// A handle that is not live geometry reaches Fix as null, and Fix's result is the answer.
int ZMR3_dimension_system::fix(g_node* node)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::fix");
    NodeRecord* g = m_engine->LiveGNode(node);
    call.Arg(IdOf(g));
    return call.Answer(m_engine->Fix(g));
}

// A null set is passed through to MoveToSet as null. Only a non-null set handle that fails to
// resolve is refused here with 0. An unresolved g is likewise passed on as null.
int ZMR3_dimension_system::move_to_set(g_node* g, g_node* set)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::move_to_set");
    NodeRecord* rg = m_engine->LiveGNode(g);
    NodeRecord* rs = m_engine->LiveGNode(set);
    call.Arg(IdOf(rg)).Arg(IdOf(rs));
    if (set != nullptr && rs == nullptr)
        return call.Answer(0);
    return call.Answer(m_engine->MoveToSet(rg, rs));
}

namespace {

// Clearing answers together with the new pointer, and then calling Changed, makes the engine treat
// the node as altered. A handle that does not resolve is answered 0 and left alone.
int SetApp(Engine& e, const void* handle, void* app)
{
    CallRecord call(e.GetJournal(), "ZMR3::set_application_pointer");
    NodeRecord* node = e.Live(handle);
    call.Arg(IdOf(node));
    if (node == nullptr)
        return call.Answer(0);
    node->app = app;
    // The application answers for the node from now on.
    node->answers = nullptr;
    e.Changed();
    return call.Answer(1);
}

// The getters are not journalled, and an unknown handle yields nullptr.
void* AppOf(const Engine& e, const void* handle)
{
    const NodeRecord* node = e.Live(handle);
    return node != nullptr ? node->app : nullptr;
}

}  // namespace

int ZMR3_dimension_system::set_application_pointer(g_node* node, void* app)
{
    return SetApp(*m_engine, node, app);
}
int ZMR3_dimension_system::set_application_pointer(d_node* node, void* app)
{
    return SetApp(*m_engine, node, app);
}
int ZMR3_dimension_system::set_application_pointer(r_node* node, void* app)
{
    return SetApp(*m_engine, node, app);
}
void* ZMR3_dimension_system::application_pointer(const g_node* node) const
{
    return AppOf(*m_engine, node);
}
void* ZMR3_dimension_system::application_pointer(const d_node* node) const
{
    return AppOf(*m_engine, node);
}
void* ZMR3_dimension_system::application_pointer(const r_node* node) const
{
    return AppOf(*m_engine, node);
}

namespace {

// A null node reads as solved. While answers are hidden, only the fixed flag shows. Otherwise the
// flag overrides a stored status that orders at or below FIXED, in either direction. A stored
// status past FIXED in the enum shows unchanged even on a fixed node.
ZMR3_g_node_status GStatus(const Engine& e, const NodeRecord* g)
{
    if (g == nullptr)
        return ZMR3_G_STATUS_SOLVED;
    if (e.AnswersHidden())
        return g->fixed ? ZMR3_G_STATUS_FIXED : ZMR3_G_STATUS_SOLVED;
    // The fixed state shows at once, so that a caller can test it before toggling.
    const int s = g->fixed && g->status <= ZMR3_G_STATUS_FIXED    ? ZMR3_G_STATUS_FIXED
                  : !g->fixed && g->status == ZMR3_G_STATUS_FIXED ? ZMR3_G_STATUS_SOLVED
                                                                  : g->status;
    // s is an int because the conditional mixes enum constants with the stored status field.
    return static_cast<ZMR3_g_node_status>(s);
}

// A status is asked of every node after every solve: with nothing to write it to, the call
// builds no record.
template <class Status>
Status AnswerStatus(Engine& e, const NodeRecord* node, Status status)
{
    // With both the journal and the call log off, the status is returned with no record at all, so
    // the per-solve status sweep costs nothing extra.
    if (!e.GetJournal().On() && !tessik::CallLogOn())
        return status;
    CallRecord call(e.GetJournal(), "ZMR3::status");
    call.Arg(IdOf(node));
    return call.Answer(status);
}

// A mismatched kind turns the node into null, so it answers status 0 and journals id 0. A
// Dimension request also accepts Relationship nodes, so relationships made by the procedural
// manager report through status(d_node*). Hidden answers also read as 0.
ZMR3_d_node_status DStatus(Engine& e, const void* handle, NodeKind kind)
{
    NodeRecord* d = e.Live(handle);
    if (d != nullptr &&
        !(d->kind == kind || (kind == NodeKind::Dimension && d->kind == NodeKind::Relationship)))
        d = nullptr;
    return AnswerStatus(
        e, d, static_cast<ZMR3_d_node_status>(d != nullptr && !e.AnswersHidden() ? d->status : 0));
}

}  // namespace

// The g status is computed first and then only journalled, not changed, by AnswerStatus.
ZMR3_g_node_status ZMR3_dimension_system::status(g_node* node)
{
    const NodeRecord* g = m_engine->LiveGNode(node);
    return AnswerStatus(*m_engine, g, GStatus(*m_engine, g));
}

ZMR3_d_node_status ZMR3_dimension_system::status(d_node* node)
{
    return DStatus(*m_engine, node, NodeKind::Dimension);
}
ZMR3_d_node_status ZMR3_dimension_system::status(r_node* node)
{
    return DStatus(*m_engine, node, NodeKind::Radius);
}

// 0.0 is answered for a wrong kind, for a node with no measured value yet, and while answers are
// hidden, so a caller cannot tell any of these from a real zero.
double ZMR3_dimension_system::value(v_node* node)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::value");
    NodeRecord* v = m_engine->Live(node);
    call.Arg(IdOf(v));
    return call.Answer(v != nullptr && v->kind == NodeKind::Value && v->hasValue &&
                               !m_engine->AnswersHidden()
                           ? v->measuredValue
                           : 0.0);
}

// A test hook can force a rigid change for a node's application pointer. Only the matrix is then
// written, and the answer is ZMR3_CHANGE_RIGID whatever the engine holds. first and second are not
// written on that path.
int ZMR3_dimension_system::transform(g_node* node, double matrix[4][4], double* first,
                                     double* second)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::transform");
    NodeRecord* g = m_engine->LiveGNode(node);
    call.Arg(IdOf(g));
    double forced[4][4];
    if (g != nullptr && tessik::ForcedGChange(g->app, forced)) {
        if (matrix != nullptr)
            std::memcpy(matrix, forced, sizeof forced);
        return call.Answer(ZMR3_CHANGE_RIGID);
    }
    // Nothing is written when the call answers 0.
    if (g == nullptr || g->changeMask == 0 || m_engine->AnswersHidden())
        return call.Answer(0);
    // The matrix is copied only when the rigid bit is set, but first and second are written
    // whenever any change bit is set.
    if ((g->changeMask & ZMR3_CHANGE_RIGID) && matrix != nullptr)
        std::memcpy(matrix, g->change, sizeof g->change);
    if (first != nullptr)
        *first = g->firstValue;
    if (second != nullptr)
        *second = g->secondValue;
    return call.Answer(g->changeMask);
}

// Both outputs are left untouched unless the node sits in a live set. 1 means they were filled.
int ZMR3_dimension_system::get_s_of_g(g_node* node, g_node** set, void** setApp)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::get_s_of_g");
    NodeRecord* g = m_engine->LiveGNode(node);
    call.Arg(IdOf(g));
    if (g == nullptr || g->set == nullptr || !g->set->alive)
        return call.Answer(0);
    if (set != nullptr)
        *set = Handle<g_node>(g->set);
    if (setApp != nullptr)
        *setApp = g->set->app;
    return call.Answer(1);
}

// Same count rule as ListingOf. A dimension that names g in more than one slot is still counted
// once, because one node is tested once.
int ZMR3_dimension_system::get_d_of_g(g_node* node, int count, d_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::get_d_of_g");
    NodeRecord* g = m_engine->LiveGNode(node);
    call.Arg(IdOf(g)).Arg(count);
    if (g == nullptr)
        return call.Answer(0);
    int n = 0;
    for (auto& owned : m_engine->Nodes()) {
        NodeRecord& d = *owned;
        if (!d.alive || !d.IsDNode())
            continue;
        if (d.geoms[0] != g && d.geoms[1] != g && d.geoms[2] != g)
            continue;
        if (count > 0 && n < count) {
            if (nodes != nullptr)
                nodes[n] = Handle<d_node>(owned.get());
            if (apps != nullptr)
                apps[n] = d.app;
        }
        ++n;
    }
    // With count 0 the answer is the total, for sizing, and nothing is written.
    return call.Answer(count > 0 ? std::min(n, count) : n);
}

int ZMR3_dimension_system::list_g_nodes(int count, g_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_g_nodes");
    call.Arg(count);
    return call.Answer(
        Listing(*m_engine, count, nodes, apps, [](const NodeRecord& n) { return n.IsGNode(); }));
}

// The changed list comes from the engine as it stands; no alive filter is applied here, unlike the
// other listings.
int ZMR3_dimension_system::list_changed_g_nodes(int count, g_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_changed_g_nodes");
    call.Arg(count);
    const std::vector<NodeRecord*> changed = m_engine->ChangedGNodes();
    const int total = static_cast<int>(changed.size());
    // The loop stops at the smaller of count and total, so a short array is never overrun. A count
    // of 0 or less writes nothing.
    for (int i = 0; count > 0 && i < std::min(count, total); ++i) {
        if (nodes != nullptr)
            nodes[i] = Handle<g_node>(changed[static_cast<size_t>(i)]);
        if (apps != nullptr)
            apps[i] = changed[static_cast<size_t>(i)]->app;
    }
    return call.Answer(count > 0 ? std::min(count, total) : total);
}

// ProblemNodes holds pointers, and ListingOf drops any that are dead.
int ZMR3_dimension_system::list_problem_g_nodes(int count, g_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_problem_g_nodes");
    call.Arg(count);
    return call.Answer(ListingOf(m_engine->ProblemNodes(), count, nodes, apps,
                                 [](const NodeRecord& n) { return n.IsGNode(); }));
}

int ZMR3_dimension_system::list_problem_d_nodes(int count, d_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_problem_d_nodes");
    call.Arg(count);
    return call.Answer(ListingOf(m_engine->ProblemNodes(), count, nodes, apps,
                                 [](const NodeRecord& n) { return n.IsDNode(); }));
}

// The first pass gathers every node that a live node points at through geometry slots, reference,
// set, feature or original. Null pointers are gathered too; they never match a real node.
int ZMR3_dimension_system::list_passive_g_nodes(int count, g_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_passive_g_nodes");
    call.Arg(count);
    // Passive: a geometry that no dimension, set, feature or pattern uses.
    std::vector<const NodeRecord*> used;
    for (auto& owned : m_engine->Nodes()) {
        const NodeRecord& n = *owned;
        if (!n.alive)
            continue;
        for (int i = 0; i < n.geomCount; ++i)
            used.push_back(n.geoms[i]);
        used.push_back(n.reference);
        used.push_back(n.set);
        used.push_back(n.feature);
        used.push_back(n.original);
        // A node that is itself placed in a set or feature counts as used even if nothing points
        // at it.
        if (n.set != nullptr || n.feature != nullptr)
            used.push_back(&n);
    }
    // Sorting is what makes the binary_search below valid, so each test costs log N instead of a
    // scan.
    std::sort(used.begin(), used.end());
    int total = 0;
    for (auto& owned : m_engine->Nodes()) {
        const NodeRecord& n = *owned;
        // Only plain Geometry kind can be passive. Patterns, features and other g-handle kinds
        // never appear here.
        if (!n.alive || n.kind != NodeKind::Geometry ||
            std::binary_search(used.begin(), used.end(), &n))
            continue;
        if (count > 0 && total < count) {
            if (nodes != nullptr)
                nodes[total] = Handle<g_node>(owned.get());
            if (apps != nullptr)
                apps[total] = n.app;
        }
        ++total;
    }
    return call.Answer(count > 0 ? std::min(total, count) : total);
}

int ZMR3_dimension_system::list_d_nodes(int count, d_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_d_nodes");
    call.Arg(count);
    return call.Answer(
        Listing(*m_engine, count, nodes, apps, [](const NodeRecord& n) { return n.IsDNode(); }));
}

int ZMR3_dimension_system::list_r_nodes(int count, r_node** nodes, void** apps)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::list_r_nodes");
    call.Arg(count);
    return call.Answer(Listing(*m_engine, count, nodes, apps,
                               [](const NodeRecord& n) { return n.kind == NodeKind::Radius; }));
}

// The answer is the solve type Undo reports.
ZMR3_solve_type ZMR3_dimension_system::undo_evaluation(ZMR3_undo_mode mode)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::undo_evaluation");
    call.Arg(static_cast<int>(mode));
    return call.Answer(m_engine->Undo());
}

// Always answers 0; the effect lies in the engine call.
int ZMR3_dimension_system::answers_stand()
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::answers_stand");
    m_engine->AnswersStand();
    return call.Answer(0);
}

// Evaluate gets no drags and no held nodes, the caller's iteration limit, and no drag-result
// output.
ZMR3_solve_type ZMR3_dimension_system::re_evaluate(int maxIterations, ZMR3_evaluate_mode mode)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::re_evaluate");
    call.Arg(maxIterations).Arg(static_cast<int>(mode));
    return call.Answer(m_engine->Evaluate({}, {}, true, maxIterations, nullptr, true));
}

namespace {

// Hands the drag result over when the call returns, whatever way it returns.
class DragResultOut {
public:
    // m_value is a reference, so the destructor writes whatever local holds when the call ends:
    // BAD_INPUT on the early return, the engine's result after Evaluate, or 0 if neither is set.
    DragResultOut(ZMR3_drag_result* out, const int& value) : m_out(out), m_value(value) {}
    ~DragResultOut()
    {
        if (m_out != nullptr)
            *m_out = static_cast<ZMR3_drag_result>(m_value);
    }
    // Copies are deleted because a copy would write the same output a second time from the same
    // reference.
    DragResultOut(const DragResultOut&) = delete;
    DragResultOut& operator=(const DragResultOut&) = delete;

private:
    ZMR3_drag_result* m_out;
    const int& m_value;
};

// Only the top three rows are read. The 3x3 block becomes the rotation and column 3 the
// translation; the bottom row is ignored.
bool ReadMatrix(const double (*m)[4], tessik::Rigid& out)
{
    if (m == nullptr)
        return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.R(i, j) = m[i][j];
        out.t[i] = m[i][3];
    }
    // The matrix must be finite, orthonormal to within 1e-9 Frobenius norm, and have a positive
    // determinant. The identity with translation (1,2,3) passes. Scaling by 2 fails the
    // orthonormal test. diag(1,1,-1) is orthonormal but has determinant -1, so the reflection is
    // refused.
    return out.R.allFinite() && out.t.allFinite() &&
           (out.R * out.R.transpose() - tessik::Mat3::Identity()).norm() < 1e-9 &&
           out.R.determinant() > 0.0;
}

}  // namespace

// Bad input is a count below 1, null nodes, a radius kind (this overload has no value to carry
// one), an unknown kind, or a matrix that fails ReadMatrix.
ZMR3_solve_type ZMR3_dimension_system::dynamic_evaluate(
    int count, g_node** nodes, double matrix[4][4], ZMR3_drag_result* result,
    ZMR3_drag_transformation kind, ZMR3_drag_mode mode, ZMR3_drag_option option)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::dynamic_evaluate");
    call.Arg(count)
        .Arg(static_cast<int>(kind))
        .Arg(static_cast<int>(mode))
        .Arg(static_cast<int>(option));
    // out always points at local, which give copies into result on every return path.
    int local = 0;
    int* out = &local;
    DragResultOut give(result, local);
    std::vector<Engine::DragRequest> drags;
    bool bad =
        count < 1 || nodes == nullptr || kind == ZMR3_DT_RADIUS ||
        (kind != ZMR3_DT_TRANSLATION && kind != ZMR3_DT_AXIAL_ROTATION && kind != ZMR3_DT_GENERAL);
    tessik::Rigid motion;
    // The short circuit skips reading the matrix once the input is already bad.
    bad = bad || !ReadMatrix(matrix, motion);
    // A translation still needs a valid rotation block to pass ReadMatrix, but that block is then
    // replaced by the identity.
    if (!bad && kind == ZMR3_DT_TRANSLATION)
        motion.R = tessik::Mat3::Identity();
    // An axial rotation lists the axis after the dragged node; the matrix already turns about it.
    const int dragged = kind == ZMR3_DT_AXIAL_ROTATION ? std::min(count, 1) : count;
    for (int i = 0; !bad && i < dragged; ++i) {
        Engine::DragRequest r;
        // A handle that is not live geometry still makes a request, with a null node.
        r.node = m_engine->LiveGNode(nodes[i]);
        r.kind = kind;
        r.motion = motion;
        drags.push_back(r);
    }
    // Bad input still runs Undo before answering NOT_SOLVED with the result BAD_INPUT.
    if (bad) {
        m_engine->Undo();
        *out = ZMR3_DRAG_BAD_INPUT;
        return call.Answer(ZMR3_NOT_SOLVED);
    }
    // Only ZMR3_DRAG_EXACT asks for an exact solve, and the iteration limit is 0. The engine
    // writes the drag result through out.
    const ZMR3_solve_type solved =
        m_engine->Evaluate(drags, {}, option == ZMR3_DRAG_EXACT, 0, out, true);
    // The drag result is journalled as a trailing argument, after the solve has set it.
    call.Arg(*out);
    return call.Answer(solved);
}

// Each node carries its own kind. A radius drag needs a finite values[i], and a rigid kind needs a
// valid matrices[i]. The first bad entry stops the loop and fails the whole call.
ZMR3_solve_type ZMR3_dimension_system::dynamic_evaluate(int count, g_node** nodes, int heldCount,
                                                        g_node** held, double (*matrices)[4][4],
                                                        double* values, ZMR3_drag_result* result,
                                                        ZMR3_drag_transformation* kinds,
                                                        ZMR3_drag_mode mode,
                                                        ZMR3_drag_option option)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::dynamic_evaluate");
    call.Arg(count).Arg(heldCount).Arg(static_cast<int>(mode)).Arg(static_cast<int>(option));
    int local = 0;
    int* out = &local;
    DragResultOut give(result, local);
    // held may be null only when heldCount is 0.
    bool bad = count < 1 || nodes == nullptr || kinds == nullptr || heldCount < 0 ||
               (heldCount > 0 && held == nullptr);
    std::vector<Engine::DragRequest> drags;
    for (int i = 0; !bad && i < count; ++i) {
        Engine::DragRequest r;
        r.node = m_engine->LiveGNode(nodes[i]);
        r.kind = kinds[i];
        if (r.kind == ZMR3_DT_RADIUS) {
            bad = values == nullptr || !std::isfinite(values[i]);
            if (!bad)
                r.radius = values[i];
        } else if (r.kind == ZMR3_DT_TRANSLATION || r.kind == ZMR3_DT_AXIAL_ROTATION ||
                   r.kind == ZMR3_DT_GENERAL) {
            bad = matrices == nullptr || !ReadMatrix(matrices[i], r.motion);
            if (r.kind == ZMR3_DT_TRANSLATION)
                r.motion.R = tessik::Mat3::Identity();
        } else {
            bad = true;
        }
        drags.push_back(r);
    }
    std::vector<NodeRecord*> keep;
    // Unlike dragged nodes, every held node must resolve to live geometry, or the whole call is
    // refused.
    for (int i = 0; !bad && i < heldCount; ++i) {
        NodeRecord* node = m_engine->LiveGNode(held[i]);
        bad = node == nullptr;
        keep.push_back(node);
    }
    if (bad) {
        m_engine->Undo();
        *out = ZMR3_DRAG_BAD_INPUT;
        return call.Answer(ZMR3_NOT_SOLVED);
    }
    const ZMR3_solve_type solved =
        m_engine->Evaluate(drags, keep, option == ZMR3_DRAG_EXACT, 0, out, true);
    call.Arg(*out);
    return call.Answer(solved);
}

// Here 0 means success and 1 means a null table, the reverse of the 1-for-success answers
// elsewhere.
int ZMR3_dimension_system::enquire_frustum_functions(ZMR3_frustum_functions* table)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::enquire_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    *table = m_engine->ZmrTable();
    return call.Answer(0);
}

// The table is copied in, and Changed is called so the engine treats the model as altered.
int ZMR3_dimension_system::register_frustum_functions(const ZMR3_frustum_functions* table)
{
    CallRecord call(m_engine->GetJournal(), "ZMR3::register_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    m_engine->ZmrTable() = *table;
    m_engine->Changed();
    return call.Answer(0);
}

// The journal is attached before the record is made, so this call is the first one written to the
// new file.
int ZMR3_dimension_system::journal_by_ptr(ZMR3_file* file, unsigned options, int digits)
{
    m_engine->GetJournal().Attach(file, options, digits);
    m_engine->Changed();
    CallRecord call(m_engine->GetJournal(), "ZMR3::journal_by_ptr");
    call.Arg(options).Arg(digits);
    return call.Answer(0);
}

// ---- JUN_extended_dimension_system ------------------------------------------------------

JUN_extended_dimension_system::JUN_extended_dimension_system(tessik::Engine& engine)
    : m_engine(engine)
{
}

// The reference must be plain Geometry kind, not a pattern or other g-handle kind. Any type other
// than angular is stored as linear.
g_node* JUN_extended_dimension_system::add_pattern(void* app, g_node* reference,
                                                   JUN_pattern_type type)
{
    CallRecord call(m_engine.GetJournal(), "JUN::add_pattern");
    NodeRecord* ref = m_engine.LiveGNode(reference);
    call.Arg(IdOf(ref)).Arg(static_cast<int>(type));
    if (ref == nullptr || ref->kind != NodeKind::Geometry)
        return call.Answer(0), nullptr;
    NodeRecord* p = m_engine.NewNode(NodeKind::Pattern, app);
    p->reference = ref;
    m_engine.Refer(p);
    p->patternType = type == JUN_PATTERN_ANGULAR ? JUN_PATTERN_ANGULAR : JUN_PATTERN_LINEAR;
    call.Answer(p->id);
    return Handle<g_node>(p);
}

g_node* JUN_extended_dimension_system::add_relative_transform(void* app)
{
    CallRecord call(m_engine.GetJournal(), "JUN::add_relative_transform");
    return AddNode<g_node>(m_engine, call, NodeKind::RelativeTransform, app);
}

// 0.0 is written when the value is unknown, but the 1 or 0 answer tells the two cases apart,
// unlike value().
int JUN_extended_dimension_system::enquire_pattern_value(g_node* pattern, double* value)
{
    CallRecord call(m_engine.GetJournal(), "JUN::enquire_pattern_value");
    NodeRecord* p = m_engine.LiveGNode(pattern);
    call.Arg(IdOf(p));
    const bool known =
        p != nullptr && p->kind == NodeKind::Pattern && p->hasValue && !m_engine.AnswersHidden();
    if (value != nullptr)
        *value = known ? p->measuredValue : 0.0;
    return call.Answer(known ? 1 : 0);
}

int JUN_extended_dimension_system::enquire_frustum_functions(JUN_frustum_functions* table)
{
    CallRecord call(m_engine.GetJournal(), "JUN::enquire_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    *table = m_engine.JunTable();
    return call.Answer(0);
}

int JUN_extended_dimension_system::register_frustum_functions(const JUN_frustum_functions* table)
{
    CallRecord call(m_engine.GetJournal(), "JUN::register_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    m_engine.JunTable() = *table;
    m_engine.Changed();
    return call.Answer(0);
}

// ---- KEV_procedural_feature_manager -------------------------------------------------------

KEV_procedural_feature_manager::KEV_procedural_feature_manager(tessik::Engine& engine)
    : m_engine(engine)
{
}

// The journal keeps only the first geometry type, or -1 when none is given. The node is plain
// Geometry kind marked procedural.
g_node* KEV_procedural_feature_manager::add_procedural_g(void* app, KEV_solve_type type, int count,
                                                         const int* geomTypes)
{
    CallRecord call(m_engine.GetJournal(), "KEV::add_procedural_g");
    call.Arg(static_cast<int>(type))
        .Arg(count)
        .Arg(count > 0 && geomTypes != nullptr ? geomTypes[0] : -1);
    NodeRecord* g = m_engine.NewNode(NodeKind::Geometry, app);
    g->procedural = true;
    call.Answer(g->id);
    return Handle<g_node>(g);
}

// The copy is new Geometry linked to its original. Through that link, list_passive_g_nodes counts
// the original as used.
g_node* KEV_procedural_feature_manager::add_procedural_copy(void* app, g_node* original)
{
    CallRecord call(m_engine.GetJournal(), "KEV::add_procedural_copy");
    NodeRecord* o = m_engine.LiveGNode(original);
    call.Arg(IdOf(o));
    if (o == nullptr || o->kind != NodeKind::Geometry)
        return call.Answer(0), nullptr;
    NodeRecord* g = m_engine.NewNode(NodeKind::Geometry, app);
    g->procedural = true;
    g->original = o;
    m_engine.Refer(g);
    call.Answer(g->id);
    return Handle<g_node>(g);
}

g_node* KEV_procedural_feature_manager::add_procedural_feature(void* app, KEV_solve_type type)
{
    CallRecord call(m_engine.GetJournal(), "KEV::add_procedural_feature");
    call.Arg(static_cast<int>(type));
    return AddNode<g_node>(m_engine, call, NodeKind::Feature, app);
}

// The node is Relationship kind, which status(d_node*) accepts and add_v(d_node*) refuses.
d_node* KEV_procedural_feature_manager::add_procedural_relationship(void* app, g_node* procedural,
                                                                    g_node* other)
{
    CallRecord call(m_engine.GetJournal(), "KEV::add_procedural_relationship");
    NodeRecord* p = m_engine.LiveGNode(procedural);
    NodeRecord* o = m_engine.LiveGNode(other);
    call.Arg(IdOf(p)).Arg(IdOf(o));
    if (p == nullptr || o == nullptr || p->kind != NodeKind::Geometry ||
        o->kind != NodeKind::Geometry)
        return call.Answer(0), nullptr;
    NodeRecord* d = m_engine.NewNode(NodeKind::Relationship, app);
    d->geoms[0] = p;
    d->geoms[1] = o;
    d->geomCount = 2;
    m_engine.Refer(d);
    call.Answer(d->id);
    return Handle<d_node>(d);
}

// As with move_to_set, a null feature is passed on as null, and only a feature handle that fails
// to resolve is refused with 0.
int KEV_procedural_feature_manager::move_to_feature(g_node* g, g_node* feature)
{
    CallRecord call(m_engine.GetJournal(), "KEV::move_to_feature");
    NodeRecord* rg = m_engine.LiveGNode(g);
    NodeRecord* rf = m_engine.LiveGNode(feature);
    call.Arg(IdOf(rg)).Arg(IdOf(rf));
    if (feature != nullptr && rf == nullptr)
        return call.Answer(0);
    return call.Answer(m_engine.MoveToFeature(rg, rf));
}

int KEV_procedural_feature_manager::enquire_frustum_functions(KEV_frustum_functions* table)
{
    CallRecord call(m_engine.GetJournal(), "KEV::enquire_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    *table = m_engine.KevTable();
    return call.Answer(0);
}

// The same 0-for-success rule as the other table registrations. Changed follows the copy.
int KEV_procedural_feature_manager::register_frustum_functions(const KEV_frustum_functions* table)
{
    CallRecord call(m_engine.GetJournal(), "KEV::register_frustum_functions");
    if (table == nullptr)
        return call.Answer(1);
    m_engine.KevTable() = *table;
    m_engine.Changed();
    return call.Answer(0);
}

// ---- WOF_dimension_system_manager ---------------------------------------------------------

WOF_dimension_system_manager::WOF_dimension_system_manager(void* application, double resolution,
                                                           double size)
    : ZMR3_dimension_system(application, resolution, size),
      m_extended(engine()),
      m_procedural(engine())
{
}

// Both member facades hold references into the base's engine. The base is built before them and
// destroyed after them, so those references stay valid for the members' whole life.
WOF_dimension_system_manager::~WOF_dimension_system_manager() = default;
