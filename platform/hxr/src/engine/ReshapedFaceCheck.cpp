#include "engine/ReshapedFaceCheck.h"

#include "SessionStores.h"
#include "engine/ChildWalk.h"
#include "engine/EntityHasher.h"
#include "engine/ExactType.h"
#include "engine/FaceReuse.h"
#include "engine/ShapeChecks.h"
#include "engine/TestSwitch.h"

#include "ShapeChildren.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <ElCLib.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IncAllocator.hxx>
#include <NCollection_Map.hxx>
#include <Precision.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

// The margin over an entity's own tolerance that a measured gap may use: the distances
// are sampled, and the samples of a curve that lies exactly at its tolerance scatter.
constexpr double kToleranceMargin = 1.05;
constexpr int kCurveSamples = 9;  // points at which an edge is held against its face

enum class Verdict { Valid, Invalid, Unsure };

// The edge each changed edge replaced, by the changed edge: only asked.
using EdgeSources = NCollection_DataMap<TopoDS_Shape, TopoDS_Shape, EntityHasher>;

// A box in parameter space.
struct Box {
    double u1 = std::numeric_limits<double>::max(), v1 = u1;
    double u2 = -std::numeric_limits<double>::max(), v2 = u2;

    void Add(const gp_Pnt2d& p)
    {
        u1 = std::min(u1, p.X()), v1 = std::min(v1, p.Y());
        u2 = std::max(u2, p.X()), v2 = std::max(v2, p.Y());
    }
    void Add(const Box& b)
    {
        u1 = std::min(u1, b.u1), v1 = std::min(v1, b.v1);
        u2 = std::max(u2, b.u2), v2 = std::max(v2, b.v2);
    }
    void Enlarge(double d) { u1 -= d, v1 -= d, u2 += d, v2 += d; }
    bool Meets(const Box& b, double margin) const
    {
        return b.u1 <= u2 + margin && u1 <= b.u2 + margin && b.v1 <= v2 + margin &&
               v1 <= b.v2 + margin;
    }
};

// Calls `pair(i, j)` for every two boxes that come within `margin` of each other, sweeping
// along u so that a face with many small holes costs little more than the holes; stops
// and answers false as soon as `pair` does.
template <class Pair>
bool ForMeetingBoxes(const std::vector<Box>& boxes, double margin, Pair pair)
{
    std::vector<size_t> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return boxes[a].u1 < boxes[b].u1; });
    for (size_t a = 0; a < order.size(); ++a) {
        const Box& first = boxes[order[a]];
        for (size_t b = a + 1; b < order.size() && boxes[order[b]].u1 <= first.u2 + margin; ++b) {
            if (first.Meets(boxes[order[b]], margin) && !pair(order[a], order[b]))
                return false;
        }
    }
    return true;
}

// The numbers a parameter line or circle gives its points by: two curves of the very same numbers
// give the very same point at every parameter.
struct CurveNumbers {
    enum Kind { None, Line, Circle } kind = None;
    gp_XY location, x, y;  // a line's direction is `x`
    double radius = 0.0;

    // Those of `curve` (without its trims), of no kind for any other curve.
    explicit CurveNumbers(const Geom2d_Curve* curve = nullptr)
    {
        curve = Untrimmed<Geom2d_TrimmedCurve>(curve);
        if (curve != nullptr && IsExactly<Geom2d_Line>(*curve)) {
            const gp_Ax2d& axis = static_cast<const Geom2d_Line*>(curve)->Position();
            kind = Line;
            location = axis.Location().XY();
            x = axis.Direction().XY();
        } else if (curve != nullptr && IsExactly<Geom2d_Circle>(*curve)) {
            const gp_Circ2d circle = static_cast<const Geom2d_Circle*>(curve)->Circ2d();
            kind = Circle;
            location = circle.Location().XY();
            x = circle.XAxis().Direction().XY();
            y = circle.YAxis().Direction().XY();
            radius = circle.Radius();
        }
    }
    bool operator==(const CurveNumbers& o) const
    {
        const auto same = [](const gp_XY& a, const gp_XY& b) {
            return a.X() == b.X() && a.Y() == b.Y();
        };
        return kind != None && kind == o.kind && same(location, o.location) && same(x, o.x) &&
               same(y, o.y) && radius == o.radius;
    }
};

// The points of a parameter curve at the samples an edge is held against its face at, kept with
// a source face's curve for the next step of a drag, which lays a curve of the very same numbers
// over the very same range again: a face every hole meets would otherwise read thousands of them
// at each step. Kept by the curve's numbers, not the curve, which may change or go meanwhile.
struct CurveSamples {
    CurveNumbers numbers;
    double first = 0.0, last = 0.0;
    int count = 0;  // none read while zero
    gp_Pnt2d points[kCurveSamples];
};

// One use of an edge in a wire of a face, laid out in the face's parameter space and
// running the way the wire runs.
struct Trace {
    TopoDS_Edge edge;
    Handle(Geom2d_Curve) curve;
    double first = 0.0;
    double last = 0.0;
    bool line = false;
    // The curve's points at `first` and `last`, where read (`endsRead`) before the edge is held
    // against its face.
    bool endsRead = false;
    gp_Pnt2d ends[2];
    // Where the points of the curve at an edge check's samples are kept, and where they are found
    // once kept, when they are (see CurveSamples); `sampled` is its place among a source's curves
    // until then.
    CurveSamples* samples = nullptr;
    size_t sampled = std::numeric_limits<size_t>::max();
    std::vector<gp_Pnt2d> points;  // from the wire's start of the edge to its end
    double deviation = 0.0;        // how far the curve may stray from its chords
    Box box;                       // holds the curve, not only its points
};

struct WireLayout {
    std::vector<Trace> traces;
    double area = 0.0;  // signed: positive runs counter-clockwise
    double deviation = 0.0;
    Box box;
};

// The curve without its trims, told by its type alone: a face's many edges are asked each step.
Handle(Geom2d_Curve) Basis(Handle(Geom2d_Curve) curve)
{
    while (!curve.IsNull() && IsExactly<Geom2d_TrimmedCurve>(*curve))
        curve = static_cast<const Geom2d_TrimmedCurve*>(curve.get())->BasisCurve();
    return curve;
}

int SampleCount(const Handle(Geom2d_Curve) & basis, double first, double last)
{
    if (basis->IsKind(STANDARD_TYPE(Geom2d_Line)))
        return 2;
    if (basis->IsKind(STANDARD_TYPE(Geom2d_Circle)) ||
        basis->IsKind(STANDARD_TYPE(Geom2d_Ellipse))) {
        // Sixteen chords to a full turn keep the sign of a small hole's area and keep its
        // points inside or outside the boundaries it does not cross.
        return 2 + static_cast<int>(std::ceil(std::abs(last - first) / (M_PI / 16.0)));
    }
    return 33;
}

// Lays out one wire of the face; false when an edge has no parameter curve on it.
bool LayOutWire(const TopoDS_Face& face, const TopoDS_Shape& shape, WireLayout& wire)
{
    if (shape.ShapeType() != TopAbs_WIRE)
        return false;
    // Room for every edge at once: a trace moved on growth would be copied, points and all.
    wire.traces.reserve(wire.traces.size() + static_cast<size_t>(shape.NbChildren()));
    for (TopoDS_Iterator e(shape); e.More(); e.Next()) {
        Trace trace;
        trace.edge = TopoDS::Edge(e.Value());
        trace.curve = BRep_Tool::CurveOnSurface(trace.edge, face, trace.first, trace.last);
        if (trace.curve.IsNull() || !(trace.last > trace.first))
            return false;
        const Handle(Geom2d_Curve) basis = Basis(trace.curve);
        trace.line = basis->IsKind(STANDARD_TYPE(Geom2d_Line));
        const int count = SampleCount(basis, trace.first, trace.last);
        const bool reversed = trace.edge.Orientation() == TopAbs_REVERSED;
        auto parameter = [&](double i) {
            const double s = (reversed ? count - 1 - i : i) / (count - 1);
            return trace.first + s * (trace.last - trace.first);
        };
        // A circle is sampled in closed form, and the bulge of each of its chords (all of one
        // angle) is known without measuring it.
        const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(basis);
        const gp_Circ2d exact = circle.IsNull() ? gp_Circ2d() : circle->Circ2d();
        trace.points.reserve(count);
        for (int i = 0; i < count; ++i) {
            const gp_Pnt2d point = circle.IsNull() ? trace.curve->Value(parameter(i))
                                                   : ElCLib::Value(parameter(i), exact);
            trace.points.push_back(point);
            trace.box.Add(point);
        }
        if (!circle.IsNull()) {
            const double angle = std::abs(trace.last - trace.first) / (count - 1);
            trace.deviation = 2.0 * circle->Radius() * (1.0 - std::cos(0.5 * angle));
        }
        // Twice the largest gap between a chord's middle and the curve's: room enough for
        // the bulge of a chord of a conic or a smooth curve.
        for (int i = 1; i < count && !trace.line && circle.IsNull(); ++i) {
            const gp_Pnt2d middle = trace.curve->Value(parameter(i - 0.5));
            const gp_XY chord = 0.5 * (trace.points[i - 1].XY() + trace.points[i].XY());
            trace.deviation = std::max(trace.deviation, 2.0 * (middle.XY() - chord).Modulus());
        }
        trace.box.Enlarge(trace.deviation);
        wire.deviation = std::max(wire.deviation, trace.deviation);
        for (size_t i = 1; i < trace.points.size(); ++i) {
            const gp_Pnt2d& a = trace.points[i - 1];
            const gp_Pnt2d& b = trace.points[i];
            wire.area += 0.5 * (a.X() * b.Y() - b.X() * a.Y());
        }
        wire.box.Add(trace.box);
        wire.traces.push_back(std::move(trace));
    }
    return !wire.traces.empty();
}

// Lays out every wire of the face; false when an edge has no parameter curve on it.
bool LayOut(const TopoDS_Face& face, std::vector<WireLayout>& wires)
{
    wires.reserve(wires.size() + static_cast<size_t>(face.NbChildren()));
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        WireLayout wire;
        if (!LayOutWire(face, w.Value(), wire))
            return false;
        wires.push_back(std::move(wire));
    }
    return !wires.empty();
}

// A plane's origin and axes, read once for the many edges of a face measured against it.
struct PlaneFrame {
    explicit PlaneFrame(const gp_Pln& plane)
        : origin(plane.Location().XYZ()),
          x(plane.XAxis().Direction().XYZ()),
          y(plane.YAxis().Direction().XYZ())
    {
    }
    gp_Pnt2d Uv(const gp_XYZ& point) const
    {
        const gp_XYZ d = point - origin;
        return gp_Pnt2d(d.Dot(x), d.Dot(y));
    }
    gp_XYZ origin, x, y;
};

