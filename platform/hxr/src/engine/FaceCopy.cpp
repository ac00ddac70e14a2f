/*
 * Copies chosen faces of a body into a separate sheet, and cuts them by copying and then deleting.
 * CopyFaces checks that every face belongs to the body and copies them together, geometry
 * included. MakeSheet then groups the copies into shells of edge-connected faces, and the sheet is
 * checked for validity. The body comes back unchanged, with the sheet as its piece and a history
 * linking each source face, edge and vertex to its copy. CutFaces runs that copy, then DeleteFaces
 * on the original body, and merges the two results.
 */
#include "engine/FaceCopy.h"

#include "engine/FaceDelete.h"
#include "engine/HistoryRecorder.h"
#include "engine/KeptMarks.h"
#include "engine/ShapeChecks.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <numeric>

namespace hxr::engine {
namespace {

// Union-find root lookup with path halving: each step repoints i to its grandparent, so later
// lookups are shorter. Indices are the face map's 1-based ones.
int FindRoot(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// Groups the faces of a compound into shells of faces connected through shared edges.
TopoDS_Shape MakeSheet(const TopoDS_Shape& faces)
{
    TopTools_IndexedMapOfShape faceMap;
    TopExp::MapShapes(faces, TopAbs_FACE, faceMap);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(faces, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // Sized one past Extent() because the indexed map counts from 1, so entry 0 is unused; iota
    // makes each face its own root.
    std::vector<int> parent(faceMap.Extent() + 1);
    std::iota(parent.begin(), parent.end(), 0);
    for (int e = 1; e <= edgeFaces.Extent(); ++e) {
        const TopTools_ListOfShape& around = edgeFaces(e);
        // All faces around an edge join the set of its first face, so a boundary edge with one
        // face merges nothing. For example, faces 1–2 sharing one edge and 2–3 sharing another end
        // with one root, giving one shell.
        const int first = FindRoot(parent, faceMap.FindIndex(around.First()));
        for (TopTools_ListOfShape::Iterator it(around); it.More(); it.Next()) {
            parent[FindRoot(parent, faceMap.FindIndex(it.Value()))] = first;
        }
    }
    BRep_Builder builder;
    std::vector<TopoDS_Shell> shells;
    // Maps a root to its shell's position in shells, -1 until the first face with that root is
    // met.
    std::vector<int> shellOfRoot(faceMap.Extent() + 1, -1);
    for (int f = 1; f <= faceMap.Extent(); ++f) {
        const int root = FindRoot(parent, f);
        if (shellOfRoot[root] < 0) {
            shellOfRoot[root] = static_cast<int>(shells.size());
            shells.emplace_back();
            builder.MakeShell(shells.back());
        }
        builder.Add(shells[shellOfRoot[root]], faceMap(f));
    }
    // A single connected group is returned as the bare shell; several groups come back as a
    // compound of shells.
    if (shells.size() == 1)
        return shells.front();
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shell& shell : shells)
        builder.Add(compound, shell);
    return compound;
}

}  // namespace

Result CopyFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    Why detail;
    if (!AllFacesOfBody(body, faces, detail))
        return Result::Failure(ErrorBadArgument, detail);
    return GuardOperation([&]() -> Result {
        BRep_Builder builder;
        TopoDS_Compound selection;
        builder.MakeCompound(selection);
        for (const TopoDS_Shape& face : faces)
            builder.Add(selection, face);
        // The second argument copies the geometry too, so the sheet shares no surfaces with the
        // body.
        BRepBuilderAPI_Copy copy(selection, true);
        if (!copy.IsDone())
            return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonFacesNotCopied);
        const TopoDS_Shape sheet = MakeSheet(copy.Shape());
        if (!BRepCheck_Analyzer(sheet).IsValid()) {
            return Result::Failure(ErrorInvalidResult, Reason::ReasonCopiedSheetInvalid);
        }
        Result result;
        result.ok = true;
        result.shape = body;
        result.pieces.push_back(sheet);
        // Recorded against an empty library history, since the body itself is not changed; the
        // copies are added below as derived entities.
        result.history = RecordHistory(body, body, BRepTools_History());
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
            TopTools_IndexedMapOfShape sources;
            TopExp::MapShapes(selection, type, sources);
            for (int i = 1; i <= sources.Extent(); ++i) {
                // Modified gives each source sub-shape's copy, and First takes that single image.
                result.history.derived.push_back({sources(i), copy.Modified(sources(i)).First()});
            }
        }
        return result;
    });
}

Result CutFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    const KeptMarks marks(body);
    Result copied = CopyFaces(body, faces);
    if (!copied.ok)
        return copied;
    // Copying first means a failed copy deletes nothing; a failed delete returns its own failure
    // and the copy is dropped.
    Result healed = DeleteFaces(body, faces);
    if (!healed.ok)
        return healed;
    // Keeps the delete's shape and history, but takes the sheet and the copy's derived pairs in
    // place of any derived pairs the delete recorded.
    healed.pieces = std::move(copied.pieces);
    healed.history.derived = std::move(copied.history.derived);
    return healed;
}

}  // namespace hxr::engine
