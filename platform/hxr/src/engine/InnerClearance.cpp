#include "engine/InnerClearance.h"

#include "engine/BoxGrid.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_IntLinTorus.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <IntAna_Quadric.hxx>
#include <IntTools_FClass2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Hypr.hxx>
#include <gp_Lin.hxx>
#include <gp_Parab.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace hxr::engine {
namespace {

// Directions closer than this (radians) are taken as parallel.
constexpr double kAngular = 1e-9;
// The least distance the test tells apart, and how many times the shapes' largest tolerance it
// takes at least.
constexpr double kLeastTolerance = 1e-6;
constexpr double kToleranceFactor = 10.0;
constexpr double kTwoPi = 2.0 * M_PI;
// A planar face of more wires than this is classified wire by wire.
constexpr size_t kFewWires = 4;
// A face of more edges than this finds those near another face through a grid of their boxes.
constexpr size_t kFewEdges = 16;

// A line or a conic: an edge's curve, or a curve in which two surfaces meet.
class Conic {
public:
    Conic() = default;
    explicit Conic(const gp_Lin& line) : m_type(GeomAbs_Line), m_line(line) {}
    explicit Conic(const gp_Circ& circle) : m_type(GeomAbs_Circle), m_circle(circle) {}
    explicit Conic(const gp_Elips& ellipse) : m_type(GeomAbs_Ellipse), m_ellipse(ellipse) {}
    explicit Conic(const gp_Parab& parabola) : m_type(GeomAbs_Parabola), m_parabola(parabola) {}
    explicit Conic(const gp_Hypr& hyperbola) : m_type(GeomAbs_Hyperbola), m_hyperbola(hyperbola) {}
    // The edge's curve when it is a line or a conic; false otherwise.
    static bool Of(const BRepAdaptor_Curve& curve, Conic& conic)
    {
        switch (curve.GetType()) {
            case GeomAbs_Line:
                conic = Conic(curve.Line());
                return true;
            case GeomAbs_Circle:
                conic = Conic(curve.Circle());
                return true;
            case GeomAbs_Ellipse:
                conic = Conic(curve.Ellipse());
                return true;
            case GeomAbs_Parabola:
                conic = Conic(curve.Parabola());
                return true;
            case GeomAbs_Hyperbola:
                conic = Conic(curve.Hyperbola());
                return true;
            default:
                return false;
        }
    }

    GeomAbs_CurveType Type() const { return m_type; }
    bool Closed() const { return m_type == GeomAbs_Circle || m_type == GeomAbs_Ellipse; }
    const gp_Lin& Line() const { return m_line; }
    const gp_Circ& Circle() const { return m_circle; }
    const gp_Elips& Ellipse() const { return m_ellipse; }
    const gp_Parab& Parabola() const { return m_parabola; }
    const gp_Hypr& Hyperbola() const { return m_hyperbola; }

