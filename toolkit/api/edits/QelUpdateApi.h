#pragma once
// Exported calls about the updates of all interactions: how long the last update's configure
// (build), solve, apply and kernel face change took, in seconds (-1.0 until the step has run),
// the time spent in the auto-constraint manager during the current configure and the calls
// made into it, the status callback called after each of those steps, and the faces the last
// update re-blended. They concern the process, not an interaction, and answer no ResultType;
// each call but the auto-constraint times and counts is still journalled with the result its
// frame gave.

#include "core/frame/QelExport.h"
#include "core/support/YSKCallCounter.h"

#include <vector>

namespace QEL {

QEL_API double GetBuildTime();
QEL_API double GetSolveTime();
QEL_API double GetApplyTime();
// Seconds spent in the auto-constraint manager during the current configure step (0.0 at its
// start).
QEL_API double GetYSKTime();
// Adds to that time and returns the new total.
QEL_API double IncrementYSKTime(double seconds);
// The calls made into the auto-constraint manager since the counts were last cleared, by kind;
// the toolkit counts into the record handed back.
QEL_API YSKManagerYSKCallCounter& GetYSKCallCounter();
QEL_API void ClearYSKCallCounter();
QEL_API double GetFaceChangeTime();
// The solve, apply and face-change times go back to -1.0; the build and auto-constraint times
// stay.
QEL_API void ResetUpdateTimes();
// Called with no argument after each configure, solve and apply step; null switches it off.
QEL_API void SetStatusCallback(void (*callback)());
// The faces the last update re-blended; null when none were recorded. The list belongs to the
// toolkit and lives until ClearReblendedFaces or the next update.
QEL_API std::vector<int>* GetReblendedFaces();
QEL_API void ClearReblendedFaces();

}  // namespace QEL
