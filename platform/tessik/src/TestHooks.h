// What the test-control header sets, as the engine reads it.
#pragma once

namespace tessik {

// Also throws std::bad_alloc when a test asked the next call of that name to fail.
void LogCall(const char* name);
bool CallLogOn();
bool ForcedGStatus(const void* app, int& status);
bool ForcedDStatus(const void* app, int& status);
bool AnyForcedStatuses();
void UseUpForcedStatuses();
bool TakeForcedDragResult(int& result);
// True with the forced rigid change of the node, when one is set.
bool ForcedGChange(const void* app, double matrix[4][4]);
bool TakeFailedManagerAllocation();
bool TakeFailedEvaluation();
// Counts the component memories made (+1) and let go (-1).
void CountComponentMemory(int delta);
// Counts a part an evaluation solved again whole rather than on what its targets reach.
void CountWholePartSolvedAgain();

}  // namespace tessik
