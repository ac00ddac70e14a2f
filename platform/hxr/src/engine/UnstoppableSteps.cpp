#include "engine/UnstoppableSteps.h"

#include "engine/CallLimit.h"
#include "engine/TrialRun.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <functional>

namespace hxr::engine {
namespace {

// Set by tests: every such step is run apart and stalls there once it has done its work.
bool& StallApart()
{
    static bool s_stall = false;
    return s_stall;
}

// Whether some face of the shape lies on a general surface.
bool HoldsGeneralSurface(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        if (OnGeneralSurface(face.Current()))
            return true;
    }
    return false;
}

// Whether a face beside an edge the blends run along lies on a general surface.
bool BlendsNearGeneralSurfaces(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int contour = 1; contour <= fillet.NbContours(); ++contour) {
        for (int e = 1; e <= fillet.NbEdges(contour); ++e) {
            const TopTools_ListOfShape* faces = edgeFaces.Seek(fillet.Edge(contour, e));
            if (faces == nullptr)
                continue;
            for (TopTools_ListOfShape::Iterator it(*faces); it.More(); it.Next()) {
                if (OnGeneralSurface(it.Value()))
                    return true;
            }
        }
    }
    return false;
}

// Runs `step` on `shape` within the call's limit: apart first where it may not end, where the
// call has spent half its time (a step on plain surfaces, short as it mostly is, could still run
// past the end), or where a test asks it to stall there; and here once it ended there. The trial
// gets half of what the call has left, so that the same step run again here still ends by the
// limit.
bool RunWithinLimit(const TopoDS_Shape& shape, bool mayNotEnd, const std::function<void()>& step,
                    const char* what, std::string& detail)
{
    if (PastLimitFor(shape)) {
        detail = std::string(what) + " was not started: the call is past its limit";
        return false;
    }
    const double left = SecondsLeftFor(shape);
    const bool late = CallRunning() && left < 0.5 * CallLimitFor(shape);
    if (CallRunning() && (mayNotEnd || late || StallApart())) {
        const bool stall = StallApart();
        const Trial trial = TryApart(0.5 * left, [&] {
            step();
            for (volatile bool forever = stall; forever;) {
            }
        });
        if (trial == Trial::PastLimit) {
            StopCall();
            detail = std::string(what) + " ran past the call's limit";
            return false;
        }
        if (trial == Trial::Faulted) {
            detail = std::string(what) + " faulted";
            return false;
        }
    }
    step();
    return true;
}

}  // namespace

bool StallingStepsApart() { return StallApart(); }

bool OnGeneralSurface(const TopoDS_Shape& face)
{
    switch (BRepAdaptor_Surface(TopoDS::Face(face), false).GetType()) {
        case GeomAbs_Plane:
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            return false;
        default:
            return true;
    }
}

bool BuildBlendsWithinLimit(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape,
                            std::string& detail)
{
    const bool mayNotEnd = CallRunning() && BlendsNearGeneralSurfaces(fillet, shape);
    return RunWithinLimit(
        shape, mayNotEnd, [&] { fillet.Build(); }, "the blending", detail);
}

bool UnifyWithinLimit(ShapeUpgrade_UnifySameDomain& unify, const TopoDS_Shape& shape,
                      std::string& detail)
{
    const bool mayNotEnd = CallRunning() && HoldsGeneralSurface(shape);
    return RunWithinLimit(
        shape, mayNotEnd, [&] { unify.Build(); }, "joining faces on one surface", detail);
}

}  // namespace hxr::engine

namespace hxr::test {

void StallStepsApart(bool stall) { hxr::engine::StallApart() = stall; }

}  // namespace hxr::test