    gp_Pnt Value(double t) const
    {
        switch (m_type) {
            case GeomAbs_Line:
                return ElCLib::Value(t, m_line);
            case GeomAbs_Circle:
                return ElCLib::Value(t, m_circle);
            case GeomAbs_Ellipse:
                return ElCLib::Value(t, m_ellipse);
            case GeomAbs_Parabola:
                return ElCLib::Value(t, m_parabola);
            default:
                return ElCLib::Value(t, m_hyperbola);
        }
    }
    // The parameter of a point on the curve (closed curves: in [0, 2 pi)).
    double Parameter(const gp_Pnt& point) const
    {
        switch (m_type) {
            case GeomAbs_Line:
                return ElCLib::Parameter(m_line, point);
            case GeomAbs_Circle:
                return ElCLib::Parameter(m_circle, point);
            case GeomAbs_Ellipse:
                return ElCLib::Parameter(m_ellipse, point);
            case GeomAbs_Parabola:
                return ElCLib::Parameter(m_parabola, point);
            default:
                return ElCLib::Parameter(m_hyperbola, point);
        }
    }

private:
    GeomAbs_CurveType m_type = GeomAbs_OtherCurve;
    gp_Lin m_line;
    gp_Circ m_circle;
    gp_Elips m_ellipse;
    gp_Parab m_parabola;
    gp_Hypr m_hyperbola;
};

struct EdgeInfo {
    bool degenerated = false;
    bool conic = false;  // the curve is a line or a conic, held in `curve`
    Conic curve;
    double first = 0.0;
    double last = 0.0;
    gp_Pnt start;
    gp_Pnt end;
    Bnd_Box box;
};

struct VertexInfo {
    gp_Pnt point;
    double tolerance = 0.0;
};

// One wire of a planar face of many, classified against alone.
struct WireInfo {
    TopoDS_Wire wire;
    Bnd_Box box;
    std::unique_ptr<IntTools_FClass2d> classifier;  // made when first asked
};

struct FaceInfo {
    TopoDS_Face face;
    bool inner = false;
    // A face of the open form's shell that is none of the body's (an opening's rim): the body's
    // boundary there is the opening's, which a ray from inside crosses instead.
    bool rim = false;
    GeomAdaptor_Surface surface;
    Bnd_Box box;
    std::vector<int> edges;                         // sorted indices into the edge table
    std::vector<int> vertices;                      // sorted indices into the vertex table
    std::unique_ptr<IntTools_FClass2d> classifier;  // made when first asked
    // A planar face of many wires is classified wire by wire, each asked only of points in its
    // box (the outer wire first); empty for other faces, which are classified whole.
    std::vector<WireInfo> wires;
    std::unique_ptr<BoxGrid> wireIndex;
    std::unique_ptr<BoxGrid> edgeIndex;  // of a face of many edges, made when first asked
};

enum class Side { In, Out, Unsure };

// What an edge's curve does where it meets a surface.
enum class Crossing {
    Points,     // it crosses or touches the surface at the points given (none: apart)
    InSurface,  // it lies in the surface
    Unknown,    // the analytic solvers do not say
};

Crossing Crossings(const IntAna_IntConicQuad& inter, std::vector<double>& params)
{
    if (!inter.IsDone())
        return Crossing::Unknown;
    if (inter.IsInQuadric())
        return Crossing::InSurface;
    if (inter.IsParallel())
        return Crossing::Points;
    for (int i = 1; i <= inter.NbPoints(); ++i)
        params.push_back(inter.ParamOnConic(i));
    return Crossing::Points;
}

// Where a line or conic meets a plane, cylinder, cone, sphere or torus, as parameters on it.
Crossing CurveMeetsSurface(const Conic& curve, const GeomAdaptor_Surface& surface, double tol,
                           std::vector<double>& params)
{
    params.clear();
    IntAna_IntConicQuad inter;
    switch (surface.GetType()) {
        case GeomAbs_Plane: {
            const gp_Pln plane = surface.Plane();
            switch (curve.Type()) {
                case GeomAbs_Line:
                    inter.Perform(curve.Line(), plane, kAngular, tol);
                    break;
                case GeomAbs_Circle:
                    inter.Perform(curve.Circle(), plane, kAngular, tol);
                    break;
                case GeomAbs_Ellipse:
                    inter.Perform(curve.Ellipse(), plane, kAngular, tol);
                    break;
                case GeomAbs_Parabola:
                    inter.Perform(curve.Parabola(), plane, kAngular);
                    break;
                default:
                    inter.Perform(curve.Hyperbola(), plane, kAngular);
                    break;
            }
            return Crossings(inter, params);
        }
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere: {
            const IntAna_Quadric quadric =
                surface.GetType() == GeomAbs_Cylinder ? IntAna_Quadric(surface.Cylinder())
                : surface.GetType() == GeomAbs_Cone   ? IntAna_Quadric(surface.Cone())
                                                      : IntAna_Quadric(surface.Sphere());
            switch (curve.Type()) {
                case GeomAbs_Line:
                    inter.Perform(curve.Line(), quadric);
                    break;
                case GeomAbs_Circle:
                    inter.Perform(curve.Circle(), quadric);
                    break;
                case GeomAbs_Ellipse:
                    inter.Perform(curve.Ellipse(), quadric);
                    break;
                case GeomAbs_Parabola:
                    inter.Perform(curve.Parabola(), quadric);
                    break;
                default:
                    inter.Perform(curve.Hyperbola(), quadric);
                    break;
            }
            return Crossings(inter, params);
        }
        case GeomAbs_Torus: {
            const gp_Torus torus = surface.Torus();
            if (curve.Type() == GeomAbs_Line) {
                IntAna_IntLinTorus line(curve.Line(), torus);
                if (!line.IsDone())
                    return Crossing::Unknown;
                for (int i = 1; i <= line.NbPoints(); ++i)
                    params.push_back(line.ParamOnLine(i));
                return Crossing::Points;
            }
            if (curve.Type() != GeomAbs_Circle)
                return Crossing::Unknown;
            // A circle about the torus's axis lies in it or misses it.
            const gp_Circ& circle = curve.Circle();
            const gp_Ax1 axis = torus.Axis();
            if (!circle.Axis().Direction().IsParallel(axis.Direction(), kAngular) ||
                gp_Lin(axis).Distance(circle.Location()) > tol)
                return Crossing::Unknown;
            const double height = gp_Vec(axis.Location(), circle.Location()).Dot(axis.Direction());
            const double off = std::hypot(circle.Radius() - torus.MajorRadius(), height);
            return std::abs(off - torus.MinorRadius()) <= tol ? Crossing::InSurface
                                                              : Crossing::Points;
        }
        default:
            return Crossing::Unknown;
    }
}

// The curves and points in which two surfaces meet.
struct Meeting {
    bool known = false;
    std::vector<Conic> curves;
    std::vector<gp_Pnt> points;
};

// The order IntAna_QuadQuadGeo takes its surfaces in; -1 for a surface it does not take.
int Rank(GeomAbs_SurfaceType type)
{
    switch (type) {
        case GeomAbs_Plane:
            return 0;
        case GeomAbs_Cylinder:
            return 1;
        case GeomAbs_Sphere:
            return 2;
        case GeomAbs_Cone:
            return 3;
        case GeomAbs_Torus:
            return 4;
        default:
            return -1;
    }
}

// The analytic intersection of two surfaces, `a` of no higher rank than `b`; the pair is told
// by Rank(a) * 5 + Rank(b).
bool Intersect(const GeomAdaptor_Surface& a, const GeomAdaptor_Surface& b, double tol,
               IntAna_QuadQuadGeo& inter)
{
    switch (Rank(a.GetType()) * 5 + Rank(b.GetType())) {
        case 0:
            inter.Perform(a.Plane(), b.Plane(), kAngular, tol);
            return true;
        case 1:
            inter.Perform(a.Plane(), b.Cylinder(), kAngular, tol);
            return true;
        case 2:
            inter.Perform(a.Plane(), b.Sphere());
            return true;
        case 3:
            inter.Perform(a.Plane(), b.Cone(), kAngular, tol);
            return true;
        case 4:
            inter.Perform(a.Plane(), b.Torus(), tol);
            return true;
        case 6:
            inter.Perform(a.Cylinder(), b.Cylinder(), tol);
            return true;
        case 7:
            inter.Perform(a.Cylinder(), b.Sphere(), tol);
            return true;
        case 8:
            inter.Perform(a.Cylinder(), b.Cone(), tol);
            return true;
        case 9:
            inter.Perform(a.Cylinder(), b.Torus(), tol);
            return true;
        case 12:
            inter.Perform(a.Sphere(), b.Sphere(), tol);
            return true;
        case 13:
            inter.Perform(a.Sphere(), b.Cone(), tol);
            return true;
        case 14:
            inter.Perform(a.Sphere(), b.Torus(), tol);
            return true;
        case 18:
            inter.Perform(a.Cone(), b.Cone(), tol);
            return true;
        case 19:
            inter.Perform(a.Cone(), b.Torus(), tol);
            return true;
        case 24:
            inter.Perform(a.Torus(), b.Torus(), tol);
            return true;
        default:
            return false;
    }
}

Meeting SurfacesMeet(const GeomAdaptor_Surface& a, const GeomAdaptor_Surface& b, double tol)
{
    Meeting meeting;
    if (Rank(a.GetType()) < 0 || Rank(b.GetType()) < 0)
        return meeting;
    const bool swap = Rank(a.GetType()) > Rank(b.GetType());
    IntAna_QuadQuadGeo inter;
    if (!Intersect(swap ? b : a, swap ? a : b, tol, inter) || !inter.IsDone())
        return meeting;
    // Every solution of one kind, as a curve.
    const auto curves = [&](auto solution) {
        for (int i = 1; i <= inter.NbSolutions(); ++i)
            meeting.curves.emplace_back((inter.*solution)(i));
    };
    switch (inter.TypeInter()) {
        case IntAna_Empty:
            break;
        case IntAna_Point:
            for (int i = 1; i <= inter.NbSolutions(); ++i)
                meeting.points.push_back(inter.Point(i));
            break;
        case IntAna_Line:
            curves(&IntAna_QuadQuadGeo::Line);
            break;
        case IntAna_Circle:
            curves(&IntAna_QuadQuadGeo::Circle);
            break;
        case IntAna_Ellipse:
            curves(&IntAna_QuadQuadGeo::Ellipse);
            break;
        case IntAna_Parabola:
            curves(&IntAna_QuadQuadGeo::Parabola);
            break;
        case IntAna_Hyperbola:
            curves(&IntAna_QuadQuadGeo::Hyperbola);
            break;
        default:
            return meeting;  // surfaces on one another, no analytic answer, or a mixed one
    }
    meeting.known = true;
    return meeting;
}

// The distance from a point to an edge of a line or conic, over the edge's range.
double DistanceToEdge(const EdgeInfo& edge, const gp_Pnt& point)
{
    const double ends = std::min(point.Distance(edge.start), point.Distance(edge.end));
    double t = edge.curve.Parameter(point);
    if (edge.curve.Closed())
        t = ElCLib::InPeriod(t, edge.first, edge.first + kTwoPi);
    if (t < edge.first || t > edge.last)
        return ends;
    return std::min(ends, point.Distance(edge.curve.Value(t)));
}

class Clearance {
public:
    Clearance(const TopoDS_Shape& body, const TopoDS_Shape& inner) : m_body(body), m_inner(inner) {}
    // The open form: `walled` is the one shell to judge, `added` its faces that are new to it;
    // the faces that are not came from `body` and are its own concern.
    Clearance(const TopoDS_Shape& body, const TopoDS_Shape& walled,
              const TopTools_IndexedMapOfShape& added, const TopTools_IndexedMapOfShape& rimEdges)
        : m_body(body), m_inner(walled), m_added(&added), m_rimEdges(&rimEdges)
    {
    }

