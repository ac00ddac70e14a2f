/*
 * Wraps one auto-constraint manager for one interaction and Solver: it builds the manager,
 * forwards the toolkit's bond, desired-change, autodefine and find records to it, and answers its
 * callbacks. Each call into the manager goes through Run or a like frame that sets the
 * process-wide callback context, silences kernel error switches, times the call into the shared
 * auto-constraint time and bumps a counter. The static callbacks reach the Solver only through
 * that context, so outside such a call they do nothing. During GetBonds the manager's reported
 * bonds and construction geometry become Solver nodes that stand for the manager's own nodes.
 */
#include "solver/autoconstraint/YSKManager.h"

#include "core/frame/ApiCallGuard.h"
#include "core/journal/DebugJournalSwitches.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/support/TextUtils.h"
#include "core/support/Timer.h"
#include "solver/bonds/BondStore.h"

#include <map>
#include <new>
#include <set>

namespace QEL {

namespace {

// The interaction whose manager is being called, and the Solver the manager was made over,
// which the callbacks fill. Set only while a call that may call back runs.
Interaction* s_callbackInteraction = nullptr;
// Both are null outside a call, which makes ContextSolver null and turns every callback into a
// no-op.
BondStore* s_callbackSolver = nullptr;
// The receiver and level of the find in progress.
YSKRelationshipSink* s_currentSink = nullptr;
// Read by OnRelationshipFound to tag each relationship; reset to 0 once the find returns.
int s_currentFindLevel = 0;
// Set only while GetBonds runs.
bool s_copyHalfSpaces = false;
bool s_findComparison = false;
// Both times are -1.0 until measured; FindRelationships resets them at its start, so a failed or
// skipped measurement still reads -1.0.
double s_yskFindTime = -1.0;
double s_bqFindTime = -1.0;
// Process-wide: every manager instance adds to the same counter and time.
YSKManagerYSKCallCounter s_yskCallCounter;
double s_yskTime = 0.0;

// The journal options the manager is started with: calls and their results.
constexpr int s_journalOptions = YSK_JOURNAL_CALLS | YSK_JOURNAL_RESULTS;
// The category the manager's calls are timed under.
constexpr int s_managerTimerCategory = 2;

// A manager call prints no kernel errors: the manager's own enquiries may fail on purpose.
class PrintSwitchesCleared {
public:
    // Saves both switches, then clears them for the life of this object.
    PrintSwitchesCleared() : m_arguments(s_countBQArgumentErrors), m_others(s_countBQOtherErrors)
    {
        s_countBQArgumentErrors = false;
        s_countBQOtherErrors = false;
    }
    // Restores the saved values on every exit, early returns included.
    ~PrintSwitchesCleared()
    {
        s_countBQArgumentErrors = m_arguments;
        s_countBQOtherErrors = m_others;
    }
    PrintSwitchesCleared(const PrintSwitchesCleared&) = delete;
    PrintSwitchesCleared& operator=(const PrintSwitchesCleared&) = delete;

private:
    bool m_arguments;
    bool m_others;
};

// The callback context for the length of one call.
class CallbackContext {
public:
    // Each construction overwrites the previous context rather than stacking on it.
    CallbackContext(Interaction* interaction, BondStore* solver)
    {
        s_callbackInteraction = interaction;
        s_callbackSolver = solver;
    }
    // Clears rather than restores, so a nested context ends the outer one's context as well.
    ~CallbackContext()
    {
        s_callbackInteraction = nullptr;
        s_callbackSolver = nullptr;
    }
    CallbackContext(const CallbackContext&) = delete;
    CallbackContext& operator=(const CallbackContext&) = delete;
};

// Application pointers handed to the dimension system are always Nodes.
void* AsApplication(Node* node) { return node; }
// Only the static_cast back; callers that need a subclass still dynamic_cast the result.
Node* AsNode(void* application) { return static_cast<Node*>(application); }

// Splits a vector into the separate doubles the manager's calls take.
void Put3(const Vec& v, double& x, double& y, double& z)
{
    x = v.x;
    y = v.y;
    z = v.z;
}

// The manager's results taken over by the store: the manager made the nodes already, so the
// store's objects stand for them rather than adding new ones. A bond joins the bond list; a
// planar-angle bond stands for an angle on three geometries.
TypedBond* CreateBondFromYSKData(BondStore* store, void* existing, ZMR3_d_type type,
                                 const std::vector<GeometryBase*>& geometries, double value)
{
    // An angle gets a planar-angle bond only with exactly three geometries; with two, or with any
    // other type, it is a plain typed bond wrapping the manager's existing node.
    TypedBond* bond =
        type == ZMR3_ANGLE && geometries.size() == 3
            ? PlanarAngleBond::CreatePlanarAngleBond(store, type, geometries, value, existing)
            : TypedBond::CreateTypedBond(store, type, geometries, value, existing);
    // The store takes the new bond into its bond list.
    store->AdoptBond(bond);
    return bond;
}

// Construction geometry of a described end stands for the end's node, joins the Set that node
// is in, and is kept with the construction geometry. Null for a shape other than a point, line,
// circle or plane.
GeometryBase* CreateGeometryFromYSKData(BondStore* store, const YSK_dimension_end_s& end)
{
    Instance* instance = static_cast<Instance*>(end.instance);
    // The manager's direction is made a unit direction before the shapes are built; a point
    // ignores it.
    const Dir unit = MakeDir(Vec(end.direction[0], end.direction[1], end.direction[2]));
    const double direction[3] = {unit.x, unit.y, unit.z};
    GeometryBase* made = nullptr;
    switch (end.shape) {
        case YSK_SHAPE_POINT:
            made = new GPoint(store, end.location, instance, end.node);
            break;
        case YSK_SHAPE_LINE:
            made = new GLine(store, end.location, direction, instance, end.node);
            break;
        case YSK_SHAPE_CIRCLE:
            made = new GCircle(store, end.location, end.radius, direction, instance, end.node);
            break;
        case YSK_SHAPE_PLANE:
            made = new GPlane(store, end.location, direction, instance, end.node);
            break;
        default:
            // Returns before set joining and keeping, so an unknown shape leaves nothing behind.
            return nullptr;
    }
    // Geometry the manager put into a rigid set moves with that set's other members.
    g_node* setNode = nullptr;
    void* setApplication = nullptr;
    // Joins only when the end has a node, the manager answers 1 for its set, and that set's
    // application pointer is a Set.
    if (end.node && store->GetManager()->get_s_of_g(end.node, &setNode, &setApplication) == 1 &&
        setApplication)
        if (Set* set = dynamic_cast<Set*>(static_cast<Node*>(setApplication)))
            set->UnionGeometry(made);
    // Kept with the store's construction geometry whether or not it joined a set.
    store->KeepConstruction(made);
    return made;
}

}  // namespace

// ---- Counters and statics ---------------------------------------------------------------------

YSKManagerYSKCallCounter& GetYSKCallCounter() { return s_yskCallCounter; }

// Starts every count again from a default-constructed counter.
void ClearYSKCallCounter() { s_yskCallCounter = YSKManagerYSKCallCounter(); }

double GetYSKTime() { return s_yskTime; }

// Example: with 1.5 seconds so far, IncrementYSKTime(0.25) stores and returns 1.75.
double IncrementYSKTime(double seconds) { return s_yskTime += seconds; }

void ResetYSKTime() { s_yskTime = 0.0; }

// A process-wide switch read by FindRelationships to run the kernel comparison.
void YSKManager::SetFindComparison(bool on) { s_findComparison = on; }
bool YSKManager::GetFindComparison() { return s_findComparison; }
double YSKManager::GetYskFindTime() { return s_yskFindTime; }
double YSKManager::GetBqFindTime() { return s_bqFindTime; }

YSK_option_relation_type YSKManager::ToYSKOptionRelationType(int relation)
{
    // Any value outside the enum's range, such as -1, maps to YSK_OPTION_COPLANAR rather than
    // being rejected.
    return relation >= 0 && relation < YSK_OPTION_RELATION_COUNT
               ? static_cast<YSK_option_relation_type>(relation)
               : YSK_OPTION_COPLANAR;
}

YSK_option_geom_type YSKManager::ToYSKOptionGeomType(int geometry)
{
    // Out-of-range values map to YSK_OPTION_PLANE.
    return geometry >= 0 && geometry < YSK_OPTION_GEOM_COUNT
               ? static_cast<YSK_option_geom_type>(geometry)
               : YSK_OPTION_PLANE;
}

// OnNewBond reads exactly this many ends from a record; for example ZMR3_MIDPOINT reads three, and
// an unlisted type reads none.
int YSKManager::GetDTypeEndCount(int type)
{
    // Example: ZMR3_RADIUS gives 1, ZMR3_DISTANCE gives 2, ZMR3_SYMMETRIC gives 3.
    switch (type) {
        case ZMR3_RADIUS:
        case ZMR3_MAJOR_RADIUS:
        case ZMR3_MINOR_RADIUS:
        case ZMR3_CURVE_LENGTH:
        case ZMR3_HALF_ANGLE:
            return 1;
        case ZMR3_DISTANCE:
        case ZMR3_ANGLE:
        case ZMR3_CONCENTRIC:
        case ZMR3_PARALLEL:
        case ZMR3_PERPENDICULAR:
        case ZMR3_COINCIDENT:
        case ZMR3_TANGENT:
        case ZMR3_EQUAL_RADIUS:
        case ZMR3_DEPENDENCE:
        case ZMR3_EQUAL_PARAMETER:
        case ZMR3_EQUAL_DIRECTION:
        case ZMR3_EQUAL_CURVATURE:
        case ZMR3_EQUAL_FIRST_DERIVATIVE:
        case ZMR3_EQUAL_SECOND_DERIVATIVE:
        case ZMR3_COINCIDENT_AROUND_SPINE:
        case ZMR3_COINCIDENT_WITH_SPINE:
        case ZMR3_EQUAL_HALF_ANGLE:
            return 2;
        case ZMR3_MIDPOINT:
        case ZMR3_SYMMETRIC:
            return 3;
        default:
            return 0;
    }
}

// ---- Lifetime ---------------------------------------------------------------------------------

YSKManager::YSKManager(Interaction* interaction, BondStore* solver, FILE* journal)
    : m_interaction(interaction), m_solver(solver), m_journal(journal)
{
    // These statics are shared, so a new manager clears the find times and any context left by
    // another.
    s_yskFindTime = -1.0;
    s_bqFindTime = -1.0;
    s_callbackInteraction = nullptr;
    s_callbackSolver = nullptr;
    s_currentSink = nullptr;
    s_currentFindLevel = 0;
    // May leave m_manager null; every later call checks for that.
    CreateManager();
}

YSKManager::~YSKManager()
{
    // Called with zero options, which takes the journal off the manager before it is deleted.
    if (m_manager && GetSolverJournalSwitch().IsOn() && m_file.stream)
        m_manager->journal_by_ptr(&m_file, 0, 0);
    // The stream belongs to the caller; only the pointers are dropped here.
    m_file = {nullptr, nullptr, nullptr};
    m_journal = nullptr;
    delete m_manager;
    m_manager = nullptr;
    // Clears the find state in case the manager goes while a find's sink was still set.
    s_currentSink = nullptr;
    s_currentFindLevel = 0;
}

void YSKManager::CreateManager()
{
    // The nothrow form turns an allocation failure into a null manager instead of an exception.
    m_manager = new (std::nothrow) YSK_autoconstrain_manager(
        nullptr, m_solver ? m_solver->GetDimensionSystem() : nullptr, nullptr, 1);
    if (!m_manager)
        return;
    // Callbacks are registered before the journal is attached and before initialise runs.
    RegisterCallbacks();
    if (GetSolverJournalSwitch().IsOn()) {
        // Journaling here follows the solver-journal switch; JournallingOn journals regardless of
        // it.
        BuildJournalRecord();
        if (m_file.stream)
            m_manager->journal_by_ptr(&m_file, s_journalOptions, 0);
    }
    // Initialise runs last, after callbacks and journal are in place.
    m_manager->initialise();
}

void YSKManager::BuildJournalRecord()
{
    // Builds the record at most once, and only when a journal stream was given.
    if (!m_file.stream && m_journal)
        YSK_file_construct_full(&m_file, m_journal, &std::fwrite, &std::fflush);
}

void YSKManager::ResetYSK(bool rebuild)
{
    // The old manager is always reset first, even when it is about to be deleted.
    if (m_manager)
        m_manager->reset();
    if (!rebuild)
        return;
    delete m_manager;
    m_manager = nullptr;
    // The replacement re-registers callbacks and re-attaches the journal through CreateManager.
    CreateManager();
}

void YSKManager::JournallingOn()
{
    // Builds the record if needed; without a journal stream nothing is attached.
    BuildJournalRecord();
    if (m_manager && m_file.stream)
        m_manager->journal_by_ptr(&m_file, s_journalOptions, 0);
}

// Each callback adds its own running time to the process-wide timed total.
void YSKManager::RegisterCallbacks()
{
    // Filled first with the manager's current entries, so entries not overwritten below keep what
    // the manager had.
    YSK_frustum_functions table{};
    m_manager->enquire_frustum_functions(&table);
    // Eight entries are replaced, each wrapped by TimedCallback around the matching static method.
    table.entries[YSK_FR_NEW_SINGLE_END_BOND] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnNewSingleEndBond>::Call);
    table.entries[YSK_FR_NEW_BOND] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnNewBond>::Call);
    table.entries[YSK_FR_EVENT] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnIgnoredEvent>::Call);
    table.entries[YSK_FR_FIND_G_NODE] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnFindGeometryNode>::Call);
    table.entries[YSK_FR_ENTITY_OF_GEOMETRY] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnAskEntityOfGeometry>::Call);
    table.entries[YSK_FR_INSTANCE_TRANSFORM] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnAskInstanceTransform>::Call);
    table.entries[YSK_FR_SET_GEOMETRIES] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnAskSetGeometries>::Call);
    table.entries[YSK_FR_RELATIONSHIP_FOUND] =
        YSK_frustum_entry(&TimedCallback<&YSKManager::OnRelationshipFound>::Call);
    // The edited table goes back to the manager in one call.
    m_manager->register_frustum_functions(&table);
}

