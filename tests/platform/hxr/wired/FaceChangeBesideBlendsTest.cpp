// Planar faces of parts designed elsewhere moved out with the blends that roll on them made again,
// as a drag asks the add-on: the blends the kernel finds dependent on the face, its chains of
// equal radius with their corner patches, are named for re-blending beside the face's offset.
// Each part below shows one way blends are laid out that the add-on must recognise as the
// kernel does; a move it applies leaves a valid body that grew, one it cannot make is refused.
#include "WiredTestBase.h"
#include "hxr_test.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/ReportedReasonValue.h"
#include "tests/platform/hxr/wired/DependentBlends.h"

#include <BRepCheck_Analyzer.hxx>

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

struct BlendLayout {
    const char* part;             // a sample part's name, as the tests print it
    const char* why;              // what its blends show
    int code;                     // what moving each of its planes beside blends comes to
    std::vector<int> faces = {};  // only these planes, by tag, when given
    // The reason a refusal gives, when it matters which.
    hxr::engine::Reason reason = hxr::engine::Reason::ReasonNone;
    bool heals = true;  // whether a move may heal the blends' gap over the body
};

using hxr::testing::DependentBlends;

class FaceChangeBesideBlendsTest : public WiredTest {
protected:
    // The first face of the body with more than one blend dependent on it, and those blends.
    static bool FaceBesideBlends(int body, int& face, std::vector<int>& blends)
    {
        for (int candidate : Faces(body)) {
            blends = DependentBlends(candidate);
            if (blends.size() > 1) {
                face = candidate;
                return true;
            }
        }
        return false;
    }
};

