/*
 * Entry points for interactive drags on an interaction, each registered as a replayable call and
 * run through Call, which hands the interaction and the arguments' values to a lambda working on a
 * temporary OperationControl over it. Two option pairs set and read exact dragging and the step
 * face type straight on the Interaction. The drags come as start, step and end entries for a
 * relation value, a line, a plane and a transform. Starts and ends go through DragCall, where the
 * method's return is the status, while steps go through StepCall, which returns the UpdateStatus
 * and lets the method write the status itself. The linear and planar steps share one position-step
 * method, and the three transform starts share one step and one end.
 */
#include "api/edits/QelDragApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Interaction.h"
#include "update/pass/OperationControl.h"

namespace QEL {

namespace {

// A drag that makes no update: the interaction's method is its result.
template <typename... Args, typename Method>
void DragCall(const ApiCallProperties& call, int interaction, ResultType* result, Method method,
              Args... args)
{
    // The argument wrappers are moved into Call, and their values reach the member pointer in the
    // order given, so the order of Args must match the method's parameters.
    Call(call, interaction, result, std::move(args)...)
        .Run([method](Interaction* target, ResultType& status, auto... values) {
            // The OperationControl is a temporary over the target for this one call; the method's
            // return becomes the call's status.
            status = (OperationControl(target).*method)(values...);
        });
}

// A step: the update's status is returned and its result becomes the call's.
template <typename Arg, typename Method>
UpdateStatus StepCall(const ApiCallProperties& call, int interaction, ResultType* result,
                      Method method, Arg arg)
{
    // Call<UpdateStatus> makes the lambda's return the entry's return, so the step's update status
    // reaches the caller while the ResultType goes out through result.
    return Call<UpdateStatus>(call, interaction, result, std::move(arg))
        .Run([method](Interaction* target, ResultType& status, auto value) {
            // Status is passed by reference as the method's last argument, so the method sets the
            // call's result itself instead of it being assigned from a return value.
            return (OperationControl(target).*method)(value, status);
        });
}

}  // namespace

// Defines the row s_OptionSetExactDragging used below; flag 0 carries neither ApiCallQuery, which
// the getters use, nor ApiCallTracked, which the step entries use.
QEL_API_REPLAYABLE_CALL(OptionSetExactDragging, 0);
void OptionSetExactDragging(int interaction, bool exactDragging, ResultType* result)
{
    Call(s_OptionSetExactDragging, interaction, result, BoolArg(exactDragging, "exactDragging"))
        .Run([](Interaction* target, ResultType& status, bool on) {
            // Works on the Interaction directly, without an OperationControl.
            status = target->SetExactDragging(on);
        });
}

QEL_API_REPLAYABLE_CALL(OptionGetExactDragging, ApiCallQuery);
bool OptionGetExactDragging(int interaction, ResultType* result)
{
    return Call<bool>(s_OptionGetExactDragging, interaction, result)
        .Run([](Interaction* target, ResultType&) { return target->GetExactDragging(); });
}

QEL_API_REPLAYABLE_CALL(OptionSetStepFaceTypeDragging, 0);
void OptionSetStepFaceTypeDragging(int interaction, StepFaceType stepFaceType, ResultType* result)
{
    EnumArg<StepFaceType> type(stepFaceType, "StepFaceType");
    // CheckArgStepFaceType is attached as the enum argument's check, so the value's validation
    // belongs to the argument and not to SetStepFaceType.
    type.check = CheckArgStepFaceType;
    Call(s_OptionSetStepFaceTypeDragging, interaction, result, type)
        .Run([](Interaction* target, ResultType& status, StepFaceType to) {
            status = target->SetStepFaceType(to);
        });
}

QEL_API_REPLAYABLE_CALL(OptionGetStepFaceTypeDragging, ApiCallQuery);
StepFaceType OptionGetStepFaceTypeDragging(int interaction, ResultType* result)
{
    return Call<StepFaceType>(s_OptionGetStepFaceTypeDragging, interaction, result)
        .Run([](Interaction* target, ResultType&) { return target->GetStepFaceType(); });
}

QEL_API_REPLAYABLE_CALL(DragRelationValueStart, 0);
void DragRelationValueStart(int interaction, int relation, ResultType* result)
{
    DragCall(s_DragRelationValueStart, interaction, result,
             &OperationControl::DragRelationValueStart, RelationArg(relation, "relation"));
}

// Tracked, unlike the start and end rows, and the only kind here that returns an UpdateStatus.
QEL_API_REPLAYABLE_CALL(DragRelationValue, ApiCallTracked);
UpdateStatus DragRelationValue(int interaction, double value, ResultType* result)
{
    return StepCall(s_DragRelationValue, interaction, result, &OperationControl::DragRelationValue,
                    DoubleArg(value, "value"));
}

QEL_API_REPLAYABLE_CALL(DragRelationValueEnd, 0);
void DragRelationValueEnd(int interaction, ResultType* result)
{
    DragCall(s_DragRelationValueEnd, interaction, result, &OperationControl::DragRelationValueEnd);
}

QEL_API_REPLAYABLE_CALL(DragLinearStart, 0);
void DragLinearStart(int interaction, double linePos[3], double lineDir[3], double startPos[3],
                     ResultType* result)
{
    DragCall(s_DragLinearStart, interaction, result, &OperationControl::DragLinearStart,
             DoublesAt(linePos, 3, "linePos"), DoublesAt(lineDir, 3, "lineDir"),
             DoublesAt(startPos, 3, "startPos"));
}

QEL_API_REPLAYABLE_CALL(DragLinearStep, ApiCallTracked);
UpdateStatus DragLinearStep(int interaction, double posOnLine[3], ResultType* result)
{
    // Same DragPositionStep as DragPlanarStep; the two entries differ only in their row and the
    // argument's name.
    return StepCall(s_DragLinearStep, interaction, result, &OperationControl::DragPositionStep,
                    DoublesAt(posOnLine, 3, "posOnLine"));
}

QEL_API_REPLAYABLE_CALL(DragLinearEnd, 0);
void DragLinearEnd(int interaction, ResultType* result)
{
    DragCall(s_DragLinearEnd, interaction, result, &OperationControl::DragLinearEnd);
}

QEL_API_REPLAYABLE_CALL(DragPlanarStart, 0);
void DragPlanarStart(int interaction, double planePos[3], double planeDir[3], double startPos[3],
                     ResultType* result)
{
    DragCall(s_DragPlanarStart, interaction, result, &OperationControl::DragPlanarStart,
             DoublesAt(planePos, 3, "planePos"), DoublesAt(planeDir, 3, "planeDir"),
             DoublesAt(startPos, 3, "startPos"));
}

QEL_API_REPLAYABLE_CALL(DragPlanarStep, ApiCallTracked);
UpdateStatus DragPlanarStep(int interaction, double posOnPlane[3], ResultType* result)
{
    return StepCall(s_DragPlanarStep, interaction, result, &OperationControl::DragPositionStep,
                    DoublesAt(posOnPlane, 3, "posOnPlane"));
}

QEL_API_REPLAYABLE_CALL(DragPlanarEnd, 0);
void DragPlanarEnd(int interaction, ResultType* result)
{
    DragCall(s_DragPlanarEnd, interaction, result, &OperationControl::DragPlanarEnd);
}

QEL_API_REPLAYABLE_CALL(DragByGeneralTransformStart, 0);
void DragByGeneralTransformStart(int interaction, ResultType* result)
{
    DragCall(s_DragByGeneralTransformStart, interaction, result,
             &OperationControl::DragByGeneralTransformStart);
}

QEL_API_REPLAYABLE_CALL(DragByTranslateTransformStart, 0);
void DragByTranslateTransformStart(int interaction, ResultType* result)
{
    DragCall(s_DragByTranslateTransformStart, interaction, result,
             &OperationControl::DragByTranslateTransformStart);
}

QEL_API_REPLAYABLE_CALL(DragByRotateTransformStart, 0);
void DragByRotateTransformStart(int interaction, int axis, ResultType* result)
{
    // ReferenceArg turns the axis tag into the Reference* the Run lambda receives; the extra
    // Checks lambda gives CheckDragRotateAxisArgument the target as well, so the axis is checked
    // against this interaction.
    Call(s_DragByRotateTransformStart, interaction, result, ReferenceArg(axis, "axis"))
        .Checks([axis](Interaction* target) { return CheckDragRotateAxisArgument(axis, target); })
        .Run([](Interaction* target, ResultType& status, Reference* found) {
            status = OperationControl(target).DragByRotateTransformStart(found);
        });
}

QEL_API_REPLAYABLE_CALL(DragByTransformStep, ApiCallTracked);
UpdateStatus DragByTransformStep(int interaction, double transform[4][4], ResultType* result)
{
    // One step and one end serve all three transform starts: general, translate and rotate.
    return StepCall(s_DragByTransformStep, interaction, result,
                    &OperationControl::DragByTransformStep, TransformArg(transform, "transform"));
}

QEL_API_REPLAYABLE_CALL(DragByTransformEnd, 0);
void DragByTransformEnd(int interaction, ResultType* result)
{
    DragCall(s_DragByTransformEnd, interaction, result, &OperationControl::DragByTransformEnd);
}

}  // namespace QEL
