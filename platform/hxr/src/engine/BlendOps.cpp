#include "engine/BlendOps.h"

#include "SessionStores.h"

#include "engine/BooleanStep.h"
#include "engine/CallLimit.h"
#include "engine/FaceDelete.h"
#include "engine/FaceRegion.h"
#include "engine/HistoryRecorder.h"
#include "engine/KeptByShape.h"
#include "engine/ShapeChecks.h"
#include "engine/UnstoppableSteps.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ChFi3d.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hxr::engine {
namespace {

constexpr double kTangentAngle = 1e-4;

bool Listed(const std::vector<TopoDS_Shape>& list, const TopoDS_Shape& shape)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const TopoDS_Shape& s) { return s.IsSame(shape); });
}

// The outward normal of the face at a point of its surface's parameters.
bool NormalAt(const TopoDS_Face& face, const gp_Pnt2d& uv, gp_Dir& normal)
{
    BRepAdaptor_Surface surface(face, false);
    BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
    if (!props.IsNormalDefined())
        return false;
    normal = props.Normal();
    if (face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return true;
}

// The outward normal of the face at the middle of one of its edges.
bool NormalAtEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, gp_Dir& normal)
{
    double first, last;
    Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull())
        return false;
    return NormalAt(face, pcurve->Value(0.5 * (first + last)), normal);
}

// How far apart, at the least, the normals of two faces meeting along an edge lie (as lines) at
// its middle for the edge to be no smooth one: far beyond the library's own tolerance for faces
// that meet smoothly.
constexpr double kClearlyAngled = 0.1;

// Whether two faces meet at an angle at the middle of an edge between them: faces that do are not
// tangent along it, and the library's test of tangency along the edge, which lays out both faces
// whole, need not be asked.
bool ClearlyAngled(const TopoDS_Edge& edge, const TopoDS_Face& one, const TopoDS_Face& other)
{
    gp_Dir a, b;
    return NormalAtEdge(one, edge, a) && NormalAtEdge(other, edge, b) &&
           std::fabs(a.Dot(b)) < std::cos(kClearlyAngled);
}

// True when the edge runs along the blend, where the rolling ball touches a support: a ruling of
// a cylinder, a circle about a torus's axis. A face met across the blend's ends (the next blend
// of a chain, a corner patch, a face the blend runs into) is tangent to it too but carries none
// of it, as the kernel's identification of blends has it.
bool RunsAlong(const BRepAdaptor_Surface& surface, const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge))
        return false;
    BRepAdaptor_Curve curve(edge);
    gp_Pnt point;
    gp_Vec tangent;
    curve.D1(0.5 * (curve.FirstParameter() + curve.LastParameter()), point, tangent);
    if (tangent.Magnitude() < 1e-12)
        return false;
    gp_Dir along;
    if (surface.GetType() == GeomAbs_Cylinder) {
        along = surface.Cylinder().Axis().Direction();
    } else {
        const gp_Ax1 axis = surface.Torus().Axis();
        gp_Vec radial(axis.Location(), point);
        radial -= gp_Vec(axis.Direction()) * radial.Dot(gp_Vec(axis.Direction()));
        if (radial.Magnitude() < 1e-12)
            return false;
        along = gp_Dir(gp_Vec(axis.Direction()).Crossed(radial));
    }
    return gp_Dir(tangent).IsParallel(along, kTangentAngle);
}

// A sharp edge that a blend reached by running on along its own edges' tangent continuation,
// past the faces of earlier blends it was allowed to roll over. Only a straight edge between
// two planes, convex, joined to the blend's chain at one end, can be given back.
struct SpreadEdge {
    TopoDS_Edge edge;
    int contour = 0;  // the blend's contour in the fillet
    gp_Pnt start;     // where the blend left the edges it was asked to run on
    gp_Dir along;     // the edge's direction away from `start`
    double length = 0.0;
    gp_Dir into[2];      // square to the edge, into each of its two faces
    double reach = 0.0;  // how far from the edge the blend touches the faces
    double cap = 0.0;    // the blend is kept up to this distance along the edge from `start`
};

// What a face lies on, as a refusal names it.
std::string KindOfFace(const TopoDS_Face& face)
{
    switch (BRepAdaptor_Surface(face, false).GetType()) {
        case GeomAbs_Plane:
            return "a plane";
        case GeomAbs_Cylinder:
            return "a cylinder";
        case GeomAbs_Cone:
            return "a cone";
        case GeomAbs_Sphere:
            return "a sphere";
        case GeomAbs_Torus:
            return "a torus";
        case GeomAbs_BezierSurface:
        case GeomAbs_BSplineSurface:
            return "a spline face";
        case GeomAbs_SurfaceOfRevolution:
        case GeomAbs_SurfaceOfExtrusion:
            return "a swept face";
        case GeomAbs_OffsetSurface:
            return "an offset face";
        default:
            return "a face";
    }
}

// Whether a blend between two planes turns through half a turn or more from one to the other (the
// round end of a rib that narrows away from it): the planes, grown on past its edges, run apart
// and meet, if at all, behind it. A blend turning less faces the way its supports do between them.
bool TurnsPastHalf(const BlendInfo& info)
{
    gp_Dir supports[2];
    if (!PlaneNormal(info.supports[0], supports[0]) || !PlaneNormal(info.supports[1], supports[1]))
        return false;
    gp_Pnt point;
    gp_Dir middle;
    if (!MiddleOfFace(info.face, point, middle))
        return false;
    return gp_Vec(middle).Dot(gp_Vec(supports[0]) + gp_Vec(supports[1])) <= Precision::Angular();
}

