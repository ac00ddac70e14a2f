// A walk over the children of a shape that copies none of them where it need not.
#pragma once

#include "ShapeChildren.h"

#include <TopAbs.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

namespace hxr::engine {

// The children of a shape as TopoDS_Iterator(shape, turn, true) meets them: placed by the shape,
// and turned by it when `turn` is set. Where the shape is unplaced (and, when turned, forward)
// they are the entries of the shape's own list as they are, and are read from it: the iterator
// copies every child it passes, and the faces around a face that every hole of a plate meets
// have thousands of edges and vertices to walk.
class ChildWalk {
public:
    explicit ChildWalk(const TopoDS_Shape& shape, bool turn = true)
        : m_plain(shape.Location().IsIdentity() && (!turn || shape.Orientation() == TopAbs_FORWARD))
    {
        if (m_plain)
            m_list.Init(brennik::ChildrenOf(shape.TShape()));
        else
            m_walk.Initialize(shape, turn, true);
    }
    bool More() const { return m_plain ? m_list.More() : m_walk.More(); }
    void Next()
    {
        if (m_plain)
            m_list.Next();
        else
            m_walk.Next();
    }
    const TopoDS_Shape& Value() const { return m_plain ? m_list.Value() : m_walk.Value(); }

private:
    bool m_plain;
    TopoDS_ListOfShape::Iterator m_list;
    TopoDS_Iterator m_walk;
};

// The ends of an edge as the library's TopExp::Vertices gives them, the edge's own orientation not
// applied: the vertex it holds forward and the one it holds reversed, placed by the edge, each
// null when it holds none. Read without the copies that function's walk makes of every child.
inline void EndsOf(const TopoDS_Shape& edge, TopoDS_Vertex& first, TopoDS_Vertex& last)
{
    first.Nullify();
    last.Nullify();
    for (ChildWalk v(edge, false); v.More(); v.Next()) {
        const TopAbs_Orientation orientation = v.Value().Orientation();
        if (orientation == TopAbs_FORWARD)
            first = TopoDS::Vertex(v.Value());
        else if (orientation == TopAbs_REVERSED)
            last = TopoDS::Vertex(v.Value());
    }
}

// The ends of an edge as EndsOf gives them, read in place where the edge is unplaced (the entries
// of its own list, which live as long as the edge does) and copied only where it is placed: the
// thousands of edges a step of a drag ranges are asked for their ends each, and unplaced.
class EdgeEnds {
public:
    explicit EdgeEnds(const TopoDS_Shape& edge)
    {
        if (!edge.Location().IsIdentity()) {
            EndsOf(edge, m_held[0], m_held[1]);
            m_first = &m_held[0];
            m_last = &m_held[1];
            return;
        }
        for (ChildWalk v(edge, false); v.More(); v.Next()) {
            const TopAbs_Orientation orientation = v.Value().Orientation();
            if (orientation == TopAbs_FORWARD)
                m_first = &TopoDS::Vertex(v.Value());
            else if (orientation == TopAbs_REVERSED)
                m_last = &TopoDS::Vertex(v.Value());
        }
    }
    EdgeEnds(const EdgeEnds&) = delete;
    EdgeEnds& operator=(const EdgeEnds&) = delete;

    // Null vertices where the edge holds none.
    const TopoDS_Vertex& First() const { return m_first != nullptr ? *m_first : m_held[0]; }
    const TopoDS_Vertex& Last() const { return m_last != nullptr ? *m_last : m_held[1]; }

private:
    TopoDS_Vertex m_held[2];
    const TopoDS_Vertex* m_first = nullptr;
    const TopoDS_Vertex* m_last = nullptr;
};

}  // namespace hxr::engine
