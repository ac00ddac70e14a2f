#include "engine/HistoryRecorder.h"

#include "SessionStores.h"
#include "engine/EntityHasher.h"
#include "engine/ExactType.h"
#include "engine/KeptByShape.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

constexpr double kPointTolerance = 1e-7;

int CountSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

bool SameVertex(const TopoDS_Vertex& a, const TopoDS_Vertex& b)
{
    return BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) <= kPointTolerance;
}

// A 3D curve over a range, placed: read as an edge adaptor reads an edge that has the curve.
class PlacedCurve {
public:
    PlacedCurve(const Handle(Geom_Curve) & curve, double first, double last,
                const TopLoc_Location& place)
        : m_curve(curve, first, last), m_place(place.Transformation())
    {
    }
    GeomAbs_CurveType GetType() const { return m_curve.GetType(); }
    double FirstParameter() const { return m_curve.FirstParameter(); }
    double LastParameter() const { return m_curve.LastParameter(); }
    gp_Pnt Value(double t) const { return m_curve.Value(t).Transformed(m_place); }

private:
    GeomAdaptor_Curve m_curve;
    gp_Trsf m_place;
};

// A line or circle over a range, placed, read off the curve itself: an adaptor loaded with it takes
// the same kind (from the curve under its trims) and evaluates it by the curve's own evaluation, so
// the points are the adaptor's, without the adaptor's set-up for each of thousands of edges.
class PlacedConic {
public:
    PlacedConic(const Geom_Curve& basis, GeomAbs_CurveType type, double first, double last,
                const TopLoc_Location& place)
        : m_basis(basis),
          m_type(type),
          m_first(first),
          m_last(last),
          m_place(place.Transformation())
    {
    }
    // The curve under the trims of `curve` where it is a line or a circle, with its kind; null
    // otherwise.
    static const Geom_Curve* Basis(const Handle(Geom_Curve) & curve, GeomAbs_CurveType& type)
    {
        const Geom_Curve* basis = curve.get();
        const Standard_Type* kind = basis->DynamicType().get();
        while (kind == TypeOf<Geom_TrimmedCurve>()) {
            basis = static_cast<const Geom_TrimmedCurve*>(basis)->BasisCurve().get();
            kind = basis->DynamicType().get();
        }
        const bool line = kind == TypeOf<Geom_Line>();
        type = line ? GeomAbs_Line : GeomAbs_Circle;
        return line || kind == TypeOf<Geom_Circle>() ? basis : nullptr;
    }
    GeomAbs_CurveType GetType() const { return m_type; }
    double FirstParameter() const { return m_first; }
    double LastParameter() const { return m_last; }
    gp_Pnt Value(double t) const { return m_basis.Value(t).Transformed(m_place); }

private:
    const Geom_Curve& m_basis;
    GeomAbs_CurveType m_type;
    double m_first, m_last;
    const gp_Trsf& m_place;
};

// Two curves of one kind with the same ends, either way round, and the same middle.
template <class Curve>
bool SameCurveSpan(const Curve& ca, const Curve& cb)
{
    if (ca.GetType() != cb.GetType())
        return false;
    const gp_Pnt a1 = ca.Value(ca.FirstParameter()), a2 = ca.Value(ca.LastParameter());
    const gp_Pnt b1 = cb.Value(cb.FirstParameter()), b2 = cb.Value(cb.LastParameter());
    const bool ends = (a1.Distance(b1) <= kPointTolerance && a2.Distance(b2) <= kPointTolerance) ||
                      (a1.Distance(b2) <= kPointTolerance && a2.Distance(b1) <= kPointTolerance);
    if (!ends)
        return false;
    const gp_Pnt am = ca.Value(0.5 * (ca.FirstParameter() + ca.LastParameter()));
    const gp_Pnt bm = cb.Value(0.5 * (cb.FirstParameter() + cb.LastParameter()));
    return am.Distance(bm) <= 1e-6;
}