bool DescribeSpread(const TopoDS_Shape& shape, const TopoDS_Edge& edge, int contour, double radius,
                    const TopTools_IndexedMapOfShape& chained,
                    const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                    const TopTools_IndexedDataMapOfShapeListOfShape& vertexEdges,
                    SpreadEdge& spread)
{
    if (BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line)
        return false;
    const TopoDS_Vertex ends[2] = {TopExp::FirstVertex(edge), TopExp::LastVertex(edge)};
    int joined = -1;
    for (int i = 0; i < 2; ++i) {
        for (TopTools_ListOfShape::Iterator e(vertexEdges.FindFromKey(ends[i])); e.More();
             e.Next()) {
            if (!chained.Contains(e.Value()))
                continue;
            if (joined >= 0 && joined != i)
                return false;
            joined = i;
        }
    }
    if (joined < 0)
        return false;
    spread.edge = edge;
    spread.contour = contour;
    spread.start = BRep_Tool::Pnt(ends[joined]);
    const gp_Pnt end = BRep_Tool::Pnt(ends[1 - joined]);
    spread.length = spread.start.Distance(end);
    if (spread.length <= Precision::Confusion())
        return false;
    spread.along = gp_Dir(gp_Vec(spread.start, end));
    const TopTools_ListOfShape& faces = edgeFaces.FindFromKey(edge);
    if (faces.Extent() != 2)
        return false;
    gp_Dir normals[2];
    if (!PlaneNormal(TopoDS::Face(faces.First()), normals[0]) ||
        !PlaneNormal(TopoDS::Face(faces.Last()), normals[1]))
        return false;
    // Just outside both faces' planes lies outside the body only where the edge is convex;
    // a blend that filled a concave edge would have to be cut away instead.
    const gp_Vec apart = gp_Vec(normals[1]) - gp_Vec(normals[0]);
    if (apart.Magnitude() < kTangentAngle)
        return false;
    const gp_Pnt middle = spread.start.Translated(gp_Vec(spread.along) * (0.5 * spread.length));
    BRepClass3d_SolidClassifier outside(
        shape, middle.Translated(apart.Normalized() * (1e-3 * radius)), Precision::Confusion());
    if (outside.State() != TopAbs_OUT)
        return false;
    for (int i = 0; i < 2; ++i) {
        const gp_Vec other(normals[1 - i]);
        const gp_Vec inPlane = other - gp_Vec(normals[i]) * other.Dot(gp_Vec(normals[i]));
        if (inPlane.Magnitude() < kTangentAngle)
            return false;
        spread.into[i] = gp_Dir(-inPlane);
    }
    spread.reach = radius / std::tan(0.5 * spread.into[0].Angle(spread.into[1]));
    return true;
}

// Gives back, along each edge the blends spread to, the body's material from the spread's
// cap onwards, so that those blends end there on a face square to the edge.
int TakeBackSpread(const TopoDS_Shape& before, const TopoDS_Shape& blended,
                   const std::vector<SpreadEdge>& spread, TopoDS_Shape& out,
                   BRepTools_History& history, Why& detail)
{
    TopTools_ListOfShape fillers;
    for (const SpreadEdge& s : spread) {
        // A triangle round the edge's corner, reaching past where the blend touches the faces
        // and standing a little outside them, swept from the cap beyond the edge's end.
        const double margin = 0.5 * s.reach;
        const gp_Vec into0(s.into[0]), into1(s.into[1]);
        const gp_Pnt corner =
            s.start.Translated(gp_Vec(s.along) * s.cap - (into0 + into1) * margin);
        const double side = 2.0 * s.reach + 2.0 * margin;
        BRepBuilderAPI_MakePolygon triangle(corner, corner.Translated(into0 * side),
                                            corner.Translated(into1 * side), true);
        BRepBuilderAPI_MakeFace face(triangle.Wire(), true);
        if (!face.IsDone()) {
            detail = Reason::ReasonBlendSpreadUnbounded;
            return ErrorAlgorithmFailed;
        }
        BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(s.along) * (s.length - s.cap + margin));
        if (!prism.IsDone() || !Made(prism.Shape())) {
            detail = Reason::ReasonBlendSpreadUnbounded;
            return ErrorAlgorithmFailed;
        }
        BRepAlgoAPI_Common filler(before, prism.Shape(), LongStep(before));
        if (!filler.IsDone() || filler.HasErrors() || !Made(filler.Shape())) {
            detail = Reason::ReasonBlendSpreadNotGivenBack;
            return ErrorAlgorithmFailed;
        }
        fillers.Append(filler.Shape());
    }
    if (!UniteOrCut(blended, fillers, true, out, history)) {
        detail = Reason::ReasonBlendSpreadNotGivenBack;
        return ErrorAlgorithmFailed;
    }
    return ErrorNone;
}

}  // namespace

bool MiddleOfFace(const TopoDS_Face& face, gp_Pnt& point, gp_Dir& outward)
{
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const gp_Pnt2d uv(0.5 * (u0 + u1), 0.5 * (v0 + v1));
    point = BRepAdaptor_Surface(face, false).Value(uv.X(), uv.Y());
    return NormalAt(face, uv, outward);
}

TopTools_IndexedDataMapOfShapeListOfShape EdgeFacesOf(const TopoDS_Shape& body)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    return edgeFaces;
}

bool IdentifyBlend(const TopoDS_Shape& body, const TopoDS_Shape& face,
                   const std::vector<TopoDS_Shape>& alsoRemoved, BlendInfo& info, Why& detail,
                   const std::vector<TopoDS_Shape>* madeFirst)
{
    return IdentifyBlend(EdgeFacesOf(body), face, alsoRemoved, info, detail, madeFirst);
}

bool IdentifyBlend(const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                   const TopoDS_Shape& face, const std::vector<TopoDS_Shape>& alsoRemoved,
                   BlendInfo& info, Why& detail, const std::vector<TopoDS_Shape>* madeFirst)
{
    detail = Reason::ReasonFaceNoBlend;
    info.runsInto.Nullify();
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return false;
    info.face = TopoDS::Face(face);
    BRepAdaptor_Surface surface(info.face, false);
    if (surface.GetType() == GeomAbs_Cylinder) {
        info.radius = surface.Cylinder().Radius();
    } else if (surface.GetType() == GeomAbs_Torus) {
        info.radius = surface.Torus().MinorRadius();
    } else {
        return false;
    }
    std::vector<TopoDS_Shape> supports;
    for (TopExp_Explorer it(info.face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        gp_Dir own;
        if (!NormalAtEdge(info.face, edge, own))
            continue;
        const bool along = RunsAlong(surface, edge);
        for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(edge)); f.More(); f.Next()) {
            const TopoDS_Face& other = TopoDS::Face(f.Value());
            if (other.IsSame(info.face) || Listed(supports, other))
                continue;
            if (Listed(alsoRemoved, other) &&
                !(along && madeFirst != nullptr && Listed(*madeFirst, other)))
                continue;
            gp_Dir theirs;
            if (!NormalAtEdge(other, edge, theirs) || own.Angle(theirs) >= kTangentAngle)
                continue;
            // Made again, the blend would run on into a face it meets smoothly across its end,
            // which stays: the library's blending spreads along such edges.
            if (!along) {
                info.runsInto = other;
                detail = Why(Reason::ReasonBlendRunsOnInto, {KindOfFace(other)}).At(other);
                return false;
            }
            supports.push_back(other);
        }
    }
    if (supports.size() != 2)
        return false;
    info.supports[0] = TopoDS::Face(supports[0]);
    info.supports[1] = TopoDS::Face(supports[1]);
    detail.clear();
    return true;
}

