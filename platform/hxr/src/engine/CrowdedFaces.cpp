#include "engine/CrowdedFaces.h"

#include "engine/CallLimit.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"

#include <BOPTools_AlgoTools.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <IntTools_Context.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hxr::engine {
namespace {

// A face with more holes than this is split, into pieces of about this many holes.
constexpr size_t kFewHoles = 8;
// A gap between holes narrower than this share of the face's extent is not cut along.
constexpr double kLeastGap = 1e-4;
// Nor one that is not this many times wider than the face's tolerance.
constexpr double kGapOverTolerance = 1e3;
// How far the cutting lines run past the face's extent, as a share of it.
constexpr double kOverrun = 0.1;
// Volumes closer than this share of the larger are taken as one.
constexpr double kSameVolume = 1e-9;

// An extent along u or v on the face's surface.
struct Span {
    double lo;
    double hi;
};

// Where to cut across the holes' spans along one axis: at gaps between them, at about every
// `every`-th hole, so that the cuts of both axes leave cells of a few holes each. A cut lies
// halfway across its gap.
std::vector<double> Cuts(std::vector<Span> spans, size_t every, double leastGap)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    // The gaps: the holes before each and its middle.
    std::vector<std::pair<size_t, double>> gaps;
    double reach = spans.front().hi;
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].lo - reach > leastGap)
            gaps.emplace_back(i, 0.5 * (reach + spans[i].lo));
        reach = std::max(reach, spans[i].hi);
    }
    std::vector<double> cuts;
    size_t last = 0;
    for (const auto& [before, middle] : gaps) {
        if (before - last >= every && spans.size() - before >= every / 2) {
            cuts.push_back(middle);
            last = before;
        }
    }
    return cuts;
}

// The lines that cut the face into cells of a few holes: on the face's surface at the cuts of
// either axis, each running across the whole face. Empty when the face is not planar, has few
// holes or no gaps to cut along.
std::vector<TopoDS_Edge> CuttingLines(const TopoDS_Face& face)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    if (BRepAdaptor_Surface(forward, false).GetType() != GeomAbs_Plane)
        return {};
    const TopoDS_Wire outer = BRepTools::OuterWire(forward);
    std::vector<Span> spans[2];
    for (TopoDS_Iterator it(forward); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_WIRE || it.Value().IsSame(outer))
            continue;
        double u0, u1, v0, v1;
        BRepTools::UVBounds(forward, TopoDS::Wire(it.Value()), u0, u1, v0, v1);
        spans[0].push_back({u0, u1});
        spans[1].push_back({v0, v1});
    }
    const size_t holes = spans[0].size();
    if (outer.IsNull() || holes <= kFewHoles)
        return {};
    double u0, u1, v0, v1;
    BRepTools::UVBounds(forward, u0, u1, v0, v1);
    const double size = std::hypot(u1 - u0, v1 - v0);
    const double leastGap =
        std::max(kLeastGap * size, kGapOverTolerance * BRep_Tool::Tolerance(forward));
    // As many cells along each axis as there would be along each side of a square of them.
    const size_t every = std::max<size_t>(
        kFewHoles, static_cast<size_t>(std::sqrt(static_cast<double>(holes * kFewHoles))));
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(forward, location);
    const auto at = [&](double u, double v) {
        return surface->Value(u, v).Transformed(location.Transformation());
    };
    const double overrun = kOverrun * size;
    std::vector<TopoDS_Edge> lines;
    for (double u : Cuts(spans[0], every, leastGap)) {
        BRepBuilderAPI_MakeEdge line(at(u, v0 - overrun), at(u, v1 + overrun));
        if (line.IsDone())
            lines.push_back(line.Edge());
    }
    for (double v : Cuts(spans[1], every, leastGap)) {
        BRepBuilderAPI_MakeEdge line(at(u0 - overrun, v), at(u1 + overrun, v));
        if (line.IsDone())
            lines.push_back(line.Edge());
    }
    return lines;
}