bool SameEdge(const TopoDS_Edge& a, const TopoDS_Edge& b)
{
    if (BRep_Tool::Degenerated(a) != BRep_Tool::Degenerated(b))
        return false;
    if (BRep_Tool::Degenerated(a)) {
        return SameVertex(TopExp::FirstVertex(a), TopExp::FirstVertex(b));
    }
    // Edges with 3D curves, as nearly every edge a step replaces is, are read off the curves
    // themselves: a full edge adaptor for each of thousands of edges costs more than the
    // comparison. The points are the ones the adaptor gives.
    TopLoc_Location placeA, placeB;
    double firstA = 0.0, lastA = 0.0, firstB = 0.0, lastB = 0.0;
    const Handle(Geom_Curve) curveA = BRep_Tool::Curve(a, placeA, firstA, lastA);
    const Handle(Geom_Curve) curveB = BRep_Tool::Curve(b, placeB, firstB, lastB);
    if (!curveA.IsNull() && !curveB.IsNull()) {
        GeomAbs_CurveType typeA = GeomAbs_OtherCurve, typeB = GeomAbs_OtherCurve;
        const Geom_Curve* basisA = PlacedConic::Basis(curveA, typeA);
        const Geom_Curve* basisB = PlacedConic::Basis(curveB, typeB);
        // A reversed range is the adaptor's to refuse.
        if (basisA != nullptr && basisB != nullptr && firstA <= lastA && firstB <= lastB) {
            return SameCurveSpan(PlacedConic(*basisA, typeA, firstA, lastA, placeA),
                                 PlacedConic(*basisB, typeB, firstB, lastB, placeB));
        }
        const PlacedCurve ca(curveA, firstA, lastA, placeA), cb(curveB, firstB, lastB, placeB);
        return SameCurveSpan(ca, cb);
    }
    return SameCurveSpan(BRepAdaptor_Curve(a), BRepAdaptor_Curve(b));
}

// Two faces of one plane, placed and turned alike, that hold some wires in common (a face with
// many holes rebuilt in a few), as three faces of that plane: the wires both hold, and each face's
// own. False for faces otherwise, or faces that hold no wire in common.
struct WireSplit {
    TopoDS_Shape common, ownA, ownB;
};
bool SplitByWires(const TopoDS_Face& a, const TopoDS_Face& b, WireSplit& split)
{
    TopLoc_Location placeA, placeB;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(a, placeA);
    if (a.NbChildren() < 2 || surface != BRep_Tool::Surface(b, placeB) || !placeA.IsEqual(placeB) ||
        a.Orientation() != b.Orientation() || !a.Location().IsEqual(b.Location()) ||
        BRepAdaptor_Surface(a, false).GetType() != GeomAbs_Plane)
        return false;
    TopTools_DataMapOfShapeShape wiresOfB;  // each wire of b as it lies there
    for (TopoDS_Iterator w(b, false, false); w.More(); w.Next())
        wiresOfB.Bind(w.Value(), w.Value());
    BRep_Builder builder;
    split = WireSplit{a.EmptyCopied(), a.EmptyCopied(), b.EmptyCopied()};
    TopTools_MapOfShape shared;
    for (TopoDS_Iterator w(a, false, false); w.More(); w.Next()) {
        const TopoDS_Shape* there = wiresOfB.Seek(w.Value());
        if (there != nullptr && there->IsEqual(w.Value())) {
            builder.Add(split.common, w.Value());
            shared.Add(w.Value());
        } else {
            builder.Add(split.ownA, w.Value());
        }
    }
    if (shared.IsEmpty())
        return false;
    for (TopoDS_Iterator w(b, false, false); w.More(); w.Next())
        if (!shared.Contains(w.Value()))
            builder.Add(split.ownB, w.Value());
    return true;
}

// The area and centre of a face's own wires (none for a face without them).
GProp_GProps OwnProperties(const TopoDS_Shape& own)
{
    GProp_GProps props;
    if (own.NbChildren() > 0)
        BRepGProp::SurfaceProperties(own, props);
    return props;
}

