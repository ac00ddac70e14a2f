// Test control of the add-on layer; tests only, never production code.
#pragma once

namespace hxr {
namespace test {

// The next call of the named add-on function (e.g. "HXR_FACE_delete") fails with the code
// before it changes anything.
void FailNextCall(const char* function, int code);
// The n-th shape from now that an offset, Boolean or healing step of the geometry library
// hands back is taken as empty, as the library gives when it cannot make one (n >= 1; 0
// forgets it). The operation that meets it must fail cleanly.
void EmptyNthShape(int n);
// The n-th long step of the geometry library from now (one handed a range: an offset, Boolean,
// healing or sewing) raises the library's failure as it starts, as the library does inside a step
// it cannot make (n >= 1; 0 forgets it). The call that meets it must end with an add-on error and
// change nothing.
void RaiseInNthStep(int n);
// Every call from now on may keep the geometry library's long algorithms running for `seconds`
// of processor time in all (0 gives back the limit the add-on sets from the body's size). A
// call stopped at its limit fails with HXR_ERROR_algorithm_failed and changes nothing.
void SetCallLimit(double seconds);
// Every step of the geometry library that takes no range (blending, unifying faces, healing a
// gap) is made in a helper process, as one beside a general surface is, and stalls there once it
// has done its work, as one that would not end: the call must still end at its limit (true), or
// not (false).
void StallStepsApart(bool stall);
// The helper program that steps made apart are made in from now on, in place of the one beside
// the kernel library: "" for none, so that every step is made in the calling process; null for
// the one beside the library again.
void SetStepsHelper(const char* program);
// The process id of a helper process in the middle of a step, or 0 when none is.
int BusyStepsHelper();
// The processor time, in seconds, that helper processes have used for this process's steps so
// far: the work of a call made apart, which the calling process's own clocks do not count.
double SecondsSpentApart();
// How many healings of a gap this process has made so far: one made apart and carried back
// was not made here.
int HealingsMadeHere();
// How many blendings and joinings of faces on one surface this process has made so far: one made
// apart and carried back was not made here.
int UnstoppableStepsMadeHere();
// How many pairs of shells the add-on keeps for the next step of a drag.
int KeptShellPairs();
// How many drags the add-on holds what their steps hand on to one another for.
int DragsUnderWay();
// How many faces the volume checks of changes have integrated so far (those without a closed
// form).
int FacesIntegratedByChecks();
// Forgets a failure, a raised failure or an empty shape that has not happened yet, a limit set
// above, stalling steps and a helper program named.
void Reset();

}  // namespace test
}  // namespace hxr