// ---- Calls into the manager ---------------------------------------------------------------------

template <class Call>
auto YSKManager::Run(const std::string& label, int YSKManagerYSKCallCounter::*counter, Call&& call)
{
    // Declared first so it is destroyed last: the error switches stay cleared until the context
    // and timers have ended.
    PrintSwitchesCleared quiet;
    CallbackContext context(m_interaction, m_solver);
    const Timer timer;
    ScopedTimer step(s_managerTimerCategory, label);
    // Callbacks fired inside this call see m_interaction and m_solver through the context.
    const auto result = call(*m_manager);
    // Stopped before the time is added, so the step's time and the added seconds cover the same
    // call.
    step.Stop();
    IncrementYSKTime(timer.GetElapsedSeconds());
    // A null counter, as in the raw AddBonds, counts nothing.
    if (counter)
        ++(s_yskCallCounter.*counter);
    return result;
}

YSK_autocon_result YSKManager::AddBonds(YSK_dnode_data_s* bonds, int count)
{
    if (!m_manager)
        return YSK_RESULT_NO_SYSTEM;
    // Relationships are passed as none, and no counter is bumped.
    return Run(FormatString("YSK::add_bonds(b:%d)", count), nullptr,
               [&](YSK_autoconstrain_manager& m) { return m.add_bonds(nullptr, 0, bonds, count); });
}