    bool Run(Why& detail);

private:
    // Gathers the faces, edges and vertices of both shapes; false when they share an entity.
    bool Gather();
    void AddFaces(const TopoDS_Shape& shape, bool inner, std::vector<FaceInfo>& into);
    void GatherWires(FaceInfo& face) const;
    // Whether two faces meet other than along what they share.
    bool PairClear(FaceInfo& p, FaceInfo& q);
    // Whether the edges of `p` meet `q` other than at the vertices they share.
    bool EdgesClear(FaceInfo& p, FaceInfo& q, const std::vector<int>& sharedEdges,
                    const std::vector<int>& sharedVertices);
    // The edges of a face whose boxes may meet `box`.
    std::vector<int> EdgesNear(FaceInfo& face, const Bnd_Box& box);
    // Whether a curve in which the surfaces meet leaves a piece in both faces that no edge of
    // either reaches (a piece a shared edge covers excepted).
    bool CurveClear(const Conic& curve, FaceInfo& p, FaceInfo& q,
                    const std::vector<int>& sharedEdges, const std::vector<int>& sharedVertices);
    bool NearShared(const gp_Pnt& point, const std::vector<int>& sharedVertices) const;
    // Whether a point off the body's faces lies inside the body.
    bool InsideBody(const gp_Pnt& point);
    // The faces of the body a ray from the point crosses, when each crossing is plain (inside a
    // face, not grazing it); false otherwise.
    bool CountCrossings(const gp_Pnt& point, const gp_Dir& direction, int& crossings);
    Side Classify(FaceInfo& face, const gp_Pnt& point);
    // Both faces hold the point: In when both do, Out when either does not, Unsure else.
    Side InBoth(FaceInfo& p, FaceInfo& q, const gp_Pnt& point)
    {
        const Side first = Classify(p, point);
        if (first == Side::Out)
            return Side::Out;
        const Side second = Classify(q, point);
        if (second == Side::Out)
            return Side::Out;
        return first == Side::In && second == Side::In ? Side::In : Side::Unsure;
    }

