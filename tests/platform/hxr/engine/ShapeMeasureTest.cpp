// How far a shape reaches along a direction, sought at its vertices, edges and round faces,
// against the geometry library's distance from a plane far behind it; and a planar face's outward
// normal, against the library's own.
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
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

}  // namespace
}  // namespace hxr::engine
