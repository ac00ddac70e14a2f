#include "engine/TouchedCheck.h"

#include "SessionStores.h"
#include "engine/PassedFaces.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/ShapeChecks.h"
#include "engine/TouchedInterference.h"
#include "engine/WholeFaceCheck.h"

#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>

#include <atomic>
#include <vector>

namespace hxr::engine {

namespace {

std::atomic<int>& CheckedCount()
{
    static std::atomic<int> s_count{0};
    return s_count;
}

// Whether a face has so many wires that the library's search of them, pair by pair, costs more
// than the step that made it: a plate's face of many holes. A face of a few wires is searched by
// the library whatever judged it before, the search costing little there.
bool ManyWires(const TopoDS_Shape& face)
{
    constexpr int kFewWires = 8;
    int wires = 0;
    for (TopoDS_Iterator wire(face); wire.More() && wires <= kFewWires; wire.Next())
        ++wires;
    return wires > kFewWires;
}

// The senses in which faces use one edge: forward and reversed uses, the first face of each.
struct EdgeUses {
    int forward = 0;
    int reversed = 0;
    int other = 0;  // internal or external uses, which an orientable boundary has none of
    int firstFace = 0;
};
using UseMap = NCollection_DataMap<TopoDS_Shape, EdgeUses, TopTools_ShapeMapHasher>;

void AddUse(EdgeUses& uses, TopAbs_Orientation sense)
{
    if (sense == TopAbs_FORWARD)
        ++uses.forward;
    else if (sense == TopAbs_REVERSED)
        ++uses.reversed;
    else
        ++uses.other;
}

bool Degenerate(const TopoDS_Shape& edge) { return BRep_Tool::Degenerated(TopoDS::Edge(edge)); }

// Each face, as it lies in its shell, adds its uses of every edge it bounds; explorers compose the
// senses of shell, face, wire and edge, which is the sense the shell sees.
template <typename Visit>
void ForEachUse(const TopoDS_Shape& face, const Visit& visit)
{
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next()) {
        if (!Degenerate(edge.Current()))
            visit(edge.Current());
    }
}

bool TwoOpposite(const EdgeUses& uses)
{
    return uses.forward == 1 && uses.reversed == 1 && uses.other == 0;
}

Reason UseFault(const EdgeUses& uses)
{
    if (uses.forward + uses.reversed + uses.other < 2)
        return Reason::ReasonTouchedEdgeOneFace;
    if (uses.forward + uses.reversed + uses.other > 2)
        return Reason::ReasonTouchedEdgeManyFaces;
    return Reason::ReasonTouchedEdgeSameSense;
}

// Where the topology is kept: the touched faces against their sources alone. A kept edge is
// shared with a face the change left, which uses it as before: its touched face must use it in
// the sense its source did. An edge made anew bounds touched faces only.
int CheckUsesKept(const History& history, const TopTools_MapOfShape& touchedEdges, bool& needWalk,
                  Why& detail)
{
    UseMap fresh;
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate != Fate::FateModified)
            continue;
        const TopoDS_Shape& product = outcome.products.front();
        UseMap was;
        ForEachUse(outcome.source, [&](const TopoDS_Shape& edge) {
            if (EdgeUses* uses = was.ChangeSeek(edge))
                AddUse(*uses, edge.Orientation());
            else
                AddUse(*was.Bound(edge, EdgeUses()), edge.Orientation());
        });
        UseMap now;
        ForEachUse(product, [&](const TopoDS_Shape& edge) {
            EdgeUses* uses = now.ChangeSeek(edge);
            if (uses == nullptr)
                uses = now.Bound(edge, EdgeUses());
            AddUse(*uses, edge.Orientation());
        });
        for (UseMap::Iterator it(now); it.More(); it.Next()) {
            const EdgeUses* before = was.Seek(it.Key());
            if (before != nullptr) {
                if (before->forward != it.Value().forward ||
                    before->reversed != it.Value().reversed) {
                    detail = Reason::ReasonTouchedEdgeOtherSense;
                    return ErrorInvalidResult;
                }
                continue;
            }
            EdgeUses* total = fresh.ChangeSeek(it.Key());
            if (total == nullptr)
                total = fresh.Bound(it.Key(), EdgeUses());
            total->forward += it.Value().forward;
            total->reversed += it.Value().reversed;
            total->other += it.Value().other;
        }
    }
    (void)touchedEdges;
    for (UseMap::Iterator it(fresh); it.More(); it.Next()) {
        if (TwoOpposite(it.Value()))
            continue;
        // A new edge in one touched face alone may be shared with a face the history counts as
        // unchanged (rebuilt on the same boundary): the shell is walked then.
        if (it.Value().forward + it.Value().reversed + it.Value().other == 1) {
            needWalk = true;
            continue;
        }
        detail = Why(UseFault(it.Value())).At(it.Key());
        return ErrorInvalidResult;
    }
    return ErrorNone;
}