bool YSKManager::AddBonds(RelationshipDataArray& relationships, BondDataArray& bonds,
                          UpdateStatus& status)
{
    if (relationships.Empty() && bonds.Empty())
        return true;
    if (!m_manager) {
        status = UpdateSolveFailed;
        // The missing manager is reported only through the status; the return stays true.
        return true;
    }
    // The converted records live until the call returns, since the manager reads them through raw
    // pointers.
    const std::vector<YSK_dnode_data_s> bondRecords = bonds.ToYSK();
    const std::vector<YSK_dnode_data_s> relationshipRecords = relationships.ToYSK();
    const YSK_autocon_result result = Run(
        FormatString("YSK::add_bonds(r:%d b:%d)", static_cast<int>(relationships.Size()),
                     static_cast<int>(bonds.Size())),
        &YSKManagerYSKCallCounter::add_bonds, [&](YSK_autoconstrain_manager& m) {
            // Empty lists go as a null pointer with a count of 0 rather than an empty vector's
            // data pointer.
            return m.add_bonds(relationshipRecords.empty() ? nullptr : relationshipRecords.data(),
                               static_cast<int>(relationshipRecords.size()),
                               bondRecords.empty() ? nullptr : bondRecords.data(),
                               static_cast<int>(bondRecords.size()));
        });
    // Any result other than YSK_RESULT_OK marks the status; the return is true either way.
    if (result != YSK_RESULT_OK)
        status = UpdateSolveFailed;
    return true;
}

