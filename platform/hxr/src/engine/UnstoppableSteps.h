// The geometry library's steps that take no range: making blends and joining the faces that lie
// on one surface (unifying). Neither asks whether to stop, so a range cannot end them; beside a
// general surface (one other than a plane, cylinder, cone, sphere or torus) their walk over it
// need not end at all. Inside a call such a step is made apart, in a helper process
// (StepsApart.h), given what the call has left less what reading its product back costs, and
// what it made there is carried back with its history (CarriedShape.h); only a product that
// cannot be carried back is made here again, which ends as it did there, and only while the call
// has the time the helper took. So is a step on plain surfaces made apart unless the most it is
// expected to take fits well within what the call has left: most such steps take milliseconds,
// and they are made here, where handing the shape over and carrying it back would cost several
// times the step. A step made apart ends by the call's limit, and none is started once the call
// is past it; one made here that takes far more than expected runs to its end, and raises what
// the steps after it are expected to take. Where no helper can be started, every such step is
// made here.
#pragma once

#include "engine/RefusalReason.h"

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// What a step that takes no range made from the shape it was handed: the shape, null when the
// library could not make it, and the history from the shape handed to it.
struct UnstoppableProduct {
    TopoDS_Shape shape;
    BRepTools_History history;
};

// How many blendings and joinings of faces this process has made itself (not carried back from
// apart), for tests (hxr::test::UnstoppableStepsMadeHere).
int UnstoppableStepsMadeHere();

// The most a step on plain surfaces working on that many parts (the faces of the shape handed to
// it and the edges it blends) is expected to take, in seconds of processor time: it is made here
// only while the call has several times that left.
double ExpectedSecondsOnPlainSurfaces(int parts);

// The processor time a call keeps for reading back what a step made apart on `shape` made.
double ReadBackSeconds(const TopoDS_Shape& shape);

// Whether the face lies on a general surface: one other than a plane, cylinder, cone, sphere or
// torus, where the library's intersections may subdivide without end.
bool OnGeneralSurface(const TopoDS_Shape& face);

// Makes the blends `fillet` holds on `shape` within the running call's limit, into `made`: its
// shape is null when the library could not make them. False, with the reason in `detail` and
// nothing made, when the call is past its limit or the blending ran past it apart (the call is
// then stopped) or faulted there. The fillet itself is built only when the blends were made
// here: what comes later reads the product, never the fillet's own results.
bool BuildBlendsWithinLimit(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape,
                            UnstoppableProduct& made, Why& detail);

// Joins the faces of `shape` that lie on one surface, and the edges that lie on one curve, within
// the running call's limit, into `made`; false, as above, when it could not.
bool UnifyWithinLimit(const TopoDS_Shape& shape, UnstoppableProduct& made, Why& detail);

}  // namespace hxr::engine