    // Gathers the open form's one shell: its faces, edges and vertices, shared as it shares them.
    bool GatherOpen();

    TopoDS_Shape m_body;
    TopoDS_Shape m_inner;
    const TopTools_IndexedMapOfShape* m_added = nullptr;     // the open form's new faces
    const TopTools_IndexedMapOfShape* m_rimEdges = nullptr;  // and the inner edges of its rims
    double m_tol = kLeastTolerance;
    TopTools_IndexedMapOfShape m_edgeMap;
    TopTools_IndexedMapOfShape m_vertexMap;
    std::vector<EdgeInfo> m_edges;  // by index in m_edgeMap less one
    std::vector<VertexInfo> m_vertices;
    std::vector<FaceInfo> m_faces;
    std::vector<FaceInfo> m_openings;  // the open form's: the body's faces the shell leaves out
    gp_Pnt m_innerPoint;               // a vertex of the inner solid
    Why m_why;
};

bool Clearance::Gather()
{
    for (const TopoDS_Shape* shape : {&m_body, &m_inner}) {
        if (CountOf(*shape, TopAbs_SOLID) != 1 || CountOf(*shape, TopAbs_SHELL) != 1) {
            m_why = Reason::ReasonNotOneSolidOneShell;
            return false;
        }
    }
    double largest = 0.0;
    int known = 0;
    for (const TopoDS_Shape* shape : {&m_body, &m_inner}) {
        known = m_vertexMap.Extent();
        for (TopExp_Explorer it(*shape, TopAbs_VERTEX); it.More(); it.Next()) {
            const int index = m_vertexMap.FindIndex(it.Current());
            if (index > 0 && index <= known && shape == &m_inner) {
                m_why = Reason::ReasonInnerSolidTouchesBody;
                return false;
            }
            if (index == 0) {
                const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Current());
                m_vertexMap.Add(vertex);
                m_vertices.push_back({BRep_Tool::Pnt(vertex), BRep_Tool::Tolerance(vertex)});
                largest = std::max(largest, m_vertices.back().tolerance);
                if (shape == &m_inner)
                    m_innerPoint = m_vertices.back().point;
            }
        }
    }
    if (m_vertexMap.Extent() == known) {
        m_why = Reason::ReasonInnerSolidSharesAllVertices;
        return false;
    }
    m_tol = std::max(kLeastTolerance, kToleranceFactor * largest);
    AddFaces(m_body, false, m_faces);
    AddFaces(m_inner, true, m_faces);
    return true;
}