// The area and centre of the own wires of the face a change started from, in its split with a
// face made of it, kept for the next: each later step of a drag splits the same face alike (the
// same holes kept, the same outline made anew). Kept by the face and its own wires, in order.
GProp_GProps SourceOwnPropertiesOf(const TopoDS_Face& source, const TopoDS_Shape& own)
{
    struct Measured {
        std::vector<TopoDS_Shape> wires;
        GProp_GProps props;
    };
    std::vector<TopoDS_Shape> wires;
    for (TopoDS_Iterator w(own, false, false); w.More(); w.Next())
        wires.push_back(w.Value());
    const auto make = [&](const TopoDS_Shape&) { return Measured{wires, OwnProperties(own)}; };
    const auto fits = [&](const Measured& measured) {
        return std::equal(
            measured.wires.begin(), measured.wires.end(), wires.begin(), wires.end(),
            [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return a.IsEqual(b); });
    };
    thread_local brennik::SessionKept<KeptByShape<Measured, 16>> t_kept;
    return t_kept.Get().Of(source, make, fits).props;
}

// The area and centre of the two faces split so: what a face's wires bound adds up over the
// plane, so the wires both hold are measured once for both, and each face's own wires apart.
void PropertiesSharingWires(const WireSplit& split, const GProp_GProps& ownA,
                            const GProp_GProps& ownB, GProp_GProps& pa, GProp_GProps& pb)
{
    // Each measure starts a framework of its own; the parts are brought together after.
    GProp_GProps both;
    BRepGProp::SurfaceProperties(split.common, both);
    pa = pb = both;
    if (split.ownA.NbChildren() > 0)
        pa.Add(ownA);
    if (split.ownB.NbChildren() > 0)
        pb.Add(ownB);
}

// Adds to `box` the edges of a face of a plane, which bound the face: a line by its ends, a
// circle by its centre and radius, any other curve as the library bounds an edge.
void AddEdgesOfPlaneFace(const TopoDS_Shape& face, Bnd_Box& box)
{
    double tolerance = 0.0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        tolerance = std::max(tolerance, BRep_Tool::Tolerance(edge));
        TopLoc_Location place;
        double first = 0.0, last = 0.0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, place, first, last);
        while (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
            curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
        const gp_Trsf moved = place.Transformation();
        if (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_Line))) {
            box.Add(curve->Value(first).Transformed(moved));
            box.Add(curve->Value(last).Transformed(moved));
        } else if (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_Circle))) {
            const gp_Circ circle = Handle(Geom_Circle)::DownCast(curve)->Circ().Transformed(moved);
            const gp_XYZ reach(circle.Radius(), circle.Radius(), circle.Radius());
            box.Add(gp_Pnt(circle.Location().XYZ() - reach));
            box.Add(gp_Pnt(circle.Location().XYZ() + reach));
        } else {
            BRepBndLib::Add(edge, box, false);
        }
    }
    box.Enlarge(tolerance);
}

// Whether the own wires of two faces split so tell that the faces differ in area (beyond 1e-9
// of it) or centre (beyond 1e-6), without measuring the wires both hold, which on a face with
// many holes costs far more: the faces' areas and centres differ by what their own wires add,
// and the faces lie in a box their edges bound, which bounds their areas and where their centres
// lie. Told only with room to spare over the whole measure's rounding; false leaves the verdict
// to that measure.
bool ApartByOwnWires(const TopoDS_Face& a, const WireSplit& split, const GProp_GProps& ownA,
                     const GProp_GProps& ownB)
{
    Bnd_Box box;
    AddEdgesOfPlaneFace(a, box);
    AddEdgesOfPlaneFace(split.ownB, box);
    if (box.IsVoid())
        return false;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_XYZ side(x1 - x0, y1 - y0, z1 - z0);
    const gp_Dir normal = BRepAdaptor_Surface(a, false).Plane().Axis().Direction();
    // A region of the plane inside the box is at most the box's side across a coordinate of the
    // normal, over that coordinate (at least one is 1/sqrt(3) or more).
    double area = -1.0;
    const double across[3] = {side.Y() * side.Z(), side.X() * side.Z(), side.X() * side.Y()};
    for (int k = 0; k < 3; ++k) {
        const double n = std::abs(normal.Coord(k + 1));
        if (n >= 0.5 && (area < 0.0 || across[k] / n < area))
            area = across[k] / n;
    }
    if (!(area > 0.0))
        return false;
    const double massApart = ownA.Mass() - ownB.Mass();
    if (std::abs(massApart) > 2e-9 * std::max(area, 1.0))
        return true;
    // From the box's middle, the moments of the faces differ by those of their own wires, and
    // (a - b) = ((moment a - moment b) - (mass a - mass b) (centre of a)) / mass of b.
    const gp_XYZ middle = 0.5 * gp_XYZ(x0 + x1, y0 + y1, z0 + z1);
    const gp_XYZ momentApart = ownA.Mass() * (ownA.CentreOfMass().XYZ() - middle) -
                               ownB.Mass() * (ownB.CentreOfMass().XYZ() - middle);
    const double reach = 0.5 * side.Modulus();
    return momentApart.Modulus() - std::abs(massApart) * reach > 2e-6 * area;
}

