#include "engine/LocalBlendRemoval.h"

#include "engine/BlendOps.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFill.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hxr::engine {
namespace {

// An edge that runs on from a corner of the blend along a support: it is grown (or cut back)
// to where its curve meets the other support, keeping its far end.
struct Flank {
    TopoDS_Edge edge;       // as the body has it
    TopoDS_Vertex atBlend;  // its end at the blend
    int corner = -1;        // the blend's corner that end belongs to
    double newParameter = 0.0;
    gp_Pnt newPoint;
    TopoDS_Edge grown;  // the edge rebuilt to the corner's new vertex
};

// Where the blend's sharp edge will end: one per group of the blend's vertices joined by its
// seams and end edges (a ring blend has one, a blend between two ends has two).
struct Corner {
    std::vector<TopoDS_Vertex> vertices;
    bool placed = false;
    gp_Pnt point;
    TopoDS_Vertex vertex;
    double parameter = 0.0;  // on the sharp curve
};

double ParameterOn(const Handle(Geom_Curve) & curve, const gp_Pnt& point, double& distance)
{
    GeomAPI_ProjectPointOnCurve projection(point, curve);
    if (projection.NbPoints() == 0) {
        distance = std::numeric_limits<double>::infinity();
        return 0.0;
    }
    distance = projection.LowerDistance();
    return projection.LowerDistanceParameter();
}

// The point where the straight edge's line meets the surface, nearest `near`.
bool LineMeetsSurface(const TopoDS_Edge& edge, const Handle(Geom_Surface) & surface,
                      const gp_Pnt& near, gp_Pnt& point, double& parameter)
{
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return false;
    GeomAPI_IntCS meet(curve, surface);
    if (!meet.IsDone() || meet.NbPoints() == 0)
        return false;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 1; i <= meet.NbPoints(); ++i) {
        const double distance = meet.Point(i).Distance(near);
        if (distance < best) {
            best = distance;
            point = meet.Point(i);
            double u, v, w;
            meet.Parameters(i, u, v, w);
            parameter = w;
        }
    }
    return true;
}

// The flank rebuilt on the same curve (and parameter curves) from its far end to `vertex`.
TopoDS_Edge Grown(const Flank& flank, const TopoDS_Vertex& vertex)
{
    const TopoDS_Edge forward = TopoDS::Edge(flank.edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex first, last;
    TopExp::Vertices(forward, first, last);
    double a, b;
    BRep_Tool::Range(forward, a, b);
    TopoDS_Edge grown = TopoDS::Edge(forward.EmptyCopied());
    BRep_Builder builder;
    if (first.IsSame(flank.atBlend)) {
        builder.Add(grown, vertex.Oriented(TopAbs_FORWARD));
        builder.Add(grown, last.Oriented(TopAbs_REVERSED));
        a = flank.newParameter;
    } else {
        builder.Add(grown, first.Oriented(TopAbs_FORWARD));
        builder.Add(grown, vertex.Oriented(TopAbs_REVERSED));
        b = flank.newParameter;
    }
    if (b - a <= Precision::PConfusion())
        return TopoDS_Edge();
    builder.Range(grown, a, b);
    return grown;
}

// A face on the surface of `face` over the box of the parameters of the points: the part of
// its surface a grown face newly takes.
TopoDS_Face Patch(const TopoDS_Face& face, const std::vector<gp_Pnt>& points)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double u1 = std::numeric_limits<double>::infinity(), v1 = u1, u2 = -u1, v2 = -u1;
    GeomAPI_ProjectPointOnSurf projection;
    for (const gp_Pnt& point : points) {
        projection.Init(point, surface);
        if (projection.NbPoints() == 0)
            return TopoDS_Face();
        double u, v;
        projection.LowerDistanceParameters(u, v);
        u1 = std::min(u1, u), u2 = std::max(u2, u), v1 = std::min(v1, v), v2 = std::max(v2, v);
    }
    const double pad = 1e-9;
    if (surface->IsUPeriodic() && u2 - u1 + 2.0 * pad > surface->UPeriod())
        u2 = u1 + surface->UPeriod() - 2.0 * pad;
    if (surface->IsVPeriodic() && v2 - v1 + 2.0 * pad > surface->VPeriod())
        v2 = v1 + surface->VPeriod() - 2.0 * pad;
    BRepBuilderAPI_MakeFace make(surface, u1 - pad, u2 + pad, v1 - pad, v2 + pad,
                                 Precision::Confusion());
    return make.IsDone() ? make.Face() : TopoDS_Face();
}

