// The touched faces a check passed last, the very faces turned alike: a drag's later steps and an
// operation that finishes in two checks (its own finish and the call that applies it) meet the
// same faces again. The shapes held keep their faces alive, so no later face can be taken for one
// of them. Each check keeps its own: a face one passes may still fail another.
#pragma once

#include <NCollection_Map.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>

namespace hxr::engine {

using PassedFaces = NCollection_Map<TopoDS_Shape, TopTools_OrientedShapeMapHasher>;

enum class PassedCheck {
    PassedFullCheck,           // the library's full check of each face
    PassedInterferenceSearch,  // the search for faces running through one another
};

// The faces the check passed last in this thread's session.
PassedFaces& LastPassed(PassedCheck check);

}  // namespace hxr::engine