// The area and centre of the faces measured last as the face a change started from, kept for the
// next: each later step of a drag judges its faces against the same faces of the same body, and
// on a spline surface the measure is an integration that costs far more than the change that
// moved the face. More are kept than the faces one change measures (a dragged face and those
// carried with it). Per thread, as the calls are.
const GProp_GProps& SourcePropertiesOf(const TopoDS_Face& face)
{
    thread_local brennik::SessionKept<KeptByShape<GProp_GProps, 16>> t_kept;
    return t_kept.Get().Of(face, [](const TopoDS_Shape& shape) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shape, props);
        return props;
    });
}

// Whether faces on surfaces of one kind, of the areas and centres given, are the same: the same
// area and centre, and the oriented normals alike at the parameters of a point of each face.
bool SameMeasures(const TopoDS_Face& a, const TopoDS_Face& b, const BRepAdaptor_Surface& sa,
                  const BRepAdaptor_Surface& sb, const GProp_GProps& pa, const GProp_GProps& pb)
{
    const double area = std::max(std::abs(pa.Mass()), 1.0);
    if (std::abs(pa.Mass() - pb.Mass()) > 1e-9 * area)
        return false;
    if (pa.CentreOfMass().Distance(pb.CentreOfMass()) > 1e-6)
        return false;
    double u1, u2, v1, v2;
    BRepTools::UVBounds(a, u1, u2, v1, v2);
    BRepLProp_SLProps la(sa, 0.5 * (u1 + u2), 0.5 * (v1 + v2), 1, 1e-9);
    BRepTools::UVBounds(b, u1, u2, v1, v2);
    BRepLProp_SLProps lb(sb, 0.5 * (u1 + u2), 0.5 * (v1 + v2), 1, 1e-9);
    if (!la.IsNormalDefined() || !lb.IsNormalDefined())
        return true;
    gp_Dir na = la.Normal(), nb = lb.Normal();
    if (a.Orientation() == TopAbs_REVERSED)
        na.Reverse();
    if (b.Orientation() == TopAbs_REVERSED)
        nb.Reverse();
    if (sa.GetType() == GeomAbs_Plane)
        return na.Angle(nb) <= 1e-9;
    return true;
}

// The face last judged against a face measured whole, and the verdict, kept for the next: each
// later step of a drag judges its faces against the same faces of the same body, and a face the
// step makes again as the last step made it (a blend beside the moved face) comes out of every
// step as a new face, whose measure is an integration. A face that measures as the one judged
// last, to the last bit, gets its verdict. More are kept than one step judges. Per thread, as
// the calls are.
struct JudgedFace {
    TopoDS_Face product;
    bool same = false;
};
template <typename Judge>
bool KeptVerdict(const TopoDS_Face& source, const TopoDS_Face& product, const Judge& judge)
{
    thread_local brennik::SessionKept<KeptByShape<JudgedFace, 32>> t_kept;
    const auto make = [&](const TopoDS_Shape&) { return JudgedFace{product, judge()}; };
    const auto fits = [&](const JudgedFace& judged) {
        return MeasuredAsItWas(judged.product, product);
    };
    return t_kept.Get().Of(source, make, fits).same;
}

