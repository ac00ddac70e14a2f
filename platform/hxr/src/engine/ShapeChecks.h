// Validity checks and small measurements shared by the engine's operations.
#pragma once

#include "engine/EngineResult.h"
#include "engine/HistoryRecorder.h"
#include "engine/ReshapedFaceCheck.h"

#include <Adaptor3d_Surface.hxx>
#include <BRepTools_History.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <string>
#include <vector>

namespace hxr::engine {

// Calls `visit` with each sub-shape of `type` inside `shape`, placed and turned as in the shape,
// in the order an explorer of that type meets them, until `visit` answers false; false then. The
// iterators are made on the way down alone, without an explorer's stack of copied shapes: a walk
// over every edge of a large body pays for each shape copied.
template <typename Visit>
bool ForEachSubShape(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, const Visit& visit)
{
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        const TopoDS_Shape& sub = it.Value();
        if (sub.ShapeType() == type ? !visit(sub)
                                    : sub.ShapeType() < type && !ForEachSubShape(sub, type, visit))
            return false;
    }
    return true;
}

// Volume of the solids of a shape (0 for sheets).
double VolumeOf(const TopoDS_Shape& shape);
// What a face adds to the volume of a solid it bounds, measured from `apex`: the signed volume
// of the cone from the apex to the face, positive where the face turns away from the apex. The
// faces of a closed shell add up to its solid's volume from any one apex, so shares measured
// from one apex may be added and taken away; shares from different apexes may not.
double VolumeShare(const TopoDS_Shape& face, const gp_Pnt& apex);
// What a face adds to the volume of a solid it bounds, from `apex`, as VolumeShare measures it, in
// closed form: for a face on a plane or a cylinder bounded in its parameters by lines (on a plane
// circles too), and on a torus by lines along its parameters. False for any other face, which
// VolumeShare integrates.
bool ClosedFormShare(const TopoDS_Face& face, const gp_Pnt& apex, double& share);
// What a face adds to the volume of a solid it bounds, from `apex`: in closed form where
// ClosedFormShare gives it, as VolumeShare integrates it otherwise.
double FaceShare(const TopoDS_Shape& face, const gp_Pnt& apex);
// Volume of a solid as the sum of what its faces add from one of its vertices: in closed form
// where ClosedFormShare gives it, as VolumeShare integrates it for any other face. Cheaper than
// VolumeOf on a body of such faces, and exact where that integrates.
double VolumeByFaces(const TopoDS_Shape& solid);
// The area of a face on a plane or a cylinder in closed form, where every boundary of its
// parameter domain is a line (or, on a plane, a circle); false for any other face.
bool ClosedFormArea(const TopoDS_Face& face, double& area);
// Whether a face is the ring between two whole circles on its plane, the one running
// anticlockwise round the face's normal (its outer wire) the larger and the other lying clear
// inside it: such a face is sound wherever its wires are sound in the faces they came from, with
// no check of the whole face. False for any other face, which is left to that check.
bool IsClearCircularRing(const TopoDS_Face& face);
// The least of p . `direction` over the points p of the shape's faces: how far the shape reaches
// against the direction. Sought where it can only lie: at a vertex, at an edge's own lowest
// point, or inside a sphere or torus face at the surface's lowest point (inside a face of a
// plane, cylinder or cone, which are ruled, a linear function has no minimum of its own). False
// for curves other than lines and conics, and surfaces other than those.
bool LowestAlong(const TopoDS_Shape& shape, const gp_Dir& direction, double& lowest);
// Total area of the faces of a shape.
double AreaOf(const TopoDS_Shape& shape);
// The outward normal of a planar face, and its plane when asked; false for a face on another
// surface.
bool PlaneNormal(const TopoDS_Face& face, gp_Dir& normal, gp_Pln* plane = nullptr);
// Number of distinct sub-shapes of the type.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type);
// The parameters of a point on an elementary surface (a plane, cylinder, cone, sphere or torus),
// in closed form; false for a surface of another kind.
bool ElementaryParameters(const Adaptor3d_Surface& surface, const gp_Pnt& point, double& u,
                          double& v);
// The smallest side of the shape's bounding box (0 for an empty shape).
double SmallestExtent(const TopoDS_Shape& shape);
// The same of a box already made of the shape.
double SmallestExtent(const Bnd_Box& box);
// True when `sub` is a sub-shape of `body` (orientation ignored).
bool ContainsSubShape(const TopoDS_Shape& body, const TopoDS_Shape& sub);

