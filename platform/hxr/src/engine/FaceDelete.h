// Deleting faces from a solid and healing the gap by extending the neighbours.
#pragma once

#include "engine/EngineResult.h"
#include "engine/LocalBlendRemoval.h"

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>

#include <vector>

namespace hxr::engine {

// Removes the faces and closes the body by growing the neighbouring faces over the gap
// (a deleted blend gives back the sharp edge, a deleted boss gives back the plain face).
// Every given face must be deleted in the result; a face that cannot be removed is an
// error and the body stays as it was.
Result DeleteFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces);

// The removal step alone, for operations that remove blends on their way (re-blending): one
// blend is taken off locally where it can be and `mayBeLocal` allows it (`local`, when given,
// tells whether it was), anything else healed over as below within the time a drag's step has
// for it (LimitForHealingBesideBlends). `refusesHealing`, when given, is asked before a healing:
// an error it answers, with its reason in `detail`, is the removal's, and no healing is made (the
// caller knows the healed shape would be refused). So does a face of `around.changing` that any
// removal of the blends closes up (ClosesAFaceToChange), and a room that runs through faces that
// stay (CutsAFaceThatStays). `around` as for RemoveBlendLocally.
int RemoveFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                TopoDS_Shape& shape, BRepTools_History& history, Why& detail,
                bool mayBeLocal = true, bool* local = nullptr,
                const std::function<int(Why&)>& refusesHealing = {},
                const BlendSurroundings& around = BlendSurroundings());
// The same with the reason as text.
int RemoveFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                TopoDS_Shape& shape, BRepTools_History& history, std::string& detail,
                bool mayBeLocal, bool* local,
                const std::function<int(std::string&)>& refusesHealing,
                const BlendSurroundings& around = BlendSurroundings());

// The healing step alone, for operations that remove faces on their way (re-blending):
// gives the healed shape and the history, or an error with its reason. Inside a call the healing
// stops, refused, once it could not remove a feature (the rest of its work would not change
// that), and once it has used `seconds` of processor time when given (0: the call's limit alone).
int RemoveFacesByHealing(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                         TopoDS_Shape& healed, BRepTools_History& history, Why& detail,
                         double seconds = 0.0);

}  // namespace hxr::engine