bool SameFace(const TopoDS_Face& a, const TopoDS_Face& b)
{
    BRepAdaptor_Surface sa(a, false), sb(b, false);
    if (sa.GetType() != sb.GetType())
        return false;
    if (CountSubShapes(a, TopAbs_EDGE) != CountSubShapes(b, TopAbs_EDGE))
        return false;
    WireSplit split;
    if (SplitByWires(a, b, split)) {
        const GProp_GProps ownA = SourceOwnPropertiesOf(a, split.ownA);
        const GProp_GProps ownB = OwnProperties(split.ownB);
        if (ApartByOwnWires(a, split, ownA, ownB))
            return false;
        GProp_GProps pa, pb;
        PropertiesSharingWires(split, ownA, ownB, pa, pb);
        return SameMeasures(a, b, sa, sb, pa, pb);
    }
    // Faces whose areas differ a thousand times beyond what the measure tells apart, both in
    // closed form, are not the same: the measure, an integration, is not taken.
    double areaA = 0.0, areaB = 0.0;
    if (ClosedFormArea(a, areaA) && ClosedFormArea(b, areaB) &&
        std::abs(areaA - areaB) > 1e-6 * std::max(areaA, 1.0))
        return false;
    return KeptVerdict(a, b, [&] {
        GProp_GProps pb;
        BRepGProp::SurfaceProperties(b, pb);
        return SameMeasures(a, b, sa, sb, SourcePropertiesOf(a), pb);
    });
}

const TopAbs_ShapeEnum kTypes[3] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};

// The faces, edges and vertices of a shape, each kind in the order a search of the shape for that
// kind meets them first (as TopExp::MapShapes lists them), from one walk of the shape instead of
// one per kind. A face or edge met again is not entered again: what it holds was met, in the same
// place, the first time.
//
// The maps are sized at once like those of `like` where given (the body a result was made from
// has about as many of each), and their entries share one pool: a body has tens of thousands,
// which entry by entry cost an allocation each and a resizing of the map at every doubling.
struct EntityMaps {
    Handle(NCollection_BaseAllocator) pool = new NCollection_IncAllocator();
    TopTools_IndexedMapOfShape faces, edges, vertices;

    explicit EntityMaps(const TopoDS_Shape& shape, const EntityMaps* like = nullptr)
        : faces(like != nullptr ? like->faces.Extent() : 1, pool),
          edges(like != nullptr ? like->edges.Extent() : 1, pool),
          vertices(like != nullptr ? like->vertices.Extent() : 1, pool)
    {
        if (!shape.IsNull())
            Visit(shape);
    }
    const TopTools_IndexedMapOfShape& Of(TopAbs_ShapeEnum type) const
    {
        return type == TopAbs_FACE ? faces : type == TopAbs_EDGE ? edges : vertices;
    }

private:
    static bool AddNew(TopTools_IndexedMapOfShape& map, const TopoDS_Shape& shape)
    {
        const int before = map.Extent();
        return map.Add(shape) > before;
    }
    void Visit(const TopoDS_Shape& shape)
    {
        switch (shape.ShapeType()) {
            case TopAbs_VERTEX:
                vertices.Add(shape);
                return;
            case TopAbs_EDGE:
                if (!AddNew(edges, shape))
                    return;
                break;
            case TopAbs_FACE:
                if (!AddNew(faces, shape))
                    return;
                break;
            default:
                break;
        }
        for (TopoDS_Iterator it(shape); it.More(); it.Next())
            Visit(it.Value());
    }
};