// Missing input returns false before the manager is checked; a missing manager returns true with a
// failed status.
template <class Call>
bool YSKManager::Desired(const DesiredChangeData* change, GNode* node, UpdateStatus& status,
                         const char* label, int YSKManagerYSKCallCounter::*counter, Call&& call)
{
    // The dimension-system node must exist, since the manager addresses the change through it.
    if (!change || !node || !node->GetGNode())
        return false;
    if (!m_manager) {
        status = UpdateSolveFailed;
        return true;
    }
    g_node* handle = node->GetGNode();
    // The compliance is read here, outside the call, and handed to each change's lambda.
    const YSK_change_compliance compliance = change->GetCompliance();
    if (Run(label, counter, [&](YSK_autoconstrain_manager& m) {
            return call(m, handle, compliance);
        }) != YSK_RESULT_OK)
        status = UpdateSolveFailed;
    return true;
}

namespace {

// A translation and a planar translation pass the same words: the node, a direction, the
// compliance.
template <class Call>
auto Directed(const DesiredChangeTranslateData* change, Call call)
{
    // Captures the record and the manager's member function; the direction is read only when the
    // call runs.
    return [change, call](YSK_autoconstrain_manager& m, g_node* node,
                          YSK_change_compliance compliance) {
        double x, y, z;
        Put3(change->GetDirection(), x, y, z);
        // Calls whichever of the two manager functions was passed in.
        return (m.*call)(node, x, y, z, compliance);
    };
}

}  // namespace