std::vector<TopoDS_Shape> TakeCornerPatches(const TopoDS_Shape& body,
                                            std::vector<TopoDS_Shape>& blendFaces)
{
    if (blendFaces.empty())
        return {};  // a patch is only ever taken with the blends it joins
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    auto isEdgeBlend = [](const TopoDS_Shape& face) {
        const GeomAbs_SurfaceType type = BRepAdaptor_Surface(TopoDS::Face(face), false).GetType();
        return type == GeomAbs_Cylinder || type == GeomAbs_Torus;
    };
    // A face every edge of which it shares, tangent, with one of the edge blends of the list, and
    // that meets two of them at least: a face that one blend alone runs round (a cap inside a
    // ring blend) is what the blend runs along, not where blends meet.
    auto meetsOnlyBlends = [&](const TopoDS_Face& face, const std::vector<TopoDS_Shape>& blends) {
        TopTools_IndexedMapOfShape met;
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            if (BRep_Tool::Degenerated(edge))
                continue;
            gp_Dir own;
            if (!NormalAtEdge(face, edge, own))
                return false;
            bool tangent = false;
            for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(edge)); f.More();
                 f.Next()) {
                gp_Dir theirs;
                if (!f.Value().IsSame(face) && Listed(blends, f.Value()) &&
                    NormalAtEdge(TopoDS::Face(f.Value()), edge, theirs) &&
                    own.Angle(theirs) < kTangentAngle) {
                    tangent = true;
                    met.Add(f.Value());
                }
            }
            if (!tangent)
                return false;
        }
        return met.Extent() >= 2;
    };
    std::vector<TopoDS_Shape> edgeBlends;
    for (const TopoDS_Shape& face : blendFaces) {
        if (isEdgeBlend(face))
            edgeBlends.push_back(face);
    }
    std::vector<TopoDS_Shape> patches;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        // A plane ringed by blends (the top of a rounded box) is what they run along: a patch
        // where blends meet is curved.
        if (Listed(edgeBlends, face) ||
            BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane ||
            !meetsOnlyBlends(face, edgeBlends))
            continue;
        patches.push_back(face);
    }
    blendFaces.erase(std::remove_if(blendFaces.begin(), blendFaces.end(),
                                    [&](const TopoDS_Shape& f) { return Listed(patches, f); }),
                     blendFaces.end());
    return patches;
}

bool HealingJoinsFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& removed)
{
    if (removed.empty())
        return false;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    const auto facesAlong = [&](const TopoDS_Shape& edge) -> const TopTools_ListOfShape* {
        return edgeFaces.Seek(edge);
    };
    // The connected groups of the faces taken off, each healed as one gap.
    std::vector<int> group(removed.size(), -1);
    int groups = 0;
    for (size_t first = 0; first < removed.size(); ++first) {
        if (group[first] >= 0)
            continue;
        group[first] = groups;
        std::vector<size_t> pending = {first};
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            for (TopExp_Explorer e(removed[i], TopAbs_EDGE); e.More(); e.Next()) {
                const TopTools_ListOfShape* faces = facesAlong(e.Current());
                if (faces == nullptr)
                    continue;
                for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) {
                    for (size_t j = 0; j < removed.size(); ++j) {
                        if (group[j] < 0 && removed[j].IsSame(f.Value())) {
                            group[j] = groups;
                            pending.push_back(j);
                        }
                    }
                }
            }
        }
        ++groups;
    }
    // The planes each group meets, with the outward normal of the face on each.
    struct Met {
        TopoDS_Shape face;
        gp_Pln plane;
        gp_Dir outward;
    };
    std::vector<std::vector<Met>> met(static_cast<size_t>(groups));
    for (size_t i = 0; i < removed.size(); ++i) {
        for (TopExp_Explorer e(removed[i], TopAbs_EDGE); e.More(); e.Next()) {
            const TopTools_ListOfShape* faces = facesAlong(e.Current());
            if (faces == nullptr)
                continue;
            for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) {
                const TopoDS_Face& face = TopoDS::Face(f.Value());
                std::vector<Met>& around = met[static_cast<size_t>(group[i])];
                if (Listed(removed, face) ||
                    std::any_of(around.begin(), around.end(),
                                [&](const Met& m) { return m.face.IsSame(face); }))
                    continue;
                gp_Dir outward;
                if (!PlaneNormal(face, outward))
                    continue;
                const gp_Pln plane = BRepAdaptor_Surface(face, false).Plane();
                for (const Met& other : around) {
                    if (outward.Angle(other.outward) <= Precision::Angular() &&
                        other.plane.Distance(plane.Location()) <= Precision::Confusion())
                        return true;
                }
                around.push_back({face, plane, outward});
            }
        }
    }
    return false;
}

LentPlaneCurves::LentPlaneCurves(const TopoDS_Shape& body, const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape given;
    TopExp::MapShapes(body, TopAbs_FACE, given);
    std::vector<TopoDS_Face> rebuilt;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (!given.Contains(face) && BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane)
            rebuilt.push_back(face);
    }
    if (rebuilt.empty())
        return;
    given.Clear();
    TopExp::MapShapes(body, TopAbs_EDGE, given);
    for (const TopoDS_Face& face : rebuilt)
        Lend(face, &given);
}

void LentPlaneCurves::Lend(const TopoDS_Face& face, const TopTools_IndexedMapOfShape* only)
{
    if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane)
        return;
    BRep_Builder builder;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (only != nullptr && !only->Contains(edge))
            continue;
        double first, last;
        Standard_Boolean stored = Standard_False;
        const Handle(Geom2d_Curve) curve =
            BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
        if (stored || curve.IsNull())
            continue;
        builder.UpdateEdge(edge, curve, face, BRep_Tool::Tolerance(edge));
        m_lent.emplace_back(edge, face);
    }
}

void LentPlaneCurves::Follow(const BRepTools_History& history)
{
    const size_t lent = m_lent.size();
    for (size_t i = 0; i < lent; ++i) {
        const TopoDS_Face face = m_lent[i].second;
        for (TopTools_ListOfShape::Iterator it(history.Modified(m_lent[i].first)); it.More();
             it.Next()) {
            if (it.Value().ShapeType() == TopAbs_EDGE)
                m_lent.emplace_back(TopoDS::Edge(it.Value()), face);
        }
    }
}