bool Clearance::GatherOpen()
{
    if (CountOf(m_body, TopAbs_SOLID) != 1 || CountOf(m_inner, TopAbs_SHELL) != 1) {
        m_why = Reason::ReasonWallsNotOneShellOneSolid;
        return false;
    }
    // A vertex of the new faces alone lies off the body's faces: it tells on which side of the
    // body the new faces lie.
    TopTools_IndexedMapOfShape kept;
    for (TopExp_Explorer face(m_inner, TopAbs_FACE); face.More(); face.Next()) {
        if (!m_added->Contains(face.Current()))
            TopExp::MapShapes(face.Current(), TopAbs_VERTEX, kept);
    }
    double largest = 0.0;
    bool found = false;
    for (TopExp_Explorer it(m_inner, TopAbs_VERTEX); it.More(); it.Next()) {
        if (m_vertexMap.Contains(it.Current()))
            continue;
        const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Current());
        m_vertexMap.Add(vertex);
        m_vertices.push_back({BRep_Tool::Pnt(vertex), BRep_Tool::Tolerance(vertex)});
        largest = std::max(largest, m_vertices.back().tolerance);
        if (!found && !kept.Contains(vertex)) {
            m_innerPoint = m_vertices.back().point;
            found = true;
        }
    }
    if (!found) {
        m_why = Reason::ReasonNewFacesShareAllVertices;
        return false;
    }
    m_tol = std::max(kLeastTolerance, kToleranceFactor * largest);
    AddFaces(m_inner, false, m_faces);
    // Which side of the body a point lies on is told by a ray crossing the body's own faces: the
    // shell's but its rims, and the openings in their place.
    TopTools_IndexedMapOfShape bodyFaces, shellFaces;
    TopExp::MapShapes(m_body, TopAbs_FACE, bodyFaces);
    TopExp::MapShapes(m_inner, TopAbs_FACE, shellFaces);
    for (FaceInfo& face : m_faces)
        face.rim = !face.inner && !bodyFaces.Contains(face.face);
    TopoDS_Compound openings;
    BRep_Builder builder;
    builder.MakeCompound(openings);
    for (int i = 1; i <= bodyFaces.Extent(); ++i) {
        if (!shellFaces.Contains(bodyFaces(i)))
            builder.Add(openings, bodyFaces(i));
    }
    AddFaces(openings, false, m_openings);
    return true;
}

void Clearance::AddFaces(const TopoDS_Shape& shape, bool inner, std::vector<FaceInfo>& into)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        FaceInfo info;
        info.face = TopoDS::Face(faces(i));
        info.inner = m_added != nullptr ? m_added->Contains(faces(i)) : inner;
        info.surface.Load(BRep_Tool::Surface(info.face));
        const bool planar = info.surface.GetType() == GeomAbs_Plane;
        if (!planar) {
            BRepBndLib::Add(info.face, info.box, false);
            info.box.Enlarge(m_tol);
        }
        for (TopExp_Explorer it(info.face, TopAbs_EDGE); it.More(); it.Next()) {
            int index = m_edgeMap.FindIndex(it.Current());
            if (index == 0) {
                const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
                index = m_edgeMap.Add(edge);
                EdgeInfo data;
                data.degenerated = BRep_Tool::Degenerated(edge);
                if (!data.degenerated) {
                    BRepAdaptor_Curve curve(edge);
                    data.conic = Conic::Of(curve, data.curve);
                    data.first = curve.FirstParameter();
                    data.last = curve.LastParameter();
                    data.start = curve.Value(data.first);
                    data.end = curve.Value(data.last);
                    BRepBndLib::Add(edge, data.box, false);
                    data.box.Enlarge(m_tol);
                }
                m_edges.push_back(data);
            }
            info.edges.push_back(index - 1);
            // A planar face lies within its boundary's hull: the box of its edges holds it.
            if (planar && !m_edges[index - 1].degenerated)
                info.box.Add(m_edges[index - 1].box);
        }
        if (planar && info.box.IsVoid()) {
            BRepBndLib::Add(info.face, info.box, false);
            info.box.Enlarge(m_tol);
        }
        for (TopExp_Explorer it(info.face, TopAbs_VERTEX); it.More(); it.Next()) {
            if (const int index = m_vertexMap.FindIndex(it.Current()))
                info.vertices.push_back(index - 1);
        }
        for (std::vector<int>* list : {&info.edges, &info.vertices}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        if (planar)
            GatherWires(info);
        into.push_back(std::move(info));
    }
}