bool YSKManager::AddDesired(const DesiredChangeTranslateData* change, UpdateStatus& status)
{
    // The node is read only when the record exists; Desired then rejects the null.
    return Desired(change, change ? change->GetNode() : nullptr, status,
                   "YSK::add_desired_translation",
                   &YSKManagerYSKCallCounter::add_desired_translation,
                   Directed(change, &YSK_autoconstrain_manager::add_desired_translation));
}

bool YSKManager::AddDesired(const DesiredChangePlanarTranslateData* change, UpdateStatus& status)
{
    return Desired(change, change ? change->GetNode() : nullptr, status,
                   "YSK::add_desired_planar_translate",
                   &YSKManagerYSKCallCounter::add_desired_planar_translate,
                   Directed(change, &YSK_autoconstrain_manager::add_desired_planar_translate));
}

bool YSKManager::AddDesired(const DesiredChangeRotateData* change, UpdateStatus& status)
{
    // The rotation passes the axis point then its direction, six doubles in all.
    return Desired(
        change, change ? change->GetNode() : nullptr, status, "YSK::add_desired_rotation",
        &YSKManagerYSKCallCounter::add_desired_rotation,
        [change](YSK_autoconstrain_manager& m, g_node* node, YSK_change_compliance compliance) {
            double px, py, pz, dx, dy, dz;
            Put3(change->GetAxisPoint(), px, py, pz);
            Put3(change->GetDirection(), dx, dy, dz);
            return m.add_desired_rotation(node, px, py, pz, dx, dy, dz, compliance);
        });
}

bool YSKManager::AddDesired(const DesiredChangeGeneralTransformData* change, UpdateStatus& status)
{
    // The general transform passes only the node and compliance.
    return Desired(
        change, change ? change->GetNode() : nullptr, status, "YSK::add_desired_general_transform",
        &YSKManagerYSKCallCounter::add_desired_general_transform,
        [](YSK_autoconstrain_manager& m, g_node* node, YSK_change_compliance compliance) {
            return m.add_desired_general_transform(node, compliance);
        });
}

bool YSKManager::Autodefine(YSKRuleSource& rules, UpdateStatus& status)
{
    // First pass sizes the records so the conversion pass can fill them in place.
    int toApply = 0;
    for (int i = 0; i < rules.GetRuleCount(); ++i)
        if (rules.IsToApplyInYSK(i))
            ++toApply;
    if (toApply == 0)
        return true;
    // Holds only the rules to apply, in rule order; next indexes into it.
    std::vector<YSK_autodefine_rule> records(static_cast<size_t>(toApply));
    size_t next = 0;
    for (int i = 0; i < rules.GetRuleCount(); ++i) {
        if (!rules.IsToApplyInYSK(i))
            continue;
        // Marked before converting, so a rule that fails to convert is still marked.
        rules.MarkAppliedInYSK(i);
        // A failed conversion returns false at once with no manager call, even when an earlier
        // rule converted.
        if (!rules.ToYSK(i, m_solver, records[next++]))
            return false;
    }
    // Checked only after conversion, so the rules are marked even without a manager.
    if (!m_manager) {
        status = UpdateSolveFailed;
        return true;
    }
    // The label shows the total rule count, while the call takes only the toApply records.
    if (Run(FormatString("YSK::autodefine(rules:%d)", rules.GetRuleCount()),
            &YSKManagerYSKCallCounter::autodefine, [&](YSK_autoconstrain_manager& m) {
                return m.autodefine(records.data(), toApply);
            }) != YSK_RESULT_OK)
        status = UpdateSolveFailed;
    return true;
}

bool YSKManager::GetBonds(bool copyHalfSpaces, bool resetChanges)
{
    // Without a manager the half-space flag is never touched.
    if (!m_manager)
        return false;
    const bool savedCopy = s_copyHalfSpaces;
    // Set for the duration of get_bonds so OnNewBond copies half spaces only for this report.
    s_copyHalfSpaces = copyHalfSpaces;
    {
        // The context lets the OnNewBond and OnNewSingleEndBond callbacks reach the Solver while
        // get_bonds runs.
        CallbackContext context(m_interaction, m_solver);
        const Timer timer;
        m_manager->get_bonds(this);
        IncrementYSKTime(timer.GetElapsedSeconds());
        ++s_yskCallCounter.get_bonds;
        // Runs inside the same context, after the report, so only reported bonds are forgotten.
        if (resetChanges)
            m_manager->reset_changes();
    }
    // Restores the earlier value rather than clearing it.
    s_copyHalfSpaces = savedCopy;
    return true;
}

ResultType YSKManager::FindRelationships(const std::vector<YSK_pointer_s>& from,
                                         const std::vector<YSK_pointer_s>& to,
                                         const std::vector<YSK_pointer_s>& third,
                                         YSK_fr_option_s* options, int level,
                                         YSKRelationshipSink* sink)
{
    PrintSwitchesCleared quiet;
    // Reset before the manager check, so a failed find leaves both times at -1.0.
    s_yskFindTime = -1.0;
    s_bqFindTime = -1.0;
    if (!m_manager)
        return ResultTypeFail;
    // The manager's enquiries of the kernel are its own: argument checking would only slow them.
    const bool checking = IsKernelCheckingArguments();
    // Turned back on at the end only if it was on at the start.
    if (checking)
        SetKernelArgumentChecking(false);
    // Set before the call so OnRelationshipFound can forward to the sink during it.
    s_currentSink = sink;
    s_currentFindLevel = level;
    YSK_autocon_result result = YSK_RESULT_OK;
    int counts[3] = {0, 0, 0};
    // Maps an empty list to a null pointer for the manager and the comparison.
    auto entries = [](const std::vector<YSK_pointer_s>& list) {
        return list.empty() ? nullptr : list.data();
    };
    {
        CallbackContext context(m_interaction, m_solver);
        const Timer timer;
        ScopedTimer step(s_managerTimerCategory,
                         FormatString("YSK::find_relationships(f:%d t:%d)",
                                      static_cast<int>(from.size()), static_cast<int>(to.size())));
        // The relation check and the solver decide with the same two tolerances: what is found
        // holds when checked.
        result = m_manager->find_relationships(
            s_linearTolerance, s_angularTolerance, options, entries(from),
            static_cast<int>(from.size()), entries(to), static_cast<int>(to.size()), entries(third),
            static_cast<int>(third.size()), &counts[0], &counts[1], &counts[2]);
        // The step stops before the elapsed time is read, so both measure the same span.
        step.Stop();
        s_yskFindTime = timer.GetElapsedSeconds();
        ++s_yskCallCounter.find_relationships;
    }
    // Cleared after the call, so relationships reported later go nowhere.
    s_currentSink = nullptr;
    s_currentFindLevel = 0;
    // The kernel's own count of the parallel plane pairs the manager counted, timed against it.
    if (s_findComparison && options && options->pass == 0) {
        SetKernelArgumentChecking(false);
        const Timer timer;
        int among = 0;
        int across = 0;
        // The kernel time is kept only when the count succeeds and its across count equals the
        // manager's second count, so a mismatched count leaves -1.0.
        if (CountParallelPlanePairs(entries(from), static_cast<int>(from.size()), entries(to),
                                    static_cast<int>(to.size()), &among, &across) == 0 &&
            across == counts[1])
            s_bqFindTime = timer.GetElapsedSeconds();
    }
    if (checking)
        SetKernelArgumentChecking(true);
    // Only a positive find time joins the shared auto-constraint time; the comparison's time never
    // does.
    if (s_yskFindTime > 0.0)
        IncrementYSKTime(s_yskFindTime);
    return result == YSK_RESULT_OK ? ResultTypeOk : ResultTypeFail;
}

namespace {

// What the comparison needs of an entity's surface: its class and, for a plane, its normal.
struct ComparedSurface {
    // The class the kernel reports for the entity; 0 until asked.
    int classCode = 0;
    Dir normal;
    bool IsPlaneOrCylinder() const
    {
        // Cylinders pass this filter but fail IsParallelPlane, so they are looked at yet never
        // counted.
        return classCode == KernelClassPlane || classCode == KernelClassCylinder;
    }
    bool IsParallelPlane(const ComparedSurface& other) const
    {
        // Both surfaces must be planes whose normals are parallel.
        return classCode == KernelClassPlane && other.classCode == KernelClassPlane &&
               normal.IsParallel(other.normal);
    }
};

}  // namespace

int YSKManager::CountParallelPlanePairs(const YSK_pointer_s* from, int fromCount,
                                        const YSK_pointer_s* to, int toCount, int* among,
                                        int* across)
{
    // Returns 2 with nothing written unless exactly one entry is given as to and it is a body.
    if (toCount != 1 || !to || GetEntityClass(to[0].entity) != KernelClassBody)
        return 2;
    int unusedAmong = 0;
    int unusedAcross = 0;
    // Null outputs are redirected to locals, so the counting below can always write.
    if (!among)
        among = &unusedAmong;
    if (!across)
        across = &unusedAcross;
    // A null from list is counted as empty.
    if (!from)
        fromCount = 0;
    // Each entity's geometry is asked once.
    std::map<int, ComparedSurface> surfaces;
    // References into a std::map stay valid across later inserts, so holding one while asking for
    // another is sound.
    auto surfaceOf = [&surfaces](int entity) -> const ComparedSurface& {
        auto found = surfaces.find(entity);
        if (found == surfaces.end()) {
            ComparedSurface surface;
            Position axis;
            // The returned class code fills classCode; the axis output becomes the normal.
            surface.classCode = GetStandardGeometry(entity, nullptr, nullptr, nullptr, &axis,
                                                    nullptr, nullptr, nullptr);
            surface.normal = Dir(axis.x, axis.y, axis.z);
            found = surfaces.emplace(entity, surface).first;
        }
        return found->second;
    };
    std::set<int> fromTags;
    for (int i = 0; i < fromCount; ++i)
        fromTags.insert(from[i].entity);
    std::set<int> faces;
    // Collects the faces of the one body given as to.
    GetBodyFaces(to[0].entity, faces);
    for (int face : faces) {
        // Faces that are themselves from entries are skipped here, so across counts only other
        // faces of the body.
        if (fromTags.count(face))
            continue;
        const ComparedSurface& faceSurface = surfaceOf(face);
        if (!faceSurface.IsPlaneOrCylinder())
            continue;
        // Each from entry is tried against each face, so a repeated from entry counts twice
        // against the same face.
        for (int i = 0; i < fromCount; ++i) {
            const ComparedSurface& fromSurface = surfaceOf(from[i].entity);
            if (fromSurface.IsPlaneOrCylinder() && faceSurface.IsParallelPlane(fromSurface))
                ++*across;
        }
    }
    // Among counts each unordered pair once: j starts after i.
    for (int i = 0; i < fromCount; ++i) {
        const ComparedSurface& first = surfaceOf(from[i].entity);
        if (!first.IsPlaneOrCylinder())
            continue;
        for (int j = i + 1; j < fromCount; ++j) {
            // An entry listed twice is not paired with itself.
            if (from[j].entity == from[i].entity)
                continue;
            const ComparedSurface& second = surfaceOf(from[j].entity);
            if (second.IsPlaneOrCylinder() && first.IsParallelPlane(second))
                ++*among;
        }
    }
    return 0;
}

// Both geometry sides and the relation are range-checked through the converters; offered becomes 1
// or 0.
int YSKManager::SetFindOption(FindRelationType relation, FindGeometryType from, FindGeometryType to,
                              bool offered)
{
    if (!m_manager)
        return YSK_RESULT_NO_SYSTEM;
    return m_manager->set_fr_option(ToYSKOptionRelationType(relation), ToYSKOptionGeomType(from),
                                    ToYSKOptionGeomType(to), offered ? 1 : 0);
}

// ---- Callbacks --------------------------------------------------------------------------------

BondStore* YSKManager::ContextSolver() { return s_callbackSolver; }

// Makes construction geometry for construction ends and hands its pointer back to the manager;
// other ends resolve to an existing Node only when the flag is 0.
GeometryBase* YSKManager::GeometryFromEnd(BondStore* solver, YSK_dimension_end_s& end,
                                          void** geometryOut)
{
    if (end.kind == YSK_END_CONSTRUCTION) {
        // Null for a shape that is not a point, line, circle or plane, in which case the manager
        // gets no pointer.
        GeometryBase* made = CreateGeometryFromYSKData(solver, end);
        if (!made)
            return nullptr;
        // Added to the dimension system before its pointer is returned.
        made->AddToZMR();
        if (geometryOut)
            *geometryOut = AsApplication(made);
        return made;
    }
    if (end.flag == 0)
        return dynamic_cast<GeometryBase*>(AsNode(end.application));
    return nullptr;
}

void YSKManager::OnNewSingleEndBond(YSK_single_end_bond_s* record, void*, void** bondOut,
                                    void** geometryOut)
{
    BondStore* solver = ContextSolver();
    // Outside a manager call there is no context, so the report is dropped with no bond made.
    if (!solver || !record)
        return;
    std::vector<GeometryBase*> geometries;
    // An end that resolves to nothing leaves the bond with no geometry; the bond is still made.
    if (GeometryBase* g = GeometryFromEnd(solver, record->end, geometryOut))
        geometries.push_back(g);
    TypedBond* bond = CreateBondFromYSKData(
        solver, record->node, static_cast<ZMR3_d_type>(record->type), geometries, record->value);
    // Only a rigid value of exactly 1 makes the bond rigid.
    bond->SetRigid(record->rigid == 1);
    if (bondOut)
        *bondOut = AsApplication(bond);
}