LentPlaneCurves::~LentPlaneCurves()
{
    BRep_Builder builder;
    for (const auto& [edge, face] : m_lent)
        builder.UpdateEdge(edge, Handle(Geom2d_Curve)(), face, BRep_Tool::Tolerance(edge));
}

bool HealingLeavesABlend(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& removed)
{
    EdgeFacesWhenAsked edgeFaces(body);
    for (size_t i = 0; i < removed.size(); ++i) {
        std::vector<TopoDS_Shape> others = removed;
        others.erase(others.begin() + static_cast<long>(i));
        BlendInfo info;
        Why why;
        if (!IdentifyBlend(edgeFaces.Get(), removed[i], others, info, why))
            continue;
        if (TurnsPastHalf(info))
            return true;
        const Handle(Geom_Surface) one = BRep_Tool::Surface(info.supports[0]);
        const Handle(Geom_Surface) other = BRep_Tool::Surface(info.supports[1]);
        if (one.IsNull() || other.IsNull())
            continue;
        const GeomAPI_IntSS meet(one, other, Precision::Confusion());
        if (meet.IsDone() && meet.NbLines() == 0)
            return true;
    }
    return false;
}

namespace {

// The faces a blend's making can reach: the faces that hold an end of an edge to blend (its
// supports, the faces its ends run into, the faces round its corners). `kept` gets their edges
// away from those ends, which the blending may not change: the faces beyond them are not in the
// region, so a blend that reached them would come out other than it does on the whole body.
struct BlendRegion {
    TopoDS_Shell shell;
    std::vector<TopoDS_Shape> faces;
    std::vector<TopoDS_Shape> kept;
};

// The faces of the shape that hold an end of one of the edges, in one walk over its faces; `ends`
// gets those ends.
std::vector<TopoDS_Shape> FacesAtEnds(const TopoDS_Shape& shape,
                                      const TopTools_IndexedMapOfShape& edges,
                                      TopTools_MapOfShape& ends)
{
    for (int i = 1; i <= edges.Extent(); ++i) {
        for (TopExp_Explorer v(edges(i), TopAbs_VERTEX); v.More(); v.Next())
            ends.Add(v.Current());
    }
    // Every vertex of the body is asked, and an end is one of a few: a vertex that is none of
    // their entities is passed without hashing its place.
    std::vector<const TopoDS_TShape*> endEntities;
    for (TopTools_MapOfShape::Iterator it(ends); it.More(); it.Next())
        endEntities.push_back(it.Key().TShape().get());
    std::sort(endEntities.begin(), endEntities.end());
    const auto isEnd = [&](const TopoDS_Shape& vertex) {
        return std::binary_search(endEntities.begin(), endEntities.end(), vertex.TShape().get()) &&
               ends.Contains(vertex);
    };
    // Every face of the body is asked, so the walk copies no shape on the way down.
    std::vector<TopoDS_Shape> faces;
    ForEachSubShape(shape, TopAbs_FACE, [&](const TopoDS_Shape& face) {
        const bool near = !ForEachSubShape(
            face, TopAbs_VERTEX, [&](const TopoDS_Shape& vertex) { return !isEnd(vertex); });
        if (near)
            faces.push_back(face);
        return true;
    });
    return faces;
}

// Gathers the region of the edges in one walk over the shape's faces; false when the shape is
// not plainly a body of forward shells, whose faces the region's result could stand in for.
bool GatherBlendRegion(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges,
                       BlendRegion& region)
{
    for (TopExp_Explorer shell(shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (shell.Current().Orientation() != TopAbs_FORWARD)
            return false;
    }
    TopTools_MapOfShape ends;
    region.faces = FacesAtEnds(shape, edges, ends);
    if (region.faces.empty())
        return false;
    BRep_Builder builder;
    builder.MakeShell(region.shell);
    TopTools_MapOfShape kept;
    for (const TopoDS_Shape& face : region.faces) {
        builder.Add(region.shell, face);
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            bool atEnd = false;
            for (TopExp_Explorer v(e.Current(), TopAbs_VERTEX); v.More() && !atEnd; v.Next())
                atEnd = ends.Contains(v.Current());
            if (!atEnd && kept.Add(e.Current()))
                region.kept.push_back(e.Current());
        }
    }
    return true;
}

// Tells the edges of the bodies given to a call (`original`, `alsoGiven`) from the edges it made:
// by the lookup `original` keeps of its edges where it has one, so that a body with its lookup is
// never walked whole; otherwise by mapping the bodies' edges, once, when first asked.
class GivenEdges {
public:
    GivenEdges(const TopoDS_Shape& original, const TopoDS_Shape* alsoGiven,
               const FaceNeighbours* neighbours)
        : m_original(original), m_alsoGiven(alsoGiven), m_neighbours(neighbours)
    {
    }
    bool Holds(const TopoDS_Shape& edge)
    {
        bool holds = false;
        const bool known = m_neighbours != nullptr && m_neighbours->KnowsEdge(edge, holds);
        if (holds)
            return true;
        if (!known && !m_mappedOriginal) {
            TopExp::MapShapes(m_original, TopAbs_EDGE, m_mapped);
            m_mappedOriginal = true;
        }
        if (m_alsoGiven != nullptr && !m_mappedAlso) {
            TopExp::MapShapes(*m_alsoGiven, TopAbs_EDGE, m_mapped);
            m_mappedAlso = true;
        }
        return m_mapped.Contains(edge);
    }

private:
    const TopoDS_Shape& m_original;
    const TopoDS_Shape* m_alsoGiven;
    const FaceNeighbours* m_neighbours;
    TopTools_IndexedMapOfShape m_mapped;
    bool m_mappedOriginal = false;
    bool m_mappedAlso = false;
};

// The library does not keep the parameter curve of an edge on a plane that has none stored: it
// projects the edge again whenever it is asked, and the blending asks for every edge of a face
// each time it looks at the face (how far the face reaches, whether it meets a neighbour
// smoothly). Stores on the edges of the planar faces, once, the very curve the library computes
// for them, so the blending reads it instead. Only on edges this call made: an edge of a given
// body is left as it was given.
void StorePlaneCurves(const std::vector<TopoDS_Shape>& faces, GivenEdges& given)
{
    BRep_Builder builder;
    for (const TopoDS_Shape& shape : faces) {
        const TopoDS_Face& face = TopoDS::Face(shape);
        if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane)
            continue;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            double first, last;
            Standard_Boolean stored = Standard_False;
            const Handle(Geom2d_Curve) curve =
                BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
            if (stored || curve.IsNull() || given.Holds(edge))
                continue;
            builder.UpdateEdge(edge, curve, face, BRep_Tool::Tolerance(edge));
        }
    }
}

