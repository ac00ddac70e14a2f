// Planes moved between walls that lie on B-spline surfaces, as parts from other systems hold even
// a prism's flat sides: the walls are extended, met again and re-trimmed as planes and cylinders
// are, wherever the geometry library's offset of the plane alone makes a valid solid. Each fixture
// is the smallest solid that shows one way such walls are laid out.
#include "WiredTestBase.h"
#include "tests/platform/hxr/LibraryReference.h"
#include "tests/platform/hxr/ReportedReason.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

struct SplineWallDrag {
    const char* name;
    int (*make)();
    gp_Dir normal;  // of the plane moved, outward
    gp_Pnt point;   // on it
    double distance;
    bool byOffset;  // else moved by a translation along the normal, as a drag moves it
};

void PrintTo(const SplineWallDrag& c, std::ostream* os) { *os << c.name; }

class FaceChangeBesideSplinesTest : public WiredTest,
                                    public ::testing::WithParamInterface<SplineWallDrag> {
protected:
    int Change(int face, const SplineWallDrag& c)
    {
        HXR_FACE_change_s change{};
        if (c.byOffset) {
            change.change = HXR_CHANGE_offset;
            change.offset = c.distance;
        } else {
            change.change = HXR_CHANGE_transform;
            change.transform = Translation(c.normal.X() * c.distance, c.normal.Y() * c.distance,
                                           c.normal.Z() * c.distance);
        }
        const int index = 0;
        HXR_FACE_change_o_s options{};
        options.version = 1;
        return HXR_FACE_change(1, &face, &index, 1, &change, 1e-6, &options, &m_tracking);
    }
};

int SideBlock() { return brennik::build::SplineSidedBlock(10.0, 20.0, 30.0); }
int ThinSideBlock() { return brennik::build::SplineSidedBlock(40.0, 30.0, 2.0); }
int Plate() { return brennik::build::SplineWalledPlate(); }
int Prism() { return brennik::build::SplineWalledPrism(); }

TEST_P(FaceChangeBesideSplinesTest, ThePlaneMovesAndItsSplineWallsFollow)
{
    const SplineWallDrag& c = GetParam();
    const int body = c.make();
    ASSERT_NE(body, 0);
    ASSERT_TRUE(hxr::reference::ValidSolid(body));
    const int face = FaceAt(body, c.normal, c.point);
    ASSERT_NE(face, 0);
    const double before =
        hxr::engine::fixtures::PlaneOffset(TopoDS::Face(brennik::store::ShapeOf(face)));
    const hxr::reference::LibraryOutcome library =
        hxr::reference::OffsetFace(body, face, c.distance);
    ASSERT_TRUE(library.valid) << "the library's offset of the plane alone makes no valid solid";
    const double volume = hxr::reference::FineVolume(body), area = Area(face);

    const std::string report = "/tmp/qel-beside-splines-" + std::to_string(getpid()) + ".xml";
    const HXR_DEBUG_report_start_o_s start{1, true};
    HXR_DEBUG_report_start(report.c_str(), &start);
    const int code = Change(face, c);
    const HXR_DEBUG_report_stop_o_s stop{1};
    HXR_DEBUG_report_stop(&stop);
    const std::string reason = hxr::testing::ReportedReason(report);
    std::remove(report.c_str());
    ASSERT_EQ(code, HXR_ERROR_none) << reason;

    EXPECT_NEAR(hxr::engine::fixtures::PlaneOffset(TopoDS::Face(brennik::store::ShapeOf(face))),
                before + c.distance, 1e-9);
    EXPECT_TRUE(hxr::reference::PassesFullCheck(body));
    // Every wall stands square to the plane: the body grows by the plane's area times the move.
    EXPECT_NEAR(hxr::reference::FineVolume(body), volume + area * c.distance, 1e-6 * volume);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaceChangeBesideSplinesTest,
    ::testing::Values(
        // The sides' surfaces end where the sides do: a top moved up needs them extended.
        SplineWallDrag{"BlockTopUp", SideBlock, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30), 0.3, false},
        SplineWallDrag{"BlockTopDown", SideBlock, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30), -0.3, false},
        SplineWallDrag{"BlockBottomOut", SideBlock, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0), 0.3, true},
        SplineWallDrag{"ThinBlockTopUp", ThinSideBlock, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2), 0.02,
                       false},
        // Walls that meet one another tangentially, and one periodic wall closing along a seam:
        // a plane moved in along them is met inside their surfaces, which stay as they are.
        SplineWallDrag{"PlateTopDown", Plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4), -0.3, false},
        SplineWallDrag{"PlateBottomIn", Plate, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0), -0.04, true},
        SplineWallDrag{"PrismTopDown", Prism, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10), -0.1, false},
        SplineWallDrag{"PrismBottomIn", Prism, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0), -0.1, true}),
    [](const ::testing::TestParamInfo<SplineWallDrag>& info) { return info.param.name; });

}  // namespace

namespace {

// Planes moved out past the ends of spline walls that the geometry library's offset cannot follow
// either: walls that run on smoothly into one another, whose edges would have to run on past their
// ends where they touch, and one periodic wall. Each move is refused and the body kept.
class FaceChangePastSplinesTest : public WiredTest {};

TEST_F(FaceChangePastSplinesTest, WallsThatCannotFollowRefuseTheMoveAndTheBodyIsKept)
{
    const struct {
        const char* name;
        int (*make)();
        gp_Pnt top;
        double lift;
    } cases[] = {{"plate", Plate, gp_Pnt(0, 0, 4), 0.3}, {"prism", Prism, gp_Pnt(0, 0, 10), 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        ASSERT_NE(body, 0);
        int face = FaceAt(body, gp_Dir(0, 0, 1), c.top);
        ASSERT_NE(face, 0);
        ASSERT_FALSE(hxr::reference::OffsetFace(body, face, c.lift).valid);
        const Snapshot before = Snap(body);
        HXR_FACE_change_s change{};
        change.change = HXR_CHANGE_transform;
        change.transform = Translation(0.0, 0.0, c.lift);
        const int index = 0;
        HXR_FACE_change_o_s options{};
        options.version = 1;
        EXPECT_NE(HXR_FACE_change(1, &face, &index, 1, &change, 1e-6, &options, &m_tracking),
                  HXR_ERROR_none);
        ExpectUnchanged(body, before);
    }
}

}  // namespace