// The extent of an edge's 3D curve, over [first, last], in the parameters of a plane, when
// that curve is a line or a circle: the plane's parameters measure length as space does, so the
// curve's own extent put into them, widened by the edge's tolerance (which its parameter curve
// keeps within), holds the parameter curve without making it. False for any other curve.
bool CurveExtent(const PlaneFrame& plane, const Geom_Curve* curve, double first, double last,
                 double tolerance, Box& box)
{
    const Geom_Curve* basis = Untrimmed<Geom_TrimmedCurve>(curve);
    const Handle(Standard_Type)& type = basis->DynamicType();
    Box own;
    if (type == STANDARD_TYPE(Geom_Line)) {
        own.Add(plane.Uv(curve->Value(first).XYZ()));
        own.Add(plane.Uv(curve->Value(last).XYZ()));
    } else if (type == STANDARD_TYPE(Geom_Circle)) {
        const gp_Circ c = static_cast<const Geom_Circle*>(basis)->Circ();
        const gp_XYZ& n = c.Axis().Direction().XYZ();
        const gp_Pnt2d centre = plane.Uv(c.Location().XYZ());
        const double nx = n.Dot(plane.x), ny = n.Dot(plane.y);
        const double du = c.Radius() * std::sqrt(std::max(0.0, 1.0 - nx * nx));
        const double dv = c.Radius() * std::sqrt(std::max(0.0, 1.0 - ny * ny));
        own.Add(gp_Pnt2d(centre.X() - du, centre.Y() - dv));
        own.Add(gp_Pnt2d(centre.X() + du, centre.Y() + dv));
    } else {
        return false;
    }
    own.Enlarge(tolerance);
    box.Add(own);
    return true;
}

// The extent of an edge in the parameters of a plane from its 3D curve (see CurveExtent).
bool PlanarExtent(const gp_Pln& plane, const TopoDS_Edge& edge, Box& box)
{
    // The edge's 3D curve read from the edge itself, through plain pointers: the curve outlives
    // this call, and a face with many holes measures each of them. A placed edge or curve would
    // be copied to be read where it lies: left to the parameter curves.
    if (!edge.Location().IsIdentity())
        return false;
    double first = 0.0, last = 0.0;
    const Geom_Curve* curve = nullptr;
    const BRep_TEdge* stored = static_cast<const BRep_TEdge*>(edge.TShape().get());
    for (BRep_ListIteratorOfListOfCurveRepresentation it(stored->Curves());
         it.More() && curve == nullptr; it.Next()) {
        const BRep_CurveRepresentation* representation = it.Value().get();
        if (!representation->IsCurve3D())
            continue;
        if (!representation->Location().IsIdentity())
            return false;
        static_cast<const BRep_GCurve*>(representation)->Range(first, last);
        curve = representation->Curve3D().get();
        if (curve == nullptr)
            return false;
    }
    if (curve == nullptr)
        return false;
    return CurveExtent(PlaneFrame(plane), curve, first, last, BRep_Tool::Tolerance(edge), box);
}

// The extent of a wire in the face's parameters from its curves alone, without laying it out;
// `plane` is the face's plane, null for any other surface.
Box ExtentOf(const TopoDS_Face& face, const gp_Pln* plane, const TopoDS_Shape& wire)
{
    Box box;
    // An unplaced wire's edges are read as they are stored, without composing their places.
    const bool unplaced = wire.Location().IsIdentity();
    for (TopoDS_Iterator e(wire, true, !unplaced); e.More(); e.Next()) {
        if (plane != nullptr && PlanarExtent(*plane, TopoDS::Edge(e.Value()), box))
            continue;
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) curve =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Value()), face, first, last);
        if (curve.IsNull())
            continue;
        Bnd_Box2d extent;
        BndLib_Add2dCurve::Add(curve, first, last, 0.0, extent);
        if (extent.IsVoid())
            continue;
        double u1, v1, u2, v2;
        extent.Get(u1, v1, u2, v2);
        box.Add(gp_Pnt2d(u1, v1));
        box.Add(gp_Pnt2d(u2, v2));
    }
    return box;
}

// The extents of many wires of a face (as ExtentOf gives each). On a plane, each step of reading
// the edges' 3D curves (the first of an edge's curves, that curve's record, the curve itself) is
// taken for every edge before the next step: the reads of a face with many holes, each waiting
// on the one before it within an edge, then overlap across the edges.
void ExtentsOf(const TopoDS_Face& face, const gp_Pln* plane, const std::vector<TopoDS_Shape>& wires,
               std::vector<Box>& boxes)
{
    boxes.assign(wires.size(), Box());
    if (plane == nullptr) {
        for (size_t k = 0; k < wires.size(); ++k)
            boxes[k] = ExtentOf(face, plane, wires[k]);
        return;
    }
    // Each edge is read through its stored part, which the wire holding it keeps alive.
    struct Read {
        const BRep_TEdge* edge = nullptr;
        size_t wire = 0;
        const BRep_CurveRepresentation* representation = nullptr;
        const Geom_Curve* curve = nullptr;
        double first = 0.0, last = 0.0;
    };
    const PlaneFrame frame(*plane);
    std::vector<Read> reads;
    reads.reserve(2 * wires.size());
    // A wire with an edge that is placed, or whose first curve is not a plain 3D line or circle,
    // is measured whole as ExtentOf measures it.
    std::vector<bool> apart(wires.size(), false);
    for (size_t k = 0; k < wires.size(); ++k) {
        const bool unplaced = wires[k].Location().IsIdentity();
        for (TopoDS_Iterator e(wires[k], true, !unplaced); e.More(); e.Next()) {
            if (!e.Value().Location().IsIdentity()) {
                apart[k] = true;
                continue;
            }
            const BRep_TEdge* stored = static_cast<const BRep_TEdge*>(e.Value().TShape().get());
            reads.push_back(Read{stored, k});
        }
    }
    for (Read& read : reads) {
        BRep_ListIteratorOfListOfCurveRepresentation it(read.edge->Curves());
        if (!it.More())
            continue;
        read.representation = it.Value().get();
    }
    for (Read& read : reads) {
        const BRep_CurveRepresentation* representation = read.representation;
        if (representation == nullptr || !representation->IsCurve3D() ||
            !representation->Location().IsIdentity())
            continue;
        static_cast<const BRep_GCurve*>(representation)->Range(read.first, read.last);
        read.curve = representation->Curve3D().get();
    }
    for (const Read& read : reads) {
        if (apart[read.wire])
            continue;
        // The edge's tolerance as the kernel reads it, never below the least it allows.
        const double tolerance = std::max(read.edge->Tolerance(), Precision::Confusion());
        apart[read.wire] =
            read.curve == nullptr ||
            !CurveExtent(frame, read.curve, read.first, read.last, tolerance, boxes[read.wire]);
    }
    for (size_t k = 0; k < wires.size(); ++k)
        if (apart[k])
            boxes[k] = ExtentOf(face, plane, wires[k]);
}

// The extents of wires of a face kept from the face it replaces (as ExtentsOf gives them), each
// read once for as long as the faces laid out lie on the same surface at the same place: every
// step of a drag starts from the same body and rebuilds the same face, keeping the same wires,
// so that a face with many holes, of which a step changes a few, is not read through all the
// others at each step. A wire's extent is its edges' alone, in the surface's parameters; the
// wire is held by the cache, so no other wire takes its address.
struct KeptExtents {
    Handle(Geom_Surface) surface;
    TopLoc_Location location;
    TopAbs_Orientation orientation = TopAbs_FORWARD;
    NCollection_DataMap<TopoDS_Shape, Box, TopTools_OrientedShapeMapHasher> extents;
    // The wires last kept, in the face's order, with their extents, the extent of them all and
    // which of them is the outer boundary: a face that keeps the same wires again is told so by
    // a walk of its list that reads none of them.
    std::vector<TopoDS_Shape> keptWires;
    std::vector<Box> keptBoxes;
    Box keptExtent;
    size_t keptOuter = 0;
    // The marks of kept faces (as their refills give them) whose walk found the kept wires, the
    // latest last: such a face refilled again holds them still, and only its refilled wires need
    // a look. A drag's steps refill two faces by turns.
    std::vector<std::uint64_t> walked;
    // The kept wires but the outer boundary, by the low end of their extents in u, and the widest
    // of those extents: the wires a changed one comes near are found without a look at the rest.
    std::vector<size_t> keptByU;
    double keptWidest = 0.0;
};

