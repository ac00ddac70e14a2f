// Bodies on every kind of surface and curve a part from elsewhere brings come back from a
// transmit as they were sent, in both forms, and the debug comparison that says so sees every
// difference in what places an entity: its surface or curve however far it reaches, its
// curves in its faces' parameters and its tolerance.
#include "BodyStore.h"
#include "KernelTestBase.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec2d.hxx>

#include <functional>
#include <string>

namespace {

// A closed polygon in the plane y = `y` through the points (x, z), its side from `bulged` to
// the next point bowed out as a B-spline when asked.
TopoDS_Face ProfileFace(double y, const std::vector<std::pair<double, double>>& points,
                        int bulged = -1)
{
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        const gp_Pnt p(a.first, y, a.second), q(b.first, y, b.second);
        if (static_cast<int>(i) == bulged) {
            TColgp_Array1OfPnt poles(1, 3);
            poles(1) = p;
            poles(2) = gp_Pnt((a.first + b.first) / 2 + 1.5, y, (a.second + b.second) / 2);
            poles(3) = q;
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = 0;
            knots(2) = 1;
            TColStd_Array1OfInteger mults(1, 2);
            mults(1) = mults(2) = 3;
            wire.Add(BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 2)));
        } else {
            wire.Add(BRepBuilderAPI_MakeEdge(p, q));
        }
    }
    return BRepBuilderAPI_MakeFace(wire.Wire(), true);
}

// A profile off the z axis turned about it: its slanted side, skew to the axis, sweeps a
// surface of revolution of an unbounded line.
TopoDS_Shape TurnedSkewProfile()
{
    return BRepPrimAPI_MakeRevol(ProfileFace(5, {{3, 0}, {6, 0}, {8, 10}, {3, 10}}),
                                 gp_Ax1(gp::Origin(), gp::DZ()))
        .Shape();
}

// A profile with a bowed side pushed along y: that side sweeps an extrusion surface, unbounded
// along its direction.
TopoDS_Shape ExtrudedBowedProfile()
{
    return BRepPrimAPI_MakePrism(ProfileFace(0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1),
                                 gp_Vec(0, 8, 0))
        .Shape();
}

// A block whose top lies on an offset surface of a plane, unbounded both ways.
TopoDS_Shape BlockWithOffsetTop()
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    BRep_Builder builder;
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (plane.IsNull() || plane->Location().Z() < 29.0)
            continue;
        // The plane 5 below, offset back up to where it was: the same points, the same
        // parameters, so the face's curves hold as they are.
        Handle(Geom_Plane) below = Handle(Geom_Plane)::DownCast(
            plane->Translated(gp_Vec(plane->Position().Direction()).Multiplied(-5.0)));
        Handle(Geom_Surface) top = new Geom_OffsetSurface(below, 5.0);
        // The edges' curves in the face's parameters go over to the new surface as they are.
        for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next()) {
            double first = 0, last = 0;
            const TopoDS_Edge e = TopoDS::Edge(edge.Current());
            builder.UpdateEdge(e, BRep_Tool::CurveOnSurface(e, face, first, last), top,
                               TopLoc_Location(), BRep_Tool::Tolerance(e));
        }
        builder.UpdateFace(face, top, TopLoc_Location(), BRep_Tool::Tolerance(face));
    }
    return block;
}

// The turned part with every face a B-spline face and every edge's curves B-splines.
TopoDS_Shape TurnedAsBSplines()
{
    return BRepBuilderAPI_NurbsConvert(
               BRepPrimAPI_MakeRevol(ProfileFace(0, {{3, 0}, {6, 0}, {6, 10}, {3, 10}}, 1),
                                     gp_Ax1(gp::Origin(), gp::DZ()))
                   .Shape(),
               true)
        .Shape();
}

struct GeometryCase {
    const char* name;
    std::function<TopoDS_Shape()> shape;
    int surfaceClass;  // a class at least one face's surface has
};

class ReceivedGeometryTest : public KernelTest, public ::testing::WithParamInterface<GeometryCase> {
protected:
    static int SendAndReceive(int body, int format)
    {
        const BQ_PART_transmit_o_t out{3, format, true, 0, nullptr};
        BQ_MEMORY_block_t* block = nullptr;
        if (BQ_PART_transmit_b(1, &body, &out, &block) != 0)
            return 0;
        const BQ_PART_receive_o_t in{1, format, true};
        int n = 0;
        int* parts = nullptr;
        const int code = BQ_PART_receive_b(block, &in, &n, &parts);
        BQ_MEMORY_block_f(block);
        const std::vector<int> received = Take(n, parts);
        return code == 0 && received.size() == 1 ? received[0] : 0;
    }
};

// What the comparison reports between the bodies, as codes in the order reported.
std::vector<int> Reports(int a, int b)
{
    BQ_DEBUG_BODY_compare_r_t results{};
    EXPECT_EQ(BQ_DEBUG_BODY_compare(a, b, nullptr, &results), 0);
    std::vector<int> codes;
    for (int i = 0; i < results.n_reports; ++i)
        codes.push_back(results.reports[i].code);
    BQ_DEBUG_BODY_compare_r_f(&results);
    return codes;
}

