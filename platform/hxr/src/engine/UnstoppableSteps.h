// The geometry library's steps that take no range: making blends and joining the faces that lie
// on one surface (unifying). Neither asks whether to stop, so a range cannot end them; beside a
// general surface (one other than a plane, cylinder, cone, sphere or torus) their walk over it
// need not end at all. Inside a call such a step is tried apart first (TrialRun.h), given half of
// the time the call has left, and run here only once it ended there, so that it ends by the
// limit either way; so is one on plain surfaces once the call has spent half its time. No such
// step is started once the call is past its limit.
#pragma once

#include <BRepFilletAPI_MakeFillet.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// Whether a test asks every step run apart to stall there once it has done its work
// (hxr::test::StallStepsApart).
bool StallingStepsApart();

// Whether the face lies on a general surface: one other than a plane, cylinder, cone, sphere or
// torus, where the library's intersections may subdivide without end.
bool OnGeneralSurface(const TopoDS_Shape& face);

// Builds the blends `fillet` holds on `shape` within the running call's limit. False, with the
// reason in `detail` and nothing built, when the call is past its limit or the blending ran past
// it apart (the call is then stopped) or faulted there.
bool BuildBlendsWithinLimit(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape,
                            std::string& detail);

// Joins the faces of `unify`'s shape that lie on one surface within the running call's limit;
// false, as above, when it could not.
bool UnifyWithinLimit(ShapeUpgrade_UnifySameDomain& unify, const TopoDS_Shape& shape,
                      std::string& detail);

}  // namespace hxr::engine
