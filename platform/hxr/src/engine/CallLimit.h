// How long one add-on call may keep the geometry library's long algorithms running. The call
// frame opens a CallLimit; every defeaturing, offset, Boolean, blend, thick-solid and healing
// step of the library is handed a range from LongStep, which answers a break once the call has
// used up its limit, so the library stops and the step fails as it would on any failure. The
// call then ends with an add-on error before it changes anything.
//
// The limit is counted in the calling thread's processor time: the library runs on the calling
// thread (its parallel modes are off), so that time is the work the call has done. Wall time
// would stop a call that a loaded machine merely slowed down, and the same call would end
// differently from run to run; processor time answers the same for the same call.
#pragma once

#include <Message_ProgressRange.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>

namespace hxr::engine {

// The limit of the call that opens it, counted from the call's first long step. A scope opened
// inside a running call (a call made from a callback) adds to that call's count and keeps its
// limit: the outer call answers for all the work done under it.
class CallLimit {
public:
    CallLimit();
    ~CallLimit();
    CallLimit(const CallLimit&) = delete;
    CallLimit& operator=(const CallLimit&) = delete;
};

// One long step of the running call that may stop before the call's limit, while the scope is
// open: once `known` answers true (the step's failure is known before its end, as a healing's
// once it could not remove one of its features), or once the step has used `seconds` of
// processor time (0: no limit of its own). A step stopped so fails as one stopped at the call's
// limit does, but the call keeps its time: its later steps run. Outside any call it does nothing.
class StepStop {
public:
    StepStop(double seconds, std::function<bool()> known);
    ~StepStop();
    StepStop(const StepStop&) = delete;
    StepStop& operator=(const StepStop&) = delete;

    // Whether the step has used its own seconds.
    bool PastItsSeconds() const;

private:
    bool m_open = false;
    std::function<bool()> m_outerKnown;
    double m_outerEnd = 0.0;
    bool m_outerPast = false;
};

// The range for one long step of the library on `shape`. The first step of a call sets the
// limit from the shape's size (a base plus a share per face; a larger shape met later raises
// it). Outside any call, an empty range: nothing stops the step.
Message_ProgressRange LongStep(const TopoDS_Shape& shape);

// For a step the library cannot be stopped in (blending, unifying faces), which is not started
// past the limit: sets the limit from the shape as LongStep does and answers whether the call
// has used it up.
bool PastLimitFor(const TopoDS_Shape& shape);

// Whether a call is running: only then does a step have a limit.
bool CallRunning();

// The processor time the running call has left for a step on `shape` (its limit set from the
// shape as LongStep does); none outside a call.
double SecondsLeftFor(const TopoDS_Shape& shape);

// The running call's limit, set from the shape as LongStep does; none outside a call.
double CallLimitFor(const TopoDS_Shape& shape);

// Ends the running call's time: a step made apart (StepsApart.h) used it up, so every later
// step stops at once.
void StopCall();

// Counts `seconds` of processor time spent for the running call elsewhere (a step run apart,
// StepsApart.h) against its limit; nothing outside a call.
void ChargeCall(double seconds);

// True when the running call has used up its limit: a step was stopped or would be.
bool PastLimit();

// Whether a test waits for a step to raise a failure (hxr::test::RaiseInNthStep): the steps it
// counts are made in this process then, where it can raise one.
bool RaiseAwaited();

// How many times slower than a plain build this build runs the library: an instrumented build
// (the sanitizers) gives its steps that much more time.
double BuildSlowness();

// The limit a call on a shape of that many faces gets, in seconds of processor time.
double LimitForFaces(int faces);

// The seconds of processor time a change gets for healing the gap of the blends it makes again,
// on a body of that many faces: what keeps a drag's step within its time.
double LimitForHealingBesideBlends(int faces);

}  // namespace hxr::engine
