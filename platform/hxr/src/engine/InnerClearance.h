// Whether one solid lies clear inside another: what lets a void be joined to a body as an inner
// shell without a Boolean.
#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// True when the solid `inner` lies inside the solid `body`, its shell apart from the body's and
// not running into itself: the body with `inner`'s shell turned inwards is then a valid solid
// with a void. Each must be one solid of one shell, with no entity in common.
//
// Shown face pair by face pair over every pair whose boxes meet (the faces of `inner` with one
// another and with the body's): two faces meet only where an edge of one meets the other, or
// along a closed piece of the curves in which their surfaces meet, and two faces that share
// edges or vertices must meet nowhere else. A pair the test cannot judge counts as meeting: a
// surface other than a plane, cylinder, cone, sphere or torus, surfaces that lie on one
// another, an edge on the other face's surface, an intersection the analytic solvers do not
// give, a point too near a face's boundary to tell which side it lies. False, with the reason
// in `detail`, when the solids meet or it cannot be shown that they do not.
bool LiesClearInside(const TopoDS_Shape& body, const TopoDS_Shape& inner, std::string& detail);

}  // namespace hxr::engine
