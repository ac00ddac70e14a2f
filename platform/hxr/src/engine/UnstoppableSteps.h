// The geometry library's steps that take no range: making blends and joining the faces that lie
// on one surface (unifying). Neither asks whether to stop (a range handed to the blending is never
// asked), so nothing ends them from inside: beside a general surface (one other than a plane,
// cylinder, cone, sphere or torus) their walk over it need not end at all, and on plain surfaces
// one may still take far longer than its size suggests. Inside a call every such step is therefore
// made apart (TrialRun.h), given what the call has left less what reading its product back costs,
// and what it made there is carried back with its history (CarriedShape.h); only a product that
// cannot be carried back is made here again, which ends as it did there, and only while the call
// has the time the trial took. So every such step ends by the call's limit (give or take the
// moment the child is found past it), and none is started once the call is past it. Outside a call
// the step is made here.
#pragma once

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// What a step that takes no range made from the shape it was handed: the shape, null when the
// library could not make it, and the history from the shape handed to it.
struct UnstoppableProduct {
    TopoDS_Shape shape;
    BRepTools_History history;
};

// Whether a test asks every step run apart to stall there once it has done its work
// (hxr::test::StallStepsApart).
bool StallingStepsApart();

// How many blendings and joinings of faces this process has made itself (not carried back from
// apart), for tests (hxr::test::UnstoppableStepsMadeHere).
int UnstoppableStepsMadeHere();

// Whether the face lies on a general surface: one other than a plane, cylinder, cone, sphere or
// torus, where the library's intersections may subdivide without end.
bool OnGeneralSurface(const TopoDS_Shape& face);

// Makes the blends `fillet` holds on `shape` within the running call's limit, into `made`: its
// shape is null when the library could not make them. False, with the reason in `detail` and
// nothing made, when the call is past its limit or the blending ran past it apart (the call is
// then stopped) or faulted there. The fillet itself is built only when the blends were made
// here: what comes later reads the product, never the fillet's own results.
bool BuildBlendsWithinLimit(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape,
                            UnstoppableProduct& made, std::string& detail);

// Joins the faces of `unify`'s shape that lie on one surface within the running call's limit,
// into `made`; false, as above, when it could not.
bool UnifyWithinLimit(ShapeUpgrade_UnifySameDomain& unify, const TopoDS_Shape& shape,
                      UnstoppableProduct& made, std::string& detail);

}  // namespace hxr::engine
