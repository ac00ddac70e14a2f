// A shape made from a body in a helper process (StepsApart.h), carried back into the calling
// process so that the step is not made a second time there.
//
// The helper is handed the body in the library's binary form and writes its copy of the body,
// what it made and the history between them in the same form. The calling process reads them back
// and makes the product again on its own body: each entity of the copy of the body read back stands
// for the body's entity at the same place (the form keeps the body's structure, so both list their
// entities in one order), and each surface of a face of that copy for the body's own surface, which
// the curves of its edges are looked up by. What the product shares with the body is then the
// body's very entities, as if the step had been made here; so do the placements (locations) of the
// copy stand for the body's own. The body in the helper must have come out of the step as it went
// in (the library changes no entity of its input): a body that did not is not carried, and the step
// is made here instead.
#pragma once

#include "engine/RefusalReason.h"

#include <BRepTools_History.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <string>

namespace hxr::engine {

// Appends an integer, a real and a shape (in the library's binary form) to a text that a
// TextReader reads back in the same order.
void PutInt(std::string& out, int64_t value);
void PutReal(std::string& out, double value);
// A shape handed to a step goes with the display meshes of its faces and edges: the library
// bounds a face by its mesh where it has one, and a step made on a copy without them can come
// out otherwise than the same step made here.
void PutShape(std::string& out, const TopoDS_Shape& shape, bool withMeshes = true);
// A refusal's reason, its figures and the refusals it stands on; not its shapes, which belong to
// the helper's copy of the body.
void PutWhy(std::string& out, const Why& why);

// Reads what the Put functions wrote, failing once the text ends or does not read.
class TextReader {
public:
    TextReader(const std::string& in, size_t at) : m_in(in), m_at(at) {}
    bool Get(int64_t& value);
    bool Get(double& value);
    bool Get(TopoDS_Shape& shape);
    bool Get(Why& why);
    // A shape of `among` by its place there, as PutInt wrote the place.
    bool Get(const TopTools_IndexedMapOfShape& among, TopoDS_Shape& shape);
    size_t At() const { return m_at; }
    void Skip(size_t bytes) { m_at += bytes; }

private:
    bool GetBytes(void* value, size_t bytes);

    const std::string& m_in;
    size_t m_at;
};

// Appends `made` and the history of its making from `body` to `out`.
void WriteCarried(const TopoDS_Shape& body, const TopoDS_Shape& made,
                  const BRepTools_History& history, std::string& out);

// Reads what WriteCarried wrote from `in` at `at` and makes it again on `body`'s own entities:
// false, with nothing set, when the text does not read as a product of this very body.
bool ReadCarried(const TopoDS_Shape& body, const std::string& in, size_t at, TopoDS_Shape& made,
                 BRepTools_History& history);

}  // namespace hxr::engine
