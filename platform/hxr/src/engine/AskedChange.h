// Whether a change of faces came out as it was asked: measured on the result, face by face, so
// that a call answers success only for the change asked and not for a neighbouring one (a face
// moved a little off its motion, a blend that lost its radius or stopped being a blend).
#pragma once

#include "engine/EngineResult.h"
#include "engine/FaceChange.h"

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace hxr::engine {

// Measures each asked change on `result`, a successful change of `body`:
// - a face moved rigidly or offset from itself, on a plane, cylinder, cone, sphere or torus,
//   lies on its surface so moved or offset: the same kind of surface, its axis or normal
//   parallel, its location on the moved one's axis or plane (a cylinder's axis may slide along
//   itself, which leaves the surface as it is), its radii and angle as asked;
// - a blend made again is still a blend, between two faces it touches, of the radius asked (its
//   own radius where none was asked); a face named with the blends that was no blend (a corner
//   patch between them) is made with them and not measured alone.
// Changes on other surfaces, tapers and offsets from other faces are held to their surfaces by
// the change itself. Returns ErrorNone, or ErrorInvalidResult with the reason in `detail`.
int CheckAskedChanges(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
                      const Result& result, Why& detail);
inline int CheckAskedChanges(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
                             const Result& result, std::string& detail)
{
    return WithReasonText(detail,
                          [&](Why& why) { return CheckAskedChanges(body, asked, result, why); });
}

}  // namespace hxr::engine
