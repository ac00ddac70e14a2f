#include "engine/WholeFaceCheck.h"

#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dInt_Geom2dCurveTool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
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

// One wire of the face as the library's check of the wires' layout reads it.
struct LaidWire {
    TopoDS_Wire wire;  // as the face turned forward holds it
    Bnd_Box2d box;     // the library's box of its curves on the face
    bool hasPoint = false;
    gp_Pnt2d point;  // the point the library classifies against the other wires
    double reach[4] = {0.0, 0.0, 0.0, 0.0};  // its curves' bounds widened past any tolerance
    bool hole = false;  // the face of this wire alone holds the point at infinity
    int holds = 0;      // the wires whose point lies inside it
};

// The box of a wire's curves on the face, made as the library's search of crossing wires makes it.
Bnd_Box2d LibraryBox(const TopoDS_Shape& wire, const TopoDS_Face& face)
{
    Geom2dAdaptor_Curve curve;
    Bnd_Box2d box;
    for (TopExp_Explorer edge(wire, TopAbs_EDGE); edge.More(); edge.Next()) {
        double first = 0.0, last = 0.0;
        curve.Load(BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Current()), face, first, last));
        first = std::max(first, curve.FirstParameter());
        last = std::min(last, curve.LastParameter());
        Bnd_Box2d edgeBox;
        BndLib_Add2dCurve::Add(curve, first, last, 0., edgeBox);
        box.Add(edgeBox);
    }
    return box;
}

// The point of a wire the library's classification of wires tests: the middle of its first
// edge of some length, on the edge's curve on the face.
bool ClassifiedPoint(const TopoDS_Shape& wire, const TopoDS_Face& face, gp_Pnt2d& point)
{
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (curve.IsNull())
            return false;
        double at = 0.0;
        if (!Precision::IsNegativeInfinite(first) && !Precision::IsPositiveInfinite(last)) {
            at = (first + last) * 0.5;
            if (std::abs(at - first) < Precision::PConfusion())
                continue;
            double first3d = 0.0, last3d = 0.0;
            const Handle(Geom_Curve) spatial = BRep_Tool::Curve(edge, first3d, last3d);
            if (spatial.IsNull())
                continue;
            gp_Pnt start, middle;
            spatial->D0(first, start);
            spatial->D0((first3d + last3d) / 2., middle);
            if (start.Distance(middle) < Precision::Confusion())
                continue;
        } else if (Precision::IsNegativeInfinite(first) && Precision::IsPositiveInfinite(last)) {
            at = 0.0;
        } else if (Precision::IsNegativeInfinite(first)) {
            at = last - 1.;
        } else {
            at = first + 1.;
        }
        point = curve->Value(at);
        return true;
    }
    return false;
}

// Whether the library's classifier of the face of `wire` alone works from the wire's polygon (and
// so puts every point far outside the wire's curves where it puts the point at infinity): every
// edge oriented, of lines and circles, met by the wire explorer, sampled into more than three
// points spread wider than the library takes for one. `reach` gets the curves' bounds, widened
// by their diagonal, past the polygon's and its tolerances.
bool PolygonClassified(const TopoDS_Wire& wire, const TopoDS_Face& forward, double reach[4])
{
    int edges = 0;
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
        const TopAbs_Orientation sense = e.Current().Orientation();
        if ((sense != TopAbs_FORWARD && sense != TopAbs_REVERSED) ||
            BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
            return false;
        ++edges;
    }
    int points = 0;
    Bnd_Box2d bounds;
    for (BRepTools_WireExplorer e(wire, forward); e.More(); e.Next()) {
        --edges;
        const TopoDS_Edge& edge = e.Current();
        double first = 0.0, last = 0.0;
        if (BRep_Tool::CurveOnSurface(edge, forward, first, last).IsNull())
            return false;
        if (std::abs(last - first) < 1.e-9)
            continue;
        const BRepAdaptor_Curve2d curve(edge, forward);
        double length = 0.0;
        if (curve.GetType() == GeomAbs_Line)
            length = std::abs(last - first);
        else if (curve.GetType() == GeomAbs_Circle)
            length = curve.Circle().Radius() * std::abs(last - first);
        else
            return false;
        int samples = Geom2dInt_Geom2dCurveTool::NbSamples(curve);
        if (samples > 2)
            samples *= 4;
        if (samples < 2 || length / (samples - 1) <= 10. * Precision::Confusion())
            return false;
        points += points == 0 ? samples : samples - 1;
        BndLib_Add2dCurve::Add(curve, 0., bounds);
    }
    if (edges != 0 || points <= 3 || bounds.IsVoid())
        return false;
    bounds.Get(reach[0], reach[1], reach[2], reach[3]);
    // A wire flat along either direction leaves the polygon's bounds empty there.
    if (reach[2] - reach[0] <= 10. * Precision::Confusion() ||
        reach[3] - reach[1] <= 10. * Precision::Confusion())
        return false;
    const double widen = std::hypot(reach[2] - reach[0], reach[3] - reach[1]) + 1.e-6;
    reach[0] -= widen, reach[1] -= widen, reach[2] += widen, reach[3] += widen;
    return true;
}