// The kept extents of faces on the surface of `face`, placed and turned as it is.
KeptExtents& KeptExtentsFor(const TopoDS_Face& face)
{
    // A few faces' (a step changes the faces at both ends of a hole), the one used last first.
    constexpr size_t kFaces = 4;
    thread_local brennik::SessionKept<std::vector<std::unique_ptr<KeptExtents>>> t_caches;
    std::vector<std::unique_ptr<KeptExtents>>& caches = t_caches.Get();
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    size_t at = 0;
    while (at < caches.size() &&
           (caches[at]->surface != surface || !caches[at]->location.IsEqual(location) ||
            caches[at]->orientation != face.Orientation()))
        ++at;
    if (at == caches.size()) {
        if (caches.size() < kFaces)
            caches.push_back(std::make_unique<KeptExtents>());
        at = caches.size() - 1;
        *caches[at] = KeptExtents();
        caches[at]->surface = surface;
        caches[at]->location = location;
        caches[at]->orientation = face.Orientation();
    }
    std::rotate(caches.begin(), caches.begin() + static_cast<std::ptrdiff_t>(at),
                caches.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    return *caches.front();
}

void KeptExtentsOf(KeptExtents& cache, const TopoDS_Face& face, const gp_Pln* plane,
                   const std::vector<TopoDS_Shape>& wires, std::vector<Box>& boxes)
{
    if (cache.extents.Extent() > 4 * static_cast<int>(wires.size()) + 64)
        cache.extents.Clear();
    boxes.assign(wires.size(), Box());
    std::vector<TopoDS_Shape> unread;
    std::vector<size_t> unreadAt;
    for (size_t k = 0; k < wires.size(); ++k) {
        if (const Box* known = cache.extents.Seek(wires[k])) {
            boxes[k] = *known;
        } else {
            unread.push_back(wires[k]);
            unreadAt.push_back(k);
        }
    }
    if (unread.empty())
        return;
    std::vector<Box> read;
    ExtentsOf(face, plane, unread, read);
    for (size_t i = 0; i < unread.size(); ++i) {
        boxes[unreadAt[i]] = read[i];
        cache.extents.Bind(unread[i], read[i]);
    }
}

// Sorts the kept wires but the outer boundary by their extents' low ends in u.
void IndexKeptExtents(KeptExtents& cache)
{
    const std::vector<Box>& boxes = cache.keptBoxes;
    cache.keptByU.clear();
    cache.keptWidest = 0.0;
    for (size_t k = 0; k < boxes.size(); ++k) {
        // An extent that is not a number comes near nothing.
        if (k == cache.keptOuter || std::isnan(boxes[k].u1) || std::isnan(boxes[k].u2))
            continue;
        cache.keptByU.push_back(k);
        if (boxes[k].u2 >= boxes[k].u1)
            cache.keptWidest = std::max(cache.keptWidest, boxes[k].u2 - boxes[k].u1);
    }
    std::sort(cache.keptByU.begin(), cache.keptByU.end(),
              [&](size_t a, size_t b) { return boxes[a].u1 < boxes[b].u1; });
}

// The kept wires (by their places among the kept ones, in order) whose extents come within
// `margin` of any of `changed`, the outer boundary always among them.
void NearKeptWires(const KeptExtents& cache, const std::vector<WireLayout>& changed, double margin,
                   std::vector<size_t>& near)
{
    const std::vector<Box>& boxes = cache.keptBoxes;
    near.assign(1, cache.keptOuter);
    for (const WireLayout& wire : changed) {
        const Box& box = wire.box;
        // A kept extent that reaches the changed one in u starts at most the widest extent
        // before it, with room for rounding.
        const double from =
            box.u1 - margin - 2.0 * cache.keptWidest - 1e-9 * (std::abs(box.u1) + cache.keptWidest);
        auto at = std::lower_bound(cache.keptByU.begin(), cache.keptByU.end(), from,
                                   [&](size_t k, double u) { return boxes[k].u1 < u; });
        for (; at != cache.keptByU.end() && boxes[*at].u1 <= box.u2 + margin; ++at)
            if (boxes[*at].Meets(box, margin))
                near.push_back(*at);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
}

// KeepsTheSameWires (below) by a walk of the face's whole list.
bool WalksToTheKeptWires(const KeptExtents& cache, const TopoDS_Face& face,
                         const std::vector<TopoDS_Shape>& made, std::vector<TopoDS_Shape>& changed)
{
    const TopAbs_Orientation turn = face.Orientation();
    size_t next = 0;
    for (TopoDS_ListOfShape::Iterator it(brennik::ChildrenOf(face.TShape())); it.More();
         it.Next()) {
        const TopoDS_Shape& child = it.Value();
        const auto same = [&](const TopoDS_Shape& wire) {
            return wire.TShape() == child.TShape() && wire.Location().IsEqual(child.Location());
        };
        const TopAbs_Orientation met = TopAbs::Compose(turn, child.Orientation());
        if (std::any_of(made.begin(), made.end(), same)) {
            changed.push_back(child.Oriented(met));
            continue;
        }
        if (next == cache.keptWires.size() || !same(cache.keptWires[next]) ||
            cache.keptWires[next].Orientation() != met)
            return false;
        ++next;
    }
    return next == cache.keptWires.size();
}

// The mark of `face` when it is a kept face refilled with exactly the wires made, in `refilled`
// as it holds them; zero otherwise.
std::uint64_t RefilledWithMade(const TopoDS_Face& face, const std::vector<TopoDS_Shape>& made,
                               std::vector<TopoDS_Shape>& refilled)
{
    const std::uint64_t mark = RefilledWires(face, refilled);
    const bool withMade =
        mark != 0 && refilled.size() == made.size() &&
        std::equal(refilled.begin(), refilled.end(), made.begin(),
                   [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return a.IsSame(b); });
    return withMade ? mark : 0;
}

// Notes a kept face (by its mark) whose whole list was just read and held the kept wires and
// every wire made: refilled again, it holds them still. So does the spare kept beside it, which
// holds the same list until refilled.
void NoteWalked(KeptExtents& cache, std::uint64_t mark)
{
    constexpr size_t kWalked = 4;
    for (const std::uint64_t noted : {mark, SpareMark(mark)}) {
        if (noted == 0)
            continue;
        if (cache.walked.size() == kWalked)
            cache.walked.erase(cache.walked.begin());
        cache.walked.push_back(noted);
    }
}

// The wires of an unplaced face, as a walk of it meets them, that the change made (`made`, as
// a walk of the face made of them meets them) into `changed`, when the others are the kept
// wires `cache` holds, in the same order; false otherwise. Reads the face's list alone.
bool KeepsTheSameWires(KeptExtents& cache, const TopoDS_Face& face,
                       const std::vector<TopoDS_Shape>& made, std::vector<TopoDS_Shape>& changed)
{
    const TopAbs_Orientation turn = face.Orientation();
    // A kept face refilled with the wires made: walked already, it holds the kept wires where
    // it was not refilled (a face holds a wire once, so none of those is a made one).
    std::vector<TopoDS_Shape> refilled;
    const std::uint64_t mark = RefilledWithMade(face, made, refilled);
    if (mark != 0 &&
        std::find(cache.walked.begin(), cache.walked.end(), mark) != cache.walked.end()) {
        for (const TopoDS_Shape& wire : refilled)
            changed.push_back(wire.Oriented(TopAbs::Compose(turn, wire.Orientation())));
        return true;
    }
    if (!WalksToTheKeptWires(cache, face, made, changed))
        return false;
    if (changed.size() == made.size())
        NoteWalked(cache, mark);
    return true;
}

// Lays out the wires of a changed face that the change can have brought into conflict: the
// holes it changed, the outer boundary, and each wire it kept (the same wire as before, so
// valid against every other kept wire, the face having been valid) whose extent comes near a
// changed one. A face whose wires all changed, or whose outer boundary changed, is laid out
// whole. `extent` holds every wire.
bool LayOutChangedPart(const TopoDS_Face& source, const TopoDS_Face& face,
                       const TopoDS_Shape& rebuilt, std::vector<WireLayout>& wires, Box& extent)
{
    // The wires made anew, when the change said which they are; otherwise each wire of the face
    // is looked for among those it had, by their shared part, so that a face with many holes is
    // sorted once rather than hashed wire by wire.
    TopTools_MapOfShape made;
    std::vector<TopoDS_Shape> madeWires;
    if (!rebuilt.IsNull()) {
        for (TopoDS_Iterator w(rebuilt); w.More(); w.Next()) {
            made.Add(w.Value());
            madeWires.push_back(w.Value());
        }
    }
    std::vector<std::pair<const TopoDS_TShape*, TopoDS_Shape>> before;
    if (rebuilt.IsNull())
        for (TopoDS_Iterator w(source); w.More(); w.Next())
            before.emplace_back(w.Value().TShape().get(), w.Value());
    std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) {
        return std::less<const TopoDS_TShape*>()(a.first, b.first);
    });
    auto hadBefore = [&](const TopoDS_Shape& wire) {
        if (!rebuilt.IsNull())
            return !made.Contains(wire);
        const TopoDS_TShape* part = wire.TShape().get();
        auto it = std::lower_bound(before.begin(), before.end(), part,
                                   [](const auto& a, const TopoDS_TShape* b) {
                                       return std::less<const TopoDS_TShape*>()(a.first, b);
                                   });
        for (; it != before.end() && it->first == part; ++it)
            if (it->second.IsSame(wire))
                return true;
        return false;
    };
    const Handle(Geom_Plane) surface = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    const gp_Pln placed = surface.IsNull() ? gp_Pln() : surface->Pln();
    const gp_Pln* plane = surface.IsNull() ? nullptr : &placed;
    KeptExtents& cache = KeptExtentsFor(face);
    // The same wires kept as the last time: their extents and outer boundary are known, and the
    // face's list is read without its wires.
    std::vector<TopoDS_Shape> changed;
    const bool known = !rebuilt.IsNull() && face.Location().IsIdentity() &&
                       KeepsTheSameWires(cache, face, madeWires, changed);
    std::vector<TopoDS_Shape> kept;
    if (known) {
        for (const TopoDS_Shape& changedWire : changed) {
            WireLayout wire;
            if (!LayOutWire(face, changedWire, wire))
                return false;
            extent.Add(wire.box);
            wires.push_back(std::move(wire));
        }
    } else {
        kept.reserve(face.NbChildren());
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            if (hadBefore(w.Value())) {
                kept.push_back(w.Value());
                continue;
            }
            WireLayout wire;
            if (!LayOutWire(face, w.Value(), wire))
                return false;
            extent.Add(wire.box);
            wires.push_back(std::move(wire));
        }
    }
    // Every wire changed: each is laid out already, in the face's order.
    if (known ? cache.keptWires.empty() : kept.empty())
        return !wires.empty();
    // A changed outer boundary may have left any kept hole outside it: the whole face is laid out.
    bool outerChanged = false;
    for (const WireLayout& wire : wires)
        outerChanged = outerChanged || wire.area > 0.0;
    if (wires.empty() || outerChanged) {
        wires.clear();
        extent = Box();
        if (!LayOut(face, wires))
            return false;
        for (const WireLayout& wire : wires)
            extent.Add(wire.box);
        return true;
    }
    if (!known) {
        KeptExtentsOf(cache, face, plane, kept, cache.keptBoxes);
        cache.keptWires = std::move(kept);
        cache.walked.clear();
        // The walk above read the face's whole list: its kept wires are now the cache's.
        std::vector<TopoDS_Shape> refilled;
        if (!rebuilt.IsNull() && face.Location().IsIdentity() && wires.size() == madeWires.size())
            NoteWalked(cache, RefilledWithMade(face, madeWires, refilled));
        cache.keptExtent = Box();
        const std::vector<Box>& boxes = cache.keptBoxes;
        size_t outer = boxes.size();
        for (size_t k = 0; k < boxes.size(); ++k) {
            cache.keptExtent.Add(boxes[k]);
            // The outer boundary, kept, holds every other wire of the face.
            if (outer == boxes.size() ||
                (boxes[k].u1 <= boxes[outer].u1 && boxes[k].v1 <= boxes[outer].v1 &&
                 boxes[k].u2 >= boxes[outer].u2 && boxes[k].v2 >= boxes[outer].v2))
                outer = k;
        }
        cache.keptOuter = outer;
        IndexKeptExtents(cache);
    }
    extent.Add(cache.keptExtent);
    // Room for the bulge of a laid-out chord over the curve's own extent.
    const double margin = 1e-6 * std::hypot(extent.u2 - extent.u1, extent.v2 - extent.v1);
    std::vector<size_t> near;
    NearKeptWires(cache, wires, margin, near);
    for (const size_t k : near) {
        WireLayout wire;
        if (!LayOutWire(face, cache.keptWires[k], wire))
            return false;
        wires.push_back(std::move(wire));
    }
    return true;
}