// The pieces the lines cut the face into (as the face is held), and the pieces of its edges
// that the cuts split, each running as the edge does; false when the cut failed or left one
// piece.
bool CutFace(const TopoDS_Face& face, const std::vector<TopoDS_Edge>& lines,
             TopoDS_Compound& pieces, std::vector<std::pair<TopoDS_Shape, TopoDS_Compound>>& edges)
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(face);
    for (const TopoDS_Edge& line : lines)
        tools.Append(line);
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.SetRunParallel(false);
    splitter.SetNonDestructive(true);
    splitter.Build(LongStep(face));
    if (!splitter.IsDone() || splitter.HasErrors() || !Made(splitter.Shape()))
        return false;
    BRep_Builder builder;
    builder.MakeCompound(pieces);
    int count = 0;
    for (TopExp_Explorer it(splitter.Shape(), TopAbs_FACE); it.More(); it.Next(), ++count)
        builder.Add(pieces, it.Current());
    if (count < 2)
        return false;
    Handle(IntTools_Context) context = new IntTools_Context;
    TopTools_IndexedMapOfShape faceEdges;
    TopExp::MapShapes(face, TopAbs_EDGE, faceEdges);
    for (int i = 1; i <= faceEdges.Extent(); ++i) {
        const TopoDS_Shape edge = faceEdges(i).Oriented(TopAbs_FORWARD);
        const TopTools_ListOfShape& split = splitter.Modified(edge);
        if (split.IsEmpty())
            continue;
        TopoDS_Compound parts;
        builder.MakeCompound(parts);
        for (TopTools_ListOfShape::Iterator it(split); it.More(); it.Next()) {
            TopoDS_Shape part = it.Value();
            if (BOPTools_AlgoTools::IsSplitToReverse(part, edge, context))
                part.Reverse();
            builder.Add(parts, part);
        }
        edges.emplace_back(edge, parts);
    }
    return true;
}

// Whether the split shape is sound: every face it rebuilt valid, its volume the shape's.
bool SoundSplit(const TopoDS_Shape& shape, const TopoDS_Shape& split)
{
    TopTools_IndexedMapOfShape before, after;
    TopExp::MapShapes(shape, TopAbs_FACE, before);
    TopExp::MapShapes(split, TopAbs_FACE, after);
    for (int i = 1; i <= after.Extent(); ++i) {
        if (!before.Contains(after(i)) && !BRepCheck_Analyzer(after(i)).IsValid())
            return false;
    }
    Why detail;
    if (CheckSolids(split, detail) != ErrorNone)
        return false;
    const double volume = VolumeOf(shape);
    return std::abs(VolumeOf(split) - volume) <= kSameVolume * std::max(1.0, volume);
}

}  // namespace

bool SplitCrowdedFaces(const TopoDS_Shape& shape, TopoDS_Shape& split, BRepTools_History& history)
{
    // The one solid the shape is or holds (a Boolean hands a solid back in a compound).
    if (shape.IsNull() || CountOf(shape, TopAbs_SOLID) != 1)
        return false;
    const TopoDS_Shape solid = TopExp_Explorer(shape, TopAbs_SOLID).Current();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    if (faces.Extent() != CountOf(shape, TopAbs_FACE))
        return false;
    BRepTools_ReShape reshape;
    bool any = false;
    std::vector<std::pair<TopoDS_Shape, TopoDS_Compound>> splitEdges;
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        const std::vector<TopoDS_Edge> lines = CuttingLines(face);
        TopoDS_Compound pieces;
        std::vector<std::pair<TopoDS_Shape, TopoDS_Compound>> edges;
        if (lines.empty() || !CutFace(face, lines, pieces, edges))
            continue;
        // An edge two crowded faces share was split by the first of them; it stays whole.
        const bool shared = std::any_of(edges.begin(), edges.end(), [&](const auto& edge) {
            return reshape.IsRecorded(edge.first);
        });
        if (shared)
            continue;
        reshape.Replace(face, pieces);
        for (const auto& [edge, parts] : edges)
            reshape.Replace(edge, parts);
        splitEdges.insert(splitEdges.end(), edges.begin(), edges.end());
        any = true;
    }
    if (!any)
        return false;
    const TopoDS_Shape made = reshape.Apply(solid);
    if (!Made(made) || made.ShapeType() != TopAbs_SOLID)
        return false;
    // Each face as the split shape holds it: its pieces, or itself as rebuilt on split edges.
    BRepTools_History record;
    TopTools_IndexedMapOfShape madeFaces, reached;
    TopExp::MapShapes(made, TopAbs_FACE, madeFaces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Shape value = reshape.Value(faces(i));
        for (TopExp_Explorer it(value, TopAbs_FACE); it.More(); it.Next()) {
            if (!madeFaces.Contains(it.Current()))
                return false;
            reached.Add(it.Current());
            if (!it.Current().IsSame(faces(i)))
                record.AddModified(faces(i), it.Current());
        }
    }
    for (const auto& [edge, parts] : splitEdges) {
        for (TopoDS_Iterator it(parts); it.More(); it.Next())
            record.AddModified(edge, it.Value());
    }
    if (reached.Extent() != madeFaces.Extent() || !SoundSplit(solid, made))
        return false;
    split = made;
    history = record;
    return true;
}

}  // namespace hxr::engine
