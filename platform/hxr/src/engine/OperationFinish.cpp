// The common end of an operation (its history recorded, its result checked, success or
// failure) and the guard that turns a library exception into an engine error.
#include "engine/ShapeChecks.h"

#include "engine/CallLimit.h"
#include "engine/HistoryRecorder.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/TouchedCheck.h"

#include <Standard_Failure.hxx>

#include <exception>
#include <utility>
#include <vector>

namespace hxr::engine {

namespace {

Result Finish(const TopoDS_Shape& input, History history, const TopoDS_Shape& output, bool reshape,
              const RebuiltWires* rebuilt = nullptr)
{
    Why detail;
    const bool reshaped = reshape && !output.IsNull() && KeepsTopology(history);
    int error = reshaped ? CheckReshapedFaces(history, detail, rebuilt)
                         : CheckChangedShape(output, history, detail, rebuilt, &input);
    // The quick checks above refuse most faults at their cost; what passes them is held to the
    // library's full check wherever it changed before it may count as made (the reshape check
    // having judged the faces' wires against one another).
    if (error == ErrorNone)
        error = CheckTouched(output, history, detail, reshaped);
    if (error != ErrorNone)
        return Result::Failure(error, detail);
    Result result;
    result.history = std::move(history);
    result.ok = true;
    result.shape = output;
    return result;
}

}  // namespace

Result FinishOperation(const TopoDS_Shape& input, const TopoDS_Shape& output,
                       const BRepTools_History& history, const FaceJudge& sameFace,
                       const RebuiltWires* rebuilt)
{
    return Finish(input, RecordHistory(input, output, history, sameFace), output, false, rebuilt);
}

Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const BRepTools_History& history, const FaceJudge& sameFace)
{
    return Finish(input, RecordHistory(input, output, history, sameFace), output, true);
}

Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const std::vector<Replacement>& replaced, const FaceJudge& sameFace,
                     const RebuiltWires* rebuilt, const EdgeVerdicts* compared)
{
    return Finish(input, RecordReplacements(input, replaced, sameFace, compared), output, true,
                  rebuilt);
}

Result GuardOperation(const std::function<Result()>& body)
{
    try {
        Result result = body();
        if (!result.ok && PastLimit()) {
            result.why = Why(Reason::ReasonStoppedAtLimit).Because(std::move(result.why));
            result.detail = result.why.Text();
        }
        return result;
    } catch (const Standard_Failure& failure) {
        return Result::Failure(
            ErrorAlgorithmFailed,
            Why(Reason::ReasonGeometricException,
                {std::string(failure.DynamicType()->Name()) + ": " + failure.GetMessageString()}));
    } catch (const std::exception& failure) {
        return Result::Failure(ErrorAlgorithmFailed,
                               Why(Reason::ReasonExceptionInStep, {failure.what()}));
    }
}

}  // namespace hxr::engine