// An outer boundary runs counter-clockwise in the parameters of a face as it stands,
// holes clockwise: exactly one wire with positive area.
bool WiresRunAsBoundaries(const std::vector<WireLayout>& wires)
{
    int outer = 0;
    for (const WireLayout& wire : wires)
        outer += wire.area > 0.0 ? 1 : 0;
    return outer == 1;
}

// The largest tolerance of the edge's vertices: a tolerance does not depend on which way round
// the vertex is held, and a face that every hole of a plate meets has thousands of them to read.
double EndTolerance(const TopoDS_Shape& edge)
{
    double tolerance = 0.0;
    for (ChildWalk v(edge, false); v.More(); v.Next())
        tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(v.Value())));
    return tolerance;
}

// The largest tolerance of the vertices of the laid-out wires: the ends the check compares
// are theirs, and a wire left out of the check has no say in its gaps.
double MaxVertexTolerance(const std::vector<WireLayout>& wires)
{
    double tolerance = 0.0;
    for (const WireLayout& wire : wires) {
        for (const Trace& trace : wire.traces)
            tolerance = std::max(tolerance, EndTolerance(trace.edge));
    }
    return tolerance;
}

// Whether an edge's line lies on the surface along a parameter line that the surface carries onto
// a line at a steady pace (any line of a plane, a line along a cylinder's axis): the edge's gap
// from the surface then changes along it as a straight line does, largest at an end, and its ends
// alone tell whether it keeps within a distance anywhere.
bool SteadyLine(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & onSurface,
                const Handle(Geom_Surface) & surface)
{
    // Read through plain pointers: the curves outlive the call, and each changed edge asks.
    const Geom2d_Curve* basis = Untrimmed<Geom2d_TrimmedCurve>(onSurface.get());
    const Geom_Curve* line = Untrimmed<Geom_TrimmedCurve>(curve.get());
    if (basis == nullptr || !IsExactly<Geom2d_Line>(*basis) || !IsExactly<Geom_Line>(*line))
        return false;
    const Standard_Type* type = surface->DynamicType().get();
    if (type == TypeOf<Geom_Plane>())
        return true;
    return type == TypeOf<Geom_CylindricalSurface>() &&
           static_cast<const Geom2d_Line*>(basis)->Direction().X() == 0.0;
}

// Whether an edge's circle is held against its surface whole rather than at samples (a test turns
// it off to compare), and how many circles were held so.
struct WholeCircles;
using WholeCircleJudgement = TestSwitch<WholeCircles>;

// Whether a circle keeps within `allowed` of the surface at every parameter, told in closed form
// where it lies on a plane along a parameter circle, or on a cylinder along a parameter line round
// the axis (a hole's or a boss's rim): the gap between the curve's point and the surface's at a
// parameter t is then A + cos t P + sin t Q for fixed A, P and Q, which never exceeds
// |A| + sqrt(|P|^2 + |Q|^2). That bound, with room for what rounding adds to a sampled gap, within
// `allowed` keeps every sample over [first, last] within it; false leaves the circle to the
// samples.
bool CircleKeepsTo(const Geom_Curve& curve, const Geom2d_Curve& onSurface,
                   const Geom_Surface& surface, double first, double last, double allowed)
{
    if (!WholeCircleJudgement::On())
        return false;
    const Geom_Curve* basis = Untrimmed<Geom_TrimmedCurve>(&curve);
    const Geom2d_Curve* flat = Untrimmed<Geom2d_TrimmedCurve>(&onSurface);
    if (!IsExactly<Geom_Circle>(*basis))
        return false;
    // The surface's point at t: `at` + cos t `p` + sin t `q`; `size` bounds the numbers it is
    // made of, which the rounding of a sample scales with.
    gp_XYZ at, p, q;
    double size = 0.0;
    const Standard_Type* type = surface.DynamicType().get();
    if (type == TypeOf<Geom_Plane>() && IsExactly<Geom2d_Circle>(*flat)) {
        const gp_Ax3& frame = static_cast<const Geom_Plane&>(surface).Position();
        const gp_Circ2d circle = static_cast<const Geom2d_Circle*>(flat)->Circ2d();
        const gp_XYZ &x = frame.XDirection().XYZ(), &y = frame.YDirection().XYZ();
        const auto inSpace = [&](const gp_XY& uv) { return uv.X() * x + uv.Y() * y; };
        at = frame.Location().XYZ() + inSpace(circle.Location().XY());
        p = circle.Radius() * inSpace(circle.XAxis().Direction().XY());
        q = circle.Radius() * inSpace(circle.YAxis().Direction().XY());
        size = frame.Location().XYZ().Modulus() + circle.Location().XY().Modulus();
    } else if (type == TypeOf<Geom_CylindricalSurface>() && IsExactly<Geom2d_Line>(*flat)) {
        const Geom_CylindricalSurface& cylinder =
            static_cast<const Geom_CylindricalSurface&>(surface);
        const gp_Ax2d& line = static_cast<const Geom2d_Line*>(flat)->Position();
        // Round the axis at one height, one radian of the circle to one of the surface.
        const double du = line.Direction().X();
        if (line.Direction().Y() != 0.0 || (du != 1.0 && du != -1.0))
            return false;
        const gp_Ax3& frame = cylinder.Position();
        const gp_XYZ &x = frame.XDirection().XYZ(), &y = frame.YDirection().XYZ();
        const double u = line.Location().X(), v = line.Location().Y(), radius = cylinder.Radius();
        const double cosU = std::cos(u), sinU = std::sin(u);
        at = frame.Location().XYZ() + v * frame.Direction().XYZ();
        p = radius * (cosU * x + sinU * y);
        q = du * radius * (cosU * y - sinU * x);
        size = frame.Location().XYZ().Modulus() + std::abs(v) + std::abs(u) * radius;
    } else {
        return false;
    }
    const gp_Circ circle = static_cast<const Geom_Circle*>(basis)->Circ();
    const gp_Ax2& frame = circle.Position();
    const double radius = circle.Radius();
    const gp_XYZ a = circle.Location().XYZ() - at;
    const gp_XYZ pGap = radius * frame.XDirection().XYZ() - p;
    const gp_XYZ qGap = radius * frame.YDirection().XYZ() - q;
    const double bound = a.Modulus() + std::sqrt(pGap.SquareModulus() + qGap.SquareModulus());
    size += circle.Location().XYZ().Modulus() + radius + at.Modulus() + p.Modulus() + q.Modulus() +
            (std::abs(first) + std::abs(last)) * (radius + p.Modulus());
    // A sample's rounding is a few units in the last place of these numbers, far below this.
    return bound + 1e-12 * size <= allowed;
}