TEST_F(FaceChangeBesideBlendsTest, FaceMovesAndItsBlendsAreMadeAgain)
{
    const BlendLayout layouts[] = {
        {"MODERN_Refrigerator_1_opened_0", "a plane ringed by blends is what they run along",
         HXR_ERROR_none},
        {"MODERN_Chair_1_0", "a plane ringed by blends with spheres in its corners",
         HXR_ERROR_none},
        {"Axis_of_bearing_1",
         "an annulus between two ring blends, which turn it over when taken off", HXR_ERROR_none},
        {"Motor_c_2", "blends that run on smoothly into free-form faces which stay",
         HXR_ERROR_not_a_blend},
        {"MODERN_Refrigerator_1_opened_2",
         "the blend round a face's foot rolls on the blends of rounded corners; taking them off "
         "by healing would give two faces of one plane one image, which is known before any "
         "healing, so they are offset with the face instead",
         HXR_ERROR_none,
         {3, 10, 12},
         hxr::engine::Reason::ReasonNone,
         false},
    };
    const std::string report = "/tmp/qel-beside-blends-" + std::to_string(getpid()) + ".xml";
    for (const BlendLayout& layout : layouts) {
        SCOPED_TRACE(std::string(layout.part) + ": " + layout.why);
        brennik::test::RestartSession();
        const int body = brennik::testing::LoadSamplePartNamed(layout.part);
        ASSERT_NE(body, 0);
        int partition = 0, mark = 0;
        BQ_ENTITY_ask_partition(body, &partition);
        BQ_PARTITION_make_pmark(partition, &mark);
        const double before = Volume(body);
        const double step = 1e-2 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
        int moved = 0;
        for (int face : Faces(body)) {
            const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
            if (BRepAdaptor_Surface(shape).GetType() != GeomAbs_Plane ||
                (!layout.faces.empty() &&
                 std::find(layout.faces.begin(), layout.faces.end(), face) == layout.faces.end()))
                continue;
            const std::vector<int> blends = DependentBlends(face);
            if (blends.empty())
                continue;
            SCOPED_TRACE("face " + std::to_string(face));
            const HXR_DEBUG_report_start_o_s start{1, true};
            HXR_DEBUG_report_start(report.c_str(), &start);
            const int healings = hxr::test::HealingsMadeHere();
            const int code = MoveBesideBlends(face, blends, step);
            if (!layout.heals) {
                EXPECT_EQ(hxr::test::HealingsMadeHere(), healings);
            }
            const HXR_DEBUG_report_stop_o_s stop{1};
            HXR_DEBUG_report_stop(&stop);
            EXPECT_EQ(code, layout.code);
            if (layout.reason != hxr::engine::Reason::ReasonNone) {
                EXPECT_EQ(hxr::testing::ReportedReasonOf(report), layout.reason);
            }
            if (code != HXR_ERROR_none)
                continue;
            EXPECT_TRUE(BRepCheck_Analyzer(brennik::store::ShapeOf(body)).IsValid());
            EXPECT_GT(Volume(body), before);
            ++moved;
            BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(moved > 0, layout.code == HXR_ERROR_none);
    }
    std::remove(report.c_str());
}

// A move refused because a blend named for making again runs on smoothly, across its end, into a
// free-form face that stays names that face in the report: its tag, and what it lies on; then each
// way tried, carrying the blends with the face instead among them, with why it failed too. On a
// part of many faces the face is what finds the refusal's place.
TEST_F(FaceChangeBesideBlendsTest, ARefusalNamesTheFaceThatStoppedIt)
{
    const int body = brennik::testing::LoadSamplePartNamed("Motor_c_2");
    ASSERT_NE(body, 0);
    const double step = 1e-2 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
    const std::string report = "/tmp/qel-stopped-at-" + std::to_string(getpid()) + ".xml";
    const std::vector<int> all = Faces(body);
    int refused = 0;
    for (int face : all) {
        const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
        const std::vector<int> blends = DependentBlends(face);
        if (BRepAdaptor_Surface(shape).GetType() != GeomAbs_Plane || blends.empty())
            continue;
        SCOPED_TRACE("face " + std::to_string(face));
        const HXR_DEBUG_report_start_o_s start{1, true};
        HXR_DEBUG_report_start(report.c_str(), &start);
        const int code = MoveBesideBlends(face, blends, step);
        const HXR_DEBUG_report_stop_o_s stop{1};
        HXR_DEBUG_report_stop(&stop);
        if (code == HXR_ERROR_none)
            continue;
        ++refused;
        EXPECT_EQ(code, HXR_ERROR_not_a_blend);
        // Why the blends could not be made again, then each way tried with why it failed, the
        // change as asked first.
        const std::string reason = hxr::testing::ReportedReason(report);
        std::vector<hxr::engine::Reason> reasons;
        for (const std::string& name : hxr::testing::ReasonNames(hxr::testing::ReportedWhy(report)))
            reasons.push_back(hxr::engine::ReasonNamed(name));
        ASSERT_GE(reasons.size(), 3u) << reason;
        EXPECT_EQ(reasons[0], hxr::engine::Reason::ReasonWaysTried) << reason;
        EXPECT_EQ(reasons[1], hxr::engine::Reason::ReasonBlendRunsOnInto) << reason;
        EXPECT_EQ(reasons[2], hxr::engine::Reason::ReasonTriedAsAsked) << reason;
        EXPECT_NE(std::find(reasons.begin(), reasons.end(),
                            hxr::engine::Reason::ReasonTriedCarriedByMotion),
                  reasons.end())
            << reason;
        // The face named is one of the body's, none of those the move named, a spline face
        // that meets one of the blends along an edge.
        const int stopped = hxr::testing::ReportedFace(report);
        ASSERT_NE(std::find(all.begin(), all.end(), stopped), all.end()) << stopped;
        EXPECT_NE(stopped, face);
        EXPECT_EQ(std::find(blends.begin(), blends.end(), stopped), blends.end());
        const TopoDS_Shape runsInto = brennik::store::ShapeOf(stopped);
        EXPECT_EQ(BRepAdaptor_Surface(TopoDS::Face(runsInto)).GetType(), GeomAbs_BSplineSurface);
        bool meets = false;
        for (int blend : blends) {
            for (TopExp_Explorer e(brennik::store::ShapeOf(blend), TopAbs_EDGE); e.More(); e.Next())
                for (TopExp_Explorer o(runsInto, TopAbs_EDGE); o.More() && !meets; o.Next())
                    meets = o.Current().IsSame(e.Current());
        }
        EXPECT_TRUE(meets);
    }
    EXPECT_GT(refused, 0);
    std::remove(report.c_str());
}

// A drag's later step that makes the same blends of the same body again as a step refused before
// any face was changed fails so again, whatever its distance: the report marks its refusal as the
// earlier step's handed back, with the same code. Once the edit's steps end, the drag is let go,
// and a step after that makes the change again.
TEST_F(FaceChangeBesideBlendsTest, ARefusalHandedBackToALaterStepIsReportedAsReplayed)
{
    const int body = brennik::testing::LoadSamplePartNamed("Motor_c_2");
    ASSERT_NE(body, 0);
    const double step = 1e-2 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
    const std::string report = "/tmp/qel-replayed-" + std::to_string(getpid()) + ".xml";
    const auto reported = [&](int face, const std::vector<int>& blends, double distance,
                              bool& replayed) {
        const HXR_DEBUG_report_start_o_s start{1, true};
        HXR_DEBUG_report_start(report.c_str(), &start);
        const int code = MoveBesideBlends(face, blends, distance);
        const HXR_DEBUG_report_stop_o_s stop{1};
        HXR_DEBUG_report_stop(&stop);
        replayed = hxr::testing::ReportedReplayed(report);
        return code;
    };
    HXR_SESSION_end_steps();
    int face = 0, first = HXR_ERROR_none;
    std::vector<int> blends;
    bool replayed = false;
    for (int candidate : Faces(body)) {
        blends = DependentBlends(candidate);
        if (BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(candidate))).GetType() !=
                GeomAbs_Plane ||
            blends.empty())
            continue;
        first = reported(candidate, blends, step, replayed);
        if (first != HXR_ERROR_none) {
            face = candidate;
            break;
        }
    }
    ASSERT_NE(face, 0) << "no move beside blends is refused";
    EXPECT_FALSE(replayed);
    EXPECT_EQ(hxr::test::DragsUnderWay(), 1);
    EXPECT_EQ(reported(face, blends, 2.0 * step, replayed), first);
    EXPECT_TRUE(replayed);
    const std::vector<std::string> names =
        hxr::testing::ReasonNames(hxr::testing::ReportedWhy(report));
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return hxr::engine::ReasonNamed(name) == hxr::engine::Reason::ReasonTriedAsAskedEarlier;
    })) << hxr::testing::ReportedReason(report);

    HXR_SESSION_end_steps();
    EXPECT_EQ(hxr::test::DragsUnderWay(), 0);
    EXPECT_EQ(reported(face, blends, 2.0 * step, replayed), first);
    EXPECT_FALSE(replayed);
    HXR_SESSION_end_steps();
    std::remove(report.c_str());
}