// A planar face's region is the part of its plane inside its outer wire and outside its holes,
// and a wire's inside lies within the wire's box: a point is asked only of the wires whose boxes
// hold it.
void Clearance::GatherWires(FaceInfo& face) const
{
    for (TopoDS_Iterator it(face.face.Oriented(TopAbs_FORWARD)); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_WIRE)
            return;
        WireInfo wire;
        wire.wire = TopoDS::Wire(it.Value());
        for (TopExp_Explorer edge(wire.wire, TopAbs_EDGE); edge.More(); edge.Next()) {
            const EdgeInfo& info = m_edges[m_edgeMap.FindIndex(edge.Current()) - 1];
            if (!info.degenerated)
                wire.box.Add(info.box);
        }
        face.wires.push_back(std::move(wire));
    }
    if (face.wires.size() <= kFewWires) {
        face.wires.clear();
        return;
    }
    // The outer wire holds every hole in its box: it has the largest.
    const auto size = [](const Bnd_Box& box) { return box.IsVoid() ? -1.0 : box.SquareExtent(); };
    const auto outer = std::max_element(
        face.wires.begin(), face.wires.end(),
        [&](const WireInfo& a, const WireInfo& b) { return size(a.box) < size(b.box); });
    std::iter_swap(face.wires.begin(), outer);
    std::vector<Bnd_Box> boxes;
    for (const WireInfo& wire : face.wires)
        boxes.push_back(wire.box);
    face.wireIndex = std::make_unique<BoxGrid>(std::move(boxes));
}

Side ClassifyWith(const TopoDS_Face& face, std::unique_ptr<IntTools_FClass2d>& classifier,
                  const gp_Pnt2d& uv)
{
    if (!classifier)
        classifier = std::make_unique<IntTools_FClass2d>(face, BRep_Tool::Tolerance(face));
    switch (classifier->Perform(uv)) {
        case TopAbs_IN:
            return Side::In;
        case TopAbs_OUT:
            return Side::Out;
        default:
            return Side::Unsure;
    }
}

Side Clearance::Classify(FaceInfo& face, const gp_Pnt& point)
{
    if (face.box.IsOut(point))
        return Side::Out;
    double u = 0.0, v = 0.0;
    if (!ElementaryParameters(face.surface, point, u, v))
        return Side::Unsure;
    const gp_Pnt2d uv(u, v);
    if (face.wires.empty())
        return ClassifyWith(face.face, face.classifier, uv);
    // In the face: inside the outer wire and outside every hole.
    if (face.wires.front().box.IsOut(point))
        return Side::Out;
    Bnd_Box at;
    at.Add(point);
    for (const int index : face.wireIndex->Near(at)) {
        WireInfo& wire = face.wires[index];
        if (!wire.classifier) {
            TopLoc_Location location;
            const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face.face, location);
            TopoDS_Face alone;
            BRep_Builder builder;
            builder.MakeFace(alone, surface, location, BRep_Tool::Tolerance(face.face));
            builder.Add(alone, wire.wire);
            wire.classifier =
                std::make_unique<IntTools_FClass2d>(alone, BRep_Tool::Tolerance(face.face));
        }
        const Side side = ClassifyWith(TopoDS_Face(), wire.classifier, uv);
        if (side != Side::In)
            return side;
    }
    return Side::In;
}

bool Clearance::NearShared(const gp_Pnt& point, const std::vector<int>& sharedVertices) const
{
    return std::any_of(sharedVertices.begin(), sharedVertices.end(), [&](int index) {
        const VertexInfo& vertex = m_vertices[index];
        return point.Distance(vertex.point) <= vertex.tolerance + m_tol;
    });
}

std::vector<int> Clearance::EdgesNear(FaceInfo& face, const Bnd_Box& box)
{
    if (face.edges.size() <= kFewEdges)
        return face.edges;
    if (!face.edgeIndex) {
        std::vector<Bnd_Box> boxes;
        for (const int index : face.edges)
            boxes.push_back(m_edges[index].box);
        face.edgeIndex = std::make_unique<BoxGrid>(std::move(boxes));
    }
    std::vector<int> near;
    for (const int position : face.edgeIndex->Near(box))
        near.push_back(face.edges[position]);
    return near;
}

bool Clearance::EdgesClear(FaceInfo& p, FaceInfo& q, const std::vector<int>& sharedEdges,
                           const std::vector<int>& sharedVertices)
{
    std::vector<double> params;
    for (int index : EdgesNear(p, q.box)) {
        const EdgeInfo& edge = m_edges[index];
        if (edge.degenerated || edge.box.IsOut(q.box) ||
            std::binary_search(sharedEdges.begin(), sharedEdges.end(), index))
            continue;
        const Crossing crossing = edge.conic
                                      ? CurveMeetsSurface(edge.curve, q.surface, m_tol, params)
                                      : Crossing::Unknown;
        if (crossing == Crossing::Unknown) {
            m_why = Reason::ReasonEdgeFaceMeetingUnknown;
            return false;
        }
        // An edge of an opening's rim lies on the rims' plane on their boundary only, and
        // within the opening, which no other face of the body reaches into.
        if (crossing == Crossing::InSurface && !q.inner && m_rimEdges != nullptr &&
            m_rimEdges->Contains(m_edgeMap(index + 1)))
            continue;
        if (crossing == Crossing::InSurface) {
            m_why = Reason::ReasonEdgeOnOtherFace;
            return false;
        }
        for (const double t : params) {
            const gp_Pnt point = edge.curve.Value(t);
            if (DistanceToEdge(edge, point) > m_tol || NearShared(point, sharedVertices))
                continue;
            if (Classify(q, point) != Side::Out) {
                m_why = Reason::ReasonEdgeRunsIntoFace;
                return false;
            }
        }
    }
    return true;
}

bool Clearance::CurveClear(const Conic& curve, FaceInfo& p, FaceInfo& q,
                           const std::vector<int>& sharedEdges,
                           const std::vector<int>& sharedVertices)
{
    // Where the shared vertices lie on the curve: a piece of it in both faces that no edge of
    // either reaches runs between two of them (or is the whole curve, when it closes).
    std::vector<double> anchors;
    for (int index : sharedVertices) {
        const VertexInfo& vertex = m_vertices[index];
        double t = curve.Parameter(vertex.point);
        if (curve.Closed())
            t = ElCLib::InPeriod(t, 0.0, kTwoPi);
        if (curve.Value(t).Distance(vertex.point) <= vertex.tolerance + m_tol)
            anchors.push_back(t);
    }
    std::sort(anchors.begin(), anchors.end());
    if (anchors.empty()) {
        if (!curve.Closed())
            return true;  // a piece of an open curve in both faces ends on an edge of one
        for (const double t : {0.0, 0.5 * M_PI, M_PI, 1.5 * M_PI}) {
            const Side side = InBoth(p, q, curve.Value(t));
            if (side == Side::Out)
                return true;
            if (side == Side::In) {
                m_why = Reason::ReasonFacesRunIntoEachOther;
                return false;
            }
        }
        m_why = Reason::ReasonMeetingNearBoundaries;
        return false;
    }
    // Each stretch between two anchors (round the end, for a closed curve) that no shared edge
    // covers must leave one of the faces.
    const size_t stretches = curve.Closed() ? anchors.size() : anchors.size() - 1;
    for (size_t i = 0; i < stretches; ++i) {
        const double from = anchors[i];
        const double to = i + 1 < anchors.size() ? anchors[i + 1] : anchors.front() + kTwoPi;
        if (to - from <= 0.0)
            continue;
        const gp_Pnt middle = curve.Value(0.5 * (from + to));
        if (middle.Distance(curve.Value(from)) <= m_tol)
            continue;
        const bool covered = std::any_of(sharedEdges.begin(), sharedEdges.end(), [&](int index) {
            const EdgeInfo& edge = m_edges[index];
            return !edge.degenerated && edge.conic && DistanceToEdge(edge, middle) <= m_tol;
        });
        if (covered)
            continue;
        const Side side = InBoth(p, q, middle);
        if (side != Side::Out) {
            m_why = side == Side::In ? Reason::ReasonNeighboursMeetBeyondEdges
                                     : Reason::ReasonNeighboursMeetTooNear;
            return false;
        }
    }
    return true;
}

bool Clearance::CountCrossings(const gp_Pnt& point, const gp_Dir& direction, int& crossings)
{
    crossings = 0;
    const gp_Lin ray(point, direction);
    std::vector<double> params;
    const auto crossed = [&](FaceInfo& face) {
        if (face.inner || face.rim || face.box.IsOut(ray))
            return true;
        if (CurveMeetsSurface(Conic(ray), face.surface, m_tol, params) != Crossing::Points)
            return false;
        std::sort(params.begin(), params.end());
        for (size_t i = 0; i < params.size(); ++i) {
            // A ray that grazes a surface meets it twice in one place, or passes by its start.
            if ((i > 0 && params[i] - params[i - 1] <= m_tol) || std::abs(params[i]) <= m_tol)
                return false;
            if (params[i] < 0.0)
                continue;
            const Side side = Classify(face, ElCLib::Value(params[i], ray));
            if (side == Side::Unsure)
                return false;
            crossings += side == Side::In;
        }
        return true;
    };
    return std::all_of(m_faces.begin(), m_faces.end(), crossed) &&
           std::all_of(m_openings.begin(), m_openings.end(), crossed);
}

