// The checked and modified marks of every entity of a shape, put back as they were when the
// keeper goes out of scope, on every way out. The library's algorithms mark entities of the
// shapes they are given (as modified and no longer checked, or as checked) even where they leave
// them as they were: those are the body's own, shared with the result and with what a roll-back
// restores, and the body an operation was given keeps them as it had them.
#pragma once

#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <vector>

namespace hxr::engine {

class KeptMarks {
public:
    explicit KeptMarks(const TopoDS_Shape& shape)
    {
        if (!shape.IsNull())
            Keep(shape);
    }
    ~KeptMarks()
    {
        // An entity met more than once was kept as it was each time: any of its marks restores it.
        for (const Mark& mark : m_marks) {
            mark.entity->Modified(mark.modified);
            mark.entity->Checked(mark.checked);
        }
    }
    KeptMarks(const KeptMarks&) = delete;
    KeptMarks& operator=(const KeptMarks&) = delete;

private:
    // Every entity of the shape, once for each place it is met (an edge for each face it bounds,
    // a vertex for each edge it ends): walking the shape costs less than finding which were met
    // already, and every mark is read before any is put back.
    void Keep(const TopoDS_Shape& shape)
    {
        const Handle(TopoDS_TShape)& entity = shape.TShape();
        m_marks.push_back({entity, entity->Checked(), entity->Modified()});
        for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next())
            Keep(it.Value());
    }

    struct Mark {
        Handle(TopoDS_TShape) entity;
        bool checked;
        bool modified;
    };
    std::vector<Mark> m_marks;
};

}  // namespace hxr::engine
