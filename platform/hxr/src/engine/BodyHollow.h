// Hollowing a solid into a thin-walled body.
#pragma once

#include "engine/EngineResult.h"

#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

namespace hxr::engine {

// What the local faces of a hollow mean. The region of a listed (planar) face is the part of
// the body behind it, from the face back to the plane halfway through the body along the
// face's normal; the region of several faces is the union of theirs.
enum class LocalFaces {
    None,     // the hollow runs behind every face
    Exclude,  // the listed faces take no wall: the hollow keeps clear of their region,
              // which stays solid
    Add,      // a local hollow: only the region of the listed faces is hollowed
};

struct HollowOptions {
    double outward = 0.0;                   // wall thickness added outside the body
    double inward = 0.0;                    // wall thickness taken from inside the body
    std::vector<TopoDS_Shape> pierceFaces;  // faces removed so that the hollow opens there
    // Faces whose wall differs from the common thickness on one side, as (face, its own
    // value): an offset-out face grows outwards by its value in place of `outward`, an
    // offset-in face takes its value in place of `inward`. A face may be in both lists.
    std::vector<std::pair<TopoDS_Shape, double>> offsetOutFaces;
    std::vector<std::pair<TopoDS_Shape, double>> offsetInFaces;
    // The faces of a local hollow and what they mean; ignored when `localType` is None.
    LocalFaces localType = LocalFaces::None;
    std::vector<TopoDS_Shape> localFaces;
    double tolerance = 1e-6;
    // A cavity is offset from the body with its crowded faces split where that is sound
    // (CrowdedFaces.h); false offsets the whole faces, to compare the two.
    bool splitCrowdedFaces = true;
    // A void whose walls all run inwards is made by moving every face inwards and joined to the
    // body as an inner shell once it is shown to lie clear inside it (InnerClearance.h), with no
    // offset or Boolean of the whole body; walls open at pierce faces likewise, every other face
    // moved inwards and the walls joined through the openings. False cuts the void as a Boolean
    // and offsets the open walls, to compare the two.
    bool joinClearCavity = true;
};

// Makes the walls of the body. With the thickness all inward (or all outward) the body's
// faces are one side of the wall and their offsets the other; with both, the body is first
// grown by the outward part and its grown faces are the outer side. `shellPartners` pairs
// each face of that side with its partner across the wall.
//
// With pierce faces and no local faces the walls are made directly and open at the pierce
// faces. Otherwise a cavity is cut from the (grown) body: the body shrunk by the wall
// thickness, poking out through the pierce faces, and kept to (Add) or kept clear of
// (Exclude) the region of the local faces. Without pierce faces the cavity is a void: the
// result is one solid with an inner shell. The cavity's faces are created faces of the
// result. Refused: a wall that cannot fit, before any offset (ErrorBadArgument: a closed or
// local hollow whose wall, or any hollow whose inward wall, is at least half the body's
// smallest extent); local faces that are not planar (ErrorUnsupported); a cavity that the
// local faces reduce to nothing, or a cut that leaves the body as it was (ErrorNoChange); a
// shape the geometry library cannot make, or a cavity that does not lie inside a closed
// hollow's body (ErrorAlgorithmFailed). A failure leaves the body as it was.
Result HollowBody(const TopoDS_Shape& body, const HollowOptions& options);

}  // namespace hxr::engine