// A drag's steps move the face from the body it started from again and again, removing the same
// blends each time, which the add-on does once and keeps: each step comes out as the first did
// from that body, and a step of another length moves the face by that length, whatever the kept
// removal served before.
TEST_F(FaceChangeBesideBlendsTest, StepsFromOneStartComeOutAsTheFirstDid)
{
    const int body = brennik::build::BlockWithBlendChain(2.0);
    int face = 0;
    std::vector<int> blends;
    ASSERT_TRUE(FaceBesideBlends(body, face, blends));
    int partition = 0, mark = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    BQ_PARTITION_make_pmark(partition, &mark);
    const double before = Volume(body);
    std::vector<double> grown;
    for (double step : {0.5, 0.5, 1.0}) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(MoveBesideBlends(face, blends, step), HXR_ERROR_none);
        EXPECT_TRUE(BRepCheck_Analyzer(brennik::store::ShapeOf(body)).IsValid());
        grown.push_back(Volume(body) - before);
        BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_GT(grown[0], 0.0);
    EXPECT_NEAR(grown[1], grown[0], 1e-9);
    EXPECT_GT(grown[2], 1.5 * grown[0]);
}

// A step takes what the steps before it from the same start found (the blends taken off, the
// faces judged and found valid, the volume of the last result): it must come out as the same
// step made first on a fresh copy of the body, whether it grows the body, shrinks it, leaves it
// thin or goes past its opposite face.
TEST_F(FaceChangeBesideBlendsTest, AStepAfterOthersComesOutAsOnAFreshBody)
{
    for (double step : {0.5, -0.5, -26.0, -35.0}) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int fresh = brennik::build::BlockWithBlendChain(2.0);
        int face = 0;
        std::vector<int> blends;
        ASSERT_TRUE(FaceBesideBlends(fresh, face, blends));
        const int first = MoveBesideBlends(face, blends, step);
        const double freshVolume = Volume(fresh);

        const int body = brennik::build::BlockWithBlendChain(2.0);
        ASSERT_TRUE(FaceBesideBlends(body, face, blends));
        int partition = 0, mark = 0;
        BQ_ENTITY_ask_partition(body, &partition);
        BQ_PARTITION_make_pmark(partition, &mark);
        for (double before : {1.0, -1.0}) {
            ASSERT_EQ(MoveBesideBlends(face, blends, before), HXR_ERROR_none);
            BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(MoveBesideBlends(face, blends, step), first);
        if (first == HXR_ERROR_none) {
            EXPECT_NEAR(Volume(body), freshVolume, 1e-9);
        }
        BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace
