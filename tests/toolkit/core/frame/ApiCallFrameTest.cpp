// The frame around every exported call: whose handlers are in force during and after a call,
// nested calls and their recovery points, kernel errors that do and do not end a call, the
// journalling rule, and how long a call's change tracking is kept.

#include "ApiTestFixture.h"

#include "core/calls/QelInteractionApi.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Instance.h"
#include "core/tracking/TrackingData.h"
#include "core/tracking/TrackingManager.h"

#include <brennik.h>
#include <cstring>

namespace QEL {
namespace testing {
namespace {

// Adds nothing to ApiTest, so each test starts with a restarted kernel session and ends with the
// journal closed, every interaction destroyed and the kernel test state reset.
class ApiCallFrameTest : public ApiTest {};

// Answers the report's code, or 0 for a null report; the tests only compare the installed handler
// against this function's address.
int ApplicationErrorHandler(const BQ_ERROR_report_t* report) { return report ? report->code : 0; }
// Never needs to do anything; the test only registers its address and checks that it is back in
// force after each call.
void ApplicationAbortEntry(int*) {}
// An application's fault handler installed after the toolkit's: it hands on what it does not
// handle itself, as crash reporters do, to the handler it replaced.
struct sigaction s_replacedAbort {
}, s_replacedSegv{};
// Forwards only to a replaced handler that was installed with SA_SIGINFO; otherwise it returns
// without doing anything.
void ApplicationSignalHandler(int signal, siginfo_t* info, void* context)
{
    // SIGABRT uses the handler saved for abort; any other signal, including SIGSEGV, uses the one
    // saved for SIGSEGV.
    const struct sigaction& replaced = signal == SIGABRT ? s_replacedAbort : s_replacedSegv;
    if (replaced.sa_flags & SA_SIGINFO)
        replaced.sa_sigaction(signal, info, context);
}

// Reads the kernel's current error callbacks and answers only the handler, so tests can compare it
// with an expected function address.
BQ_ERROR_handler_f_t CurrentErrorHandler()
{
    BQ_ERROR_callbacks_t callbacks{};
    BQ_ERROR_ask_callbacks(&callbacks);
    return callbacks.handler_fn;
}
BQ_FRUSTRUM_f_t CurrentAbortEntry()
{
    BQ_SESSION_frustrum_t frustrum{};
    BQ_SESSION_ask_frustrum(&frustrum);
    return frustrum.fabort;
}
// Passing nullptr as the new action leaves the disposition unchanged, so sigaction only fills in
// the current one.
void (*CurrentSignalHandler(int signal))(int, siginfo_t*, void*)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_sigaction;
}

// What the handlers were while the last call ran.
BQ_ERROR_handler_f_t s_handlerDuringCall = nullptr;
BQ_FRUSTRUM_f_t s_abortEntryDuringCall = nullptr;
// Used as the injected fault so it runs inside the call's frame; the loop below checks these
// values against OnKernelError and OnKernelAbort after all the calls.
void RecordHandlersDuringCall()
{
    s_handlerDuringCall = CurrentErrorHandler();
    s_abortEntryDuringCall = CurrentAbortEntry();
}

// The application installs its error handler and abort entry, makes one call so the toolkit's
// handlers are in place, then installs its signal handlers over them. After each injected fault,
// including none, all four application handlers must be in force again.
TEST_F(ApiCallFrameTest, TheApplicationsHandlersAreBackAfterEveryCall)
{
    const int interaction = NewInteraction();
    BQ_ERROR_callbacks_t callbacks{&ApplicationErrorHandler};
    BQ_ERROR_register_callbacks(&callbacks);
    BQ_SESSION_frustrum_t frustrum{};
    // The current frustrum is read first so that only fabort is replaced and the other entries
    // keep their values.
    BQ_SESSION_ask_frustrum(&frustrum);
    frustrum.fabort = &ApplicationAbortEntry;
    BQ_SESSION_register_frustrum(&frustrum);
    ResultType first = ResultTypeOk;
    OptionGetAdaptiveLiftMode(interaction, &first);  // the toolkit's handlers are in by now
    struct sigaction application {};
    application.sa_sigaction = &ApplicationSignalHandler;
    application.sa_flags = SA_SIGINFO;
    // Saves the handlers being replaced, so ApplicationSignalHandler can forward to them and the
    // end of the test can restore them.
    sigaction(SIGABRT, &application, &s_replacedAbort);
    sigaction(SIGSEGV, &application, &s_replacedSegv);

    // The recorder lets the call finish with Ok; each of the other three faults ends the call with
    // ResultTypeUnhandledException.
    for (void (*fault)() : {&RecordHandlersDuringCall, &RaiseSegmentationFault, &RaiseAbortSignal,
                            &RaiseFatalKernelError}) {
        SetApiCallFaultForTest(fault);
        ResultType result = ResultTypeOk;
        OptionSetAdaptiveLiftMode(interaction, true, &result);
        EXPECT_EQ(result,
                  fault == &RecordHandlersDuringCall ? ResultTypeOk : ResultTypeUnhandledException);
        EXPECT_EQ(CurrentErrorHandler(), &ApplicationErrorHandler);
        EXPECT_EQ(CurrentAbortEntry(), &ApplicationAbortEntry);
        EXPECT_EQ(CurrentSignalHandler(SIGABRT), &ApplicationSignalHandler);
        EXPECT_EQ(CurrentSignalHandler(SIGSEGV), &ApplicationSignalHandler);
    }
    // Only the recorder's run wrote these, so they show which handlers were in force inside a call
    // that completed.
    EXPECT_EQ(s_handlerDuringCall, &OnKernelError);
    EXPECT_EQ(s_abortEntryDuringCall, &OnKernelAbort);

    // Restores the signal handlers and clears the error callbacks, so later tests in the same
    // process do not inherit the application's.
    sigaction(SIGABRT, &s_replacedAbort, nullptr);
    sigaction(SIGSEGV, &s_replacedSegv, nullptr);
    BQ_ERROR_callbacks_t none{};
    BQ_ERROR_register_callbacks(&none);
}

// The first SIGSEGV lands at the inner recovery point, so the inner run returns false and the
// outer lambda goes on. The second SIGSEGV must reach the outer point. A final empty run answering
// true shows that no stale recovery point is left behind.
TEST_F(ApiCallFrameTest, RecoveryPointsNestAndTheOuterOneHoldsAgainAfterAnInnerCall)
{
    // innerCompleted starts true so that the EXPECT_FALSE can only pass if the inner run really
    // returned false.
    bool innerCompleted = true, afterInner = false;
    const bool outerCompleted = RunWithFaultRecovery([&] {
        innerCompleted = RunWithFaultRecovery([] { std::raise(SIGSEGV); });
        afterInner = true;
        std::raise(SIGSEGV);
    });
    EXPECT_FALSE(innerCompleted);
    EXPECT_TRUE(afterInner);
    EXPECT_FALSE(outerCompleted);
    EXPECT_TRUE(RunWithFaultRecovery([] {}));
}

// An application callback that makes a call which faults, then faults itself.
int s_innerInteraction = 0;
ResultType s_innerResult = ResultTypeOk;
// Runs as the outer call's fault: it arms ThrowFromCall before the inner call, so the inner call
// is the one that throws.
void CallThatFaultsFromInsideACall()
{
    SetApiCallFaultForTest(&ThrowFromCall);
    OptionGetAdaptiveLiftMode(s_innerInteraction, &s_innerResult);
}
// The SIGSEGV is raised after the inner call has returned, so it must reach the outer call's
// recovery point, not the inner one.
void NestedFaultThenOwnFault()
{
    CallThatFaultsFromInsideACall();
    std::raise(SIGSEGV);
}

TEST_F(ApiCallFrameTest, ACallMadeFromInsideACallHasItsOwnRecoveryPoint)
{
    const int interaction = NewInteraction();
    s_innerInteraction = interaction;

    SetApiCallFaultForTest(&CallThatFaultsFromInsideACall);
    ResultType outer = ResultTypeFail;
    // outer starts as Fail, so Ok shows that the outer call itself wrote its result after the
    // inner call failed.
    OptionSetAdaptiveLiftMode(interaction, true, &outer);
    EXPECT_EQ(s_innerResult, ResultTypeUnhandledException);
    EXPECT_EQ(outer, ResultTypeOk) << "the outer call goes on after the inner one ended";
    // The outer call's own change took effect even though the inner call ended with a fault.
    EXPECT_TRUE(m_made.front()->GetAdaptiveLiftMode());

    // The inner fault emptied the registry; the outer call's own fault after the inner call
    // returned still comes back to the outer call.
    TagManager::RegisterInteraction(m_made.front());
    SetApiCallFaultForTest(&NestedFaultThenOwnFault);
    OptionSetAdaptiveLiftMode(interaction, false, &outer);
    EXPECT_EQ(outer, ResultTypeUnhandledException);
}

// Arms the test kernel to fail the next BQ_BODY_ask_faces with the given code, then makes that
// call on body 0 so the failure arises inside the running exported call.
void FailKernelCallWith(int code)
{
    brennik::test::FailNextCall("BQ_BODY_ask_faces", code);
    int count = 0;
    int* faces = nullptr;
    BQ_BODY_ask_faces(0, &count, &faces);
}
void FailWithOtherError() { FailKernelCallWith(931); }
void FailWithArgumentError() { FailKernelCallWith(22); }
void RaiseFatalThroughTheApplicationRaise() { BQ_ERROR_raise(901, nullptr, 3); }

// With both counting flags on, each of the three faults still leaves the call Ok. Each counter
// rises by exactly one, from the matching failure, so the raise through BQ_ERROR_raise adds to
// neither counter. The interaction count stays at 1, so no interaction was dropped from the
// registry.
TEST_F(ApiCallFrameTest, KernelErrorsThatAreOnlyCountedDoNotEndTheCall)
{
    const int interaction = NewInteraction();
    s_countBQArgumentErrors = true;
    s_countBQOtherErrors = true;
    const int argumentErrors = numQELBrennikArgumentErrors;
    const int otherErrors = numQELBrennikOtherErrors;
    for (void (*fault)() :
         {&FailWithOtherError, &FailWithArgumentError, &RaiseFatalThroughTheApplicationRaise}) {
        SetApiCallFaultForTest(fault);
        ResultType result = ResultTypeFail;
        OptionSetAdaptiveLiftMode(interaction, true, &result);
        EXPECT_EQ(result, ResultTypeOk);
    }
    EXPECT_EQ(numQELBrennikArgumentErrors, argumentErrors + 1);
    EXPECT_EQ(numQELBrennikOtherErrors, otherErrors + 1);
    s_countBQArgumentErrors = false;
    s_countBQOtherErrors = false;
    EXPECT_EQ(TagManager::GetInteractionCount(), 1);
}

// A null result pointer is accepted: the getter's return value alone shows the set took effect,
// and an unknown tag answers false.
TEST_F(ApiCallFrameTest, ANullResultPointerIsAllowed)
{
    const int interaction = NewInteraction();
    OptionSetAdaptiveLiftMode(interaction, true, nullptr);
    EXPECT_TRUE(OptionGetAdaptiveLiftMode(interaction, nullptr));
    EXPECT_FALSE(OptionGetAdaptiveLiftMode(kUnknownTag, nullptr));
}

// A call that reads three values, as drag steps and positions do.
constexpr ApiCallProperties s_SumOfPoint{"SumOfPoint", 0, "interaction"};
// Requires runs CheckArgDoubleArray on point for three values before Run. When that check fails,
// Run is skipped and the caller gets ResultTypeBadArgument with a 0.0 return, as the test below
// expects.
double SumOfPoint(int interaction, const double* point, ResultType* result)
{
    return ApiCall<double>(s_SumOfPoint, interaction, result)
        .Requires([&](Interaction*) { return CheckArgDoubleArray(point, 3); })
        .Run([&](Interaction*, ResultType&) { return point[0] + point[1] + point[2]; });
}

// Turning argument checks off does not skip this check: both passes expect BadArgument for a null
// array. The interaction also stays registered, so a bad argument does not end it.
TEST_F(ApiCallFrameTest, AMissingValuesArrayIsABadArgumentWhetherChecksAreOnOrNot)
{
    const int interaction = NewInteraction();
    const double point[3] = {1, 2, 3};
    for (bool checksOn : {true, false}) {
        ResultType result = ResultTypeOk;
        OptionSetCheckArguments(interaction, checksOn, &result);
        EXPECT_DOUBLE_EQ(SumOfPoint(interaction, point, &result), 6.0);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_DOUBLE_EQ(SumOfPoint(interaction, nullptr, &result), 0.0);
        EXPECT_EQ(result, ResultTypeBadArgument);
        EXPECT_EQ(TagManager::FindInteractionFromTag(interaction), m_made.front());
    }
}

TEST_F(ApiCallFrameTest, TheJournallingRule)
{
    // open opens the journal before the decision and minimise sets minimised journalling; the
    // other three fields are DecideJournalling's arguments, and journalled is its expected answer.
    struct Case {
        bool open, journallable, minimise, query;
        const char* name;
        bool journalled;
    };
    // With no open journal, or for a call that is not journallable, nothing is journalled. A query
    // is journalled unless journalling is minimised. While minimised, StartJournalling and the two
    // journalling getters are not journalled, but SetTessikJournallingPrefix, Reset and a null
    // name are.
    const Case cases[] = {
        {false, true, false, false, "Reset", false},
        {true, false, false, false, "SetMinimiseJournal", false},
        {true, true, false, true, "GetFeatureCount", true},
        {true, true, true, true, "GetFeatureCount", false},
        {true, true, true, false, "StartJournalling", false},
        {true, true, true, false, "GetTessikJournalling", false},
        {true, true, true, false, "GetBrennikJournalling", false},
        {true, true, true, false, "SetTessikJournallingPrefix", true},
        {true, true, true, false, "Reset", true},
        {true, true, true, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null name");
        // The journal is opened per case and closed after it, so each case's result does not
        // depend on the case before.
        if (c.open)
            OpenJournalFile();
        SetJournalMinimised(c.minimise);
        EXPECT_EQ(ApiCallGuard::DecideJournalling(c.journallable, c.query, c.name), c.journalled);
        if (IsJournalOpen())
            CloseJournal();
    }
}

// Places a block in the interaction of the running call.
Interaction* s_trackedInteraction = nullptr;
int s_placedBody = 0;
// Runs as the injected fault, so the instance is created inside the running call and that call's
// tracking records its creation.
void PlaceBlockDuringCall() { Instance::Create(s_trackedInteraction, s_placedBody, nullptr); }

// Update is tracked: the block placed inside it becomes its single Create record, holding instance
// 0's tag. Queries made afterwards keep that record.
TEST_F(ApiCallFrameTest, ATrackedCallReportsItsChangesUntilTheNextCallThatIsNoQuery)
{
    const int interaction = NewInteraction();
    s_trackedInteraction = m_made.front();
    s_placedBody = brennik::build::Block();
    TrackingManager& tracking = *s_trackedInteraction->GetTrackingManager();

    SetApiCallFaultForTest(&PlaceBlockDuringCall);
    ResultType result = ResultTypeFail;
    EXPECT_EQ(Update(interaction, &result), UpdateApplied);
    EXPECT_EQ(result, ResultTypeOk);
    ASSERT_EQ(tracking.GetQELData().size(), 1u);
    EXPECT_EQ(tracking.GetQELData()[0]->GetType(), TrackingDataTypeCreate);
    EXPECT_EQ(tracking.GetQELData()[0]->GetNewTags(),
              std::vector<int>{s_trackedInteraction->GetInstance(0)->GetTag()});

    OptionGetAdaptiveLiftMode(interaction, &result);
    EXPECT_EQ(tracking.GetQELData().size(), 1u) << "a query keeps the data";
    // Also leaves the data in place, and answers the interaction's current entity id counter.
    const int id = GetNextUniqueIdInTheInteraction(interaction, &result);
    EXPECT_EQ(id, s_trackedInteraction->GetEntityIdCounter());
    EXPECT_EQ(tracking.GetQELData().size(), 1u);

    // An untracked call that is no query clears the data and collects nothing new.
    SetApiCallFaultForTest(&PlaceBlockDuringCall);
    OptionSetAdaptiveLiftMode(interaction, true, &result);
    EXPECT_TRUE(tracking.GetQELData().empty());
}

}  // namespace
}  // namespace testing
}  // namespace QEL
