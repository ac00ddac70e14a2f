// Contract of the search for touched faces running through the faces around them: faces that meet
// planes square to them on their edges alone (a plate's top and its holes) are not searched at
// all. (A face run through its neighbour is found on the real part that shows it, in the corpus
// test.)
#include "engine/TouchedInterference.h"
#include "fixtures/EngineFixtures.h"

#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <string>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A plate's top and the walls of its holes, all touched, meet one another on their edges alone:
// nothing is searched, which keeps a drag step of a plate of many holes at its cost.
TEST(TouchedInterference, LeavesOutFacesMeetingSquarePlanesOnTheirEdges)
{
    const TopoDS_Shape plate = HolePlate(4, 40.0, 4.0, 1.5);
    TopTools_MapOfShape touched;
    for (TopExp_Explorer face(plate, TopAbs_FACE); face.More(); face.Next())
        touched.Add(face.Current());
    const int before = hxr::test::InterferenceFacesSearched();
    Why detail;
    EXPECT_EQ(CheckTouchedInterference(plate, touched, detail), ErrorNone) << detail;
    EXPECT_EQ(hxr::test::InterferenceFacesSearched(), before);
}

}  // namespace
}  // namespace hxr::engine
