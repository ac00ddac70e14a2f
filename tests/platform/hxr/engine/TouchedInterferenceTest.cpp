// Contract of the search for touched faces running through the faces around them: a touched face
// that crosses another is found, one that lies apart passes, and faces that meet planes square to
// them on their edges alone (a plate's top and its holes) are not searched at all.
#include "engine/TouchedInterference.h"
#include "fixtures/EngineFixtures.h"

#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <string>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A ring (a torus' one face) about the z axis at `height`, with a box, its face the one touched.
struct RingBeside {
    TopoDS_Shape result;
    TopTools_MapOfShape touched;
};

RingBeside Ring(double height)
{
    const TopoDS_Shape ring =
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(5, 5, height), gp_Dir(0, 0, 1)), 4.0, 1.0).Shape();
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, Box(10, 10, 10));
    builder.Add(both, ring);
    RingBeside made{both, {}};
    made.touched.Add(TopExp_Explorer(ring, TopAbs_FACE).Current());
    return made;
}

// The ring through the box's top crosses it; above the box, it meets nothing.
TEST(TouchedInterference, FindsATouchedFaceCrossingAnother)
{
    for (const auto& [height, crossing] : {std::pair{10.0, true}, std::pair{20.0, false}}) {
        const RingBeside made = Ring(height);
        std::string detail;
        const int error = CheckTouchedInterference(made.result, made.touched, detail);
        EXPECT_EQ(error, crossing ? ErrorInvalidResult : ErrorNone) << "at " << height;
        if (crossing) {
            EXPECT_NE(detail.find("runs through"), std::string::npos) << detail;
        }
    }
}

// A plate's top and the walls of its holes, all touched, meet one another on their edges alone:
// nothing is searched, which keeps a drag step of a plate of many holes at its cost.
TEST(TouchedInterference, LeavesOutFacesMeetingSquarePlanesOnTheirEdges)
{
    const TopoDS_Shape plate = HolePlate(4, 40.0, 4.0, 1.5);
    TopTools_MapOfShape touched;
    for (TopExp_Explorer face(plate, TopAbs_FACE); face.More(); face.Next())
        touched.Add(face.Current());
    const int before = hxr::test::InterferenceFacesSearched();
    std::string detail;
    EXPECT_EQ(CheckTouchedInterference(plate, touched, detail), ErrorNone) << detail;
    EXPECT_EQ(hxr::test::InterferenceFacesSearched(), before);
}

}  // namespace
}  // namespace hxr::engine