void YSKManager::OnNewBond(YSK_dnode_data_s* record, void*, void** bondOut, void** geometry1Out,
                           void** geometry2Out, void** geometry3Out)
{
    BondStore* solver = ContextSolver();
    if (!solver || !record)
        return;
    void** outs[3] = {geometry1Out, geometry2Out, geometry3Out};
    // Ends beyond this count are not read in the loop; unresolved ends are skipped, so geometries
    // may be shorter than count.
    const int count = GetDTypeEndCount(record->type);
    std::vector<GeometryBase*> geometries;
    for (int i = 0; i < count; ++i)
        if (GeometryBase* g = GeometryFromEnd(solver, record->ends[i], outs[i]))
            geometries.push_back(g);
    // Three-end types stay the manager's: their end geometry is the Solver's from now on.
    if (count == 3)
        return;
    // A third end on an angle is read only when it has a node; with it the angle has three
    // geometries and becomes a planar-angle bond.
    if (record->type == ZMR3_ANGLE && record->ends[2].node)
        if (GeometryBase* g = GeometryFromEnd(solver, record->ends[2], outs[2]))
            geometries.push_back(g);
    const ZMR3_d_type type = static_cast<ZMR3_d_type>(record->type);
    TypedBond* bond = CreateBondFromYSKData(solver, record->node, type, geometries, record->value);
    bond->SetRigid(record->rigid == 1);
    // A drag's animation bonds keep the side the manager chose for them, and go when the
    // configure step ends.
    if (s_copyHalfSpaces && (type == ZMR3_DISTANCE || type == ZMR3_ANGLE) && record->rigid != 1) {
        // Half spaces are copied for at most the first two ends.
        for (int i = 0; i < count && i < 2; ++i)
            bond->SetHalfSpaceForGeom(i, static_cast<ZMR3_half_space>(record->ends[i].half_space));
        // The bond is listed with the Solver's manager-made geometry.
        solver->AddYSKGeometry(bond);
    }
    if (bondOut)
        *bondOut = AsApplication(bond);
}

// Events are accepted and ignored.
void YSKManager::OnIgnoredEvent(int, void*) {}

g_node* YSKManager::OnFindGeometryNode(int entity, void* instance)
{
    BondStore* solver = ContextSolver();
    // Looked up by entity and instance together; a miss or a missing Solver gives a null node.
    Geometry* geometry =
        solver ? solver->FindGeometry(GeometryKey(entity, static_cast<Instance*>(instance)))
               : nullptr;
    return geometry ? geometry->GetGNode() : nullptr;
}

void YSKManager::OnAskEntityOfGeometry(int* entity, g_node*, void* application)
{
    if (!entity)
        return;
    // Construction geometry stands for no kernel entity.
    Geometry* geometry = application ? dynamic_cast<Geometry*>(AsNode(application)) : nullptr;
    *entity = geometry ? geometry->GetEntity() : 0;
}

void YSKManager::OnAskInstanceTransform(YSK_pointer_s entity, double (*matrix)[4])
{
    if (!matrix)
        return;
    Instance* instance = static_cast<Instance*>(entity.instance);
    // Without an instance a default-constructed Xform is written.
    const Xform xform = instance ? instance->GetXform() : Xform();
    xform.Get4x4(matrix);
}

int YSKManager::OnAskSetGeometries(int* entities, void** instances, void* setApplication)
{
    // A null or non-Set pointer answers 0.
    Set* set = setApplication ? dynamic_cast<Set*>(AsNode(setApplication)) : nullptr;
    if (!set)
        return 0;
    const Set::Members members = set->GetGeometry();
    int count = 0;
    for (GeometryBase* member : members) {
        Geometry* geometry = dynamic_cast<Geometry*>(member);
        if (!geometry)
            continue;
        // With either array null only the count is taken, so the manager can size its arrays
        // before a second call.
        if (entities && instances) {
            // Writes one slot per Geometry member; the arrays must hold at least as many entries
            // as the counting call returned.
            entities[count] = geometry->GetEntity();
            instances[count] = geometry->GetInstance();
        }
        // Members that are not Geometry are neither written nor counted.
        ++count;
    }
    return count;
}

void YSKManager::OnRelationshipFound(YSK_dnode_data_s* relationship)
{
    // Outside a find the sink is null and the relationship is dropped.
    if (s_currentSink && relationship)
        s_currentSink->AddRelationship(s_callbackInteraction, s_currentFindLevel, *relationship);
}

bool AutodefineRules(YSKRuleSource* rules, YSKManager* manager, UpdateStatus* status)
{
    // No rules is not an error; it returns true before the manager and status are checked.
    if (!rules)
        return true;
    if (!manager || !status)
        return false;
    // The result is Autodefine's: false only when a rule fails to convert.
    return manager->Autodefine(*rules, *status);
}

}  // namespace QEL