// The maps of the shapes walked last, kept for the next history of them: one change walks its
// body for each history it composes and again for the history it records, and each later step
// of a drag starts again from the same body. The body and the result of the last change are kept:
// the next change starts from either. Per thread, as the calls are.
std::shared_ptr<const EntityMaps> MapsOf(const TopoDS_Shape& shape,
                                         const EntityMaps* like = nullptr)
{
    thread_local brennik::SessionKept<KeptByShape<std::shared_ptr<const EntityMaps>, 2>> t_kept;
    return t_kept.Get().Of(shape, [like](const TopoDS_Shape& walked) {
        return std::make_shared<const EntityMaps>(walked, like);
    });
}

std::vector<EntityOutcome>& OutcomesOf(History& record, TopAbs_ShapeEnum type)
{
    if (type == TopAbs_FACE)
        return record.faces;
    if (type == TopAbs_EDGE)
        return record.edges;
    return record.vertices;
}

// Faces judged by their geometry alone, by the face they became, with the verdict: those of the
// last history recorded, kept for the next. Each later step of a drag starts again from the same
// body, and most faces that the first step's removal of blends rebuilt come out of every step as
// the very same faces: judged once, not measured again at each step. The shapes held keep their
// faces alive, so no later face can be taken for one of them.
class FaceVerdicts {
public:
    const bool* Find(const TopoDS_Shape& source, const TopoDS_Shape& product) const
    {
        const size_t* at = m_byProduct.Seek(product);
        if (at == nullptr)
            return nullptr;
        const Verdict& verdict = m_verdicts[*at];
        if (!verdict.product.IsEqual(product) || !verdict.source.IsEqual(source))
            return nullptr;
        return &verdict.same;
    }
    bool Empty() const { return m_verdicts.empty(); }
    void Add(const TopoDS_Shape& source, const TopoDS_Shape& product, bool same)
    {
        if (m_byProduct.IsBound(product))
            return;
        m_byProduct.Bind(product, m_verdicts.size());
        m_verdicts.push_back({source, product, same});
    }

private:
    struct Verdict {
        TopoDS_Shape source, product;
        bool same = false;
    };
    std::vector<Verdict> m_verdicts;
    NCollection_DataMap<TopoDS_Shape, size_t, TopTools_ShapeMapHasher> m_byProduct;
};

// Per thread, as the calls are.
FaceVerdicts& LastFaceVerdicts()
{
    thread_local brennik::SessionKept<FaceVerdicts> t_last;
    return t_last.Get();
}

// The images of `source` that are entities of the result, in the result's order, into `images`
// (emptied first): one list is filled again for every entity of a body, so that asking costs no
// allocation once it has grown.
void ImagesInResult(const TopoDS_Shape& source, const BRepTools_History& history,
                    const TopTools_IndexedMapOfShape& resultMap, std::vector<int>& images)
{
    images.clear();
    if (!history.IsRemoved(source)) {
        for (TopTools_ListOfShape::Iterator it(history.Modified(source)); it.More(); it.Next()) {
            const int index = resultMap.FindIndex(it.Value());
            if (index > 0)
                images.push_back(index);
        }
        if (images.empty()) {
            const int self = resultMap.FindIndex(source);
            if (self > 0)
                images.push_back(self);
        }
    }
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
}

}  // namespace

bool IsSameGeometry(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    if (a.ShapeType() != b.ShapeType())
        return false;
    if (a.IsSame(b))
        return true;
    switch (a.ShapeType()) {
        case TopAbs_VERTEX:
            return SameVertex(TopoDS::Vertex(a), TopoDS::Vertex(b));
        case TopAbs_EDGE:
            return SameEdge(TopoDS::Edge(a), TopoDS::Edge(b));
        case TopAbs_FACE:
            return SameFace(TopoDS::Face(a), TopoDS::Face(b));
        default:
            return false;
    }
}

History RecordHistory(const TopoDS_Shape& input, const TopoDS_Shape& result,
                      const BRepTools_History& history)
{
    return RecordHistory(input, result, history, nullptr);
}