enum class RegionBlend { NotLocal, Done, Failed };

// The faces the blending made on each blend's edges, blend by blend.
std::vector<std::vector<TopoDS_Shape>> FacesMadeOn(
    const BRepTools_History& blending, const std::vector<std::vector<TopoDS_Shape>>& edgesOfBlend)
{
    std::vector<std::vector<TopoDS_Shape>> faces(edgesOfBlend.size());
    for (size_t i = 0; i < edgesOfBlend.size(); ++i) {
        for (const TopoDS_Shape& edge : edgesOfBlend[i]) {
            for (TopTools_ListOfShape::Iterator it(blending.Generated(edge)); it.More();
                 it.Next()) {
                if (it.Value().ShapeType() == TopAbs_FACE)
                    faces[i].push_back(it.Value());
            }
        }
    }
    return faces;
}

// Makes the blends on the region of their edges alone and puts the faces it gives in the
// region's place. The library's blending maps and rebuilds the whole shape it is handed, so on
// the region its cost follows the blends, not the body; the faces it makes are the ones it makes
// on the whole body, as long as every edge it blends is one asked for (nothing spread along
// tangent edges beyond the region's ends) and every edge away from those ends comes out as it
// was. NotLocal when that does not hold or the region's blending fails, so that the whole body
// is blended as before; Failed, with the reason, when the call ends.
RegionBlend BlendRegionOnly(const TopoDS_Shape& original, TopoDS_Shape& shape,
                            BRepTools_History& history,
                            const std::vector<std::vector<TopoDS_Shape>>& edgesOfBlend,
                            const std::vector<double>& radius,
                            const TopTools_IndexedMapOfShape& added,
                            std::vector<std::vector<TopoDS_Shape>>& newFaces, Why& detail,
                            BRepTools_History* blendStep, GivenEdges& given)
{
    BlendRegion region;
    if (!GatherBlendRegion(shape, added, region))
        return RegionBlend::NotLocal;
    StorePlaneCurves(region.faces, given);
    BRepFilletAPI_MakeFillet fillet(region.shell);
    for (size_t i = 0; i < edgesOfBlend.size(); ++i) {
        for (const TopoDS_Shape& edge : edgesOfBlend[i])
            fillet.Add(radius[i], TopoDS::Edge(edge));
    }
    for (int contour = 1; contour <= fillet.NbContours(); ++contour) {
        for (int e = 1; e <= fillet.NbEdges(contour); ++e) {
            if (!added.Contains(fillet.Edge(contour, e)))
                return RegionBlend::NotLocal;
        }
    }
    // The limit follows the whole body; the blending walks the region alone (UnstoppableSteps.h).
    if (PastLimitFor(shape)) {
        detail = Reason::ReasonBlendsNotMade;
        return RegionBlend::Failed;
    }
    UnstoppableProduct blends;
    if (!BuildBlendsWithinLimit(fillet, region.shell, blends, detail))
        return PastLimit() ? RegionBlend::Failed : RegionBlend::NotLocal;
    if (blends.shape.IsNull())
        return RegionBlend::NotLocal;
    if (!Made(blends.shape)) {
        detail = Reason::ReasonBlendsNotMade;
        return RegionBlend::Failed;
    }
    TopTools_IndexedMapOfShape madeEdges;
    TopExp::MapShapes(blends.shape, TopAbs_EDGE, madeEdges);
    for (const TopoDS_Shape& edge : region.kept) {
        if (!madeEdges.Contains(edge))
            return RegionBlend::NotLocal;
    }
    TopoDS_Compound made;
    BRep_Builder builder;
    builder.MakeCompound(made);
    for (TopExp_Explorer face(blends.shape, TopAbs_FACE); face.More(); face.Next())
        builder.Add(made, face.Current());
    BRepTools_ReShape reshape;
    reshape.Replace(region.faces.front(), made);
    for (size_t i = 1; i < region.faces.size(); ++i)
        reshape.Remove(region.faces[i]);
    const TopoDS_Shape blended = reshape.Apply(shape, TopAbs_FACE);
    if (blended.IsNull())
        return RegionBlend::NotLocal;
    newFaces = FacesMadeOn(blends.history, edgesOfBlend);
    if (blendStep != nullptr)
        *blendStep = blends.history;
    history = ComposeHistories(original, history, blends.history);
    shape = blended;
    return RegionBlend::Done;
}

}  // namespace