// Whether two parameters are the very same number, so that a curve gives the very same point at
// both.
bool SameValue(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// A changed edge found to end on its vertices by the check of one face it bounds, with its 3D
// curve, range and end points as that check read them: the ends are the edge's own, whichever face
// holds it and however, and its other faces find them so again; its curve and the points at its
// ends are the same numbers for them too (the same curve evaluated at the same parameters).
// So are its points at the samples that check took (`points`, `samples` of them): another face
// that takes as many finds them again, the curve read once for every face it bounds.
struct EndedEdge {
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
    gp_Pnt ends[2];
    int samples = 0;
    gp_Pnt points[kCurveSamples];
};

// The edges found to end on their vertices, each by what was read of it. Most edges are looked up
// before they are found, by the first face that holds one: the index holds only where each one's
// reading lies, so that a look along a bucket passes over a few small nodes, not over whole
// readings of other edges.
class EndedEdges {
public:
    // Sized for about `count` edges.
    explicit EndedEdges(int count)
        : m_index(count, new NCollection_IncAllocator(static_cast<size_t>(std::max(count, 4)) *
                                                      kNodeBytes))
    {
        m_read.reserve(static_cast<size_t>(count));
    }
    // What was read of the edge, null when it is not found yet; good until the next one is found.
    const EndedEdge* Seek(const TopoDS_Shape& edge) const
    {
        const size_t* at = m_index.Seek(edge);
        return at != nullptr ? &m_read[*at] : nullptr;
    }
    // The edge found, what was read of it to be filled in (empty).
    EndedEdge& Bound(const TopoDS_Shape& edge)
    {
        if (const size_t* at = m_index.Seek(edge))
            return m_read[*at] = EndedEdge();
        m_index.Bind(edge, m_read.size());
        return m_read.emplace_back();
    }

private:
    // The index's pool is of about its nodes' size: a drag's later step that changes a few edges
    // would pay more for a larger block than for its nodes.
    static constexpr size_t kNodeBytes =
        sizeof(NCollection_ListNode) + sizeof(TopoDS_Shape) + sizeof(size_t);
    NCollection_DataMap<TopoDS_Shape, size_t, EntityHasher> m_index;
    std::vector<EndedEdge> m_read;
};

// The point of `curve` at `t`, the `i`th of `samples`: the point read there before where `known`
// took as many samples (the very same parameters), else one of its `ends` (its points at `first`
// and `last`) where `t` is that very number.
gp_Pnt PointAt(const Geom_Curve& curve, double t, int i, int samples, const EndedEdge* known)
{
    if (known != nullptr && known->samples == samples)
        return known->points[i];
    if (known != nullptr && SameValue(t, known->first))
        return known->ends[0];
    if (known != nullptr && SameValue(t, known->last))
        return known->ends[1];
    return curve.Value(t);
}

// The point of the trace's parameter curve at `t`, one of its line's ends where `t` is the very
// parameter it was read at.
gp_Pnt2d PointAt(const Trace& trace, double t)
{
    if (trace.endsRead && SameValue(t, trace.first))
        return trace.ends[0];
    if (trace.endsRead && SameValue(t, trace.last))
        return trace.ends[1];
    return trace.curve->Value(t);
}

// Holds a changed edge against its 3D curve, its face's surface and its vertices; an edge in
// `ended` (when given) is not held against its vertices again, and one found on them goes in.
Verdict CheckEdgeOnFace(const Trace& trace, const Handle(Geom_Surface) & surface, EndedEdges* ended,
                        Why& detail)
{
    const TopoDS_Edge& edge = trace.edge;
    // The edge's flags and tolerance as the kernel reads them, from its stored part at once.
    const BRep_TEdge* stored = static_cast<const BRep_TEdge*>(edge.TShape().get());
    const double edgeTolerance =
        stored->Tolerance() > Precision::Confusion() ? stored->Tolerance() : Precision::Confusion();
    if (stored->Degenerated()) {
        // A pole: the whole parameter curve stays at the edge's one vertex.
        TopoDS_Vertex pole = TopExp::FirstVertex(edge);
        if (pole.IsNull())
            return Verdict::Unsure;
        const double allowed = kToleranceMargin * BRep_Tool::Tolerance(pole);
        for (int i = 0; i < kCurveSamples; ++i) {
            const gp_Pnt2d uv = trace.curve->Value(trace.first + (trace.last - trace.first) * i /
                                                                     (kCurveSamples - 1));
            if (surface->Value(uv.X(), uv.Y()).Distance(BRep_Tool::Pnt(pole)) > allowed) {
                detail = Reason::ReasonPoleLeavesVertex;
                return Verdict::Invalid;
            }
        }
        return Verdict::Valid;
    }
    if (!stored->SameParameter() || !stored->SameRange())
        return Verdict::Unsure;
    // An edge another face's check found on its vertices has its curve and ends read already.
    const EndedEdge* known = ended != nullptr ? ended->Seek(edge) : nullptr;
    double first, last;
    const Handle(Geom_Curve) curve =
        known != nullptr ? known->curve : BRep_Tool::Curve(edge, first, last);
    if (known != nullptr) {
        first = known->first;
        last = known->last;
    }
    if (curve.IsNull())
        return Verdict::Unsure;
    const double tolerance = kToleranceMargin * edgeTolerance;
    const int samples = SteadyLine(curve, trace.curve, surface) ? 2 : kCurveSamples;
    // The parameter curve's points kept from a step before, where they are those of this curve
    // at these very parameters; else they are read, and kept where a place is given.
    CurveSamples* kept = trace.samples;
    const CurveNumbers numbers(kept != nullptr ? trace.curve.get() : nullptr);
    const bool keptRead = kept != nullptr && kept->count == samples &&
                          SameValue(kept->first, first) && SameValue(kept->last, last) &&
                          kept->numbers == numbers;
    gp_Pnt2d uvs[kCurveSamples];
    // The ends held against the vertices below, where a sample falls on one: the first always
    // does, the last mostly.
    gp_Pnt ends[2];
    gp_Pnt points[kCurveSamples];
    bool read[2] = {false, false};
    // A circle held whole takes no samples, and keeps none for another face or a later step.
    const bool whole = samples == kCurveSamples &&
                       CircleKeepsTo(*curve, *trace.curve, *surface, first, last, tolerance);
    WholeCircleJudgement::Count() += whole ? 1 : 0;
    const int taken = whole ? 0 : samples;
    for (int i = 0; i < taken; ++i) {
        const double t = first + (last - first) * i / (samples - 1);
        const gp_Pnt2d uv = keptRead ? kept->points[i] : PointAt(trace, t);
        const gp_Pnt point = PointAt(*curve, t, i, samples, known);
        if (kept != nullptr)
            uvs[i] = uv;
        if (known == nullptr)
            points[i] = point;
        for (int k = 0; k < 2; ++k) {
            if (!read[k] && SameValue(t, k == 0 ? first : last)) {
                ends[k] = point;
                read[k] = true;
            }
        }
        if (point.Distance(surface->Value(uv.X(), uv.Y())) > tolerance) {
            detail = Reason::ReasonEdgeOffFace;
            return Verdict::Invalid;
        }
    }
    // Kept by the parameters they were read at: those of the edge's own range.
    if (kept != nullptr && !keptRead && !whole && numbers.kind != CurveNumbers::None) {
        kept->numbers = numbers;
        kept->first = first;
        kept->last = last;
        kept->count = samples;
        std::copy(uvs, uvs + samples, kept->points);
    }
    if (known != nullptr)
        return Verdict::Valid;
    // The ends of the edge turned forward, read from its own list where it is unplaced.
    TopoDS_Vertex start, end;
    for (ChildWalk v(edge.Oriented(TopAbs_FORWARD)); v.More(); v.Next()) {
        if (v.Value().Orientation() == TopAbs_FORWARD)
            start = TopoDS::Vertex(v.Value());
        else if (v.Value().Orientation() == TopAbs_REVERSED)
            end = TopoDS::Vertex(v.Value());
    }
    if (start.IsNull() || end.IsNull())
        return Verdict::Unsure;
    for (int i = 0; i < 2; ++i) {
        if (!read[i])
            ends[i] = curve->Value(i == 0 ? first : last);
    }
    const TopoDS_Vertex vertices[2] = {start, end};
    for (int i = 0; i < 2; ++i) {
        const double allowed =
            kToleranceMargin * std::max(BRep_Tool::Tolerance(vertices[i]), edgeTolerance);
        if (ends[i].Distance(BRep_Tool::Pnt(vertices[i])) > allowed) {
            detail = Reason::ReasonEdgeOffVertex;
            return Verdict::Invalid;
        }
    }
    if (ended != nullptr) {
        EndedEdge& bound = ended->Bound(edge);
        bound.curve = curve;
        bound.first = first;
        bound.last = last;
        bound.ends[0] = ends[0];
        bound.ends[1] = ends[1];
        bound.samples = taken;
        std::copy(points, points + taken, bound.points);
    }
    return Verdict::Valid;
}

// Each trace's edge by the check above: Invalid at the first that is, else Unsure where one is.
Verdict CheckEdgesOnFace(const std::vector<Trace>& traces, const Handle(Geom_Surface) & surface,
                         EndedEdges* ended, Why& detail)
{
    Verdict verdict = Verdict::Valid;
    for (const Trace& trace : traces) {
        const Verdict edge = CheckEdgeOnFace(trace, surface, ended, detail);
        if (edge == Verdict::Invalid)
            return edge;
        if (edge == Verdict::Unsure)
            verdict = edge;
    }
    return verdict;
}

// Each end of an edge meets the start of another edge of the wire in parameter space.
bool Closes(const WireLayout& wire, double gap)
{
    for (const Trace& a : wire.traces) {
        const gp_Pnt2d& end = a.points.back();
        bool met = false;
        for (const Trace& b : wire.traces)
            met = met || end.Distance(b.points.front()) <= gap;
        if (!met)
            return false;
    }
    return true;
}

// Where two traces meet: allowed only at an end they share. `near` widens the shared end
// for contacts measured less exactly (tangent curves); a contact inside it is unsure.
Verdict JudgeContact(const gp_Pnt2d& point, const Trace& a, const Trace& b, double gap, double near)
{
    const gp_Pnt2d ends[4] = {a.points.front(), a.points.back(), b.points.front(), b.points.back()};
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i < 2; ++i) {
        for (int j = 2; j < 4; ++j) {
            if (ends[i].Distance(ends[j]) > gap)
                continue;
            nearest = std::min(nearest, point.Distance(ends[i]));
        }
    }
    if (nearest <= gap)
        return Verdict::Valid;
    return nearest <= near ? Verdict::Unsure : Verdict::Invalid;
}

double Cross(const gp_Vec2d& a, const gp_Vec2d& b) { return a.X() * b.Y() - a.Y() * b.X(); }

// Two straight traces, exactly.
Verdict JudgeSegments(const Trace& a, const Trace& b, double gap, double near)
{
    const gp_Pnt2d p = a.points.front(), q = b.points.front();
    const gp_Vec2d r(p, a.points.back()), s(q, b.points.back());
    const double lr = r.Magnitude(), ls = s.Magnitude();
    if (lr <= gap || ls <= gap)
        return Verdict::Unsure;
    const double denominator = Cross(r, s);
    const gp_Vec2d pq(p, q);
    if (std::abs(denominator) <= 1e-12 * lr * ls) {
        if (std::abs(Cross(r, pq)) / lr > gap)
            return Verdict::Valid;  // parallel, apart
        // On one line: they may only touch end to end.
        const double t0 = pq.Dot(r) / (lr * lr),
                     t1 = gp_Vec2d(p, b.points.back()).Dot(r) / (lr * lr);
        const double overlap =
            (std::min(1.0, std::max(t0, t1)) - std::max(0.0, std::min(t0, t1))) * lr;
        return overlap > gap ? Verdict::Invalid : Verdict::Valid;
    }
    const double t = Cross(pq, s) / denominator, u = Cross(pq, r) / denominator;
    if (t < -gap / lr || t > 1.0 + gap / lr || u < -gap / ls || u > 1.0 + gap / ls) {
        return Verdict::Valid;
    }
    return JudgeContact(p.Translated(t * r), a, b, gap, near);
}

Verdict JudgeCurves(const Trace& a, const Trace& b, double gap, double near)
{
    Handle(Geom2d_Curve) ca = new Geom2d_TrimmedCurve(a.curve, a.first, a.last);
    Handle(Geom2d_Curve) cb = new Geom2d_TrimmedCurve(b.curve, b.first, b.last);
    Geom2dAPI_InterCurveCurve intersection(ca, cb, gap);
    Verdict verdict = Verdict::Valid;
    // Two pieces of one curve end to end (arcs of one circle parted by a vertex) are given a
    // stretch in common that has no length, at the end they share: they touch there and overlap
    // nowhere. A stretch with length, or a closed curve's whole round, is an overlap.
    for (int i = 1; i <= intersection.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& common = intersection.Intersector().Segment(i);
        if (!common.HasFirstPoint() || !common.HasLastPoint())
            return Verdict::Invalid;
        const gp_Pnt2d from = common.FirstPoint().Value(), to = common.LastPoint().Value();
        const gp_Pnt2d middle = ca->Value(
            0.5 * (common.FirstPoint().ParamOnFirst() + common.LastPoint().ParamOnFirst()));
        if (from.Distance(to) > gap || from.Distance(middle) > gap)
            return Verdict::Invalid;
        const Verdict contact = JudgeContact(from, a, b, gap, near);
        if (contact == Verdict::Invalid)
            return contact;
        if (contact == Verdict::Unsure)
            verdict = contact;
    }
    for (int i = 1; i <= intersection.NbPoints(); ++i) {
        const Verdict contact = JudgeContact(intersection.Point(i), a, b, gap, near);
        if (contact == Verdict::Invalid)
            return contact;
        if (contact == Verdict::Unsure)
            verdict = contact;
    }
    return verdict;
}

// No two traces of the face meet anywhere but at the ends they share.
Verdict JudgeCrossings(const std::vector<const Trace*>& traces, double gap, double near)
{
    std::vector<Box> boxes;
    for (const Trace* trace : traces)
        boxes.push_back(trace->box);
    Verdict verdict = Verdict::Valid;
    ForMeetingBoxes(boxes, near, [&](size_t i, size_t j) {
        const Verdict pair = traces[i]->line && traces[j]->line
                                 ? JudgeSegments(*traces[i], *traces[j], gap, near)
                                 : JudgeCurves(*traces[i], *traces[j], gap, near);
        if (pair != Verdict::Valid)
            verdict = pair;
        return pair != Verdict::Invalid;
    });
    return verdict;
}

