// Session, error reporting and test control.
#include "KernelTestBase.h"

#include <stdexcept>

namespace {

// Each test runs in the session the shared fixture opens; s_errors holds the error reports made
// during the test, the newest at its back.
class SessionTest : public KernelTest {};

TEST_F(SessionTest, SessionAnswersPrecisionAndRollback)
{
    double precision = 0.0;
    EXPECT_EQ(BQ_SESSION_ask_precision(&precision), 0);
    EXPECT_DOUBLE_EQ(precision, 1e-8);
    bool on = false;
    EXPECT_EQ(BQ_SESSION_is_rollback_on(&on), 0);
    EXPECT_TRUE(on);
    int partition = 0;
    EXPECT_EQ(BQ_SESSION_ask_curr_partition(&partition), 0);
    EXPECT_NE(partition, 0);
}

TEST_F(SessionTest, WithoutSessionQueriesFailAndReport)
{
    BQ_SESSION_stop();
    // Seeded with a value no query gives, so the check below shows that a failed query leaves its
    // output unwritten.
    double precision = -1.0;
    EXPECT_EQ(BQ_SESSION_ask_precision(&precision), BQ_ERROR_no_session);
    EXPECT_EQ(precision, -1.0);
    // The failure is also reported, naming the function that failed and the token of the error.
    ASSERT_FALSE(s_errors.empty());
    EXPECT_EQ(s_errors.back().function, "BQ_SESSION_ask_precision");
    EXPECT_EQ(s_errors.back().token, "BQ_ERROR_no_session");
}

TEST_F(SessionTest, NullOutputIsAnArgumentError)
{
    EXPECT_EQ(BQ_SESSION_ask_precision(nullptr), BQ_ERROR_null_arg);
    EXPECT_EQ(s_errors.back().code, BQ_ERROR_null_arg);
}

TEST_F(SessionTest, CheckArgumentsCanBeSwitched)
{
    bool on = false;
    // Checking starts on in the fixture's session, and switching it off shows in the next ask.
    BQ_SESSION_ask_check_arguments(&on);
    EXPECT_TRUE(on);
    BQ_SESSION_set_check_arguments(false);
    BQ_SESSION_ask_check_arguments(&on);
    EXPECT_FALSE(on);
}

TEST_F(SessionTest, FailNextCallFailsOnlyThatFunctionOnce)
{
    brennik::test::FailNextCall("BQ_SESSION_ask_precision", BQ_ERROR_operation_failed);
    // A call to another function in between leaves the armed failure in place for the named one.
    int partition = 0;
    EXPECT_EQ(BQ_SESSION_ask_curr_partition(&partition), 0);
    double precision = 0.0;
    EXPECT_EQ(BQ_SESSION_ask_precision(&precision), BQ_ERROR_operation_failed);
    // The failure is spent by the one call it failed, so the same function then succeeds.
    EXPECT_EQ(BQ_SESSION_ask_precision(&precision), 0);
}

TEST_F(SessionTest, BulletinBoardFollowsTestControl)
{
    int status = 0;
    EXPECT_EQ(BQ_BB_ask_status(0, &status), 0);
    EXPECT_EQ(status, BQ_BB_status_off);
    brennik::test::SetBulletinBoard(true);
    EXPECT_EQ(BQ_BB_ask_status(0, &status), 0);
    EXPECT_EQ(status, BQ_BB_status_on);
}

// A type of its own, so EXPECT_THROW below tells the callback's unwinding from any other
// exception.
struct Unwound : std::runtime_error {
    Unwound() : std::runtime_error("unwound") {}
};

// On a fatal report made inside a kernel call, throws to unwind out of that call; when the running
// function is BQ_ERROR_raise the application raised it, so the report's code is returned instead.
int ThrowOnFatal(const BQ_ERROR_report_t* report)
{
    const char* running = nullptr;
    BQ_SESSION_ask_function(&running);
    if (report->severity == BQ_ERROR_fatal_severity && std::string(running) != "BQ_ERROR_raise")
        throw Unwound();
    return report->code;
}

TEST_F(SessionTest, FatalErrorReachesCallbackWhichMayUnwindTheCall)
{
    BQ_ERROR_callbacks_t callbacks{&ThrowOnFatal};
    BQ_ERROR_register_callbacks(&callbacks);
    brennik::test::RaiseFatalInNextCall(BQ_ERROR_fatal);
    double precision = 0.0;
    EXPECT_THROW(BQ_SESSION_ask_precision(&precision), Unwound);
    // Seeded true so the false below is written by the query: after the throw, the session no
    // longer counts itself inside a call.
    bool inKernel = true;
    BQ_SESSION_is_in_kernel(&inKernel);
    EXPECT_FALSE(inKernel);
    // Raised by the application: the callback sees "BQ_ERROR_raise" and returns.
    EXPECT_EQ(BQ_ERROR_raise(BQ_ERROR_fatal, "APP_fatal", BQ_ERROR_fatal_severity), BQ_ERROR_fatal);
}

int s_abortCalls = 0;
void CountAbort(int*) { ++s_abortCalls; }

TEST_F(SessionTest, AbortInNextCallCallsFrustrumAbortEntry)
{
    BQ_SESSION_frustrum_t frustrum{};
    // Starts from the registered frustrum so only the abort entry changes and the others stay as
    // they were.
    BQ_SESSION_ask_frustrum(&frustrum);
    frustrum.fabort = &CountAbort;
    BQ_SESSION_register_frustrum(&frustrum);
    // Reset here because the counter outlives each test.
    s_abortCalls = 0;
    brennik::test::AbortInNextCall();
    double precision = 0.0;
    EXPECT_EQ(BQ_SESSION_ask_precision(&precision), BQ_ERROR_aborted);
    EXPECT_EQ(s_abortCalls, 1);
    // Cleared again so later tests do not call CountAbort.
    frustrum.fabort = nullptr;
    BQ_SESSION_register_frustrum(&frustrum);
}

TEST_F(SessionTest, AbortOutsideKernelIsRefused)
{
    // Refused because no kernel call is running here, between calls.
    EXPECT_EQ(BQ_SESSION_abort(1), BQ_ERROR_not_in_kernel);
}

}  // namespace
