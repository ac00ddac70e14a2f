// The session's process-wide state, tag lookup and the kernel call frame.
#include "KernelCall.h"
#include "SessionStores.h"

#include <cstring>

namespace brennik {

namespace {

// The one instance. This file reaches it here rather than through the exported accessor, which
// the compiler cannot inline (an exported function of a shared library may be interposed), so
// that the frame of every kernel call and its session look-ups pay no call for it.
KernelGlobals& Instance()
{
    // Built on first use, with thread-safe initialisation guaranteed by the language, and kept
    // until the process exits, so the callbacks and frustrum registered before a session survive
    // its stop.
    static KernelGlobals globals;
    return globals;
}

// Null whenever no session is running; each caller below either checks for null or runs inside a
// kernel call frame.
Session* TheSession() { return Instance().session.get(); }

}  // namespace

KernelGlobals& Globals() { return Instance(); }

Session* CurrentSession() { return TheSession(); }

// Looks only in the session's partition map, so the tag of a mark, a body or any other entity
// gives null, as does a call made with no session.
Partition* FindPartition(int tag)
{
    Session* s = TheSession();
    if (!s)
        return nullptr;
    auto it = s->partitions.find(tag);
    return it == s->partitions.end() ? nullptr : it->second.get();
}

Partition* CurrentPartition()
{
    Session* s = TheSession();
    return s ? s->current : nullptr;
}

namespace {

// The fallback when the tag index has nothing for the tag. Attribute definitions are checked
// first, then partitions, then each partition's stores in a fixed order, and the first hit wins.
// Each hit inside a partition carries that partition.
Located Search(Session* s, int tag)
{
    Located where;
    where.tag = tag;
    if (s->attdefs.count(tag)) {
        where.kind = Kind::Attdef;
        return where;
    }
    auto pit = s->partitions.find(tag);
    if (pit != s->partitions.end()) {
        where.kind = Kind::Partition;
        where.partition = pit->second.get();
        return where;
    }
    // Partitions are visited in tag order, and the cost grows with how many there are.
    for (auto& entry : s->partitions) {
        Partition* p = entry.second.get();
        const PartitionState& st = p->state;
        where.partition = p;
        auto bit = st.bodies.find(tag);
        if (bit != st.bodies.end()) {
            where.kind = Kind::Body;
            where.body = bit->second.get();
            return where;
        }
        auto oit = st.subOwner.find(tag);
        if (oit != st.subOwner.end()) {
            // A tag in subOwner maps to its body's tag, so that body must be present in the bodies
            // map.
            const BodyRecord* body = st.bodies.at(oit->second).get();
            where.body = body;
            // The body's own maps tell a face, edge or vertex from a fin; any other owned tag is
            // taken as body geometry.
            if (body->subs.count(tag))
                where.kind = Kind::Sub;
            else if (body->fins.count(tag))
                where.kind = Kind::Fin;
            else
                where.kind = Kind::BodyGeom;
            return where;
        }
        if (st.freeGeoms.count(tag)) {
            where.kind = Kind::FreeGeom;
            return where;
        }
        if (st.attribs.count(tag)) {
            where.kind = Kind::Attrib;
            return where;
        }
        if (st.groups.count(tag)) {
            where.kind = Kind::Group;
            return where;
        }
        if (st.transfs.count(tag)) {
            where.kind = Kind::Transf;
            return where;
        }
        if (p->marks.count(tag)) {
            where.kind = Kind::PMark;
            return where;
        }
        if (p->appItems.Contains(tag)) {
            where.kind = Kind::AppItem;
            return where;
        }
    }
    where.partition = nullptr;
    return where;
}

}  // namespace

// Returns Kind::None, without touching the index, for tags of zero or below or when no session is
// running. Otherwise it asks the index, falls back to Search, fills in the record pointers and the
// class, and hands the result to the index.
Located Locate(int tag)
{
    Located where;
    where.tag = tag;
    Session* s = TheSession();
    if (!s || tag <= 0)
        return where;
    if (s->tagIndex.Find(tag, &where, s))
        return where;
    where = Search(s, tag);
    // Search reports only kinds whose records it has seen, so these lookups take the addresses of
    // the stored records for later readers.
    if (where.kind == Kind::Sub) {
        where.sub = &where.body->subs.at(tag);
        where.cls = where.sub->cls;
    } else if (where.kind == Kind::BodyGeom) {
        where.geom = &where.body->geoms.at(tag).data;
    } else if (where.kind == Kind::FreeGeom) {
        where.geom = &where.partition->state.freeGeoms.at(tag).data;
    }
    if (where.geom)
        where.cls = where.geom->cls;
    // Kinds with a fixed class get it here; for example, a Body becomes BQ_CLASS_body.
    if (where.kind != Kind::None && where.cls == 0)
        where.cls = ClassOf(where);
    s->tagIndex.Keep(where);
    return where;
}

// Uses the class already found when there is one. Otherwise it maps the kind to its fixed class,
// and for sub-entities and geometry it reads the class from the record itself, which must still
// hold the tag.
int ClassOf(const Located& where)
{
    if (where.cls != 0)
        return where.cls;
    switch (where.kind) {
        case Kind::None:
            return BQ_CLASS_null;
        case Kind::Partition:
            return BQ_CLASS_partition;
        case Kind::PMark:
            return BQ_CLASS_pmark;
        case Kind::AppItem:
            return BQ_CLASS_appitem;
        case Kind::Attdef:
            return BQ_CLASS_attdef;
        case Kind::Body:
            return BQ_CLASS_body;
        case Kind::Sub:
            return where.body->subs.at(where.tag).cls;
        case Kind::Fin:
            return BQ_CLASS_fin;
        case Kind::BodyGeom:
            return where.body->geoms.at(where.tag).data.cls;
        case Kind::FreeGeom:
            return where.partition->state.freeGeoms.at(where.tag).data.cls;
        case Kind::Transf:
            return BQ_CLASS_transf;
        case Kind::Group:
            return BQ_CLASS_group;
        case Kind::Attrib:
            return BQ_CLASS_attrib;
    }
    // Reached only for a value outside the enumerators.
    return BQ_CLASS_null;
}

// Fins and body geometry also carry a body, but only Body and Sub kinds give it here.
const BodyRecord* BodyOf(int tag)
{
    Located where = Locate(tag);
    if (where.kind == Kind::Body || where.kind == Kind::Sub)
        return where.body;
    return nullptr;
}

const char* TokenOfError(int code)
{
// Each entry of the error list becomes a pair of its numeric value and its own name as text.
#define BQ_ERROR_TOKEN(name, number) {name, #name},
    static const std::pair<int, const char*> table[] = {BQ_ERROR_CODE_LIST(BQ_ERROR_TOKEN)};
#undef BQ_ERROR_TOKEN
    // A linear search through the table, which is built once; a code missing from the list gives
    // "BQ_ERROR_unknown".
    for (const auto& entry : table)
        if (entry.first == code)
            return entry.second;
    return "BQ_ERROR_unknown";
}

namespace {
int Dispatch(const char* function, int code, const char* token, int severity)
{
    // Copies the function name and token into strings owned by the globals, so the pointers in
    // lastError stay valid after the caller's strings are gone, until the next report or
    // BQ_ERROR_clear_last. Null names become "".
    KernelGlobals& g = Instance();
    g.lastFunction = function ? function : "";
    g.lastToken = token ? token : "";
    g.lastError.function = g.lastFunction.c_str();
    g.lastError.code = code;
    g.lastError.token = g.lastToken.c_str();
    g.lastError.severity = severity;
    // With no handler registered, the code is returned as it is.
    if (!g.errorCallbacks.handler_fn)
        return code;
    BQ_ERROR_report_t report{g.lastFunction.c_str(), code, g.lastToken.c_str(), severity};
    return g.errorCallbacks.handler_fn(&report);
}
}  // namespace

// Names the function of the innermost call frame and returns the code whatever the handler
// answers.
int ReportError(int code, int severity)
{
    Dispatch(Instance().function, code, TokenOfError(code), severity);
    return code;
}

// Keeps the enclosing call's function in m_previous and raises depth, which
// BQ_SESSION_is_in_kernel and BQ_SESSION_abort read.
CallScope::CallScope(const char* function) : m_globals(Instance()), m_previous(m_globals.function)
{
    KernelGlobals& g = m_globals;
    g.function = function;
    ++g.depth;
    if (g.test.logCalls)
        g.test.callLog.emplace_back(function);
}

// Returns 0 to let the call run. The test hooks are checked in order (a fatal code, then a pending
// abort, then a named failing function), and each is cleared before it is reported, so it fires
// for exactly one call. The need for a session is checked last.
int CallScope::EnterArmed(bool needsSession)
{
    KernelGlobals& g = m_globals;
    TestControl& t = g.test;
    if (t.fatalCode != 0) {
        int code = t.fatalCode;
        t.fatalCode = 0;
        ReportError(code, BQ_ERROR_fatal_severity);
        return code;
    }
    if (t.abortNext) {
        t.abortNext = false;
        if (g.frustrum.fabort) {
            int ifail = 0;
            g.frustrum.fabort(&ifail);
        }
        return ReportError(BQ_ERROR_aborted);
    }
    // For example, with failFunction set to "BQ_SESSION_stop", the next stop returns failCode and
    // later stops run normally.
    if (!t.failFunction.empty() && t.failFunction == g.function) {
        t.failFunction.clear();
        return ReportError(t.failCode);
    }
    if (needsSession && !g.session)
        return ReportError(BQ_ERROR_no_session);
    return 0;
}

// Clears the pending abort set by BQ_SESSION_abort, lets the frustrum's abort hook run, and
// reports BQ_ERROR_aborted.
int CallScope::LeaveAborted()
{
    KernelGlobals& g = m_globals;
    g.abortPending = false;
    if (g.frustrum.fabort) {
        int ifail = 0;
        g.frustrum.fabort(&ifail);
    }
    return ReportError(BQ_ERROR_aborted);
}

// Goes through the usual frame, so the error callback and the last-error record see
// BQ_ERROR_not_implemented like any other failure.
int NotImplemented(const char* function)
{
    return KernelRun(
        function, [] { return int(BQ_ERROR_not_implemented); }, false);
}

}  // namespace brennik

using namespace brennik;

// Pairs with memory handed out by new[], so it must not be given memory from any other allocator.
void BQ_MEMORY_free(void* pointer) { ::operator delete[](pointer); }

void BQ_MEMORY_block_f(BQ_MEMORY_block_t* block)
{
    // Walks the linked blocks, freeing each block's bytes and then the node itself; a null block
    // does nothing.
    while (block) {
        BQ_MEMORY_block_t* next = block->next;
        delete[] block->bytes;
        delete block;
        block = next;
    }
}

int BQ_SESSION_start(const BQ_SESSION_start_o_t* options)
{
    return KernelRun(
        "BQ_SESSION_start",
        [&]() -> int {
            KernelGlobals& g = Instance();
            // Only one session may run at a time.
            if (g.session)
                return BQ_ERROR_bad_value;
            auto s = std::make_unique<Session>();
            // Null options leave both rollback and argument checking on.
            s->rollbackOn = options ? options->rollback_on : true;
            s->checkArguments = options ? options->check_arguments : true;
            auto p = std::make_unique<Partition>();
            // A fresh session starts its counter at 1, so the first partition gets tag 1 and the
            // next creation gets tag 2.
            p->tag = s->NewTag();
            s->current = p.get();
            s->partitions[p->tag] = std::move(p);
            g.session = std::move(s);
            // The hook runs only once the session is installed.
            if (g.frustrum.fstart) {
                int ifail = 0;
                g.frustrum.fstart(&ifail);
            }
            return 0;
        },
        false);
}

int BQ_SESSION_stop()
{
    return KernelRun("BQ_SESSION_stop", [&]() -> int {
        KernelGlobals& g = Instance();
        g.session.reset();
        // Runs after the session is dropped. It empties this thread's stores now and leaves other
        // threads' stores to empty themselves on next use, so nothing made from the old bodies
        // reaches a later session.
        EmptySessionStores();
        if (g.frustrum.fstop) {
            int ifail = 0;
            g.frustrum.fstop(&ifail);
        }
        return 0;
    });
}

// Takes no frame, so the call depth and function name are left as they are.
bool BQ_SESSION_is_running() { return TheSession() != nullptr; }

int BQ_SESSION_ask_precision(double* precision)
{
    return KernelRun("BQ_SESSION_ask_precision", [&]() -> int {
        if (!precision)
            return BQ_ERROR_null_arg;
        *precision = 1e-8;
        return 0;
    });
}

int BQ_SESSION_is_rollback_on(bool* on)
{
    return KernelRun("BQ_SESSION_is_rollback_on", [&]() -> int {
        if (!on)
            return BQ_ERROR_null_arg;
        *on = TheSession()->rollbackOn;
        return 0;
    });
}

int BQ_SESSION_ask_check_arguments(bool* on)
{
    return KernelRun("BQ_SESSION_ask_check_arguments", [&]() -> int {
        if (!on)
            return BQ_ERROR_null_arg;
        *on = TheSession()->checkArguments;
        return 0;
    });
}

int BQ_SESSION_set_check_arguments(bool on)
{
    return KernelRun("BQ_SESSION_set_check_arguments", [&]() -> int {
        TheSession()->checkArguments = on;
        return 0;
    });
}

int BQ_SESSION_ask_function(const char** name)
{
    // Answers the function that was running when this enquiry was made (the caller is usually
    // an error callback inside that function), so it does not take the frame itself.
    if (!name)
        return BQ_ERROR_null_arg;
    *name = Instance().function ? Instance().function : "";
    return 0;
}

int BQ_SESSION_is_in_kernel(bool* in_kernel)
{
    if (!in_kernel)
        return BQ_ERROR_null_arg;
    *in_kernel = Instance().depth > 0;
    return 0;
}

int BQ_SESSION_abort(int mode)
{
    KernelGlobals& g = Instance();
    // The mode is checked before the depth, so a bad mode gives bad_value even outside the kernel.
    if (mode != BQ_SESSION_abort_normal && mode != BQ_SESSION_abort_hard)
        return BQ_ERROR_bad_value;
    if (g.depth == 0)
        return BQ_ERROR_not_in_kernel;
    // A hard abort, or one with no frustrum abort hook, is answered at once, with no pending flag
    // left for the frame.
    if (mode == BQ_SESSION_abort_hard || !g.frustrum.fabort)
        return BQ_ERROR_aborted;
    g.abortPending = true;
    return 0;
}

int BQ_SESSION_tidy()
{
    KernelGlobals& g = Instance();
    // Resets the frame state unconditionally; the last error and the session are kept.
    g.depth = 0;
    g.function = "";
    g.abortPending = false;
    return 0;
}

int BQ_SESSION_ask_frustrum(BQ_SESSION_frustrum_t* frustrum)
{
    if (!frustrum)
        return BQ_ERROR_null_arg;
    *frustrum = Instance().frustrum;
    return 0;
}

int BQ_SESSION_register_frustrum(const BQ_SESSION_frustrum_t* frustrum)
{
    if (!frustrum)
        return BQ_ERROR_null_arg;
    // The frustrum's start, stop and abort hooks are read from this copy when the session starts,
    // stops or aborts.
    Instance().frustrum = *frustrum;
    return 0;
}

int BQ_SESSION_ask_curr_partition(int* partition)
{
    return KernelRun("BQ_SESSION_ask_curr_partition", [&]() -> int {
        if (!partition)
            return BQ_ERROR_null_arg;
        *partition = TheSession()->current->tag;
        return 0;
    });
}

int BQ_SESSION_ask_kernel_version(int* major, int* minor, int* build)
{
    if (!major || !minor || !build)
        return BQ_ERROR_null_arg;
    *major = 1;
    *minor = 0;
    *build = 0;
    return 0;
}

int BQ_BB_ask_status(int board, int* status)
{
    return KernelRun(
        "BQ_BB_ask_status",
        [&]() -> int {
            if (!status)
                return BQ_ERROR_null_arg;
            // Only board 0 exists; its status mirrors the test-control flag.
            if (board != 0)
                return BQ_ERROR_bad_value;
            *status = Instance().test.bulletinBoard ? BQ_BB_status_on : BQ_BB_status_off;
            return 0;
        },
        false);
}

int BQ_ERROR_ask_callbacks(BQ_ERROR_callbacks_t* callbacks)
{
    if (!callbacks)
        return BQ_ERROR_null_arg;
    *callbacks = Instance().errorCallbacks;
    return 0;
}

int BQ_ERROR_register_callbacks(const BQ_ERROR_callbacks_t* callbacks)
{
    if (!callbacks)
        return BQ_ERROR_null_arg;
    // A null handler_fn makes later reports return their codes unchanged.
    Instance().errorCallbacks = *callbacks;
    return 0;
}

int BQ_ERROR_ask_last(BQ_ERROR_report_t* report)
{
    if (!report)
        return BQ_ERROR_null_arg;
    *report = Instance().lastError;
    // Before any error, or after a clear, the pointers are null and are handed back as empty
    // strings.
    if (!report->function)
        report->function = "";
    if (!report->token)
        report->token = "";
    return 0;
}

int BQ_ERROR_clear_last()
{
    KernelGlobals& g = Instance();
    // The saved strings are cleared together with the report, so no stale pointer is left behind.
    g.lastError = BQ_ERROR_report_t{};
    g.lastFunction.clear();
    g.lastToken.clear();
    return 0;
}

int BQ_ERROR_raise(int code, const char* token, int severity)
{
    // Opens a frame so that the current function is this call. Unlike ReportError, it returns the
    // handler's answer.
    CallScope scope("BQ_ERROR_raise");
    return Dispatch("BQ_ERROR_raise", code, token ? token : TokenOfError(code), severity);
}