void MarkSmoothEdges(const TopoDS_Shape& original, const TopoDS_Shape& removed,
                     const BRepTools_History& history, const std::vector<BlendInfo>& blends,
                     const FaceNeighbours* neighbours)
{
    // The bodies marked last; a body's edges keep their marks, so a body met again is passed.
    thread_local brennik::SessionKept<KeptByShape<bool, 4>> t_marked;
    t_marked.Get().Of(removed, [&](const TopoDS_Shape&) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(removed, TopAbs_FACE, faces);
        const auto imagesIn = [&](const TopoDS_Shape& support) {
            std::vector<TopoDS_Shape> images;
            for (const TopoDS_Shape& image : ImagesOf(history, support)) {
                if (faces.Contains(image))
                    images.push_back(image);
            }
            return images;
        };
        // The ends of the edges the blends will run along, where two supports meet.
        TopTools_IndexedMapOfShape ends;
        for (const BlendInfo& blend : blends) {
            TopTools_IndexedMapOfShape firstEdges;
            for (const TopoDS_Shape& image : imagesIn(blend.supports[0]))
                TopExp::MapShapes(image, TopAbs_EDGE, firstEdges);
            for (const TopoDS_Shape& image : imagesIn(blend.supports[1])) {
                for (TopExp_Explorer e(image, TopAbs_EDGE); e.More(); e.Next()) {
                    if (firstEdges.Contains(e.Current()))
                        TopExp::MapShapes(e.Current(), TopAbs_VERTEX, ends);
                }
            }
        }
        if (ends.IsEmpty())
            return true;
        // The edges asked about lie between faces around the blends' ends: images of faces the
        // body has beside the blends or their supports. With the body's adjacency only those are
        // mapped, so that a large body is not walked whole for a few edges; an edge whose other
        // face is not among them is left unmarked, which the blending answers alike.
        TopoDS_Shape aroundEnds = removed;
        std::vector<TopoDS_Face> blendsAndSupports;
        for (const BlendInfo& blend : blends) {
            blendsAndSupports.push_back(blend.face);
            blendsAndSupports.insert(blendsAndSupports.end(), std::begin(blend.supports),
                                     std::end(blend.supports));
        }
        std::vector<NeighbourFace> besides;
        if (neighbours != nullptr && neighbours->Around(blendsAndSupports, besides)) {
            TopoDS_Compound near;
            BRep_Builder builder;
            builder.MakeCompound(near);
            TopTools_MapOfShape added;
            for (const NeighbourFace& beside : besides) {
                for (const TopoDS_Shape& image : imagesIn(beside.face)) {
                    if (added.Add(image))
                        builder.Add(near, image);
                }
            }
            aroundEnds = near;
        }
        TopTools_IndexedDataMapOfShapeListOfShape vertexEdges, edgeFaces;
        TopExp::MapShapesAndAncestors(aroundEnds, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
        TopExp::MapShapesAndAncestors(aroundEnds, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        GivenEdges given(original, nullptr, neighbours);
        BRep_Builder builder;
        TopTools_MapOfShape asked;
        for (int i = 1; i <= ends.Extent(); ++i) {
            const TopTools_ListOfShape* atEnd = vertexEdges.Seek(ends(i));
            if (atEnd == nullptr)
                continue;
            for (TopTools_ListOfShape::Iterator it(*atEnd); it.More(); it.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
                const TopTools_ListOfShape* sides = edgeFaces.Seek(edge);
                if (!asked.Add(edge) || sides == nullptr || sides->Extent() != 2 ||
                    sides->First().IsSame(sides->Last()) || BRep_Tool::Degenerated(edge))
                    continue;
                const TopoDS_Face& one = TopoDS::Face(sides->First());
                const TopoDS_Face& other = TopoDS::Face(sides->Last());
                if (BRep_Tool::Continuity(edge, one, other) != GeomAbs_C0 || given.Holds(edge) ||
                    ClearlyAngled(edge, one, other))
                    continue;
                if (ChFi3d::IsTangentFaces(edge, one, other))
                    builder.Continuity(edge, one, other, GeomAbs_G1);
            }
        }
        return true;
    });
}

int BlendSupports(const TopoDS_Shape& original, TopoDS_Shape& shape, BRepTools_History& history,
                  const std::vector<BlendInfo>& blends, const std::vector<double>& radii,
                  std::vector<std::vector<TopoDS_Shape>>& newFaces, Why& detail,
                  std::vector<std::vector<TopoDS_Shape>>* earlierFaces,
                  BRepTools_History* blendStep, const TopoDS_Shape* alsoGiven,
                  const FaceNeighbours* neighbours)
{
    if (blends.empty())
        return ErrorNone;
    std::vector<std::vector<TopoDS_Shape>> edgesOfBlend(blends.size());
    std::vector<double> radius(blends.size());
    TopTools_IndexedMapOfShape added;
    // What a support is now: its images, or the faces made for the blend it was.
    const auto supportNow = [&](const BlendInfo& blend, int k) {
        std::vector<TopoDS_Shape> now;
        const int earlier = blend.onEarlier[k];
        if (earlier >= 0) {
            if (earlierFaces != nullptr && earlier < static_cast<int>(earlierFaces->size()))
                now = (*earlierFaces)[static_cast<size_t>(earlier)];
            return now;
        }
        for (const TopoDS_Shape& image : ImagesOf(history, blend.supports[k])) {
            if (ContainsSubShape(shape, image))
                now.push_back(image);
        }
        return now;
    };
    for (size_t i = 0; i < blends.size(); ++i) {
        TopTools_IndexedMapOfShape firstEdges;
        for (const TopoDS_Shape& image : supportNow(blends[i], 0))
            TopExp::MapShapes(image, TopAbs_EDGE, firstEdges);
        for (const TopoDS_Shape& image : supportNow(blends[i], 1)) {
            for (TopExp_Explorer it(image, TopAbs_EDGE); it.More(); it.Next()) {
                if (firstEdges.Contains(it.Current()) && !added.Contains(it.Current())) {
                    added.Add(it.Current());
                    edgesOfBlend[i].push_back(it.Current());
                }
            }
        }
        if (edgesOfBlend[i].empty()) {
            detail = Reason::ReasonBlendSupportsApart;
            return ErrorTopologyChangeNeeded;
        }
        radius[i] = radii[i] > 0.0 ? radii[i] : blends[i].radius;
    }
    // Blends that may roll over earlier ones or spread along tangent edges are made on the
    // whole body, where those are found and handled.
    if (earlierFaces == nullptr) {
        GivenEdges given(original, alsoGiven, neighbours);
        switch (BlendRegionOnly(original, shape, history, edgesOfBlend, radius, added, newFaces,
                                detail, blendStep, given)) {
            case RegionBlend::Done:
                return ErrorNone;
            case RegionBlend::Failed:
                return ErrorAlgorithmFailed;
            case RegionBlend::NotLocal:
                break;
        }
    }
    // Blending an edge also blends every edge tangent to it. Rolling on over the faces of
    // blends made earlier is how a later blend runs over an earlier one where they meet; a
    // sharp edge reached beyond them is blended only as far as the meeting reaches and given
    // back from there on; anything else would leave blends nobody asked for.
    TopTools_IndexedMapOfShape earlierEdges;
    if (earlierFaces != nullptr) {
        for (const std::vector<TopoDS_Shape>& faces : *earlierFaces) {
            for (const TopoDS_Shape& face : faces)
                TopExp::MapShapes(face, TopAbs_EDGE, earlierEdges);
        }
    }
    // From adding the edges on, the blending looks at each face round the ends of the edges it
    // may run along many times (whether each edge there is sharp, where the blends stop), and
    // asks each time for the curves of all its edges: they are lent for as long as it runs.
    LentPlaneCurves lent;
    {
        TopTools_IndexedMapOfShape chainable = added;
        for (int i = 1; i <= earlierEdges.Extent(); ++i)
            chainable.Add(earlierEdges(i));
        TopTools_MapOfShape ends;
        for (const TopoDS_Shape& face : FacesAtEnds(shape, chainable, ends))
            lent.Lend(TopoDS::Face(face));
    }
    BRepFilletAPI_MakeFillet fillet(shape);
    for (size_t i = 0; i < blends.size(); ++i) {
        for (const TopoDS_Shape& edge : edgesOfBlend[i])
            fillet.Add(radius[i], TopoDS::Edge(edge));
    }
    // The body's adjacency is needed only by a blend that spreads, and mapping it walks the
    // whole body.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
    std::vector<SpreadEdge> spread;
    for (int contour = 1; contour <= fillet.NbContours(); ++contour) {
        TopTools_IndexedMapOfShape chained;
        std::vector<TopoDS_Edge> beyond;
        for (int e = 1; e <= fillet.NbEdges(contour); ++e) {
            const TopoDS_Edge& edge = fillet.Edge(contour, e);
            if (added.Contains(edge) || earlierEdges.Contains(edge)) {
                chained.Add(edge);
            } else {
                beyond.push_back(edge);
            }
        }
        if (!beyond.empty() && earlierFaces != nullptr && edgeFaces.IsEmpty()) {
            TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
            TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
        }
        for (const TopoDS_Edge& edge : beyond) {
            SpreadEdge s;
            if (earlierFaces == nullptr ||
                !DescribeSpread(shape, edge, contour, fillet.Radius(contour), chained, edgeFaces,
                                vertexEdges, s)) {
                detail = Reason::ReasonBlendSpreadsBeyond;
                return ErrorUnsupported;
            }
            spread.push_back(s);
        }
    }
    // The library's blending does not look at its range (UnstoppableSteps.h).
    UnstoppableProduct made;
    if (!BuildBlendsWithinLimit(fillet, shape, made, detail))
        return ErrorAlgorithmFailed;
    if (made.shape.IsNull() || !Made(made.shape)) {
        detail = Reason::ReasonBlendsNotMade;
        return ErrorAlgorithmFailed;
    }
    lent.Follow(made.history);
    // The spread is kept as far along its edge as the faces the rest of its contour made reach.
    for (SpreadEdge& s : spread) {
        for (int e = 1; e <= fillet.NbEdges(s.contour); ++e) {
            const TopoDS_Edge& edge = fillet.Edge(s.contour, e);
            if (edge.IsSame(s.edge))
                continue;
            for (TopTools_ListOfShape::Iterator it(made.history.Generated(edge)); it.More();
                 it.Next()) {
                Bnd_Box box;
                BRepBndLib::AddOptimal(it.Value(), box, false, false);
                double x[2], y[2], z[2];
                box.Get(x[0], y[0], z[0], x[1], y[1], z[1]);
                for (int corner = 0; corner < 8; ++corner) {
                    const gp_Vec offset(
                        s.start, gp_Pnt(x[corner & 1], y[(corner >> 1) & 1], z[corner >> 2]));
                    s.cap = std::max(s.cap, offset.Dot(gp_Vec(s.along)));
                }
            }
        }
        if (s.cap >= s.length - Precision::Confusion()) {
            detail = Reason::ReasonBlendSpreadsBeyond;
            return ErrorUnsupported;
        }
    }
    newFaces = FacesMadeOn(made.history, edgesOfBlend);
    BRepTools_History step = made.history;
    TopoDS_Shape blended = made.shape;
    if (!spread.empty()) {
        BRepTools_History takeBack;
        TopoDS_Shape given;
        if (int error = TakeBackSpread(shape, blended, spread, given, takeBack, detail))
            return error;
        lent.Follow(takeBack);
        for (std::vector<TopoDS_Shape>& faces : newFaces) {
            std::vector<TopoDS_Shape> updated;
            for (const TopoDS_Shape& face : faces) {
                for (const TopoDS_Shape& image : ImagesOf(takeBack, face)) {
                    if (ContainsSubShape(given, image))
                        updated.push_back(image);
                }
            }
            faces = std::move(updated);
        }
        step = ComposeHistories(shape, step, takeBack);
        blended = given;
    }
    if (blendStep != nullptr)
        *blendStep = step;
    if (earlierFaces != nullptr) {
        for (std::vector<TopoDS_Shape>& faces : *earlierFaces) {
            std::vector<TopoDS_Shape> updated;
            for (const TopoDS_Shape& face : faces) {
                for (const TopoDS_Shape& image : ImagesOf(step, face))
                    updated.push_back(image);
            }
            faces = std::move(updated);
        }
    }
    history = ComposeHistories(original, history, step);
    shape = blended;
    return ErrorNone;
}

int BlendSupportsInTurn(const TopoDS_Shape& original, TopoDS_Shape& shape,
                        BRepTools_History& history, const std::vector<BlendInfo>& blends,
                        const std::vector<double>& radii,
                        std::vector<std::vector<TopoDS_Shape>>& newFaces, Why& detail,
                        const FaceNeighbours* neighbours)
{
    const auto blendOf = [&](const TopoDS_Shape& face) {
        for (size_t j = 0; j < blends.size(); ++j)
            if (blends[j].face.IsSame(face))
                return static_cast<int>(j);
        return -1;
    };
    // Late: rolling on another blend of the list, or continuing across its ends a chain that
    // does (the foot of a rounded corner runs on along the straight blends beside it).
    std::vector<bool> late(blends.size(), false);
    std::vector<size_t> pending;
    for (size_t i = 0; i < blends.size(); ++i) {
        if (blendOf(blends[i].supports[0]) >= 0 || blendOf(blends[i].supports[1]) >= 0) {
            late[i] = true;
            pending.push_back(i);
        }
    }
    if (pending.empty())
        return BlendSupports(original, shape, history, blends, radii, newFaces, detail, nullptr,
                             nullptr, nullptr, neighbours);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    for (const BlendInfo& blend : blends)
        TopExp::MapShapesAndAncestors(blend.face, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    while (!pending.empty()) {
        const BlendInfo& blend = blends[pending.back()];
        pending.pop_back();
        const BRepAdaptor_Surface surface(blend.face, false);
        for (TopExp_Explorer it(blend.face, TopAbs_EDGE); it.More(); it.Next()) {
            if (RunsAlong(surface, TopoDS::Edge(it.Current())))
                continue;
            for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(it.Current())); f.More();
                 f.Next()) {
                const int j = blendOf(f.Value());
                if (j >= 0 && !late[static_cast<size_t>(j)]) {
                    late[static_cast<size_t>(j)] = true;
                    pending.push_back(static_cast<size_t>(j));
                }
            }
        }
    }
    std::vector<BlendInfo> first, second;
    std::vector<double> firstRadii, secondRadii;
    std::vector<size_t> firstAt(blends.size(), 0);
    for (size_t i = 0; i < blends.size(); ++i) {
        if (late[i])
            continue;
        firstAt[i] = first.size();
        first.push_back(blends[i]);
        firstRadii.push_back(radii[i]);
    }
    for (size_t i = 0; i < blends.size(); ++i) {
        if (!late[i])
            continue;
        BlendInfo blend = blends[i];
        for (int k = 0; k < 2; ++k) {
            const int j = blendOf(blend.supports[k]);
            if (j < 0)
                continue;
            if (late[static_cast<size_t>(j)]) {
                detail = Reason::ReasonBlendRollsOnBlendOnBlend;
                return ErrorUnsupported;
            }
            blend.onEarlier[k] = static_cast<int>(firstAt[static_cast<size_t>(j)]);
        }
        second.push_back(blend);
        secondRadii.push_back(radii[i]);
    }
    std::vector<std::vector<TopoDS_Shape>> firstFaces, secondFaces;
    int error = BlendSupports(original, shape, history, first, firstRadii, firstFaces, detail);
    if (error == ErrorNone)
        error = BlendSupports(original, shape, history, second, secondRadii, secondFaces, detail,
                              &firstFaces);
    if (error != ErrorNone)
        return error;
    newFaces.assign(blends.size(), {});
    size_t a = 0, b = 0;
    for (size_t i = 0; i < blends.size(); ++i)
        newFaces[i] = late[i] ? secondFaces[b++] : firstFaces[a++];
    return ErrorNone;
}

