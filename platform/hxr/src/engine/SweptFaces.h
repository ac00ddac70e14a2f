// Whether planar faces a change moves along their normals pass through faces it leaves as they
// were.
#pragma once

#include "engine/RefusalReason.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <string>
#include <vector>

namespace hxr::engine {

class FaceNeighbours;

// A planar face of the body and its motion along its normal.
struct SweptFace {
    TopoDS_Face face;
    gp_Vec motion;
};

// The faces the change rebuilds are checked only against the faces they meet; a face moved
// across the body may run into one it does not meet at all (a plate's top moved down through
// the floor of a blind hole from below) and the body then runs through itself. Where the faces
// around a moved plane run along its motion (walls), every point of the moved face lies in the
// prism of the face over its motion (elsewhere, most of it does), so a face left as it was
// (`kept` says which) runs into it only if it has an area in that prism, its end included: one
// lying against the moved face is a body of no thickness there. The faces whose boxes miss the
// prism's are clear at once, and so is a plane parallel to the moved one short of its distance.
// For the rest, how far each lets the moved face go each way is found once over a prism reaching
// past the step and kept with the body's face boxes for a drag's later steps: a step short of it
// is clear, and only one that comes near it is met with its own prism.
// Returns ErrorNone, or ErrorInvalidResult with the reason in `detail` and the face run into in
// `stoppedAt`, also where the prism or its meeting with a face could not be made. The faces'
// boxes are taken from `neighbours` where the body keeps them.
int CheckSweptFaces(const TopoDS_Shape& body, const std::vector<SweptFace>& swept,
                    const std::function<bool(const TopoDS_Shape&)>& kept, Why& detail,
                    TopoDS_Shape& stoppedAt, const FaceNeighbours* neighbours = nullptr);
inline int CheckSweptFaces(const TopoDS_Shape& body, const std::vector<SweptFace>& swept,
                           const std::function<bool(const TopoDS_Shape&)>& kept,
                           std::string& detail, TopoDS_Shape& stoppedAt,
                           const FaceNeighbours* neighbours = nullptr)
{
    return WithReasonText(detail, [&](Why& why) {
        return CheckSweptFaces(body, swept, kept, why, stoppedAt, neighbours);
    });
}

}  // namespace hxr::engine