// Whether any two wires cross, as the library's search finds them: each pair whose boxes meet,
// searched in a face holding the two alone, in the face's order.
bool WiresCross(const TopoDS_Face& face, const std::vector<LaidWire>& laid)
{
    std::vector<int> order(laid.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::array<double, 4>> bounds(laid.size());
    for (size_t i = 0; i < laid.size(); ++i)
        laid[i].box.Get(bounds[i][0], bounds[i][1], bounds[i][2], bounds[i][3]);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return bounds[a][0] < bounds[b][0]; });
    BRep_Builder builder;
    for (size_t a = 0; a < order.size(); ++a) {
        const int i = order[a];
        const double slack = 1.e-7 * (1.0 + std::abs(bounds[i][2]));
        for (size_t b = a + 1; b < order.size() && bounds[order[b]][0] <= bounds[i][2] + slack;
             ++b) {
            const int j = order[b];
            if (laid[i].box.IsOut(laid[j].box))
                continue;
            TopoDS_Face pair = TopoDS::Face(face.EmptyCopied());
            builder.Add(pair, laid[std::min(i, j)].wire);
            builder.Add(pair, laid[std::max(i, j)].wire);
            if (BRepCheck_Face(pair).IntersectWires() != BRepCheck_NoError)
                return true;
        }
    }
    return false;
}

// The library's check of the wires' layout (none crossing another, one outer boundary holding
// every other wire, each oriented as its place asks), made with the library's own classifier and
// search but only between wires near enough to meet: a face of many holes costs what it holds.
// Answers `known` false where the face leaves the library's own check to be asked.
bool LayoutOfManyWires(const TopoDS_Face& face, bool& known)
{
    known = false;
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    std::vector<LaidWire> laid;
    TopTools_MapOfShape distinct;
    for (TopoDS_Iterator wire(forward); wire.More(); wire.Next()) {
        if (!distinct.Add(wire.Value()))
            return false;
        LaidWire entry;
        entry.wire = TopoDS::Wire(wire.Value());
        entry.box = LibraryBox(entry.wire, face);
        if (entry.box.IsVoid())
            return false;
        entry.hasPoint = ClassifiedPoint(entry.wire, forward, entry.point);
        laid.push_back(entry);
    }
    // The wires of the face as the face holds them, for the search of crossing wires.
    std::vector<LaidWire> held = laid;
    {
        size_t i = 0;
        for (TopoDS_Iterator wire(face); wire.More(); wire.Next())
            held[i++].wire = TopoDS::Wire(wire.Value());
    }
    if (WiresCross(face, held)) {
        known = true;
        return false;
    }
    // The points by their first coordinate, to find those near a wire.
    std::vector<int> byU;
    for (size_t i = 0; i < laid.size(); ++i) {
        if (laid[i].hasPoint)
            byU.push_back(static_cast<int>(i));
    }
    std::sort(byU.begin(), byU.end(),
              [&](int a, int b) { return laid[a].point.X() < laid[b].point.X(); });
    BRep_Builder builder;
    for (size_t i = 0; i < laid.size(); ++i) {
        LaidWire& outer = laid[i];
        if (!PolygonClassified(outer.wire, forward, outer.reach))
            return false;
        TopoDS_Face alone = TopoDS::Face(forward.EmptyCopied());
        alone.Orientation(TopAbs_FORWARD);
        builder.Add(alone, outer.wire);
        const BRepTopAdaptor_FClass2d classifier(alone, Precision::PConfusion());
        outer.hole = classifier.PerformInfinitePoint() != TopAbs_OUT;
        const auto from =
            std::lower_bound(byU.begin(), byU.end(), outer.reach[0],
                             [&](int index, double u) { return laid[index].point.X() < u; });
        for (auto it = from; it != byU.end() && laid[*it].point.X() <= outer.reach[2]; ++it) {
            const int other = *it;
            const gp_Pnt2d& point = laid[other].point;
            if (other == static_cast<int>(i) || point.Y() < outer.reach[1] ||
                point.Y() > outer.reach[3])
                continue;
            const TopAbs_State state = classifier.Perform(point, false);
            if (outer.hole ? state == TopAbs_OUT : state == TopAbs_IN)
                ++outer.holds;
        }
    }
    const int count = static_cast<int>(laid.size());
    int boundary = -1;
    for (int i = 0; i < count; ++i) {
        if (laid[i].holds == 0)
            continue;
        if (boundary >= 0) {
            known = true;
            return false;
        }
        boundary = i;
    }
    known = true;
    if (boundary >= 0 && laid[boundary].holds != count - 1)
        return false;
    if (boundary < 0 && !face.Infinite())
        return false;
    for (int i = 0; i < count; ++i) {
        // An outer boundary turned as a hole may still pass as a thin face: the library judges it.
        if (i == boundary && laid[i].hole) {
            known = false;
            return false;
        }
        if (i != boundary && !laid[i].hole)
            return false;
    }
    return true;
}

// The face's own verdict: its surface, and its wires' layout, which the analyzer asks last.
// A failure raised by the layout's shortcut leaves the verdict to the library's own check.
bool LayoutPasses(const TopoDS_Face& face, bool geometricControls)
{
    bool known = false;
    bool passes = false;
    try {
        OCC_CATCH_SIGNALS
        passes = LayoutOfManyWires(face, known);
    } catch (const Standard_Failure&) {
        known = false;
    }
    try {
        OCC_CATCH_SIGNALS
        BRepCheck_Face check(face);
        check.GeometricControls(geometricControls);
        if (!Clean(check.Status()))
            return false;
        if (known)
            return passes;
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
