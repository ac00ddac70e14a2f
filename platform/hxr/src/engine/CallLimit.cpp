#include "engine/CallLimit.h"

#include "hxr_test.h"

#include <Message_ProgressIndicator.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <ctime>
#include <utility>

namespace hxr::engine {
namespace {

// Seconds a call may take before its size counts, and for each face of its shape: a part of
// 1,000 faces gets 30 s.
constexpr double kBaseSeconds = 5.0;
constexpr double kSecondsPerFace = 0.025;

// A change's healing of the gap its blends leave, which the change makes again, is one step of a
// drag that is to end within 1 s on a part of up to 350 faces and within 10 s up to 1,000: it gets
// three quarters of that, growing past 350 faces to about 5.6 s at 1,000. Such a healing works
// over the whole body once per group of blends; one that has not ended by then is stopped.
constexpr double kHealBaseSeconds = 0.75;
constexpr int kHealFaces = 350;
constexpr double kHealSecondsPerFace = 0.0075;

// An instrumented build (the sanitizers) runs the library several times slower; its limits
// grow with it so that the calls a plain build makes are made there too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kBuildSlowness = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr double kBuildSlowness = 10.0;
#else
constexpr double kBuildSlowness = 1.0;
#endif
#else
constexpr double kBuildSlowness = 1.0;
#endif

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The limit a test set for every call (seconds; 0 when the size rule holds).
double& TestLimit()
{
    static double s_seconds = 0.0;
    return s_seconds;
}

// How many long steps from now the test's raised failure comes at (0: none asked).
int& RaiseCountdown()
{
    static int s_countdown = 0;
    return s_countdown;
}

// A test's failure, raised as the library raises one from inside a step it cannot make.
void RaiseWhereAsked()
{
    int& countdown = RaiseCountdown();
    if (countdown > 0 && --countdown == 0)
        throw Standard_Failure("a failure raised by a test inside a step of the library");
}

// The library asks UserBreak from inside its loops; past the limit it answers true for the rest
// of the call, so every later step stops at once as well. The clock is a system call: it is
// read when the first long step starts, and then on every 32nd question from inside the
// library's loops, which ask far more often than a stop needs.
class LimitIndicator : public Message_ProgressIndicator {
public:
    void SetLimit(double seconds)
    {
        if (m_limit == 0.0)
            m_start = ThreadSeconds();
        m_limit = std::max(m_limit, seconds);
    }
    bool Past()
    {
        if (!m_past && m_limit > 0.0)
            m_past = ThreadSeconds() - m_start > m_limit;
        return m_past;
    }
    double Left() const { return m_limit - (ThreadSeconds() - m_start); }
    // Time spent elsewhere counts as if this thread had spent it: the call's start moves back.
    void Charge(double seconds)
    {
        if (m_limit > 0.0)
            m_start -= seconds;
    }
    void Stop() { m_past = true; }
    double Limit() const { return m_limit; }
    // Whether the open step has used its own seconds.
    bool StepPast()
    {
        if (!m_stepPast && m_stepEnd > 0.0)
            m_stepPast = ThreadSeconds() > m_stepEnd;
        return m_stepPast;
    }
    // The open step's known failure is asked on every question: the library asks once between
    // the parts of a step (a healing's features), where a stop saves the most, and a sampled
    // answer would miss it.
    Standard_Boolean UserBreak() override
    {
        if (m_past || m_stepPast)
            return true;
        if ((++m_asked & 31u) == 0 && (Past() || StepPast()))
            return true;
        return m_known && m_known();
    }

