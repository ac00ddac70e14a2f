/*
 * Exported calls that act on one interaction given by its tag: creating and destroying it, reading
 * and setting its options, updating it, comparing two interactions and handing out entity ids.
 * Each call passes its properties record, the tag, the result pointer and its named arguments to
 * Call, or to ProcessCall when no tag exists yet. Run then hands the body the resolved
 * Interaction, a status to set and the argument values. SetFlagCall and GetOptionCall hold the
 * shared shape of the boolean setters and the option getters.
 */
#include "core/calls/QelInteractionApi.h"

#include "core/frame/ApiArguments.h"
#include "core/frame/ApiCallTable.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Interaction.h"

namespace QEL {
namespace {

// A boolean option of the interaction: the setter answers the call's result, or none.
template <typename Set>
void SetFlagCall(const ApiCallProperties& call, int interaction, bool flag, const char* name,
                 Set set, ResultType* result)
{
    // BoolArg carries the flag with its parameter name into the frame, which passes the value back
    // to the body as to.
    Call(call, interaction, result, BoolArg(flag, name))
        .Run([set](Interaction* target, ResultType& status, bool to) {
            // The check is made at compile time on the setter's return type. A setter that returns
            // ResultType decides the call's status. Any other setter is only called, and status
            // stays as the frame gave it.
            if constexpr (std::is_same<decltype((target->*set)(to)), ResultType>::value)
                status = (target->*set)(to);
            else
                (target->*set)(to);
        });
}

// Value is deduced from the getter, so it is double for GetModellingTolerance and bool for the
// flag getters.
template <typename Value>
Value GetOptionCall(const ApiCallProperties& call, int interaction,
                    Value (Interaction::*get)() const, ResultType* result)
{
    // The getter's result becomes the call's return value. The body never writes status.
    return Call<Value>(call, interaction, result).Run([get](Interaction* target, ResultType&) {
        return (target->*get)();
    });
}

}  // namespace

QEL_CORE_REPLAYABLE_CALL(CreateInteraction, ApiCallProcessWide);
int CreateInteraction(ResultType* result)
{
    // There is no tag yet, so the call goes through ProcessCall, and ReturnsTag marks the int it
    // returns as an interaction tag.
    return ProcessCall<int>(s_CreateInteraction, result)
        .ReturnsTag("InteractionTag")
        .Run([](Interaction*, ResultType& status) {
            // CheckNewInteractionAllowed decides the status, and the interaction is only built
            // when it answers ResultTypeOk.
            status = Interaction::CheckNewInteractionAllowed();
            // A refused creation returns 0 rather than a tag, and the status says why.
            return status == ResultTypeOk ? (new Interaction(CreateTypeLive))->GetTag() : 0;
        });
}

QEL_CORE_REPLAYABLE_CALL(DestroyInteraction, 0);
void DestroyInteraction(int interaction, ResultType* result)
{
    Call(s_DestroyInteraction, interaction, result)
        .Run([](Interaction* target, ResultType& status) {
            // From inside a callback of a call on the interaction, that call still runs in it.
            if (target->IsInNestedCall())
                status = ResultTypeDragActive;
            else
                target->Destroy();
        });
}

QEL_CORE_REPLAYABLE_CALL(OptionSetModellingTolerance, 0);
void OptionSetModellingTolerance(int interaction, double modellingTolerance, ResultType* result)
{
    // The tolerance is not checked here. SetModellingTolerance's own answer becomes the call's
    // status.
    Call(s_OptionSetModellingTolerance, interaction, result,
         DoubleArg(modellingTolerance, "modellingTolerance"))
        .Run([](Interaction* target, ResultType& status, double to) {
            status = target->SetModellingTolerance(to);
        });
}

QEL_CORE_REPLAYABLE_CALL(OptionGetModellingTolerance, ApiCallQuery);
double OptionGetModellingTolerance(int interaction, ResultType* result)
{
    return GetOptionCall(s_OptionGetModellingTolerance, interaction,
                         &Interaction::GetModellingTolerance, result);
}

QEL_CORE_REPLAYABLE_CALL(Update, ApiCallTracked);
UpdateStatus Update(int interaction, ResultType* result)
{
    return Call<UpdateStatus>(s_Update, interaction, result)
        .Run([](Interaction* target, ResultType& status) {
            // While a solver operation is current, the update is refused with ResultTypeDragActive
            // and never reaches Interaction::Update.
            if (target->GetCurrentSolverOperation()) {
                status = ResultTypeDragActive;
                return UpdateUnknown;
            }
            // Both refusal paths return UpdateUnknown, but the status differs. It is DragActive
            // for a running operation and Fail for an update that itself answers UpdateUnknown.
            const UpdateStatus update = target->Update(nullptr);
            if (update == UpdateUnknown)
                status = ResultTypeFail;
            return update;
        });
}

// The tag the frame resolves is named interaction1. The second interaction arrives as a plain
// argument.
QEL_API_CALL_NAMED_TAG(DebugCompareInteractions, ApiCallQuery | ApiCallReplayable, "interaction1");
bool DebugCompareInteractions(int interaction1, int interaction2, bool bodyCompareOnly,
                              ResultType* result)
{
    // CheckArgInteractionTag vets interaction2 as an interaction tag before the body looks it up.
    return Call<bool>(
               s_DebugCompareInteractions, interaction1, result,
               AnyTagArg(interaction2, "interaction2", "InteractionTag", CheckArgInteractionTag),
               BoolArg(bodyCompareOnly, "bodyCompareOnly"))
        .Run([](Interaction* first, ResultType& status, int second, bool bodiesOnly) {
            // Compare receives the status by pointer, so a failed comparison reports through the
            // call's own result.
            return first->Compare(FindInteraction(second), bodiesOnly, &status);
        });
}

QEL_CORE_REPLAYABLE_CALL(OptionSetDelayAddDCalls, 0);
void OptionSetDelayAddDCalls(int interaction, bool delayCall, ResultType* result)
{
    // SetFlagCall decides by the setter's return type whether this option's setter can change the
    // status.
    SetFlagCall(s_OptionSetDelayAddDCalls, interaction, delayCall, "delayCall",
                &Interaction::SetDelayAddDCalls, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionSetAdaptiveLiftMode, 0);
void OptionSetAdaptiveLiftMode(int interaction, bool adaptiveLiftMode, ResultType* result)
{
    SetFlagCall(s_OptionSetAdaptiveLiftMode, interaction, adaptiveLiftMode, "adaptiveLiftMode",
                &Interaction::SetAdaptiveLiftMode, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionGetAdaptiveLiftMode, ApiCallQuery);
bool OptionGetAdaptiveLiftMode(int interaction, ResultType* result)
{
    return GetOptionCall(s_OptionGetAdaptiveLiftMode, interaction,
                         &Interaction::GetAdaptiveLiftMode, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionSetIncludeMutuallyDependentBlends, 0);
void OptionSetIncludeMutuallyDependentBlends(int interaction, bool includeMutuallyDependentBlends,
                                             ResultType* result)
{
    SetFlagCall(s_OptionSetIncludeMutuallyDependentBlends, interaction,
                includeMutuallyDependentBlends, "includeMutuallyDependentBlends",
                &Interaction::SetIncludeMutuallyDependentBlends, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionGetIncludeMutuallyDependentBlends, ApiCallQuery);
bool OptionGetIncludeMutuallyDependentBlends(int interaction, ResultType* result)
{
    return GetOptionCall(s_OptionGetIncludeMutuallyDependentBlends, interaction,
                         &Interaction::GetIncludeMutuallyDependentBlends, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionSetDimensionAnimationForDrag, 0);
void OptionSetDimensionAnimationForDrag(int interaction, bool useAnimationDragging,
                                        ResultType* result)
{
    SetFlagCall(s_OptionSetDimensionAnimationForDrag, interaction, useAnimationDragging,
                "useAnimationDragging", &Interaction::SetDimensionAnimationForDrag, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionGetDimensionAnimationForDrag, ApiCallQuery);
bool OptionGetDimensionAnimationForDrag(int interaction, ResultType* result)
{
    return GetOptionCall(s_OptionGetDimensionAnimationForDrag, interaction,
                         &Interaction::GetDimensionAnimationForDrag, result);
}

// Counts as a query, so a minimised journal leaves it out; the counter is not rolled back.
QEL_API_CALL(GetNextUniqueIdInTheInteraction, ApiCallQuery);
int GetNextUniqueIdInTheInteraction(int interaction, ResultType* result)
{
    return Call<int>(s_GetNextUniqueIdInTheInteraction, interaction, result)
        .Run([](Interaction* target, ResultType&) { return target->NextEntityId(); });
}

// The check-arguments switch itself runs no checks.
QEL_CORE_REPLAYABLE_CALL(OptionSetCheckArguments, ApiCallQuery);
void OptionSetCheckArguments(int interaction, bool checkArguments, ResultType* result)
{
    SetFlagCall(s_OptionSetCheckArguments, interaction, checkArguments, "checkArguments",
                &Interaction::SetCheckArguments, result);
}

QEL_CORE_REPLAYABLE_CALL(OptionGetCheckArguments, ApiCallQuery);
bool OptionGetCheckArguments(int interaction, ResultType* result)
{
    return GetOptionCall(s_OptionGetCheckArguments, interaction, &Interaction::GetCheckArguments,
                         result);
}

}  // namespace QEL
