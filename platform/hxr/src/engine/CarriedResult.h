// A whole operation's result made from a body in a helper process (StepsApart.h), carried back
// into the calling process: its outcome, the changed body made again on the body's own entities
// (CarriedShape.h), what became of each entity of the body, and the pairs of faces across the
// walls it made.
#pragma once

#include "engine/EngineResult.h"

#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// Appends `result`, made from `body`, to `out`; false, with nothing useful written, when it holds
// what cannot be carried (entities of other bodies, extra bodies, products outside its shape).
bool WriteCarriedResult(const TopoDS_Shape& body, const Result& result, std::string& out);

// Reads what WriteCarriedResult wrote from `in` and makes it again on `body`'s own entities:
// false, with `result` untouched, when the text does not read as a result of this very body.
bool ReadCarriedResult(const TopoDS_Shape& body, const std::string& in, Result& result);

}  // namespace hxr::engine
