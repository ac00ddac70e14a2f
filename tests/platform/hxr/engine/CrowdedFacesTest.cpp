#include "engine/CrowdedFaces.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"

#include <BRepCheck_Analyzer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace hxr::engine;
using namespace hxr::engine::fixtures;

struct CrowdedCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    int pieces;  // faces the split adds; 0: the body stays as it is
};

void PrintTo(const CrowdedCase& c, std::ostream* os) { *os << c.name; }

class CrowdedFaces : public testing::TestWithParam<CrowdedCase> {};

TEST_P(CrowdedFaces, SplitsFacesOfManyHolesIntoPiecesOfTheSameSolid)
{
    const CrowdedCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    TopoDS_Shape split;
    BRepTools_History history;
    ASSERT_EQ(SplitCrowdedFaces(body, split, history), c.pieces > 0);
    if (c.pieces == 0) {
        EXPECT_TRUE(split.IsNull());
        return;
    }
    EXPECT_TRUE(BRepCheck_Analyzer(split).IsValid());
    EXPECT_NEAR(VolumeOf(split), VolumeOf(body), 1e-9 * VolumeOf(body));
    EXPECT_EQ(CountOf(split, TopAbs_FACE), CountOf(body, TopAbs_FACE) + c.pieces);
    // Every face of the body is found in the split one, as itself, rebuilt or in pieces that
    // cover its area; no face of the split comes from nowhere.
    TopTools_IndexedMapOfShape faces, reached;
    TopExp::MapShapes(body, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        double area = 0.0;
        for (const TopoDS_Shape& image : ImagesOf(history, faces(i))) {
            ASSERT_TRUE(ContainsSubShape(split, image));
            reached.Add(image);
            area += AreaOf(image);
        }
        EXPECT_NEAR(area, AreaOf(faces(i)), 1e-9 * AreaOf(faces(i)));
    }
    EXPECT_EQ(reached.Extent(), CountOf(split, TopAbs_FACE));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrowdedFaces,
    testing::Values(
        // 6 x 6 holes on a grid: top and bottom each cut once either way, into 4 cells of 9
        // holes.
        CrowdedCase{"HolePlate6x6", [] { return HolePlate(6, 60.0, 5.0, 1.0); }, 6},
        // 3 x 3 holes are few: nothing to split.
        CrowdedCase{"HolePlate3x3", [] { return HolePlate(3, 30.0, 5.0, 1.0); }, 0},
        CrowdedCase{"BlendedBlock", [] { return BlendedBlock(2.0); }, 0}),
    [](const testing::TestParamInfo<CrowdedCase>& info) { return info.param.name; });

}  // namespace
