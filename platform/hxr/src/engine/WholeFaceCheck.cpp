#include "engine/WholeFaceCheck.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <numeric>
#include <vector>

namespace hxr::engine {
namespace {

// Below this many wires the whole face costs the analyzer little.
constexpr int kFewWires = 8;

bool Clean(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses) {
        if (status != BRepCheck_NoError)
            return false;
    }
    return true;
}

// The statuses every sub-shape of `kind` in `part` holds in the context of `part`, walked as the
// analyzer walks them for its verdict: a sub-shape with no status there ends the walk.
bool CleanInContext(const BRepCheck_Analyzer& analyzer, const TopoDS_Shape& part,
                    TopAbs_ShapeEnum kind)
{
    for (TopExp_Explorer sub(part, kind); sub.More(); sub.Next()) {
        const Handle(BRepCheck_Result)& result = analyzer.Result(sub.Current());
        if (result.IsNull())
            continue;
        if (!result->IsStatusOnShape(part))
            return true;
        if (!Clean(result->StatusOnShape(part)))
            return false;
    }
    return true;
}

// Whether the checks of the face's wires, edges and vertices read only the wire they belong to:
// a plane (the wire explorer's tolerances do not read the face's bounds there), only wires
// below the face, no edge closed on it (the check of a wire's closure reads the face's seams)
// and no triangulation (read by the checks of closed edges).
bool Separable(const TopoDS_Face& face, int& wires)
{
    wires = 0;
    for (TopoDS_Iterator child(face); child.More(); child.Next()) {
        if (child.Value().ShapeType() != TopAbs_WIRE)
            return false;
        ++wires;
    }
    if (wires <= kFewWires)
        return false;
    TopLoc_Location location;
    if (!BRep_Tool::Triangulation(face, location).IsNull())
        return false;
    if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane)
        return false;
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next()) {
        if (BRep_Tool::IsClosed(TopoDS::Edge(edge.Current()), face))
            return false;
    }
    return true;
}

// The face's wires by group: wires sharing an edge or a vertex are one group, so that the check
// of a vertex or an edge in its group's face meets every use of it the whole face has.
std::vector<std::vector<TopoDS_Shape>> WireGroups(const TopoDS_Face& face, int wires)
{
    std::vector<TopoDS_Shape> wire;
    wire.reserve(wires);
    std::vector<int> parent(wires);
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    TopTools_DataMapOfShapeInteger owner;
    for (TopoDS_Iterator child(face); child.More(); child.Next()) {
        const int index = static_cast<int>(wire.size());
        wire.push_back(child.Value());
        for (const TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
            for (TopExp_Explorer sub(child.Value(), kind); sub.More(); sub.Next()) {
                if (const int* first = owner.Seek(sub.Current()))
                    parent[root(index)] = root(*first);
                else
                    owner.Bind(sub.Current(), index);
            }
        }
    }
    std::vector<int> groupOf(wires, -1);
    std::vector<std::vector<TopoDS_Shape>> groups;
    for (int i = 0; i < wires; ++i) {
        int& group = groupOf[root(i)];
        if (group < 0) {
            group = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[group].push_back(wire[i]);
    }
    return groups;
}

// The analyzer's verdict on the wires of one group and everything below them, in a face of the
// same surface, location, orientation and tolerance holding that group alone.
bool GroupPasses(const TopoDS_Face& face, const std::vector<TopoDS_Shape>& group,
                 bool geometricControls)
{
    TopoDS_Face part = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    // The builder undoes the face's orientation and location on each wire it adds, which the
    // iterator composed: the part holds the wires as the face does.
    for (const TopoDS_Shape& wire : group)
        builder.Add(part, wire);
    const BRepCheck_Analyzer analyzer(part, geometricControls);
    for (TopoDS_Iterator wire(part); wire.More(); wire.Next()) {
        if (!analyzer.IsValid(wire.Value()))
            return false;
    }
    return CleanInContext(analyzer, part, TopAbs_WIRE) &&
           CleanInContext(analyzer, part, TopAbs_EDGE) &&
           CleanInContext(analyzer, part, TopAbs_VERTEX);
}

// The face's own verdict: its surface, and its wires' layout (none crossing another, one outer
// boundary holding the rest, each oriented as its place asks), which the analyzer asks last.
bool LayoutPasses(const TopoDS_Face& face, bool geometricControls)
{
    try {
        OCC_CATCH_SIGNALS
        BRepCheck_Face check(face);
        check.GeometricControls(geometricControls);
        if (!Clean(check.Status()))
            return false;
        return check.OrientationOfWires() == BRepCheck_NoError;
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace

bool FacePassesFullCheck(const TopoDS_Face& face, bool geometricControls)
{
    int wires = 0;
    if (!Separable(face, wires))
        return BRepCheck_Analyzer(face, geometricControls).IsValid();
    const std::vector<std::vector<TopoDS_Shape>> groups = WireGroups(face, wires);
    if (groups.size() < 2)
        return BRepCheck_Analyzer(face, geometricControls).IsValid();
    for (const std::vector<TopoDS_Shape>& group : groups) {
        if (!GroupPasses(face, group, geometricControls))
            return false;
    }
    return LayoutPasses(face, geometricControls);
}

}  // namespace hxr::engine
