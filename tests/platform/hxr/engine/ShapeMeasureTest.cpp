// How far a shape reaches along a direction, sought at its vertices, edges and round faces,
// against the geometry library's distance from a plane far behind it; a planar face's outward
// normal, against the library's own; and a face's area in closed form, against its integration.
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <functional>

namespace hxr::engine {
namespace {

using namespace fixtures;

// The least of p . direction over the shape, as the distance from a plane far behind it.
double LowestByDistance(const TopoDS_Shape& shape, const gp_Dir& direction)
{
    constexpr double kFar = 1000.0;
    const gp_Pnt far = gp_Pnt(0, 0, 0).Translated(-kFar * gp_Vec(direction));
    const TopoDS_Face plane =
        BRepBuilderAPI_MakeFace(gp_Pln(far, direction), -kFar, kFar, -kFar, kFar).Face();
    BRepExtrema_DistShapeShape distance(plane, shape);
    return distance.Value() - kFar;
}

struct ReachCase {
    const char* name;
    std::function<TopoDS_Shape()> shape;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class LowestAlongTest : public testing::TestWithParam<ReachCase> {};

TEST_P(LowestAlongTest, MatchesTheDistanceFromAPlaneFarBehind)
{
    const TopoDS_Shape shape = GetParam().shape();
    for (const gp_Dir& direction :
         {gp_Dir(0, 0, 1), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 2, 3),
          gp_Dir(-1, 0.5, -2), gp_Dir(0.3, -1, 0.1)}) {
        SCOPED_TRACE(testing::Message() << "direction " << direction.X() << " " << direction.Y()
                                        << " " << direction.Z());
        double lowest = 0.0;
        ASSERT_TRUE(LowestAlong(shape, direction, lowest));
        EXPECT_NEAR(lowest, LowestByDistance(shape, direction), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LowestAlongTest,
    testing::Values(ReachCase{"Block", [] { return Box(10, 20, 30, gp_Pnt(-3, 4, 5)); }},
                    ReachCase{"BlendedBlock", [] { return BlendedBlock(3.0); }},
                    // Cylinders, a torus, a cone and a sphere cap about one axis.
                    ReachCase{"TurnedPart", [] { return brennik::shapes::TurnedPart(); }},
                    // Bosses whose rims are blended by tori, holes and blended upright edges.
                    ReachCase{"RealPart", [] { return brennik::shapes::RealPart(2); }},
                    ReachCase{"Ball",
                              [] { return BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4.0).Shape(); }},
                    ReachCase{"Ring",
                              [] {
                                  return BRepPrimAPI_MakeTorus(
                                             gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(1, 1, 0)), 5.0, 1.5)
                                      .Shape();
                              }}),
    [](const testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

TEST(LowestAlong, IsNotSoughtOnFreeFormSurfaces)
{
    const TopoDS_Shape free = BRepBuilderAPI_NurbsConvert(Box(1, 2, 3)).Shape();
    double lowest = 0.0;
    EXPECT_FALSE(LowestAlong(free, gp_Dir(0, 0, 1), lowest));
}

// A planar face's outward normal is its surface's normal, turned round where the face is reversed.
// The surface's normal runs along the plane's axis only where its frame is right-handed: parts
// from other systems hold planes on left-handed frames, whose normal runs against the axis.
TEST(PlaneNormal, IsTheFacesOutwardNormalOnFramesOfEitherHand)
{
    for (const bool rightHanded : {true, false}) {
        gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
        if (!rightHanded)
            frame.YReverse();
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(frame), -1, 1, -1, 1).Face();
        for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED}) {
            SCOPED_TRACE(testing::Message()
                         << (rightHanded ? "right" : "left") << "-handed, "
                         << (orientation == TopAbs_FORWARD ? "forward" : "reversed"));
            const TopoDS_Face oriented = TopoDS::Face(face.Oriented(orientation));
            gp_Pnt at;
            gp_Vec outward;
            BRepGProp_Face(oriented).Normal(0.0, 0.0, at, outward);
            gp_Dir normal;
            ASSERT_TRUE(PlaneNormal(oriented, normal));
            EXPECT_TRUE(normal.IsEqual(gp_Dir(outward), 1e-12));
        }
    }
}

// Every face on a plane or a cylinder of these parts (boxes, blends, holes with seams, bosses,
// turned faces; placed by a turn, and either way round) has its area in closed form, as the
// library integrates it; every other face (tori, cones, spheres, splines) is left to the library.
class ClosedFormAreaTest : public testing::TestWithParam<ReachCase> {};

TEST_P(ClosedFormAreaTest, IsTheIntegratedAreaOfEveryFaceOnAPlaneOrACylinder)
{
    const TopLoc_Location turned(Rotation(gp_Ax1(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2)), 37.0));
    for (TopExp_Explorer it(GetParam().shape(), TopAbs_FACE); it.More(); it.Next()) {
        for (const TopoDS_Shape& placed : {it.Current(), it.Current().Moved(turned)}) {
            for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED}) {
                const TopoDS_Face face = TopoDS::Face(placed.Oriented(orientation));
                const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face).GetType();
                SCOPED_TRACE(testing::Message() << "surface kind " << type);
                double area = 0.0;
                const bool closed = ClosedFormArea(face, area);
                ASSERT_EQ(closed, type == GeomAbs_Plane || type == GeomAbs_Cylinder);
                if (!closed)
                    continue;
                GProp_GProps props;
                BRepGProp::SurfaceProperties(face, props);
                EXPECT_NEAR(area, props.Mass(), 1e-9 * std::max(props.Mass(), 1.0));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedFormAreaTest,
    testing::Values(ReachCase{"Block", [] { return Box(10, 20, 30, gp_Pnt(-3, 4, 5)); }},
                    ReachCase{"BlendedBlock", [] { return BlendedBlock(3.0); }},
                    ReachCase{"HolePlate", [] { return HolePlate(3, 40.0, 4.0, 2.5); }},
                    ReachCase{"TurnedPart", [] { return brennik::shapes::TurnedPart(); }},
                    ReachCase{"RealPart", [] { return brennik::shapes::RealPart(2); }},
                    ReachCase{"FreeForm",
                              [] { return BRepBuilderAPI_NurbsConvert(Box(1, 2, 3)).Shape(); }}),
    [](const testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hxr::engine
