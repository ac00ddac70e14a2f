// The library's full check of one face, with the same verdict as the library's analyzer of the
// face alone, at a cost that follows the face's size rather than its size squared: a planar face
// of many holes (a plate's top, every step of a drag) is checked one group of wires at a time.
#pragma once

#include <TopoDS_Face.hxx>

namespace hxr::engine {

// Whether `face` passes the library's check of a face with its wires, edges and vertices
// (`geometricControls` as the library's analyzer takes it). Where the face is planar, carries no
// seam, no triangulation and only wires, each group of wires that share no vertex or edge with
// another is checked as a face of its own on the same surface (the checks of a wire, an edge or
// a vertex in a face read nothing of the face's other wires there), and the wires' layout is
// checked once over the whole face; any other face goes to the analyzer whole. A failure the
// library raises inside a check fails the face, as the analyzer counts it.
bool FacePassesFullCheck(const TopoDS_Face& face, bool geometricControls);

}  // namespace hxr::engine
