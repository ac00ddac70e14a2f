// Whether a solid's shells are closed: in one walk over a shell's edges where that settles it,
// from what it changed against the last shell found closed, or by the library's check.
#include "engine/ShapeChecks.h"

#include "SessionStores.h"
#include "engine/ShapeCheckParts.h"

#include <BRepCheck_Shell.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace hxr::engine {

bool Oriented(const TopoDS_Shape& shape)
{
    return shape.Orientation() == TopAbs_FORWARD || shape.Orientation() == TopAbs_REVERSED;
}

namespace {

// The root of a face's set among sets joined by their roots, halving the path on the way.
int RootOf(std::vector<int>& parent, int face)
{
    while (parent[face] != face) {
        parent[face] = parent[parent[face]];
        face = parent[face];
    }
    return face;
}

// The faces of a shell found plainly closed and, per edge, the faces that use it: what a later
// shell that differs from it in a few faces is judged against.
struct ClosedShell {
    struct Uses {
        int count = 0;
        int face = 0;   // the first face that uses the edge
        int other = 0;  // the second, where there is one
    };
    TopoDS_Shape shell;
    TopTools_IndexedMapOfShape faces;
    NCollection_IndexedDataMap<TopoDS_Shape, Uses, TopTools_ShapeMapHasher> edges;
};

// The last shell a whole walk found plainly closed: a change checks the body it took blends off
// and then the body it made the blends again on, which differs from the first only in the faces
// around the blends. The shape held keeps its faces alive, so no later face can be taken for one
// of them. Per thread, as the calls are.
std::unique_ptr<ClosedShell>& LastClosedShell()
{
    thread_local brennik::SessionKept<std::unique_ptr<ClosedShell>> t_last;
    return t_last.Get();
}

// Whether every one of `nodes` (faces) is reached from every other over the edges they share.
bool FacesJoined(const std::vector<TopoDS_Shape>& nodes)
{
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> firstUser;
    std::vector<int> parent(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        parent[i] = static_cast<int>(i);
    for (size_t i = 0; i < nodes.size(); ++i) {
        ForEachSubShape(nodes[i], TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            const int* first = firstUser.Seek(edge);
            if (first == nullptr) {
                firstUser.Bind(edge, static_cast<int>(i));
                return true;
            }
            const int a = RootOf(parent, *first), b = RootOf(parent, static_cast<int>(i));
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            return true;
        });
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (RootOf(parent, static_cast<int>(i)) != 0)
            return false;
    }
    return true;
}

// Whether `shell` is plainly closed, told from what it lost and gained against the last shell a
// whole walk found so: the edges of the faces lost and gained must still be used twice (once if
// degenerate), with the uses of every other edge as they were; and the faces gained with the kept
// faces that met a lost one must hang together, for then any two kept faces are still joined (a
// way between them over lost faces goes round over those instead) and so is every face gained.
// False when that does not show it, and the shell is walked whole.
bool ClosedBesideLast(const TopoDS_Shape& shell)
{
    const ClosedShell* last = LastClosedShell().get();
    if (last == nullptr)
        return false;
    const int known = last->faces.Extent();
    std::vector<char> kept(static_cast<size_t>(known) + 1, 0);
    TopTools_IndexedMapOfShape gained;
    int keptFaces = 0;
    const bool plain = ForEachSubShape(shell, TopAbs_FACE, [&](const TopoDS_Shape& face) {
        if (!Oriented(face))
            return false;
        const int index = last->faces.FindIndex(face);
        if (index > 0 && last->faces(index).Orientation() == face.Orientation()) {
            if (kept[static_cast<size_t>(index)] != 0)
                return false;
            kept[static_cast<size_t>(index)] = 1;
            ++keptFaces;
            return true;
        }
        const int before = gained.Extent();
        return gained.Add(face) > before;
    });
    // Past half the faces changed, a whole walk costs no more.
    if (!plain || keptFaces == 0 || 2 * (known - keptFaces + gained.Extent()) > known)
        return false;
    for (int i = 1; i <= gained.Extent(); ++i) {
        const int index = last->faces.FindIndex(gained(i));
        if (index > 0 && kept[static_cast<size_t>(index)] != 0)
            return false;  // a face held twice, turned both ways
    }
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> change;
    const auto count = [&](const TopoDS_Shape& face, int by) {
        return ForEachSubShape(face, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            if (!Oriented(edge))
                return false;
            if (int* uses = change.ChangeSeek(edge)) {
                *uses += by;
            } else {
                change.Bind(edge, by);
            }
            return true;
        });
    };
    std::vector<int> lost;
    for (int i = 1; i <= known; ++i) {
        if (kept[static_cast<size_t>(i)] == 0) {
            lost.push_back(i);
            count(last->faces(i), -1);
        }
    }
    if (lost.empty())
        return gained.IsEmpty();
    for (int i = 1; i <= gained.Extent(); ++i) {
        if (!count(gained(i), 1))
            return false;
    }
    for (NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher>::Iterator it(change);
         it.More(); it.Next()) {
        const ClosedShell::Uses* before = last->edges.Seek(it.Key());
        const int uses = (before != nullptr ? before->count : 0) + it.Value();
        if (uses != 0 && uses != 2 &&
            !(uses == 1 && BRep_Tool::Degenerated(TopoDS::Edge(it.Key()))))
            return false;
    }
    std::vector<TopoDS_Shape> joined;
    for (int i = 1; i <= gained.Extent(); ++i)
        joined.push_back(gained(i));
    std::vector<char> met(kept.size(), 0);
    for (int face : lost) {
        ForEachSubShape(last->faces(face), TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            const ClosedShell::Uses* uses = last->edges.Seek(edge);
            for (int user : {uses->face, uses->other}) {
                if (user > 0 && kept[static_cast<size_t>(user)] != 0 &&
                    met[static_cast<size_t>(user)] == 0) {
                    met[static_cast<size_t>(user)] = 1;
                    joined.push_back(last->faces(user));
                }
            }
            return true;
        });
    }
    return FacesJoined(joined);
}