// Points along the edge, its ends included.
void Sample(const TopoDS_Edge& edge, std::vector<gp_Pnt>& points)
{
    BRepAdaptor_Curve curve(edge);
    const int count = 8;
    for (int i = 0; i <= count; ++i)
        points.push_back(curve.Value(curve.FirstParameter() +
                                     (curve.LastParameter() - curve.FirstParameter()) * i / count));
}

// A face being rebuilt: the support or end face, the blend's edges it loses and its new wires.
struct Rebuilt {
    TopoDS_Face face;
    std::vector<TopoDS_Edge> lost;  // the blend's edges along it
    TopoDS_Face made;
    TopoDS_Face newWires;  // a face of its rebuilt wires alone
    TopoDS_Face room;      // the part of its surface it newly takes
};

}  // namespace

bool RemoveBlendLocally(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                        LocalBlendRemoval& out)
{
    if (faces.size() != 1)
        return false;
    // One solid of one shell: nothing but the faces around the blend can lie in its room
    // without crossing the faces the room is bounded by.
    int solids = 0, shells = 0;
    for (TopExp_Explorer s(body, TopAbs_SOLID); s.More(); s.Next()) {
        ++solids;
        for (TopExp_Explorer h(s.Current(), TopAbs_SHELL); h.More(); h.Next())
            ++shells;
    }
    if (solids != 1 || shells != 1)
        return false;
    BlendInfo blend;
    std::string why;
    if (!IdentifyBlend(body, faces.front(), {}, blend, why))
        return false;
    const TopoDS_Face& blendFace = blend.face;

    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

    // The blend's edges: along each support, across it (seams and ends on the faces beside it).
    std::vector<Rebuilt> rebuilt(2);
    rebuilt[0].face = blend.supports[0];
    rebuilt[1].face = blend.supports[1];
    TopTools_IndexedMapOfShape blendEdges, blendVertices;
    TopExp::MapShapes(blendFace, TopAbs_EDGE, blendEdges);
    TopExp::MapShapes(blendFace, TopAbs_VERTEX, blendVertices);
    std::vector<TopoDS_Edge> across;
    for (int i = 1; i <= blendEdges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(blendEdges(i));
        if (BRep_Tool::Degenerated(edge))
            return false;
        const TopTools_ListOfShape& around = edgeFaces.FindFromKey(edge);
        if (around.Extent() > 2)
            return false;
        if (around.Extent() == 1) {
            if (!BRep_Tool::IsClosed(edge, blendFace))
                return false;
            across.push_back(edge);
            continue;
        }
        const TopoDS_Shape& other =
            around.First().IsSame(blendFace) ? around.Last() : around.First();
        auto found = std::find_if(rebuilt.begin(), rebuilt.end(),
                                  [&](const Rebuilt& r) { return r.face.IsSame(other); });
        if (found == rebuilt.end()) {
            rebuilt.push_back(Rebuilt{TopoDS::Face(other), {}, {}, {}, {}});
            found = rebuilt.end() - 1;
        }
        found->lost.push_back(edge);
        if (found - rebuilt.begin() >= 2)
            across.push_back(edge);
    }
    // One edge along each support, and an end face meets the blend along one edge.
    for (const Rebuilt& r : rebuilt) {
        if (r.lost.size() != 1)
            return false;
    }

    // Corners: the blend's vertices joined through the edges across it.
    TopTools_DataMapOfShapeInteger cornerOf;
    std::vector<Corner> corners;
    for (int i = 1; i <= blendVertices.Extent(); ++i) {
        if (cornerOf.IsBound(blendVertices(i)))
            continue;
        const int index = static_cast<int>(corners.size());
        corners.emplace_back();
        std::vector<TopoDS_Shape> pending{blendVertices(i)};
        cornerOf.Bind(blendVertices(i), index);
        while (!pending.empty()) {
            const TopoDS_Vertex vertex = TopoDS::Vertex(pending.back());
            pending.pop_back();
            corners[index].vertices.push_back(vertex);
            for (const TopoDS_Edge& edge : across) {
                TopoDS_Vertex first, last;
                TopExp::Vertices(edge, first, last);
                for (const TopoDS_Vertex& end : {first, last}) {
                    if ((first.IsSame(vertex) || last.IsSame(vertex)) && !cornerOf.IsBound(end)) {
                        cornerOf.Bind(end, index);
                        pending.push_back(end);
                    }
                }
            }
        }
    }
    if (corners.empty() || corners.size() > 2)
        return false;
    // The sharp edge runs from corner to corner, or round from one corner back to it.
    const bool ring = corners.size() == 1;
    for (const Rebuilt& r : rebuilt) {
        const TopoDS_Edge& lost = r.lost.front();
        if (ring != TopExp::FirstVertex(lost).IsSame(TopExp::LastVertex(lost)))
            return false;
    }

    const Handle(Geom_Surface) surfaces[2] = {BRep_Tool::Surface(blend.supports[0]),
                                              BRep_Tool::Surface(blend.supports[1])};
    if (surfaces[0].IsNull() || surfaces[1].IsNull())
        return false;

    // Flanks: the edges of the faces being rebuilt that end at a corner but are no blend edge.
    // Each lies on one support (and perhaps an end face) and grows to the other support.
    std::vector<Flank> flanks;
    TopTools_DataMapOfShapeInteger flankIndex;
    for (const Rebuilt& r : rebuilt) {
        for (TopExp_Explorer e(r.face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (blendEdges.Contains(edge) || flankIndex.IsBound(edge))
                continue;
            TopoDS_Vertex first, last;
            TopExp::Vertices(edge, first, last);
            const bool atFirst = blendVertices.Contains(first);
            const bool atLast = blendVertices.Contains(last);
            if (!atFirst && !atLast)
                continue;
            if (atFirst && atLast)
                return false;
            if (BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line)
                return false;
            int support = -1;
            for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(edge)); f.More();
                 f.Next()) {
                auto owner = std::find_if(rebuilt.begin(), rebuilt.end(), [&](const Rebuilt& x) {
                    return x.face.IsSame(f.Value());
                });
                if (owner == rebuilt.end())
                    return false;  // a face beside the blend's corner that would not follow
                const long at = owner - rebuilt.begin();
                if (at < 2) {
                    if (support >= 0 && support != at)
                        return false;
                    support = static_cast<int>(at);
                }
            }
            if (support < 0)
                return false;
            Flank flank;
            flank.edge = edge;
            flank.atBlend = atFirst ? first : last;
            flank.corner = cornerOf(flank.atBlend);
            if (!LineMeetsSurface(edge, surfaces[1 - support], BRep_Tool::Pnt(flank.atBlend),
                                  flank.newPoint, flank.newParameter))
                return false;
            flankIndex.Bind(edge, static_cast<int>(flanks.size()));
            flanks.push_back(flank);
        }
    }

    // The sharp curve: where the supports' surfaces meet, through the corners.
    GeomAPI_IntSS meet(surfaces[0], surfaces[1], Precision::Confusion());
    if (!meet.IsDone() || meet.NbLines() == 0)
        return false;
    gp_Pnt probe;
    if (!flanks.empty()) {
        probe = flanks.front().newPoint;
    } else {
        probe = BRep_Tool::Pnt(corners.front().vertices.front());
    }
    Handle(Geom_Curve) sharp;
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 1; i <= meet.NbLines(); ++i) {
        double distance;
        ParameterOn(meet.Line(i), probe, distance);
        if (distance < nearest) {
            nearest = distance;
            sharp = meet.Line(i);
        }
    }
    // A curve trimmed to where the surfaces' patches meet runs on past the trim on its own.
    while (!sharp.IsNull() && sharp->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        sharp = Handle(Geom_TrimmedCurve)::DownCast(sharp)->BasisCurve();
    if (sharp.IsNull() || (ring && !sharp->IsPeriodic()))
        return false;

    // Each corner's new vertex: where its flanks meet the other support, all at one point on
    // the sharp curve; a corner without flanks is put on the curve nearest its vertices.
    double size = 0.0;
    {
        Bnd_Box box;
        BRepBndLib::Add(blendFace, box, false);
        size = std::sqrt(box.SquareExtent());
    }
    const double tolerance = std::max(1e-7, 1e-9 * size);
    BRep_Builder builder;
    for (const Flank& flank : flanks) {
        Corner& corner = corners[flank.corner];
        if (!corner.placed) {
            corner.point = flank.newPoint;
            corner.placed = true;
        } else if (corner.point.Distance(flank.newPoint) > tolerance) {
            return false;
        }
    }
    for (Corner& corner : corners) {
        double distance;
        if (!corner.placed) {
            gp_XYZ sum(0, 0, 0);
            for (const TopoDS_Vertex& v : corner.vertices)
                sum += BRep_Tool::Pnt(v).XYZ();
            const double u = ParameterOn(sharp, gp_Pnt(sum / corner.vertices.size()), distance);
            corner.point = sharp->Value(u);
        }
        corner.parameter = ParameterOn(sharp, corner.point, distance);
        if (distance > tolerance)
            return false;
        builder.MakeVertex(corner.vertex, corner.point, tolerance);
    }

    // The sharp edge, and the flanks grown to it.
    TopoDS_Edge sharpEdge;
    if (ring) {
        const double u = corners[0].parameter;
        BRepBuilderAPI_MakeEdge make(sharp, corners[0].vertex, corners[0].vertex, u,
                                     u + sharp->Period());
        if (!make.IsDone())
            return false;
        sharpEdge = make.Edge();
    } else {
        int low = 0, high = 1;
        if (corners[0].parameter > corners[1].parameter)
            std::swap(low, high);
        if (corners[high].parameter - corners[low].parameter <= Precision::PConfusion())
            return false;
        BRepBuilderAPI_MakeEdge make(sharp, corners[low].vertex, corners[high].vertex,
                                     corners[low].parameter, corners[high].parameter);
        if (!make.IsDone())
            return false;
        sharpEdge = make.Edge();
    }
    for (Flank& flank : flanks) {
        flank.grown = Grown(flank, corners[flank.corner].vertex);
        if (flank.grown.IsNull())
            return false;
        out.newEdges.Add(flank.grown);
    }
    out.newEdges.Add(sharpEdge);
    // How the sharp edge is laid beside an edge of the blend to run the same way.
    const auto alongsideOf = [&](const TopoDS_Edge& edge) {
        BRepAdaptor_Curve curve(edge);
        gp_Pnt at;
        gp_Vec along;
        curve.D1(0.5 * (curve.FirstParameter() + curve.LastParameter()), at, along);
        if (edge.Orientation() == TopAbs_REVERSED)
            along.Reverse();
        double distance;
        gp_Pnt on;
        gp_Vec direction;
        sharp->D1(ParameterOn(sharp, at, distance), on, direction);
        return along.Dot(direction) >= 0.0 ? TopAbs_FORWARD : TopAbs_REVERSED;
    };

    // The faces rebuilt: each wire along the blend with the blend's edge swapped for the sharp
    // edge (supports) or left out (ends), and its flanks for their grown edges.
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        Rebuilt& r = rebuilt[i];
        const TopoDS_Face forward = TopoDS::Face(r.face.Oriented(TopAbs_FORWARD));
        TopoDS_Face made = TopoDS::Face(forward.EmptyCopied());
        TopoDS_Face fresh = TopoDS::Face(forward.EmptyCopied());
        for (TopoDS_Iterator w(forward); w.More(); w.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(w.Value());
            bool touched = false;
            for (TopoDS_Iterator e(wire); e.More() && !touched; e.Next())
                touched = blendEdges.Contains(e.Value()) || flankIndex.IsBound(e.Value());
            if (!touched) {
                builder.Add(made, wire);
                continue;
            }
            TopoDS_Wire changed;
            builder.MakeWire(changed);
            for (TopoDS_Iterator e(wire); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Value());
                if (flankIndex.IsBound(edge)) {
                    builder.Add(changed,
                                flanks[flankIndex(edge)].grown.Oriented(edge.Orientation()));
                } else if (!blendEdges.Contains(edge)) {
                    builder.Add(changed, edge);
                } else if (i < 2) {
                    // The sharp edge runs the way the blend's edge ran in this wire.
                    builder.Add(changed, sharpEdge.Oriented(alongsideOf(edge)));
                }
            }
            changed.Closed(true);
            builder.Add(made, changed);
            builder.Add(fresh, changed);
        }
        ShapeFix_Edge fix;
        for (TopExp_Explorer e(made, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (!out.newEdges.Contains(edge))
                continue;
            double first, last;
            Standard_Boolean stored = Standard_False;
            BRep_Tool::CurveOnSurface(edge, made, first, last, &stored);
            if (!stored)
                fix.FixAddPCurve(edge, made, false, tolerance);
        }
        r.made = made;
        r.newWires = fresh;
    }

    // The room the blend leaves, face by face: what each rebuilt face newly takes. On a support
    // it is the ruled face between the blend's old edge and the sharp edge; on an end face the
    // part of its surface over the parameters of the old edge and the new corner.
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        Rebuilt& r = rebuilt[i];
        const TopoDS_Edge lost = TopoDS::Edge(r.lost.front().Oriented(TopAbs_FORWARD));
        if (i < 2) {
            r.room = BRepFill::Face(lost, TopoDS::Edge(sharpEdge.Oriented(alongsideOf(lost))));
        } else {
            std::vector<gp_Pnt> points;
            Sample(lost, points);
            for (const TopoDS_Vertex& end : {TopExp::FirstVertex(lost), TopExp::LastVertex(lost)})
                points.push_back(corners[cornerOf(end)].point);
            r.room = Patch(r.face, points);
        }
        if (r.room.IsNull())
            return false;
    }
    // Nothing else of the body may come near that room.
    Bnd_Box roomBox;
    for (const Rebuilt& r : rebuilt)
        BRepBndLib::Add(r.room, roomBox, false);
    BRepBndLib::Add(blendFace, roomBox, false);
    roomBox.Enlarge(tolerance);
    {
        double x0, y0, z0, x1, y1, z1;
        roomBox.Get(x0, y0, z0, x1, y1, z1);
        out.roomVolume = (x1 - x0) * (y1 - y0) * (z1 - z0);
    }
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Shape& face = it.Current();
        if (face.IsSame(blendFace) ||
            std::any_of(rebuilt.begin(), rebuilt.end(),
                        [&](const Rebuilt& r) { return r.face.IsSame(face); }))
            continue;
        Bnd_Box box;
        BRepBndLib::Add(face, box, false);
        if (box.IsOut(roomBox))
            continue;
        for (const Rebuilt& r : rebuilt) {
            BRepExtrema_DistShapeShape distance(face, r.room);
            if (!distance.IsDone() || distance.Value() <= 1e3 * tolerance)
                return false;
        }
    }

    // The history: the blend, its edges and its vertices go; each rebuilt face and grown flank
    // is modified into its new self.
    BRepTools_History history;
    BRepTools_ReShape reshape;
    history.Remove(blendFace);
    reshape.Remove(blendFace);
    for (int i = 1; i <= blendEdges.Extent(); ++i)
        history.Remove(blendEdges(i));
    for (int i = 1; i <= blendVertices.Extent(); ++i)
        history.Remove(blendVertices(i));
    for (const Flank& flank : flanks)
        history.AddModified(flank.edge, flank.grown);
    for (const Rebuilt& r : rebuilt) {
        const TopoDS_Face made = TopoDS::Face(r.made.Oriented(r.face.Orientation()));
        history.AddModified(r.face, made);
        reshape.Replace(r.face, made);
        out.removed.rebuilt.emplace_back(r.face, made);
        out.rebuiltWires.Bind(made, r.newWires);
    }
    out.blend = blendFace;
    out.removed.shape = reshape.Apply(body, TopAbs_FACE);
    out.removed.history = history;
    return !out.removed.shape.IsNull();
}