// The chords of a wire sorted into bands across v, so that a point is held only against the chords
// that can matter to it: those that reach its band, widened by how near a chord may come. A
// chord that crosses a point's line of v, or comes near the point, reaches the point's band; no
// other chord counts for it, so the answers are those of a pass over every chord.
class ChordBands {
public:
    ChordBands(const WireLayout& wire, double near) : m_near(near)
    {
        for (const Trace& trace : wire.traces)
            for (size_t k = 1; k < trace.points.size(); ++k)
                m_chords.emplace_back(trace.points[k - 1], trace.points[k]);
        const size_t count = std::max<size_t>(1, std::min<size_t>(m_chords.size() / 2, 4096));
        m_low = wire.box.v1 - near;
        const double span = wire.box.v2 + near - m_low;
        m_height = span > 0.0 ? span / static_cast<double>(count) : 1.0;
        m_bands.resize(count);
        for (size_t c = 0; c < m_chords.size(); ++c) {
            const auto& [a, b] = m_chords[c];
            const size_t from = Band(std::min(a.Y(), b.Y()) - near),
                         to = Band(std::max(a.Y(), b.Y()) + near);
            for (size_t band = from; band <= to; ++band)
                m_bands[band].push_back(c);
        }
    }

    // How many of the points lie inside the wire (crossing count over its chords), or -1 when
    // a point lies so near a chord that the curve it stands for may pass on its other side.
    int CountInside(const std::vector<gp_Pnt2d>& points) const
    {
        int inside = 0;
        for (const gp_Pnt2d& point : points) {
            bool in = false;
            for (size_t c : m_bands[Band(point.Y())]) {
                const auto& [a, b] = m_chords[c];
                const gp_XY ab = b.XY() - a.XY(), ap = point.XY() - a.XY();
                const double length2 = ab.SquareModulus();
                const double t = length2 > 0.0 ? std::clamp(ap.Dot(ab) / length2, 0.0, 1.0) : 0.0;
                if ((ap - t * ab).Modulus() <= m_near)
                    return -1;
                if ((a.Y() > point.Y()) == (b.Y() > point.Y()))
                    continue;
                const double x = a.X() + (point.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
                if (x > point.X())
                    in = !in;
            }
            inside += in ? 1 : 0;
        }
        return inside;
    }

private:
    // The band of a v, the first or last for one beyond them (no chord reaches it: any will do).
    size_t Band(double v) const
    {
        const double at = std::floor((v - m_low) / m_height);
        if (!(at > 0.0))
            return 0;
        const double last = static_cast<double>(m_bands.size() - 1);
        return static_cast<size_t>(std::min(at, last));
    }

    double m_near;
    double m_low = 0.0, m_height = 1.0;
    std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>> m_chords;
    std::vector<std::vector<size_t>> m_bands;
};

int CountInside(const std::vector<gp_Pnt2d>& points, const WireLayout& wire, double gap)
{
    return ChordBands(wire, wire.deviation + gap).CountInside(points);
}

std::vector<gp_Pnt2d> PointsOf(const WireLayout& wire)
{
    std::vector<gp_Pnt2d> points;
    for (const Trace& trace : wire.traces)
        points.insert(points.end(), trace.points.begin(), trace.points.end());
    return points;
}

// Every hole inside the outer boundary and outside the other holes. The wires do not
// cross, so each lies wholly on one side of another; points near another wire's chords, or
// that disagree, leave the question open.
Verdict JudgeNesting(const std::vector<WireLayout>& wires, double gap, Why& detail)
{
    size_t outer = 0;
    while (wires[outer].area <= 0.0)
        ++outer;
    Verdict verdict = Verdict::Valid;
    const ChordBands outerChords(wires[outer], wires[outer].deviation + gap);
    for (size_t h = 0; h < wires.size(); ++h) {
        if (h == outer)
            continue;
        const std::vector<gp_Pnt2d> points = PointsOf(wires[h]);
        const int inOuter = outerChords.CountInside(points);
        if (inOuter == 0) {
            detail = Reason::ReasonHoleOutsideBoundary;
            return Verdict::Invalid;
        }
        if (inOuter != static_cast<int>(points.size()))
            verdict = Verdict::Unsure;
    }
    std::vector<Box> boxes;
    for (const WireLayout& wire : wires)
        boxes.push_back(wire.box);
    ForMeetingBoxes(boxes, 0.0, [&](size_t a, size_t b) {
        if (a == outer || b == outer)
            return true;
        for (const auto& [hole, other] : {std::make_pair(a, b), std::make_pair(b, a)}) {
            const std::vector<gp_Pnt2d> points = PointsOf(wires[hole]);
            const int inside = CountInside(points, wires[other], gap);
            if (inside == static_cast<int>(points.size())) {
                detail = Reason::ReasonHoleInsideHole;
                verdict = Verdict::Invalid;
                return false;
            }
            if (inside != 0)
                verdict = Verdict::Unsure;
        }
        return true;
    });
    return verdict;
}

// How near two ends must come in the face's parameters to meet (`gap`), and how near a contact
// to a shared end is too near to be sure of (`near`), for wires whose vertices hold up to
// `vertexTolerance` and whose extent is `all`.
void Gaps(const Handle(Geom_Surface) & surface, double vertexTolerance, double faceTolerance,
          const Box& all, double& gap, double& near)
{
    GeomAdaptor_Surface adaptor(surface);
    const double tolerance = 2.0 * std::max(vertexTolerance, faceTolerance);
    gap = std::max(adaptor.UResolution(tolerance), adaptor.VResolution(tolerance));
    near = std::max(1e3 * gap, 1e-6 * std::hypot(all.u2 - all.u1, all.v2 - all.v1));
}

// What the laid-out wires of a face say of it in its parameters alone: they close, do not cross,
// run as boundaries and nest as holes. `source` is the face before the change, asked only
// whether its wires ran as boundaries when these do not.
Verdict JudgeLayout(const TopoDS_Face& source, const std::vector<WireLayout>& wires, double gap,
                    double near, Why& detail)
{
    for (const WireLayout& wire : wires) {
        if (!Closes(wire, gap))
            return Verdict::Unsure;
    }
    std::vector<const Trace*> traces;
    for (const WireLayout& wire : wires) {
        for (const Trace& trace : wire.traces)
            traces.push_back(&trace);
    }
    Verdict verdict = Verdict::Valid;
    const Verdict crossings = JudgeCrossings(traces, gap, near);
    if (crossings == Verdict::Invalid) {
        detail = Reason::ReasonBoundaryCurvesCross;
        return crossings;
    }
    if (crossings == Verdict::Unsure)
        verdict = crossings;

    if (!WiresRunAsBoundaries(wires)) {
        // Only a change that turned a boundary round is refused here.
        std::vector<WireLayout> before;
        if (!LayOut(source, before) || WiresRunAsBoundaries(before)) {
            detail = Reason::ReasonBoundaryWrongWay;
            return Verdict::Invalid;
        }
        return Verdict::Unsure;
    }
    if (wires.size() > 1) {
        const Verdict nesting = JudgeNesting(wires, gap, detail);
        if (nesting == Verdict::Invalid)
            return nesting;
        if (nesting == Verdict::Unsure)
            verdict = nesting;
    }
    return verdict;
}

// Two parameters of one curve that differ by a rounding at most: an end found again by projecting
// the moved vertex onto the moved curve.
bool SameParameter(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(a));
}

// How many edges the face's wires hold, each counted where it is held.
size_t EdgeCount(const TopoDS_Shape& face)
{
    size_t count = 0;
    for (ChildWalk w(face, false); w.More(); w.Next())
        count += static_cast<size_t>(w.Value().NbChildren());
    return count;
}

// A parameter curve of a source face's edge, over its range, as a walk of the face's wires meets
// the edge.
struct SourceCurve {
    Handle(Geom2d_Curve) curve;
    double first = 0.0, last = 0.0;
    // The points of the curve that replaced it, as its edge's check read them (see CurveSamples).
    CurveSamples samples;
};

// Whether the face's wires lie in its parameters exactly where the source face's did: wire by
// wire and edge by edge in the same order and orientations, each edge the source's own or one
// that replaced it (by `sources`) with the same parameter curve on the face over the same range.
// Such a face's layout is the source's, point for point. `changed` gets the replaced edges' uses,
// in the order a layout meets them, and `vertexTolerance` the largest tolerance of the face's
// vertices. `read` holds the source's curves a walk met before, in its order, and gets those it
// meets first: the source is the same face at each step of a drag, walked alike.
bool KeepsLayout(const TopoDS_Face& source, const TopoDS_Face& face, const EdgeSources& sources,
                 std::vector<Trace>& changed, double& vertexTolerance,
                 std::vector<SourceCurve>& read)
{
    size_t met = 0;
    if (source.NbChildren() != face.NbChildren())
        return false;
    vertexTolerance = 0.0;
    ChildWalk before(source);
    for (ChildWalk w(face); w.More(); w.Next(), before.Next()) {
        // A wire kept as it was would be laid out only where the change comes near it.
        if (w.Value().ShapeType() != TopAbs_WIRE || before.Value().ShapeType() != TopAbs_WIRE ||
            w.Value().IsSame(before.Value()) ||
            w.Value().NbChildren() != before.Value().NbChildren())
            return false;
        ChildWalk was(before.Value());
        for (ChildWalk e(w.Value()); e.More(); e.Next(), was.Next()) {
            if (e.Value().ShapeType() != TopAbs_EDGE || was.Value().ShapeType() != TopAbs_EDGE)
                return false;
            Trace trace;
            trace.edge = TopoDS::Edge(e.Value());
            const TopoDS_Edge& old = TopoDS::Edge(was.Value());
            const bool kept = trace.edge.IsEqual(old);
            if (trace.edge.Orientation() != old.Orientation())
                return false;
            if (!kept) {
                const TopoDS_Shape* replaced = sources.Seek(trace.edge);
                if (replaced == nullptr || !replaced->IsSame(old))
                    return false;
            }
            vertexTolerance = std::max(vertexTolerance, EndTolerance(trace.edge));
            trace.curve = BRep_Tool::CurveOnSurface(trace.edge, face, trace.first, trace.last);
            if (read.size() == met) {
                SourceCurve& curve = read.emplace_back();
                curve.curve = BRep_Tool::CurveOnSurface(old, source, curve.first, curve.last);
            }
            const SourceCurve& was = read[met++];
            if (trace.curve.IsNull() || !SameParameter(was.first, trace.first) ||
                !SameParameter(was.last, trace.last) || !SameCurve2d(was.curve, trace.curve))
                return false;
            if (kept)
                continue;
            // A trace moved on growth would be copied (its shapes' move may throw): room for
            // every edge of the face once one is kept, as a face every hole meets has thousands.
            if (changed.capacity() == changed.size())
                changed.reserve(changed.size() + EdgeCount(face));
            trace.sampled = met - 1;
            changed.push_back(std::move(trace));
        }
    }
    // The source's curves are all read: their places hold from now on.
    for (Trace& trace : changed)
        trace.samples = trace.sampled < read.size() ? &read[trace.sampled].samples : nullptr;
    return true;
}