// Whether a shell is plainly closed, in one walk over its faces' edges: every face and edge
// oriented, no face twice, each edge bounding the faces twice (a degenerate edge once, a seam
// twice in one face), and every face reached from every other over shared edges. Those are the
// conditions under which the library's check of the shell finds it closed by the common path;
// false leaves the verdict to that check (which walks the shell several times). A shell near the
// last one found so is judged from the faces between them alone.
bool PlainlyClosed(const TopoDS_Shape& shell)
{
    if (ClosedBesideLast(shell))
        return true;
    auto walked = std::make_unique<ClosedShell>();
    TopTools_IndexedMapOfShape& faces = walked->faces;
    NCollection_IndexedDataMap<TopoDS_Shape, ClosedShell::Uses, TopTools_ShapeMapHasher>& edges =
        walked->edges;
    std::vector<int> parent(1, 0);
    const bool plain = ForEachSubShape(shell, TopAbs_FACE, [&](const TopoDS_Shape& face) {
        const int before = faces.Extent();
        const int index = faces.Add(face);
        if (index <= before || !Oriented(face))
            return false;
        parent.push_back(index);
        return ForEachSubShape(face, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            if (!Oriented(edge))
                return false;
            ClosedShell::Uses* uses = edges.ChangeSeek(edge);
            if (uses == nullptr) {
                edges.Add(edge, ClosedShell::Uses{1, index, 0});
                return true;
            }
            if (++uses->count == 2)
                uses->other = index;
            const int a = RootOf(parent, uses->face), b = RootOf(parent, index);
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            return true;
        });
    });
    if (!plain || faces.IsEmpty())
        return false;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const int count = edges(i).count;
        if (count != 2 && !(count == 1 && BRep_Tool::Degenerated(TopoDS::Edge(edges.FindKey(i)))))
            return false;
    }
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (RootOf(parent, i) != 1)
            return false;
    }
    walked->shell = shell;
    LastClosedShell() = std::move(walked);
    return true;
}

}  // namespace

int CheckShellsClosed(const TopoDS_Shape& solid, Why& detail)
{
    for (TopExp_Explorer shell(solid, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (!ShellClosed(TopoDS::Shell(shell.Current()))) {
            detail = Reason::ReasonOpenShell;
            return ErrorInvalidResult;
        }
    }
    return ErrorNone;
}

bool ShellClosed(const TopoDS_Shell& shell)
{
    return PlainlyClosed(shell) || BRepCheck_Shell(shell).Closed() == BRepCheck_NoError;
}

}  // namespace hxr::engine
