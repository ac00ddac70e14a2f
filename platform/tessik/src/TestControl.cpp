/*
 * Holds the switches that tests set and the engine reads, in one process-wide Controls object
 * reached through Get(). The tessik_test functions write the state, and the tessik functions read
 * it. The Take functions clear what they read, so each forced drag result, allocation failure or
 * evaluation failure fires once. Forced statuses stay until UseUpForcedStatuses or ResetControls,
 * and forced rigid changes stay until ResetControls. The two atomic counters sit outside Controls,
 * and ResetControls leaves them and logOn as they are.
 */
#include "TestHooks.h"
#include "tessik_test.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <new>

namespace {

// Each map is keyed by the application pointer of a node, so a later force on the same pointer
// replaces the earlier one.
struct Controls {
    bool logOn = false;
    std::vector<std::string> log;
    std::map<const void*, int> gStatuses;
    std::map<const void*, int> dStatuses;
    bool dragForced = false;
    int dragResult = 0;
    bool failManagerAllocation = false;
    bool failEvaluation = false;
    std::string failedCall;  // empty: none
    // Sixteen doubles hold a 4x4 matrix in row order, which is the layout memcpy copies to and
    // from double[4][4].
    std::map<const void*, std::array<double, 16>> gChanges;
};

// A function-local static is built on first use, so callers in other translation units never see
// it before it is constructed.
Controls& Get()
{
    static Controls s_controls;
    return s_controls;
}

std::atomic<int> s_liveMemories{0};
std::atomic<int> s_wholePartsSolvedAgain{0};

// Returns false on a miss and leaves status untouched, so callers must not read status unless this
// returns true.
bool Lookup(const std::map<const void*, int>& forced, const void* app, int& status)
{
    auto it = forced.find(app);
    if (it == forced.end())
        return false;
    status = it->second;
    return true;
}

}  // namespace

namespace tessik {

// The failure check runs before logging and clears the name before throwing, so only the next call
// of that name fails and that call is not logged.
void LogCall(const char* name)
{
    if (!Get().failedCall.empty() && Get().failedCall == name) {
        Get().failedCall.clear();
        throw std::bad_alloc();
    }
    if (Get().logOn)
        Get().log.emplace_back(name);
}

bool CallLogOn() { return Get().logOn; }

bool ForcedGStatus(const void* app, int& status) { return Lookup(Get().gStatuses, app, status); }
bool ForcedDStatus(const void* app, int& status) { return Lookup(Get().dStatuses, app, status); }

bool AnyForcedStatuses() { return !Get().gStatuses.empty() || !Get().dStatuses.empty(); }

// Clears both maps at once, so every forced status goes even if only some were read.
void UseUpForcedStatuses()
{
    Get().gStatuses.clear();
    Get().dStatuses.clear();
}

// One-shot: the flag is dropped as the result is handed out, and the next call returns false.
bool TakeForcedDragResult(int& result)
{
    if (!Get().dragForced)
        return false;
    Get().dragForced = false;
    result = Get().dragResult;
    return true;
}

// This one is not consumed: the same matrix comes back on every call until ResetControls.
bool ForcedGChange(const void* app, double matrix[4][4])
{
    auto it = Get().gChanges.find(app);
    if (it == Get().gChanges.end())
        return false;
    std::memcpy(matrix, it->second.data(), sizeof(double) * 16);
    return true;
}

// Read-then-clear, so one FailNextManagerAllocation fails exactly one allocation.
bool TakeFailedManagerAllocation()
{
    const bool fail = Get().failManagerAllocation;
    Get().failManagerAllocation = false;
    return fail;
}

bool TakeFailedEvaluation()
{
    const bool fail = Get().failEvaluation;
    Get().failEvaluation = false;
    return fail;
}

// Callers pass +1 on making a memory and -1 on letting one go, so LiveComponentMemories is 0 once
// all are released.
void CountComponentMemory(int delta) { s_liveMemories += delta; }
void CountWholePartSolvedAgain() { ++s_wholePartsSolvedAgain; }

}  // namespace tessik

namespace tessik_test {

int LiveComponentMemories() { return s_liveMemories; }
int WholePartsSolvedAgain() { return s_wholePartsSolvedAgain; }

void FailNextManagerAllocation() { Get().failManagerAllocation = true; }
void FailNextEvaluation() { Get().failEvaluation = true; }
// Compared by exact string with the name given to LogCall.
void FailNextCall(const std::string& name) { Get().failedCall = name; }

void EnableCallLog(bool on) { Get().logOn = on; }
void ClearCallLog() { Get().log.clear(); }
// Returns a copy, so later calls don't change what a test already holds.
std::vector<std::string> CallLog() { return Get().log; }
int CallCount(const std::string& name)
{
    return static_cast<int>(std::count(Get().log.begin(), Get().log.end(), name));
}
void ForceGNodeStatus(const void* app, int status) { Get().gStatuses[app] = status; }
void ForceDNodeStatus(const void* app, int status) { Get().dStatuses[app] = status; }
// operator[] makes the entry if it is absent and then overwrites all 16 values.
void ForceGNodeChange(const void* app, const double matrix[4][4])
{
    std::memcpy(Get().gChanges[app].data(), matrix, sizeof(double) * 16);
}
void ForceDragResult(int result)
{
    Get().dragForced = true;
    Get().dragResult = result;
}
// logOn and the two counters are kept, so logging stays on and the counts keep adding up across
// resets.
void ResetControls()
{
    Get().log.clear();
    Get().gStatuses.clear();
    Get().dStatuses.clear();
    Get().dragForced = false;
    Get().failManagerAllocation = false;
    Get().failEvaluation = false;
    Get().failedCall.clear();
    Get().gChanges.clear();
}

}  // namespace tessik_test