// What the check keeps of a face as it was before the change, for the next step of a drag, which
// rebuilds the same face of the same body again: what JudgeLayout says of its layout with the gaps
// given tolerances make (the same for every face whose layout is the face's, by KeepsLayout, or
// follows from it by a shift, by ShiftedLayoutVerdict), and the ends of its boundary curves where
// each is a line segment.
struct KeptSource {
    bool judged = false;
    double vertexTolerance = 0.0, faceTolerance = 0.0;
    double gap = 0.0, near = 0.0;
    Verdict verdict = Verdict::Unsure;
    Why detail;
    // Edge by edge as a walk of the wires meets them, once read. The face is not judged by a shift
    // again (`apart`) once a curve of it, before or after a change, is not a line, or a face made
    // of it does not hold its edges in its order: a drag's steps rebuild it alike.
    bool linesRead = false, apart = false;
    std::vector<std::pair<gp_XY, gp_XY>> lines;
    // A face made of it was found laid out as it is but for a shift: a drag's next step finds it
    // so again, with no need to ask first whether it kept its layout as it was.
    bool shifted = false;
    // Its edges' parameter curves as KeepsLayout's walk met them, which each step reads alike.
    std::vector<SourceCurve> curves;
};

// The ends of the boundary curves of a face laid out, edge by edge as a walk of its wires meets
// them, when every one is a line segment; none otherwise.
void ReadLines(const std::vector<WireLayout>& wires, std::vector<std::pair<gp_XY, gp_XY>>& lines)
{
    for (const WireLayout& wire : wires) {
        for (const Trace& trace : wire.traces) {
            if (!trace.line) {
                lines.clear();
                return;
            }
            // The points run the way the wire runs.
            const bool reversed = trace.edge.Orientation() == TopAbs_REVERSED;
            const gp_XY& start = trace.points.front().XY();
            const gp_XY& end = trace.points.back().XY();
            lines.emplace_back(reversed ? end : start, reversed ? start : end);
        }
    }
}

// The kept parts of the faces of the body last changed, each held with its face, so that no other
// face takes its address. A change of another body drops them: a drag's steps all start from the
// one body, and the faces of the bodies before it are kept no longer.
struct KeptSources {
    TopoDS_Shape body;
    NCollection_DataMap<TopoDS_Shape, KeptSource, TopTools_OrientedShapeMapHasher> faces;
};

KeptSources& Kept()
{
    thread_local brennik::SessionKept<KeptSources> t_kept;
    return t_kept.Get();
}

// The kept parts are those of faces of `body` from now on.
void KeepSourcesOf(const TopoDS_Shape& body)
{
    KeptSources& kept = Kept();
    if (kept.body.IsSame(body))
        return;
    kept.faces.Clear();
    kept.body = body;
}

KeptSource& KeptSourceOf(const TopoDS_Face& source)
{
    // Room for every face of a large part: dropped whole when full.
    constexpr int kFaces = 1 << 14;
    auto& faces = Kept().faces;
    if (KeptSource* known = faces.ChangeSeek(source))
        return *known;
    if (faces.Extent() >= kFaces)
        faces.Clear();
    return *faces.Bound(source, KeptSource());
}

// What `kept`, the kept part of `source`, says of its layout, judged again where the tolerances
// differ from those it was judged with.
const KeptSource& KeptLayout(KeptSource& kept, const TopoDS_Face& source, double vertexTolerance,
                             double faceTolerance)
{
    if (kept.judged && kept.vertexTolerance == vertexTolerance &&
        kept.faceTolerance == faceTolerance)
        return kept;
    kept.judged = true;
    kept.vertexTolerance = vertexTolerance;
    kept.faceTolerance = faceTolerance;
    kept.verdict = Verdict::Unsure;
    kept.detail.clear();
    std::vector<WireLayout> wires;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(source);
    if (!surface.IsNull() && LayOut(source, wires)) {
        Box all;
        for (const WireLayout& wire : wires)
            all.Add(wire.box);
        Gaps(surface, vertexTolerance, faceTolerance, all, kept.gap, kept.near);
        kept.verdict = JudgeLayout(source, wires, kept.gap, kept.near, kept.detail);
        if (!kept.linesRead)
            ReadLines(wires, kept.lines);
    }
    kept.apart = kept.apart || kept.lines.empty();
    kept.linesRead = true;
    return kept;
}

Verdict KeptLayoutVerdict(const TopoDS_Face& source, double vertexTolerance, double faceTolerance,
                          Why& detail)
{
    const KeptSource& kept =
        KeptLayout(KeptSourceOf(source), source, vertexTolerance, faceTolerance);
    if (kept.verdict == Verdict::Invalid)
        detail = kept.detail;
    return kept.verdict;
}

// Whether faces laid out as their sources were but for a shift are judged by that (a test turns
// it off to compare with the judgement of the layout itself), and how many were judged so.
struct ShiftedLayouts;
using ShiftedLayoutJudgement = TestSwitch<ShiftedLayouts>;

// How the change moved a segment's ends: by the face's one shift both (moved), by it at one end
// only along the segment's line (stretched), or not at all (fixed).
enum class Move { Fixed, Moved, Stretched };

// A boundary curve that is a segment of a line in the face's parameters, before and after the
// change: its ends then and now, whether its edge is the very edge it was, and how it moved.
struct Segment {
    gp_XY from, to, movedFrom, movedTo;
    bool same = false;
    Move move = Move::Fixed;
};

// What the check of one face gathers, held for the next face: a step checks thousands of faces,
// and each would otherwise make and free these lists anew.
struct FaceScratch {
    std::vector<Trace> moved;         // the face's changed edges, as its layout meets them
    std::vector<SourceCurve> curves;  // the source's curves, where no kept part holds them
    std::vector<Segment> segments;
    std::vector<size_t> stretched;
};

// The ends of the edge's parameter curve on the face, when that curve is a line.
bool LineEnds(const TopoDS_Edge& edge, const TopoDS_Face& face, gp_XY& from, gp_XY& to,
              Trace* trace)
{
    double first = 0.0, last = 0.0;
    Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull() || !(last > first) || !IsExactly<Geom2d_Line>(*Basis(curve)))
        return false;
    const gp_Pnt2d ends[2] = {curve->Value(first), curve->Value(last)};
    from = ends[0].XY();
    to = ends[1].XY();
    if (trace != nullptr) {
        trace->edge = edge;
        trace->curve = std::move(curve);
        trace->first = first;
        trace->last = last;
        trace->endsRead = true;
        trace->ends[0] = ends[0];
        trace->ends[1] = ends[1];
    }
    return true;
}

// How the change moved a segment's ends, as above. False for any other move, and when the shift
// is not yet known and this is the first segment moved at all, it sets it.
bool MoveOf(const Segment& segment, gp_XY& shift, bool& known, double slack, Move& move)
{
    const gp_XY a = segment.movedFrom - segment.from, b = segment.movedTo - segment.to;
    const bool aStays = a.Modulus() <= slack, bStays = b.Modulus() <= slack;
    if (aStays && bStays) {
        move = Move::Fixed;
        return true;
    }
    if (!known) {
        shift = aStays ? b : a;
        known = true;
    }
    const bool aShifts = (a - shift).Modulus() <= slack, bShifts = (b - shift).Modulus() <= slack;
    if (aShifts && bShifts) {
        move = Move::Moved;
        return true;
    }
    // One end moved along the line the segment lies on.
    const gp_XY along = segment.to - segment.from;
    if (!(aStays && bShifts) && !(aShifts && bStays))
        return false;
    move = Move::Stretched;
    return std::abs(along.Crossed(shift)) <= slack * along.Modulus();
}