TEST_P(ReceivedGeometryTest, ComesBackAsSentInBothForms)
{
    const GeometryCase& c = GetParam();
    const int body = brennik::store::CreateBody(c.shape());
    ASSERT_NE(body, 0);
    bool found = false;
    for (int face : List(BQ_BODY_ask_faces, body)) {
        int surface = 0;
        BQ_FACE_ask_surf(face, &surface);
        found = found || ClassOf(surface) == c.surfaceClass;
    }
    EXPECT_TRUE(found);
    for (int format : {int(BQ_PART_format_binary), int(BQ_PART_format_text)}) {
        SCOPED_TRACE(format == BQ_PART_format_text ? "text" : "binary");
        const int received = SendAndReceive(body, format);
        ASSERT_NE(received, 0);
        EXPECT_EQ(Reports(body, received), std::vector<int>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReceivedGeometryTest,
    ::testing::Values(GeometryCase{"Revolution", TurnedSkewProfile, BQ_CLASS_spun},
                      GeometryCase{"Extrusion", ExtrudedBowedProfile, BQ_CLASS_swept},
                      GeometryCase{"Offset", BlockWithOffsetTop, BQ_CLASS_offset},
                      GeometryCase{"BSplines", TurnedAsBSplines, BQ_CLASS_bsurf}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) {
        return std::string(info.param.name);
    });

// A copy of a body differing in one thing only: each is reported, as what places an entity.
struct AlteredCase {
    const char* name;
    std::function<void(const TopoDS_Shape&)> alter;  // changes the copy's shape in place
    int code;
};

class AlteredCopyTest : public KernelTest, public ::testing::WithParamInterface<AlteredCase> {};

TEST_P(AlteredCopyTest, IsReported)
{
    const AlteredCase& c = GetParam();
    const TopoDS_Shape shape = TurnedAsBSplines();
    const int body = brennik::store::CreateBody(shape);
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
    c.alter(copy);
    const int other = brennik::store::CreateBody(copy);
    ASSERT_NE(other, 0);
    // Built from the same shape alike, the two are paired by position.
    BQ_DEBUG_BODY_compare_o_t options{};
    options.o_t_version = 1;
    options.compare_body_type = options.compare_counts = options.compare_faces = true;
    options.compare_edges = options.compare_vertices = options.compare_geometry = true;
    options.compare_face_senses = options.compare_attributes = true;
    BQ_DEBUG_BODY_compare_r_t results{};
    ASSERT_EQ(BQ_DEBUG_BODY_compare(body, other, &options, &results), 0);
    EXPECT_EQ(results.geometry_result, BQ_DEBUG_geometry_differs);
    ASSERT_EQ(results.n_reports, 1);
    EXPECT_EQ(results.reports[0].code, c.code);
    BQ_DEBUG_BODY_compare_r_f(&results);
}

TopoDS_Edge FirstEdgeOf(const TopoDS_Shape& shape, TopoDS_Face* face)
{
    TopExp_Explorer faces(shape, TopAbs_FACE);
    *face = TopoDS::Face(faces.Current());
    return TopoDS::Edge(TopExp_Explorer(*face, TopAbs_EDGE).Current());
}

INSTANTIATE_TEST_SUITE_P(
    Differences, AlteredCopyTest,
    ::testing::Values(AlteredCase{"EdgeTolerance",
                                  [](const TopoDS_Shape& shape) {
                                      TopoDS_Face face;
                                      BRep_Builder().UpdateEdge(FirstEdgeOf(shape, &face), 1e-4);
                                  },
                                  BQ_DEBUG_report_geometry},
                      AlteredCase{"SurfacePole",
                                  [](const TopoDS_Shape& shape) {
                                      TopoDS_Face face;
                                      FirstEdgeOf(shape, &face);
                                      Handle(Geom_BSplineSurface) surface = Handle(
                                          Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
                                      const gp_Pnt pole = surface->Pole(2, 2);
                                      surface->SetPole(2, 2, pole.Translated(gp_Vec(0, 0, 1e-5)));
                                  },
                                  BQ_DEBUG_report_geometry},
                      AlteredCase{"CurveInFaceParameters",
                                  [](const TopoDS_Shape& shape) {
                                      TopoDS_Face face;
                                      const TopoDS_Edge edge = FirstEdgeOf(shape, &face);
                                      double first = 0, last = 0;
                                      Handle(Geom2d_Curve) curve =
                                          BRep_Tool::CurveOnSurface(edge, face, first, last);
                                      Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(
                                          curve->Translated(gp_Vec2d(1e-6, 0)));
                                      BRep_Builder().UpdateEdge(edge, moved, face,
                                                                BRep_Tool::Tolerance(edge));
                                  },
                                  BQ_DEBUG_report_geometry}),
    [](const ::testing::TestParamInfo<AlteredCase>& info) { return std::string(info.param.name); });

}  // namespace
