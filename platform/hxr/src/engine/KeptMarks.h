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
    explicit KeptMarks(const TopoDS_Shape& shape) : m_shape(shape)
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
        TopoDS_TShape* entity = shape.TShape().get();
        m_marks.push_back({entity, entity->Checked(), entity->Modified()});
        // Most entities met are vertices, which hold none: no walk is set up for them.
        if (entity->NbChildren() == 0)
            return;
        for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next())
            Keep(it.Value());
    }

    // The entities are held through the shape, which holds all it is made of: an operation
    // given a body makes its result of new entities or of the body's own, and never takes one
    // out of the body's entities, which a roll-back restores as they are. A hold on each would
    // cost two counts changed per place an entity is met, on every entity of a large body.
    struct Mark {
        TopoDS_TShape* entity;
        bool checked;
        bool modified;
    };
    TopoDS_Shape m_shape;
    std::vector<Mark> m_marks;
};

}  // namespace hxr::engine
