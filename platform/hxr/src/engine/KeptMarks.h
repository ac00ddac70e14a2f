// The checked and modified marks of every entity of a shape, put back as they were when the
// keeper goes out of scope, on every way out. The library's algorithms mark entities of the
// shapes they are given (as modified and no longer checked, or as checked) even where they leave
// them as they were: those are the body's own, shared with the result and with what a roll-back
// restores, and the body an operation was given keeps them as it had them.
#pragma once

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <vector>

namespace hxr::engine {

class KeptMarks {
public:
    explicit KeptMarks(const TopoDS_Shape& shape)
    {
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(shape, all);
        m_marks.reserve(static_cast<size_t>(all.Extent()));
        for (int i = 1; i <= all.Extent(); ++i) {
            const Handle(TopoDS_TShape)& entity = all(i).TShape();
            m_marks.push_back({entity, entity->Checked(), entity->Modified()});
        }
    }
    ~KeptMarks()
    {
        for (const Mark& mark : m_marks) {
            mark.entity->Modified(mark.modified);
            mark.entity->Checked(mark.checked);
        }
    }
    KeptMarks(const KeptMarks&) = delete;
    KeptMarks& operator=(const KeptMarks&) = delete;

private:
    struct Mark {
        Handle(TopoDS_TShape) entity;
        bool checked;
        bool modified;
    };
    std::vector<Mark> m_marks;
};

}  // namespace hxr::engine