bool Clearance::InsideBody(const gp_Pnt& point)
{
    // A ray from the point crosses the body's shell an odd number of times when the point lies
    // inside; a ray through an edge or grazing a face tells nothing, and another is tried.
    for (const gp_Dir& direction : {gp_Dir(0.5477, 0.6325, 0.5477), gp_Dir(-0.3162, 0.4472, 0.8367),
                                    gp_Dir(0.7071, -0.5, 0.5), gp_Dir(-0.6, -0.64, 0.48)}) {
        int crossings = 0;
        if (CountCrossings(point, direction, crossings))
            return crossings % 2 == 1;
    }
    BRepClass3d_SolidClassifier inside(m_body, point, m_tol);
    return inside.State() == TopAbs_IN;
}

bool Clearance::PairClear(FaceInfo& p, FaceInfo& q)
{
    std::vector<int> sharedEdges, sharedVertices;
    if ((p.inner && q.inner) || m_added != nullptr) {
        std::set_intersection(p.edges.begin(), p.edges.end(), q.edges.begin(), q.edges.end(),
                              std::back_inserter(sharedEdges));
        std::set_intersection(p.vertices.begin(), p.vertices.end(), q.vertices.begin(),
                              q.vertices.end(), std::back_inserter(sharedVertices));
    }
    const Meeting meeting = SurfacesMeet(p.surface, q.surface, m_tol);
    if (!meeting.known) {
        m_why = Reason::ReasonMeetingUnknown;
        return false;
    }
    if (meeting.curves.empty() && meeting.points.empty())
        return true;
    if (!EdgesClear(p, q, sharedEdges, sharedVertices) ||
        !EdgesClear(q, p, sharedEdges, sharedVertices))
        return false;
    for (const Conic& curve : meeting.curves) {
        if (!CurveClear(curve, p, q, sharedEdges, sharedVertices))
            return false;
    }
    for (const gp_Pnt& point : meeting.points) {
        if (!NearShared(point, sharedVertices) && InBoth(p, q, point) != Side::Out) {
            m_why = Reason::ReasonFacesTouch;
            return false;
        }
    }
    return true;
}

bool Clearance::Run(Why& detail)
{
    const bool clear = [&] {
        if (!(m_added != nullptr ? GatherOpen() : Gather()))
            return false;
        for (const FaceInfo& face : m_faces) {
            if (face.surface.GetType() == GeomAbs_Torus &&
                face.surface.Torus().MinorRadius() >= face.surface.Torus().MajorRadius()) {
                m_why = Reason::ReasonTorusThroughAxis;
                return false;
            }
        }
        // Every pair of faces whose boxes meet but the body's faces with each other, which are
        // the body's own concern.
        std::vector<Bnd_Box> boxes;
        for (const FaceInfo& face : m_faces)
            boxes.push_back(face.box);
        BoxGrid index(std::move(boxes));
        for (size_t i = 0; i < m_faces.size(); ++i) {
            FaceInfo& p = m_faces[i];
            if (!p.inner)
                continue;
            for (const int j : index.Near(p.box)) {
                if (m_faces[j].inner && static_cast<size_t>(j) <= i)
                    continue;
                if (!PairClear(p, m_faces[j]))
                    return false;
            }
        }
        // Apart everywhere: the inner shell lies wholly inside the body or wholly outside it.
        const bool inside = InsideBody(m_innerPoint);
        if (!inside) {
            m_why = Reason::ReasonInnerSolidOutsideBody;
            return false;
        }
        return true;
    }();
    if (!clear)
        detail = m_why;
    return clear;
}

}  // namespace

bool LiesClearInside(const TopoDS_Shape& body, const TopoDS_Shape& inner, Why& detail)
{
    if (body.IsNull() || inner.IsNull()) {
        detail = Reason::ReasonNoShape;
        return false;
    }
    return Clearance(body, inner).Run(detail);
}

bool NeighboursMeetKnown(const TopoDS_Shape& body, Why& detail)
{
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        const TopTools_ListOfShape& faces = facesOfEdge(i);
        if (faces.Extent() != 2 || faces.First().IsSame(faces.Last()))
            continue;
        const GeomAdaptor_Surface first(BRep_Tool::Surface(TopoDS::Face(faces.First())));
        const GeomAdaptor_Surface second(BRep_Tool::Surface(TopoDS::Face(faces.Last())));
        if (!SurfacesMeet(first, second, kLeastTolerance).known) {
            detail = Reason::ReasonNeighbourMeetingUnknown;
            return false;
        }
    }
    return true;
}

bool WallsClearThroughOpenings(const TopoDS_Shape& body, const TopoDS_Shape& walled,
                               const TopTools_IndexedMapOfShape& added,
                               const TopTools_IndexedMapOfShape& rimEdges, Why& detail)
{
    if (body.IsNull() || walled.IsNull() || added.IsEmpty()) {
        detail = Reason::ReasonNoShape;
        return false;
    }
    return Clearance(body, walled, added, rimEdges).Run(detail);
}

}  // namespace hxr::engine
