/*
 * Pastes a tool body onto a target, uniting or cutting it, with the tool optionally placed first,
 * and refuses a paste that leaves the target as it was. PasteBody runs one PasteStep and finishes
 * the result. When reblending is asked and the paste changed blend faces of the target, that
 * result is dropped and PasteReblending starts again from the target: it heals the blend faces
 * away, pastes onto the healed body and makes the blends again. Each path keeps one history from
 * the target and one from the tool as given, and records the tool's into the result as derived.
 */
#include "engine/BodyPaste.h"

#include "engine/BlendOps.h"
#include "engine/BooleanStep.h"
#include "engine/FaceDelete.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <TopTools_ListOfShape.hxx>

#include <cmath>
#include <string>
#include <vector>

namespace hxr::engine {

namespace {

// One Boolean step: the tool, placed when a placement is given, united with `shape` or cut
// from it, then faces and edges on one surface or curve merged. `history` runs from `shape`
// to `out`, `toolHistory` from the tool as given.
int PasteStep(const TopoDS_Shape& shape, const TopoDS_Shape& tool, PasteType type,
              const gp_Trsf* placement, TopoDS_Shape& out, BRepTools_History& history,
              BRepTools_History& toolHistory, Why& detail)
{
    TopTools_ListOfShape toolList;
    toolList.Append(tool);
    // Without a placement the tool goes into the Boolean as given; with one, a transformed copy is
    // used and `placing` maps the tool's subshapes to the placed ones.
    TopoDS_Shape placed = tool;
    BRepTools_History placing;
    if (placement != nullptr) {
        BRepBuilderAPI_Transform transform(tool, *placement, true);
        placed = transform.Shape();
        placing = BRepTools_History(toolList, transform);
    }

    TopTools_ListOfShape tools;
    tools.Append(placed);
    // Add unites the tool with the shape; every other paste type cuts it.
    if (!UniteOrCut(shape, tools, type == PasteType::PasteTypeAdd, out, history)) {
        detail = Reason::ReasonBooleanFailed;
        return ErrorAlgorithmFailed;
    }
    // Chaining `placing` ahead of the Boolean's history makes `toolHistory` run from the tool as
    // given, not from its placed copy.
    if (placement != nullptr) {
        placing.Merge(history);
        toolHistory = placing;
    } else {
        toolHistory = history;
    }
    return ErrorNone;
}

// The blends of the target whose faces the paste changed.
std::vector<BlendInfo> BlendsCutInto(const TopoDS_Shape& target, const History& history)
{
    std::vector<BlendInfo> blends;
    for (const EntityOutcome& outcome : history.faces) {
        // Only faces the paste touched are tested, so blends away from the tool are left alone.
        if (outcome.fate == Fate::FateUnchanged)
            continue;
        BlendInfo info;
        Why why;
        if (IdentifyBlend(target, outcome.source, {}, info, why))
            blends.push_back(info);
    }
    return blends;
}

// Takes the blends off, pastes, and makes the blends again on the pasted body.
Result PasteReblending(const TopoDS_Shape& target, const TopoDS_Shape& tool, PasteType type,
                       const gp_Trsf* placement, const std::vector<BlendInfo>& blends)
{
    std::vector<TopoDS_Shape> faces;
    for (const BlendInfo& blend : blends)
        faces.push_back(blend.face);
    Why why;
    TopoDS_Shape shape;
    BRepTools_History history;
    // The blend faces come off first; `history` runs from the target to the healed body.
    int error = RemoveFacesByHealing(target, faces, shape, history, why);
    if (error != ErrorNone)
        return Result::Failure(error, why);
    TopoDS_Shape pasted;
    BRepTools_History step, toolHistory;
    error = PasteStep(shape, tool, type, placement, pasted, step, toolHistory, why);
    if (error != ErrorNone)
        return Result::Failure(error, why);
    // The Boolean's history is chained after the healing's, so it runs from the target through the
    // healing to the pasted body.
    history = ComposeHistories(target, history, step);
    std::vector<std::vector<TopoDS_Shape>> newFaces;
    BRepTools_History blending;
    error = BlendSupports(target, pasted, history, blends, std::vector<double>(blends.size(), 0.0),
                          newFaces, why, nullptr, &blending, &tool);
    if (error != ErrorNone)
        return Result::Failure(error, why);
    // The tool's history is carried through the reblending so that it reaches the final shape.
    toolHistory = ComposeHistories(tool, toolHistory, blending);
    Result result = FinishOperation(target, pasted, history);
    if (!result.ok)
        return result;
    RelinkBlends(result.history, blends, newFaces);
    RecordDerived(tool, result.shape, toolHistory, result.history);
    return result;
}

}  // namespace

Result PasteBody(const TopoDS_Shape& target, const TopoDS_Shape& tool, PasteType type,
                 const gp_Trsf* placement, bool reblend)
{
    if (target.IsNull() || tool.IsNull())
        return Result::Failure(ErrorBadArgument, Reason::ReasonNoBody);
    return GuardOperation([&]() -> Result {
        Why why;
        TopoDS_Shape pasted;
        BRepTools_History history, toolHistory;
        if (int error = PasteStep(target, tool, type, placement, pasted, history, toolHistory, why))
            return Result::Failure(error, why);
        Result result = FinishOperation(target, pasted, history);
        if (!result.ok)
            return result;
        // No change needs both conditions: the volume differs by at most 1e-9 relative to the
        // target's volume, or absolutely below a volume of 1 (1e-6 for a volume of 1000), and
        // every face in the history is unchanged.
        const double before = VolumeOf(target), after = VolumeOf(result.shape);
        if (std::abs(after - before) <= 1e-9 * std::max(1.0, std::abs(before)) &&
            result.history.CountFaces(Fate::FateUnchanged) ==
                static_cast<int>(result.history.faces.size())) {
            return Result::Failure(ErrorNoChange, Reason::ReasonToolLeavesTarget);
        }
        // With blends among the changed faces, the finished result is dropped and the paste is
        // made again from the target with the blends taken off first.
        if (reblend) {
            const std::vector<BlendInfo> blends = BlendsCutInto(target, result.history);
            if (!blends.empty())
                return PasteReblending(target, tool, type, placement, blends);
        }
        RecordDerived(tool, result.shape, toolHistory, result.history);
        return result;
    });
}

}  // namespace hxr::engine