    // What the open step (StepStop) stops at besides the call's limit.
    std::function<bool()> m_known;
    double m_stepEnd = 0.0;  // the thread's processor time the step's limit ends at; 0 for none
    bool m_stepPast = false;

protected:
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    double m_start = 0.0;
    double m_limit = 0.0;  // 0 until the first long step sets it
    bool m_past = false;
    unsigned m_asked = 0;
};

// The indicator is made when the call's first long step needs it: most calls (queries, small
// changes) run none.
struct RunningCall {
    Handle(LimitIndicator) indicator;
    int depth = 0;
    LimitIndicator& Indicator()
    {
        if (indicator.IsNull())
            indicator = new LimitIndicator();
        return *indicator;
    }
};

thread_local RunningCall t_call;

int FaceCount(const TopoDS_Shape& shape)
{
    int faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++faces;
    return faces;
}

}  // namespace

CallLimit::CallLimit() { ++t_call.depth; }

StepStop::StepStop(double seconds, std::function<bool()> known)
{
    if (!CallRunning())
        return;
    LimitIndicator& indicator = t_call.Indicator();
    m_open = true;
    m_outerKnown = indicator.m_known;
    m_outerEnd = indicator.m_stepEnd;
    m_outerPast = indicator.m_stepPast;
    // What an outer step stops at still holds inside this one.
    indicator.m_known = [outer = m_outerKnown, known = std::move(known)] {
        return (known && known()) || (outer && outer());
    };
    if (seconds > 0.0) {
        const double end = ThreadSeconds() + seconds;
        indicator.m_stepEnd = m_outerEnd > 0.0 ? std::min(m_outerEnd, end) : end;
    }
}

StepStop::~StepStop()
{
    if (!m_open || t_call.indicator.IsNull())
        return;
    t_call.indicator->m_known = std::move(m_outerKnown);
    t_call.indicator->m_stepEnd = m_outerEnd;
    t_call.indicator->m_stepPast = m_outerPast;
}

bool StepStop::PastItsSeconds() const
{
    return m_open && !t_call.indicator.IsNull() && t_call.indicator->StepPast();
}

CallLimit::~CallLimit()
{
    if (--t_call.depth == 0)
        t_call.indicator.Nullify();
}

double BuildSlowness() { return kBuildSlowness; }

double LimitForHealingBesideBlends(int faces)
{
    const double seconds = kHealBaseSeconds + kHealSecondsPerFace * std::max(0, faces - kHealFaces);
    return kBuildSlowness * seconds;
}

double LimitForFaces(int faces)
{
    if (TestLimit() > 0.0)
        return TestLimit();
    return kBuildSlowness * (kBaseSeconds + kSecondsPerFace * faces);
}

Message_ProgressRange LongStep(const TopoDS_Shape& shape)
{
    RaiseWhereAsked();
    if (!CallRunning())
        return Message_ProgressRange();
    t_call.Indicator().SetLimit(LimitForFaces(FaceCount(shape)));
    return t_call.indicator->Start();
}

bool PastLimitFor(const TopoDS_Shape& shape)
{
    if (!CallRunning())
        return false;
    t_call.Indicator().SetLimit(LimitForFaces(FaceCount(shape)));
    return t_call.indicator->Past();
}

bool CallRunning() { return t_call.depth > 0; }

double SecondsLeftFor(const TopoDS_Shape& shape)
{
    if (!CallRunning())
        return 0.0;
    t_call.Indicator().SetLimit(LimitForFaces(FaceCount(shape)));
    return t_call.indicator->Past() ? 0.0 : t_call.indicator->Left();
}

double CallLimitFor(const TopoDS_Shape& shape)
{
    if (!CallRunning())
        return 0.0;
    t_call.Indicator().SetLimit(LimitForFaces(FaceCount(shape)));
    return t_call.indicator->Limit();
}

void StopCall()
{
    if (CallRunning())
        t_call.Indicator().Stop();
}

void ChargeCall(double seconds)
{
    if (CallRunning() && seconds > 0.0)
        t_call.Indicator().Charge(seconds);
}

bool RaiseAwaited() { return RaiseCountdown() > 0; }

bool PastLimit() { return !t_call.indicator.IsNull() && t_call.indicator->Past(); }

}  // namespace hxr::engine

namespace hxr::test {

void SetCallLimit(double seconds) { hxr::engine::TestLimit() = seconds > 0.0 ? seconds : 0.0; }

void RaiseInNthStep(int n) { hxr::engine::RaiseCountdown() = n > 0 ? n : 0; }

}  // namespace hxr::test