History RecordHistory(const TopoDS_Shape& input, const TopoDS_Shape& result,
                      const BRepTools_History& history, const FaceJudge& sameFace)
{
    const FaceVerdicts& kept = LastFaceVerdicts();
    FaceVerdicts verdicts;
    auto unchanged = [&](const TopoDS_Shape& source, const TopoDS_Shape& product) {
        if (source.ShapeType() != TopAbs_FACE || source.IsSame(product))
            return IsSameGeometry(source, product);
        if (sameFace)
            return sameFace(TopoDS::Face(source), TopoDS::Face(product));
        const bool* known = kept.Find(source, product);
        const bool same = known != nullptr ? *known : IsSameGeometry(source, product);
        verdicts.Add(source, product, same);
        return same;
    };
    History record;
    const std::shared_ptr<const EntityMaps> inputMaps = MapsOf(input),
                                            resultMaps = MapsOf(result, inputMaps.get());
    for (TopAbs_ShapeEnum type : kTypes) {
        const TopTools_IndexedMapOfShape& inputMap = inputMaps->Of(type);
        const TopTools_IndexedMapOfShape& resultMap = resultMaps->Of(type);

        // The images of input entity i are images[first[i - 1]] up to images[first[i]]: one list
        // for the whole body rather than one per entity.
        std::vector<int> images, first(static_cast<size_t>(inputMap.Extent()) + 1, 0), found;
        images.reserve(static_cast<size_t>(inputMap.Extent()));
        std::vector<int> sourcesPerImage(resultMap.Extent() + 1, 0);  // by index in the result
        for (int i = 1; i <= inputMap.Extent(); ++i) {
            ImagesInResult(inputMap(i), history, resultMap, found);
            images.insert(images.end(), found.begin(), found.end());
            first[static_cast<size_t>(i)] = static_cast<int>(images.size());
            if (found.size() == 1)
                ++sourcesPerImage[found[0]];
        }

        std::vector<bool> used(resultMap.Extent() + 1, false);
        std::vector<EntityOutcome>& outcomes = OutcomesOf(record, type);
        outcomes.reserve(inputMap.Extent());
        for (int i = 1; i <= inputMap.Extent(); ++i) {
            EntityOutcome outcome;
            outcome.source = inputMap(i);
            const int from = first[static_cast<size_t>(i) - 1], to = first[static_cast<size_t>(i)];
            for (int k = from; k < to; ++k) {
                outcome.products.push_back(resultMap(images[static_cast<size_t>(k)]));
                used[images[static_cast<size_t>(k)]] = true;
            }
            if (outcome.products.empty()) {
                outcome.fate = Fate::FateDeleted;
            } else if (outcome.products.size() > 1) {
                outcome.fate = Fate::FateSplit;
            } else if (sourcesPerImage[images[static_cast<size_t>(from)]] > 1) {
                outcome.fate = Fate::FateMerged;
            } else {
                outcome.fate = unchanged(outcome.source, outcome.products[0]) ? Fate::FateUnchanged
                                                                              : Fate::FateModified;
            }
            outcomes.push_back(std::move(outcome));
        }
        for (int index = 1; index <= resultMap.Extent(); ++index) {
            if (!used[index])
                record.created.push_back(resultMap(index));
        }
    }
    if (!verdicts.Empty())
        LastFaceVerdicts() = std::move(verdicts);
    return record;
}

