// A shape made from a body in a child process (TrialRun.h), carried back into the calling process
// so that the step is not made a second time there.
//
// The child writes the body, what it made and the history between them in the library's binary
// shape form. The calling process reads them back and makes the product again on its own body:
// each entity of the copy of the body read back stands for the body's entity at the same place
// (the form keeps the body's structure, so both list their entities in one order), and each
// surface of a face of that copy for the body's own surface, which the curves of its edges are
// looked up by. What the product shares with the body is then the body's very entities, as if the
// step had been made here; so do the placements (locations) of the copy stand for the body's own.
// The body in the child must have come out of the step as it went in (the library changes no
// entity of its input): a body that did not is not carried, and the step is made here instead.
#pragma once

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// Appends `made` and the history of its making from `body` to `out`.
void WriteCarried(const TopoDS_Shape& body, const TopoDS_Shape& made,
                  const BRepTools_History& history, std::string& out);

// Reads what WriteCarried wrote from `in` at `at` and makes it again on `body`'s own entities:
// false, with nothing set, when the text does not read as a product of this very body.
bool ReadCarried(const TopoDS_Shape& body, const std::string& in, size_t at, TopoDS_Shape& made,
                 BRepTools_History& history);

}  // namespace hxr::engine