// Whether two curves of a surface's parameters are one in geometry: the same object, or copies
// whose numbers are the same (lines, circles, ellipses, B-splines). A trimmed curve is taken as
// its basis, whose points it gives over any range, so the caller compares the ranges it uses.
bool SameCurve2d(Handle(Geom2d_Curve) a, Handle(Geom2d_Curve) b);
// Whether `product` is `source` as it was: on the same surface (the very one or one of the same
// geometry), placed and turned alike, bounded by the same curves of that surface (again the very
// ones or alike) over the same ranges, used the same way. Such a face bounds what it bounded and
// adds to a volume what it added.
bool RebuiltAsItWas(const TopoDS_Face& source, const TopoDS_Face& product);
// RebuiltAsItWas, with the curves met in the same order by a walk of each face: what the library
// measures of a face (its area and centre, its bounds in the surface's parameters) it adds up
// edge by edge in that order, so such a face measures as the source did to the last bit.
bool MeasuredAsItWas(const TopoDS_Face& source, const TopoDS_Face& product);
// Checks that every shape of the list is a face of the body; fills `detail` otherwise.
bool AllFacesOfBody(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces, Why& detail);
inline bool AllFacesOfBody(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                           std::string& detail)
{
    return WithReasonText(detail, [&](Why& why) { return AllFacesOfBody(body, faces, why); });
}

// Checks what an operation changed: the faces it modified, split, merged or created
// (with their edges and vertices) must be valid, every shell of a solid closed, and every
// solid of positive volume. Returns ErrorNone, or the error with a reason in `detail`.
// A face that `rebuilt` holds (rebuilt only in some of its wires, as the result has it) is
// checked in those wires alone (CheckRebuiltFaces), so that a face with many holes is not
// searched for all of them.
// With `input` given, the solids are checked against it (CheckSolidsAgainst).
int CheckChangedShape(const TopoDS_Shape& result, const History& history, Why& detail,
                      const RebuiltWires* rebuilt = nullptr, const TopoDS_Shape* input = nullptr);

// Whether the shell is closed as the geometry library's check of a shell finds it, from one walk
// over its faces' edges where that settles it (the common case) and by the library's check where
// not.
bool ShellClosed(const TopoDS_Shell& shell);

// Checks every solid of a shape: each of its shells closed and its volume positive.
// Returns ErrorNone, or the error with a reason in `detail`.
int CheckSolids(const TopoDS_Shape& shape, Why& detail);

// As CheckSolids for a shape made from `input`, a solid of positive volume: when both are one
// solid, the volume is not measured over the whole result but found as the input's changed by
// the faces the result does not share with it (same face, same place, same side out). The faces
// both have add the same to both volumes, so that change is exact; one that adds material leaves
// the volume positive, and one that takes material away is measured in full unless the input's
// volume is known from an earlier check (measured, or found so from one measured).
int CheckSolidsAgainst(const TopoDS_Shape& input, const TopoDS_Shape& result, Why& detail);

// The common end of an operation: records the history from `input` to `output` (the faces
// judged by `sameFace` when given), checks the output and gives the success or failure result.
// `rebuilt` as for CheckChangedShape.
Result FinishOperation(const TopoDS_Shape& input, const TopoDS_Shape& output,
                       const BRepTools_History& history, const FaceJudge& sameFace = nullptr,
                       const RebuiltWires* rebuilt = nullptr);

// As FinishOperation for a change that only gives faces new surfaces and re-intersects
// their neighbours: when the history keeps the topology, only the changed faces with their
// changed edges and vertices are checked (CheckReshapedFaces); otherwise everything is.
Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const BRepTools_History& history, const FaceJudge& sameFace);

// As FinishReshape for a change that names each entity it replaced with what replaced it
// (RecordReplacements, with the edges `sameFace` compared): its history lists those alone, and
// only they are checked.
Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const std::vector<Replacement>& replaced, const FaceJudge& sameFace,
                     const RebuiltWires* rebuilt, const EdgeVerdicts* compared = nullptr);

// Whether a shape an offset, Boolean or healing step of the geometry library handed back
// can be used: it is not null. Every such step's shape passes here before anything reads it,
// so that a test can make any one of them come back empty (hxr::test::EmptyNthShape).
bool Made(const TopoDS_Shape& shape);
// Forgets an empty shape asked for by a test that has not come yet.
void ForgetEmptyShape();
// Whether a test waits for an empty shape (hxr::test::EmptyNthShape): the steps it counts are
// made in this process then, where it can give one.
bool EmptyShapeAwaited();

// Runs an operation body so that an OCCT exception becomes an add-on error; a failure of a call
// that ran past its limit says so.
Result GuardOperation(const std::function<Result()>& body);

}  // namespace hxr::engine
