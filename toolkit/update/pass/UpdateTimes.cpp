/*
 * Keeps process-wide timings for an update's build, solve and apply phases, plus two optional
 * callbacks. UpdateManager sets a phase to -1.0 when it starts, stores the elapsed seconds when it
 * ends, then calls NotifyStatus.
 */
#include "update/pass/UpdateTimes.h"

#include "model/transaction/FaceChangeBuilder.h"
#include "solver/autoconstraint/YSKManager.h"
#include "update/pass/UpdateManager.h"

namespace QEL {

namespace {

// -1.0 means the phase has not been timed or is still running.
double s_buildTime = -1.0;
double s_solveTime = -1.0;
double s_applyTime = -1.0;
void (*s_statusCallback)() = nullptr;
void (*s_debugPostUpdateCallback)(void*) = nullptr;

}  // namespace

double UpdateTimes::GetBuild() { return s_buildTime; }
double UpdateTimes::GetSolve() { return s_solveTime; }
double UpdateTimes::GetApply() { return s_applyTime; }
void UpdateTimes::SetBuild(double seconds) { s_buildTime = seconds; }
void UpdateTimes::SetSolve(double seconds) { s_solveTime = seconds; }
void UpdateTimes::SetApply(double seconds) { s_applyTime = seconds; }

// Leaves the build time as it is; only the solve, apply and face-change times are cleared.
void UpdateTimes::Reset()
{
    s_solveTime = -1.0;
    s_applyTime = -1.0;
    ResetFaceChangeTime();
}

void UpdateTimes::SetStatusCallback(void (*callback)()) { s_statusCallback = callback; }
void (*UpdateTimes::GetStatusCallback())() { return s_statusCallback; }

// Does nothing while no status callback is set.
void UpdateTimes::NotifyStatus()
{
    if (s_statusCallback)
        s_statusCallback();
}

void UpdateTimes::SetDebugPostUpdateCallback(void (*callback)(void*))
{
    s_debugPostUpdateCallback = callback;
}
void (*UpdateTimes::GetDebugPostUpdateCallback())(void*) { return s_debugPostUpdateCallback; }

void UpdateTimes::StartYSKTime() { ResetYSKTime(); }

}  // namespace QEL