namespace {

// The checks of a blend taken off locally: the new edges and the rebuilt faces valid, the shell
// closed, and the volume changed by no more than the room the blend left holds.
bool Sound(const LocalBlendRemoval& local)
{
    for (TopTools_MapOfShape::Iterator e(local.newEdges); e.More(); e.Next()) {
        if (!BRepCheck_Analyzer(e.Key(), true).IsValid())
            return false;
    }
    std::string detail;
    if (CheckRebuiltFaces(local.removed.rebuilt, local.newEdges, &local.rebuiltWires, detail) !=
        ErrorNone)
        return false;
    for (TopExp_Explorer shell(local.removed.shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (BRepCheck_Shell(TopoDS::Shell(shell.Current())).Closed() != BRepCheck_NoError)
            return false;
    }
    // The faces every other face of the body leaves as they were add the same to the volume
    // before and after: the change is what the rebuilt faces add less what the old ones did,
    // every share measured from one apex (a point of the blend), without which they do not add.
    const TopExp_Explorer vertex(local.blend, TopAbs_VERTEX);
    if (!vertex.More())
        return false;
    const gp_Pnt apex = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
    double change = -VolumeShare(local.blend, apex);
    for (const auto& [before, after] : local.removed.rebuilt)
        change += VolumeShare(after, apex) - VolumeShare(before, apex);
    return std::fabs(change) <= local.roomVolume;
}

}  // namespace

LocalRemoval RemoveBlendLocallyChecked(const TopoDS_Shape& body,
                                       const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                       BRepTools_History& history)
{
    LocalBlendRemoval local;
    // A geometric step of the local path that gives up leaves the blend to the whole-body path.
    try {
        if (!RemoveBlendLocally(body, faces, local))
            return LocalRemoval::NotLocal;
        if (!Made(local.removed.shape))
            return LocalRemoval::Failed;
        if (!Sound(local))
            return LocalRemoval::NotLocal;
    } catch (const Standard_Failure&) {
        return LocalRemoval::NotLocal;
    }
    shape = local.removed.shape;
    history = local.removed.history;
    return LocalRemoval::Done;
}

}  // namespace hxr::engine
