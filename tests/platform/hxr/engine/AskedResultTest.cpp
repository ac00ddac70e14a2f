// A change answers success only with the result asked: on parts whose change once came back
// made but broken (a face the library's full check refuses, a blend no longer a blend), each
// change is now either refused or made whole; and a change made measures as asked.
#include "SampleSolids.h"
#include "engine/AskedChange.h"
#include "engine/BlendOps.h"
#include "engine/BodyHollow.h"
#include "engine/FaceChange.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace hxr::engine {
namespace {

using namespace fixtures;

enum class Asked { Reblend, DragAcross, OpenHollow };

struct SampleCase {
    const char* name;
    const char* file;
    int solid;
    int face;  // in the order of TopExp::MapShapes, from 1
    Asked asked;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class MadeOnlyWhole : public testing::TestWithParam<SampleCase> {};

TEST_P(MadeOnlyWhole, RefusedOrMadeAsAsked)
{
    const SampleCase& c = GetParam();
    const TopoDS_Shape solid = SampleSolid(c.file, c.solid);
    if (solid.IsNull())
        GTEST_SKIP() << "no sample data";
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    ASSERT_LE(c.face, faces.Extent());
    const TopoDS_Shape face = faces(c.face);
    // A twentieth of the part's smallest side: a wall, a drag, as an application asks them.
    const double amount = 0.05 * SmallestExtent(solid);
    Result result;
    double radius = 0.0;
    switch (c.asked) {
        case Asked::Reblend: {
            BlendInfo blend;
            Why why;
            ASSERT_TRUE(IdentifyBlend(solid, face, {}, blend, why)) << why;
            radius = 1.1 * blend.radius;
            result = ChangeFaces(solid, {Reblend(face, radius)});
            break;
        }
        case Asked::DragAcross: {
            const gp_Ax1 axis = BRepAdaptor_Surface(TopoDS::Face(face)).Cylinder().Axis();
            gp_Vec across =
                gp_Vec(1, 0, 0) - gp_Vec(axis.Direction()).Multiplied(gp_Vec(axis.Direction()).X());
            across.Normalize();
            const gp_Vec step = across * amount;
            result = ChangeFaces(solid, {Move(face, Translation(step.X(), step.Y(), step.Z()))});
            break;
        }
        case Asked::OpenHollow: {
            HollowOptions options;
            options.inward = amount;
            options.pierceFaces = {face};
            result = HollowBody(solid, options);
            break;
        }
    }
    if (!result.ok) {
        EXPECT_EQ(result.error, ErrorInvalidResult) << result.detail;
        return;
    }
    EXPECT_TRUE(BRepCheck_Analyzer(result.shape, true).IsValid());
    if (c.asked == Asked::Reblend) {
        BlendInfo after;
        Why why;
        // The face as the result holds it, turned as it bounds the solid.
        const TopoDS_Face product = ProductFace(result.history, face);
        TopoDS_Shape made;
        for (const TopoDS_Shape& f : FacesOf(result.shape))
            if (f.IsSame(product))
                made = f;
        ASSERT_TRUE(IdentifyBlend(result.shape, made, {}, after, why)) << why;
        EXPECT_NEAR(after.radius, radius, 1e-7 * radius);
    }
}

// The smallest sample solids that showed each fault.
INSTANTIATE_TEST_SUITE_P(
    SampleParts, MadeOnlyWhole,
    testing::Values(
        // A turned shaft of cylinders and cones: its cylinder moved across its axis left its
        // neighbours' edges off their faces.
        SampleCase{"cylinderDragBrokenNeighbours", "Axis_of_bearing.brep", 15, 1,
                   Asked::DragAcross},
        // A housing opened at one face: walls the library's full check refuses.
        SampleCase{"openHollowInvalidWalls", "Motor-c.brep", 14, 1, Asked::OpenHollow}),
    [](const testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

// What each asked change measures on the result of a sound one, and a face moved other than
// asked is told apart from one moved as asked.
TEST(AskedChange, MeasuresTheChangeAsked)
{
    const TopoDS_Shape block = BlendedBlock(1.0);
    const TopoDS_Face blend = CurvedFaces(block).front();
    const Result reblent = ChangeFaces(block, {Reblend(blend, 1.5)});
    ASSERT_TRUE(reblent.ok) << reblent.detail;
    Why detail;
    EXPECT_EQ(CheckAskedChanges(block, {Reblend(blend, 1.5)}, reblent, detail), ErrorNone)
        << detail;
    // The same result held to another radius, or to a motion it did not make.
    EXPECT_EQ(CheckAskedChanges(block, {Reblend(blend, 1.2)}, reblent, detail), ErrorInvalidResult);
    EXPECT_EQ(detail.reason, Reason::ReasonBlendLostRadius) << detail;

    const TopoDS_Shape box = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const Result moved = ChangeFaces(box, {Move(top, Translation(0, 0, 1))});
    ASSERT_TRUE(moved.ok) << moved.detail;
    EXPECT_EQ(CheckAskedChanges(box, {Move(top, Translation(0, 0, 1))}, moved, detail), ErrorNone)
        << detail;
    // Sliding in its own plane leaves a plane where it was: only the move off it is measured.
    EXPECT_EQ(CheckAskedChanges(box, {Move(top, Translation(3, 0, 1))}, moved, detail), ErrorNone)
        << detail;
    EXPECT_EQ(CheckAskedChanges(box, {Move(top, Translation(0, 0, 1.001))}, moved, detail),
              ErrorInvalidResult);
    EXPECT_EQ(CheckAskedChanges(box, {Offset(top, 1.0)}, moved, detail), ErrorNone) << detail;
    EXPECT_EQ(CheckAskedChanges(box, {Offset(top, -1.0)}, moved, detail), ErrorInvalidResult);
}

}  // namespace
}  // namespace hxr::engine