History RecordReplacements(const TopoDS_Shape& input, const std::vector<Replacement>& replaced,
                           const FaceJudge& sameFace, const EdgeVerdicts* compared)
{
    const auto sameGeometry = [compared](const TopoDS_Shape& source, const TopoDS_Shape& image) {
        const bool* known = compared != nullptr && image.ShapeType() == TopAbs_EDGE
                                ? compared->Seek(image)
                                : nullptr;
        return known != nullptr ? *known : IsSameGeometry(source, image);
    };
    // Sized for every entry at once, its nodes in one pool: a map grown entry by entry would
    // spread them over the heap.
    NCollection_DataMap<TopoDS_Shape, int, EntityHasher> sourcesPerImage(
        static_cast<int>(replaced.size()), new NCollection_IncAllocator());
    for (const auto& [source, image] : replaced) {
        if (int* count = sourcesPerImage.ChangeSeek(image)) {
            ++*count;
        } else {
            sourcesPerImage.Bind(image, 1);
        }
    }
    History record;
    record.input = input;
    // Each list at its full size first: an outcome moved on growth would be copied.
    size_t faces = 0, edges = 0;
    for (const auto& entry : replaced) {
        faces += entry.first.ShapeType() == TopAbs_FACE;
        edges += entry.first.ShapeType() == TopAbs_EDGE;
    }
    record.faces.reserve(faces);
    record.edges.reserve(edges);
    record.vertices.reserve(replaced.size() - faces - edges);
    // Each outcome made in its place: thousands a step, each else copied and moved there.
    for (const auto& [source, image] : replaced) {
        EntityOutcome& outcome = OutcomesOf(record, source.ShapeType()).emplace_back();
        outcome.source = source;
        outcome.products.push_back(image);
        outcome.fate = Fate::FateModified;
        if (sourcesPerImage.Find(image) > 1) {
            outcome.fate = Fate::FateMerged;
        } else if (source.IsSame(image) ||
                   (sameFace && source.ShapeType() == TopAbs_FACE
                        ? sameFace(TopoDS::Face(source), TopoDS::Face(image))
                        : sameGeometry(source, image))) {
            outcome.fate = Fate::FateUnchanged;
        }
    }
    return record;
}

std::vector<TopoDS_Shape> ImagesOf(const BRepTools_History& history, const TopoDS_Shape& source)
{
    std::vector<TopoDS_Shape> images;
    if (history.IsRemoved(source))
        return images;
    for (TopTools_ListOfShape::Iterator it(history.Modified(source)); it.More(); it.Next()) {
        images.push_back(it.Value());
    }
    if (images.empty())
        images.push_back(source);
    return images;
}

BRepTools_History ComposeHistories(const TopoDS_Shape& input, const BRepTools_History& first,
                                   const BRepTools_History& second)
{
    BRepTools_History composed;
    const std::shared_ptr<const EntityMaps> inputMaps = MapsOf(input);
    for (TopAbs_ShapeEnum type : kTypes) {
        const TopTools_IndexedMapOfShape& inputMap = inputMaps->Of(type);
        for (int i = 1; i <= inputMap.Extent(); ++i) {
            const TopoDS_Shape& source = inputMap(i);
            // An entity neither history names stays itself through both and adds nothing: most
            // of a body, asked here without gathering its images.
            if (!first.IsRemoved(source) && first.Modified(source).IsEmpty() &&
                !second.IsRemoved(source) && second.Modified(source).IsEmpty())
                continue;
            TopTools_IndexedMapOfShape finals;
            for (const TopoDS_Shape& middle : ImagesOf(first, source)) {
                for (const TopoDS_Shape& last : ImagesOf(second, middle))
                    finals.Add(last);
            }
            if (finals.IsEmpty()) {
                composed.Remove(source);
            } else if (finals.Extent() > 1 || !finals(1).IsSame(source)) {
                for (int j = 1; j <= finals.Extent(); ++j)
                    composed.AddModified(source, finals(j));
            }
        }
    }
    return composed;
}

void RecordDerived(const TopoDS_Shape& other, const TopoDS_Shape& result,
                   const BRepTools_History& history, History& record)
{
    for (TopAbs_ShapeEnum type : kTypes) {
        TopTools_IndexedMapOfShape otherMap, resultMap;
        TopExp::MapShapes(other, type, otherMap);
        TopExp::MapShapes(result, type, resultMap);
        std::vector<int> images;
        for (int i = 1; i <= otherMap.Extent(); ++i) {
            ImagesInResult(otherMap(i), history, resultMap, images);
            for (int index : images) {
                const TopoDS_Shape& product = resultMap(index);
                auto created =
                    std::find_if(record.created.begin(), record.created.end(),
                                 [&](const TopoDS_Shape& s) { return s.IsSame(product); });
                if (created == record.created.end())
                    continue;  // already an image of the input
                record.created.erase(created);
                record.derived.push_back({otherMap(i), product});
            }
        }
    }
}

}  // namespace hxr::engine