namespace {

// Records that the face of the input became the products, which no longer count as created.
void RelinkFace(History& history, const TopoDS_Shape& source,
                const std::vector<TopoDS_Shape>& products)
{
    if (products.empty())
        return;
    auto outcome = std::find_if(history.faces.begin(), history.faces.end(),
                                [&](const EntityOutcome& o) { return o.source.IsSame(source); });
    if (outcome == history.faces.end())
        return;
    outcome->products = products;
    outcome->fate = products.size() > 1 ? Fate::FateSplit : Fate::FateModified;
    for (const TopoDS_Shape& face : products) {
        history.created.erase(std::remove_if(history.created.begin(), history.created.end(),
                                             [&](const TopoDS_Shape& s) { return s.IsSame(face); }),
                              history.created.end());
    }
}

gp_Pnt CentreOf(const TopoDS_Shape& face)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.CentreOfMass();
}

// The centre of a corner patch, kept for the next: each later step of a drag makes the same
// blends of the same body again, so their patches are the very faces measured the step before.
// The shapes held keep the patches alive, so no later face can be taken for one of them. Per
// thread, as the calls are.
gp_Pnt PatchCentreOf(const TopoDS_Shape& patch)
{
    thread_local brennik::SessionKept<KeptByShape<gp_Pnt, 8>> t_kept;
    return t_kept.Get().Of(patch, CentreOf);
}

}  // namespace

