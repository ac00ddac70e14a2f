/*
 * Wraps the library's Booleans: RunBoolean builds a fuse, cut or common of one argument shape
 * against a list of tools, and UniteOrCut follows a fuse or cut with a face-unifying pass whose
 * history it merges into the Boolean's.
 */
#include "engine/BooleanStep.h"

#include "engine/CallLimit.h"
#include "engine/ShapeChecks.h"
#include "engine/UnstoppableSteps.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>

#include <memory>
#include <string>

namespace hxr::engine {

bool RunBoolean(BooleanKind kind, const TopoDS_Shape& shape, const TopTools_ListOfShape& tools,
                TopoDS_Shape& out, BRepTools_History& history)
{
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    // Any kind other than Unite or Cut builds a common.
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> boolean;
    if (kind == BooleanKind::Unite) {
        boolean = std::make_unique<BRepAlgoAPI_Fuse>();
    } else if (kind == BooleanKind::Cut) {
        boolean = std::make_unique<BRepAlgoAPI_Cut>();
    } else {
        boolean = std::make_unique<BRepAlgoAPI_Common>();
    }
    boolean->SetArguments(arguments);
    boolean->SetTools(tools);
    boolean->SetRunParallel(false);
    // Non-destructive keeps the inputs unmodified, and the filled history is what the caller
    // receives.
    boolean->SetNonDestructive(true);
    boolean->SetToFillHistory(true);
    // The range from LongStep lets a running call's time limit, sized by the shape's face count,
    // stop the build.
    boolean->Build(LongStep(shape));
    if (!boolean->IsDone() || boolean->HasErrors() || !Made(boolean->Shape()))
        return false;
    history = *boolean->History();
    out = boolean->Shape();
    return true;
}

bool UniteOrCut(const TopoDS_Shape& shape, const TopTools_ListOfShape& tools, bool unite,
                TopoDS_Shape& out, BRepTools_History& history)
{
    TopoDS_Shape made;
    if (!RunBoolean(unite ? BooleanKind::Unite : BooleanKind::Cut, shape, tools, made, history))
        return false;
    // Unifying faces takes no range (UnstoppableSteps.h).
    Why detail;
    UnstoppableProduct joined;
    if (!UnifyWithinLimit(made, joined, detail))
        return false;
    if (!Made(joined.shape))
        return false;
    // Merging extends the history so it runs from the inputs to the unified shape.
    history.Merge(joined.history);
    out = joined.shape;
    return true;
}

}  // namespace hxr::engine
