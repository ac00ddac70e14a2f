/*
 * Runs one public API call through a fixed frame. A guard supplies the initial result and decides
 * whether the call is journalled, and the begin and name records are written first. ProtectedSteps
 * then runs under fault recovery: it journals inputs, runs requirements, checks and effect, and
 * journals outputs. Afterwards the interaction's call count is released if it still exists, and
 * the result is stored and journalled. An unhandled fault clears every interaction and closes the
 * journal.
 */
#include "core/frame/ApiCall.h"

#include "core/journal/JournalWriter.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/tracking/TrackingManager.h"

namespace QEL {
namespace {

// One-shot fault hook set by SetApiCallFaultForTest and consumed by the next protected run.
void (*s_faultForTest)() = nullptr;

// The steps that run under the call's recovery point. A fault anywhere in them skips the
// rest: no outputs are journalled and the tracking mark of the call stays.
struct ProtectedSteps {
    const ApiCallProperties& call;
    const ApiCallParts& parts;
    ApiCallGuard& guard;
    Interaction* interaction;
    ResultType& result;

    void operator()()
    {
        TrackingManager* tracking = interaction ? interaction->GetTrackingManager() : nullptr;
        if (tracking)
            tracking->BeginCall(call.ClearsTrackingData(), call.IsTracked());

        JournalArguments& journal = guard.Journal();
        const bool journalling = guard.IsJournalling();
        if (journalling) {
            journal.SetArgTypeInput();
            if (call.NeedsInteraction())
                journal.WriteJournalArgInteractionTag(*guard.GetInteractionTag(),
                                                      call.interactionArgName);
            if (parts.inputs)
                parts.inputs(journal);
            journal.ClearArgType();
        }
        // Fires after the inputs are journalled, so a test sees a recorded call with no outputs.
        // The hook is cleared before the call so that a fault which never returns does not fire
        // again.
        if (void (*fault)() = s_faultForTest) {
            s_faultForTest = nullptr;
            fault();
        }
        // A required interaction that was not found stops here, before the later steps dereference
        // it; no outputs are journalled.
        if (call.NeedsInteraction() && !interaction) {
            result = ResultTypeBadArgument;
            return;
        }
        // A running update sets a failure without returning, so the later stages are skipped by
        // their result checks while outputs are still journalled and tracking still ends.
        if (call.WaitsForUpdate() && interaction->IsUpdateRunning())
            result = ResultTypeDragActive;
        // Each stage runs only while the result is still Ok, so the first failure wins; checks
        // also need the interaction to ask for argument checking.
        if (result == ResultTypeOk && parts.requirements)
            result = parts.requirements(interaction);
        if (result == ResultTypeOk && interaction && interaction->GetCheckArguments() &&
            parts.checks)
            result = parts.checks(interaction);
        // The effect gets the result by reference and may store its own failure, which is then
        // journalled like any other.
        if (result == ResultTypeOk && parts.effect)
            parts.effect(interaction, result);
        if (journalling) {
            journal.SetArgTypeOutput();
            if (parts.outputs)
                parts.outputs(journal);
            journal.ClearArgType();
            if (parts.returnValue)
                parts.returnValue(journal);
        }
        if (tracking && call.IsTracked())
            tracking->EndCall();
    }
};

}  // namespace

ResultType RunApiCallFrame(const ApiCallProperties& call, const int* interactionTag,
                           ResultType* result, const ApiCallParts& parts)
{
    ClearResult(result);
    ResultType local = ResultTypeOk;
    {
        ApiCallGuard guard(interactionTag, call.IsJournallable(), call.IsQuery(), call.name);
        JournalArguments& journal = guard.Journal();
        if (guard.IsJournalling()) {
            journal.WriteJournalFunctionBegin();
            journal.WriteJournalFunctionName(call.name);
        }
        // A failing initial result skips the steps entirely, yet it is still stored and journalled
        // below.
        local = guard.GetInitialResult();
        if (local == ResultTypeOk) {
            Interaction* interaction = call.NeedsInteraction() && interactionTag
                                           ? FindInteraction(*interactionTag)
                                           : nullptr;
            // Counted outside the recovery point, which a fault jumps past; the interaction is
            // found again afterwards, as the call may have destroyed it.
            if (interaction)
                interaction->EnterCall();
            ProtectedSteps steps{call, parts, guard, interaction, local};
            if (!RunWithFaultRecovery(steps))
                local = ResultTypeUnhandledException;
            // Leaves only if the same pointer is still registered under the tag, so an interaction
            // destroyed by the call is never touched.
            if (interaction && FindInteraction(*interactionTag) == interaction)
                interaction->LeaveCall();
        }
        if (local == ResultTypeUnhandledException)
            TagManager::ClearInteractions();
        SetResult(result, local);
        // The journal is checked again because it may have closed while the call ran.
        if (guard.IsJournalling() && IsJournalOpen()) {
            journal.ClearArgType();
            journal.WriteJournalArgResultType(local);
            journal.WriteJournalFunctionEnd();
        }
        // The registry is gone, so later records could not be replayed against what came
        // before: the journal ends here even when this call itself was not journalled.
        if (local == ResultTypeUnhandledException && IsJournalOpen())
            CloseJournal();
    }
    return local;
}

// Returns the first non-Ok result in list order, or Ok for an empty list; {Ok, BadArgument,
// DragActive} gives BadArgument.
ResultType FirstFailure(std::initializer_list<ResultType> results)
{
    for (ResultType result : results)
        if (result != ResultTypeOk)
            return result;
    return ResultTypeOk;
}

void SetApiCallFaultForTest(void (*fault)()) { s_faultForTest = fault; }

}  // namespace QEL