void RelinkBlends(History& history, const std::vector<BlendInfo>& blends,
                  const std::vector<std::vector<TopoDS_Shape>>& newFaces)
{
    for (size_t i = 0; i < blends.size() && i < newFaces.size(); ++i)
        RelinkFace(history, blends[i].face, newFaces[i]);
}

void RelinkCornerPatches(History& history, const TopoDS_Shape& result,
                         const std::vector<TopoDS_Shape>& patches)
{
    if (patches.empty())
        return;
    std::vector<std::vector<TopoDS_Shape>> corners(patches.size());
    // Each centre is an integral over its face: the patches' are taken once, not per face made.
    std::vector<gp_Pnt> patchCentres;
    if (patches.size() > 1) {
        patchCentres.reserve(patches.size());
        for (const TopoDS_Shape& patch : patches)
            patchCentres.push_back(PatchCentreOf(patch));
    }
    for (const TopoDS_Shape& face : history.created) {
        if (face.ShapeType() != TopAbs_FACE || !ContainsSubShape(result, face))
            continue;
        size_t nearest = 0;
        if (patches.size() > 1) {
            const gp_Pnt centre = CentreOf(face);
            for (size_t i = 1; i < patches.size(); ++i) {
                if (patchCentres[i].Distance(centre) < patchCentres[nearest].Distance(centre))
                    nearest = i;
            }
        }
        corners[nearest].push_back(face);
    }
    for (size_t i = 0; i < patches.size(); ++i)
        RelinkFace(history, patches[i], corners[i]);
}

Result ReorderBlends(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& firstChain,
                     const std::vector<TopoDS_Shape>& secondChain)
{
    Why detail;
    if (!AllFacesOfBody(body, firstChain, detail) || !AllFacesOfBody(body, secondChain, detail)) {
        return Result::Failure(ErrorBadArgument, detail);
    }
    std::vector<TopoDS_Shape> all = firstChain;
    all.insert(all.end(), secondChain.begin(), secondChain.end());
    return GuardOperation([&]() -> Result {
        std::vector<BlendInfo> first(firstChain.size()), second(secondChain.size());
        Why why;
        const TopTools_IndexedDataMapOfShapeListOfShape edgeFaces = EdgeFacesOf(body);
        for (size_t i = 0; i < firstChain.size(); ++i) {
            if (!IdentifyBlend(edgeFaces, firstChain[i], all, first[i], why))
                return Result::Failure(ErrorNotABlend, why);
        }
        for (size_t i = 0; i < secondChain.size(); ++i) {
            if (!IdentifyBlend(edgeFaces, secondChain[i], all, second[i], why))
                return Result::Failure(ErrorNotABlend, why);
        }
        TopoDS_Shape shape;
        BRepTools_History history;
        int error = RemoveFacesByHealing(body, all, shape, history, why);
        if (error != ErrorNone)
            return Result::Failure(error, why);
        std::vector<std::vector<TopoDS_Shape>> firstFaces, secondFaces;
        error = BlendSupports(body, shape, history, first, std::vector<double>(first.size(), 0.0),
                              firstFaces, why);
        if (error == ErrorNone) {
            error =
                BlendSupports(body, shape, history, second, std::vector<double>(second.size(), 0.0),
                              secondFaces, why, &firstFaces);
        }
        if (error != ErrorNone)
            return Result::Failure(error, why);
        Result result = FinishOperation(body, shape, history);
        if (!result.ok)
            return result;
        RelinkBlends(result.history, first, firstFaces);
        RelinkBlends(result.history, second, secondFaces);
        return result;
    });
}

}  // namespace hxr::engine