// The verdict on a face on the surface it had whose boundary lies in its parameters as the
// source's did but for one shift: some of its edges moved by it, the edges joining them to the
// others stretched or shrunk along it, the others in place, every boundary curve a segment of a
// line (a side wall a planar face slid along, a hole's wall cut short by a moved cap). Such a
// layout is the source's carried along by the shift, and it keeps the source's verdict for as
// long as, along the way, nothing crosses: what moves keeps away from what stays (their boxes
// apart), no stretched edge shrinks to nothing or turns round, and no two stretched edges lie on
// one line. The edges the change replaced are held against the face as any changed edge;
// `changed` gets them. Unsure, with nothing judged, where the face is not laid out so or the
// way is not clear: the caller then lays it out.
Verdict ShiftedLayoutVerdict(const TopoDS_Face& source, const TopoDS_Face& face,
                             const Handle(Geom_Surface) & surface, const EdgeSources& sources,
                             FaceScratch& scratch, EndedEdges* ended, Why& detail,
                             KeptSource* found = nullptr)
{
    TopLoc_Location sourcePlace, place;
    if (!ShiftedLayoutJudgement::On() || source.NbChildren() != face.NbChildren() ||
        BRep_Tool::Surface(source, sourcePlace) != BRep_Tool::Surface(face, place) ||
        !sourcePlace.IsEqual(place))
        return Verdict::Unsure;
    // A face that is not laid out so (a plate's top round its holes) is told so at once after the
    // first step, however many edges it has.
    KeptSource& held = found != nullptr ? *found : KeptSourceOf(source);
    const auto apart = [&held] {
        held.apart = true;
        return Verdict::Unsure;
    };
    if (held.apart)
        return Verdict::Unsure;
    std::vector<Trace>& changed = scratch.moved;
    std::vector<Segment>& segments = scratch.segments;
    changed.clear();
    segments.clear();
    segments.reserve(held.lines.size());
    changed.reserve(held.lines.size());
    double vertexTolerance = 0.0;
    ChildWalk before(source);
    for (ChildWalk w(face); w.More(); w.Next(), before.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE || before.Value().ShapeType() != TopAbs_WIRE ||
            w.Value().NbChildren() != before.Value().NbChildren())
            return apart();
        ChildWalk was(before.Value());
        for (ChildWalk e(w.Value()); e.More(); e.Next(), was.Next()) {
            if (e.Value().Orientation() != was.Value().Orientation())
                return apart();
            // A wire holds edges alone (the builder adds nothing else to one): told so without
            // reading the old edge, which a replaced one is told by its address alone.
            const TopoDS_Edge& edge = static_cast<const TopoDS_Edge&>(e.Value());
            const TopoDS_Edge& old = static_cast<const TopoDS_Edge&>(was.Value());
            vertexTolerance = std::max(vertexTolerance, EndTolerance(edge));
            Segment segment;
            segment.same = edge.IsEqual(old);
            if (segment.same) {
                segments.push_back(segment);
                continue;
            }
            const TopoDS_Shape* replaced = sources.Seek(edge);
            Trace trace;
            if (replaced == nullptr || !replaced->IsSame(old) ||
                !LineEnds(edge, face, segment.movedFrom, segment.movedTo, &trace))
                return apart();
            segments.push_back(segment);
            changed.push_back(std::move(trace));
        }
    }
    const KeptSource& judged =
        KeptLayout(held, source, vertexTolerance, BRep_Tool::Tolerance(face));
    if (judged.verdict != Verdict::Valid || judged.apart || judged.lines.size() != segments.size())
        return Verdict::Unsure;
    for (size_t i = 0; i < segments.size(); ++i) {
        Segment& segment = segments[i];
        std::tie(segment.from, segment.to) = judged.lines[i];
        if (segment.same) {
            segment.movedFrom = segment.from;
            segment.movedTo = segment.to;
        }
    }
    // Ends a shift leaves within a small part of the gap stay put: what the layout's judgement
    // cannot tell apart. What moves keeps clear of what stays by the width the judgement is
    // unsure within.
    const double slack = 1e-3 * judged.gap, clear = judged.near;
    gp_XY shift(0.0, 0.0);
    bool known = false;
    Box swept;
    for (Segment& s : segments) {
        if (!MoveOf(s, shift, known, slack, s.move))
            return Verdict::Unsure;
        if (s.move == Move::Fixed)
            continue;
        // A stretched edge's swept part runs from its moved end's old place to its new one.
        const bool fromMoves = s.move == Move::Moved || (s.movedFrom - s.from).Modulus() > slack;
        const bool toMoves = s.move == Move::Moved || !fromMoves;
        for (const auto& [end, moved, goes] : {std::make_tuple(s.from, s.movedFrom, fromMoves),
                                               std::make_tuple(s.to, s.movedTo, toMoves)}) {
            if (goes) {
                swept.Add(gp_Pnt2d(end));
                swept.Add(gp_Pnt2d(moved));
            }
        }
    }
    if (!known)
        return Verdict::Unsure;
    const gp_XY along = shift / shift.Modulus();
    std::vector<size_t>& stretched = scratch.stretched;
    stretched.clear();
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (s.move == Move::Moved)
            continue;
        // What stays: the whole of a fixed edge, the staying end of a stretched one.
        Box stays;
        if (s.move == Move::Fixed) {
            stays.Add(gp_Pnt2d(s.from));
            stays.Add(gp_Pnt2d(s.to));
        } else {
            const bool fromMoves = (s.movedFrom - s.from).Modulus() > slack;
            // A stretched edge that shrinks to nothing or turns round has its staying end
            // between the places of its moving end, in the box of what moves.
            stays.Add(gp_Pnt2d(fromMoves ? s.to : s.from));
            for (size_t j : stretched) {
                if (std::abs((segments[j].from - s.from).Crossed(along)) <= clear)
                    return Verdict::Unsure;
            }
            stretched.push_back(i);
        }
        if (stays.Meets(swept, clear))
            return Verdict::Unsure;
    }
    const Verdict verdict = CheckEdgesOnFace(changed, surface, ended, detail);
    if (verdict == Verdict::Invalid)
        return verdict;
    ShiftedLayoutJudgement::Count() += verdict == Verdict::Valid ? 1 : 0;
    held.shifted = held.shifted || verdict == Verdict::Valid;
    return verdict;
}

Verdict CheckFace(const TopoDS_Face& source, const TopoDS_Face& product,
                  const TopoDS_Shape& rebuilt, const TopTools_MapOfShape& changedEdges,
                  const EdgeSources* sources, EndedEdges& ended, FaceScratch& scratch, Why& detail)
{
    // Each face as it is where it is forward already (a step's faces mostly are), not copied.
    TopoDS_Face turned[2];
    const auto forward = [&turned](const TopoDS_Face& given, int i) -> const TopoDS_Face& {
        if (given.Orientation() == TopAbs_FORWARD)
            return given;
        return turned[i] = TopoDS::Face(given.Oriented(TopAbs_FORWARD));
    };
    const TopoDS_Face& face = forward(product, 0);
    const TopoDS_Face& before = forward(source, 1);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    // A face whose boundary keeps its place in the face's parameters (a face moved with its
    // edges, which keep their parameter curves) is laid out as it was: its changed edges are
    // held against it, and its layout is judged as the layout it had.
    std::vector<Trace>& moved = scratch.moved;
    moved.clear();
    double vertexTolerance = 0.0;
    // A face judged by a shift at a drag's earlier step (a side wall a moved face slid along) is
    // judged so first: where both judgements apply they agree (the same edges held against the
    // face in the same order, the same kept verdict of the same tolerances), and each face of a
    // later step would otherwise read its first changed edge twice before the shift is tried.
    KeptSource* kept = nullptr;
    if (sources != nullptr && !surface.IsNull() && (kept = Kept().faces.ChangeSeek(before)) &&
        kept->shifted) {
        const Verdict shifted =
            ShiftedLayoutVerdict(before, face, surface, *sources, scratch, &ended, detail, kept);
        if (shifted != Verdict::Unsure)
            return shifted;
        moved.clear();
    }
    scratch.curves.clear();
    if (sources != nullptr && !surface.IsNull() &&
        KeepsLayout(before, face, *sources, moved, vertexTolerance,
                    kept != nullptr ? kept->curves : scratch.curves)) {
        const Verdict verdict = CheckEdgesOnFace(moved, surface, &ended, detail);
        if (verdict == Verdict::Invalid)
            return verdict;
        const Verdict layout =
            KeptLayoutVerdict(before, vertexTolerance, BRep_Tool::Tolerance(face), detail);
        return layout == Verdict::Valid ? verdict : layout;
    }
    if (sources != nullptr && !surface.IsNull() && (kept == nullptr || !kept->shifted)) {
        const Verdict shifted =
            ShiftedLayoutVerdict(before, face, surface, *sources, scratch, &ended, detail);
        if (shifted != Verdict::Unsure)
            return shifted;
    }

    std::vector<WireLayout> wires;
    Box all;
    if (!LayOutChangedPart(before, face, rebuilt, wires, all))
        return Verdict::Unsure;
    if (surface.IsNull())
        return Verdict::Unsure;

    Verdict verdict = Verdict::Valid;
    for (const WireLayout& wire : wires) {
        for (const Trace& trace : wire.traces) {
            if (sources != nullptr ? !sources->IsBound(trace.edge)
                                   : !changedEdges.Contains(trace.edge))
                continue;
            const Verdict edge = CheckEdgeOnFace(trace, surface, &ended, detail);
            if (edge == Verdict::Invalid)
                return edge;
            if (edge == Verdict::Unsure)
                verdict = edge;
        }
    }

    // Gaps in parameter space: ends meet within the vertices' tolerance, and a crossing near
    // a shared end is left to the full check when it is not clearly away from it.
    double gap = 0.0, near = 0.0;
    Gaps(surface, MaxVertexTolerance(wires), BRep_Tool::Tolerance(face), all, gap, near);
    const Verdict layout = JudgeLayout(before, wires, gap, near, detail);
    return layout == Verdict::Valid ? verdict : layout;
}

// Each changed face by the check above, or by the kernel's full face check where the
// check above cannot judge it. `sources`, when given, names the edge each changed edge replaced,
// and the changed edges are those it names (`changedEdges` is then not asked).
int CheckFaces(const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
               const TopTools_MapOfShape& changedEdges, const RebuiltWires* rebuilt, Why& detail,
               const EdgeSources* sources = nullptr)
{
    const int changed = sources != nullptr ? sources->Extent() : changedEdges.Extent();
    EndedEdges ended(std::max(changed, 1));
    FaceScratch scratch;
    for (const auto& [source, product] : faces) {
        const TopoDS_Shape* part = rebuilt != nullptr ? rebuilt->Seek(product) : nullptr;
        const Verdict verdict = CheckFace(source, product, part != nullptr ? *part : TopoDS_Shape(),
                                          changedEdges, sources, ended, scratch, detail);
        if (verdict == Verdict::Invalid)
            return ErrorInvalidResult;
        if (verdict == Verdict::Unsure && !BRepCheck_Analyzer(product, true).IsValid()) {
            detail = Reason::ReasonChangedFaceInvalid;
            return ErrorInvalidResult;
        }
    }
    return ErrorNone;
}

}  // namespace

bool KeepsTopology(const History& history)
{
    if (!history.created.empty() || !history.derived.empty())
        return false;
    for (const std::vector<EntityOutcome>* outcomes :
         {&history.faces, &history.edges, &history.vertices}) {
        for (const EntityOutcome& outcome : *outcomes) {
            if (outcome.fate != Fate::FateUnchanged && outcome.fate != Fate::FateModified)
                return false;
            if (outcome.products.size() != 1)
                return false;
        }
    }
    return true;
}

int CheckReshapedFaces(const History& history, Why& detail, const RebuiltWires* rebuilt)
{
    KeepSourcesOf(history.input);
    // An edge rebuilt with the same 3D curve still got new parameter curves: it is held
    // against its faces like any changed edge. Only an edge the change left as it was is not.
    // The changed edges are those the map of sources names, sized for every edge at once, its
    // nodes in one pool that goes at once.
    const int edges = static_cast<int>(history.edges.size());
    EdgeSources sources(edges, new NCollection_IncAllocator());
    for (const EntityOutcome& outcome : history.edges) {
        if (!outcome.products.front().IsSame(outcome.source))
            sources.Bind(outcome.products.front(), outcome.source);
    }
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> faces;
    faces.reserve(history.faces.size());
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate != Fate::FateModified)
            continue;
        faces.emplace_back(TopoDS::Face(outcome.source), TopoDS::Face(outcome.products.front()));
    }
    return CheckFaces(faces, TopTools_MapOfShape(), rebuilt, detail, &sources);
}

int CheckRebuiltFaces(const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces, Why& detail)
{
    return CheckFaces(faces, TopTools_MapOfShape(), nullptr, detail);
}

int CheckRebuiltFaces(const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
                      const TopTools_MapOfShape& newEdges, const RebuiltWires* rebuilt, Why& detail)
{
    return CheckFaces(faces, newEdges, rebuilt, detail);
}

}  // namespace hxr::engine

namespace hxr::test {

void JudgeShiftedLayouts(bool judge) { hxr::engine::ShiftedLayoutJudgement::On() = judge; }

int ShiftedLayoutCount() { return hxr::engine::ShiftedLayoutJudgement::Count(); }

void JudgeCirclesWhole(bool judge) { hxr::engine::WholeCircleJudgement::On() = judge; }

int WholeCircleCount() { return hxr::engine::WholeCircleJudgement::Count(); }

}  // namespace hxr::test