// Over whole shells: each touched edge used twice in opposite senses, and, where the topology
// changed, each shell one connected set of faces.
int CheckUsesInShells(const TopoDS_Shape& result, const TopTools_MapOfShape& touchedFaces,
                      const TopTools_MapOfShape& touchedEdges, bool connected, Why& detail)
{
    for (TopExp_Explorer shell(result, TopAbs_SHELL); shell.More(); shell.Next()) {
        TopTools_IndexedMapOfShape faces;
        bool touched = false;
        for (TopExp_Explorer face(shell.Current(), TopAbs_FACE); face.More(); face.Next()) {
            faces.Add(face.Current());
            touched = touched || touchedFaces.Contains(face.Current());
        }
        if (!touched)
            continue;
        // Faces joined through the edges they share, by the root of each set.
        std::vector<int> parent(faces.Extent() + 1);
        for (size_t i = 0; i < parent.size(); ++i)
            parent[i] = static_cast<int>(i);
        const auto root = [&](int face) {
            while (parent[face] != face) {
                parent[face] = parent[parent[face]];
                face = parent[face];
            }
            return face;
        };
        UseMap uses;
        for (TopExp_Explorer face(shell.Current(), TopAbs_FACE); face.More(); face.Next()) {
            const int index = faces.FindIndex(face.Current());
            ForEachUse(face.Current(), [&](const TopoDS_Shape& edge) {
                const bool mine = touchedEdges.Contains(edge);
                if (!mine && !connected)
                    return;
                EdgeUses* seen = uses.ChangeSeek(edge);
                if (seen == nullptr) {
                    seen = uses.Bound(edge, EdgeUses());
                    seen->firstFace = index;
                } else {
                    parent[root(index)] = root(seen->firstFace);
                }
                AddUse(*seen, edge.Orientation());
            });
        }
        for (UseMap::Iterator it(uses); it.More(); it.Next()) {
            if (touchedEdges.Contains(it.Key()) && !TwoOpposite(it.Value())) {
                detail = Why(UseFault(it.Value())).At(it.Key());
                return ErrorInvalidResult;
            }
        }
        if (connected) {
            for (int i = 2; i <= faces.Extent(); ++i) {
                if (root(i) != root(1)) {
                    detail = Reason::ReasonShellNotConnected;
                    return ErrorInvalidResult;
                }
            }
        }
    }
    return ErrorNone;
}

// Where the topology changed: a solid of several shells, one of which a touched face bounds,
// holds them apart as the library's check of a solid does (none overlapping another, none
// enclosing another but as a hole of it). A solid of one shell has nothing to hold apart.
int CheckShellsApart(const TopoDS_Shape& result, const TopTools_MapOfShape& touchedFaces,
                     Why& detail)
{
    for (TopExp_Explorer solid(result, TopAbs_SOLID); solid.More(); solid.Next()) {
        int shells = 0;
        bool touched = false;
        for (TopoDS_Iterator shell(solid.Current()); shell.More(); shell.Next()) {
            if (shell.Value().ShapeType() != TopAbs_SHELL)
                continue;
            ++shells;
            for (TopExp_Explorer face(shell.Value(), TopAbs_FACE); face.More() && !touched;
                 face.Next())
                touched = touchedFaces.Contains(face.Current());
        }
        if (shells < 2 || !touched)
            continue;
        BRepCheck_Solid check(TopoDS::Solid(solid.Current()));
        check.Minimum();
        for (const BRepCheck_Status status : check.Status()) {
            if (status != BRepCheck_NoError) {
                detail = Reason::ReasonShellsOverlap;
                return ErrorInvalidResult;
            }
        }
    }
    return ErrorNone;
}

}  // namespace

PassedFaces& LastPassed(PassedCheck check)
{
    thread_local brennik::SessionKept<PassedFaces> t_passed[2];
    return t_passed[check == PassedCheck::PassedFullCheck ? 0 : 1].Get();
}

int CheckTouched(const TopoDS_Shape& result, const History& history, Why& detail, bool wiresJudged)
{
    if (result.IsNull())
        return ErrorNone;
    TopTools_MapOfShape touchedFaces;
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate == Fate::FateUnchanged || outcome.fate == Fate::FateDeleted)
            continue;
        for (const TopoDS_Shape& product : outcome.products)
            touchedFaces.Add(product);
    }
    for (const TopoDS_Shape& created : history.created) {
        if (created.ShapeType() == TopAbs_FACE)
            touchedFaces.Add(created);
    }
    for (const DerivedEntity& derived : history.derived) {
        if (derived.product.ShapeType() == TopAbs_FACE)
            touchedFaces.Add(derived.product);
    }
    if (touchedFaces.IsEmpty())
        return ErrorNone;
    // The library's full check of each touched face, its wires, edges and vertices.
    PassedFaces& last = LastPassed(PassedCheck::PassedFullCheck);
    PassedFaces passed;
    TopTools_MapOfShape touchedEdges;
    for (TopTools_MapOfShape::Iterator it(touchedFaces); it.More(); it.Next()) {
        const TopoDS_Shape& face = it.Key();
        if (!last.Contains(face)) {
            ++CheckedCount();
            if (!FacePassesFullCheck(TopoDS::Face(face), !wiresJudged || !ManyWires(face))) {
                detail = Reason::ReasonTouchedFaceFailsCheck;
                return ErrorInvalidResult;
            }
        }
        passed.Add(face);
        ForEachUse(face, [&](const TopoDS_Shape& edge) { touchedEdges.Add(edge); });
    }
    last = std::move(passed);
    // How the shells hold the touched edges.
    const bool kept = KeepsTopology(history);
    bool needWalk = !kept;
    if (kept) {
        if (int error = CheckUsesKept(history, touchedEdges, needWalk, detail))
            return error;
    }
    if (needWalk) {
        if (int error = CheckUsesInShells(result, touchedFaces, touchedEdges, !kept, detail))
            return error;
    }
    if (!kept) {
        if (int error = CheckShellsApart(result, touchedFaces, detail))
            return error;
    }
    return CheckTouchedInterference(result, touchedFaces, detail);
}

}  // namespace hxr::engine

namespace hxr::test {

int TouchedFacesChecked() { return hxr::engine::CheckedCount().load(); }

}  // namespace hxr::test
