// A call whose geometry-library steps run past the call's limit is stopped: it fails with an
// add-on error, the body stays as it was, and the next call, under the body's own limit, works.
// A healing with seconds of its own runs apart, where those seconds stop it, and what it made
// there is the call's without a second healing.
// A step may also stop short of the call's limit, at its own seconds or once its failure is known
// (a healing that could not remove one of its features): it fails with its reason, and the call's
// later steps still run.
#include "WiredTestBase.h"
#include "engine/BlendOps.h"
#include "engine/BodyHollow.h"
#include "engine/CallLimit.h"
#include "engine/FaceChange.h"
#include "engine/FaceDelete.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"
#include "engine/UnstoppableSteps.h"
#include "hxr_test.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/brennik/fixtures/SharedParts.h"
#include "tests/platform/hxr/ReportedReasonValue.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Message_ProgressScope.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>
#include <csignal>

namespace {

// Whether a refusal, or one it stands on, is a step run past the call's limit.
bool RanPastLimit(const hxr::engine::Why& why)
{
    using hxr::engine::Reason;
    for (Reason reason : {Reason::ReasonChangePastLimit, Reason::ReasonCheckPastLimit,
                          Reason::ReasonHollowPastLimit, Reason::ReasonHealingPastLimit,
                          Reason::ReasonStepPastLimit}) {
        if (hxr::engine::Holds(why, reason))
            return true;
    }
    return false;
}

class CallLimitTest : public WiredTest {
protected:
    void TearDown() override
    {
        hxr::test::Reset();
        WiredTest::TearDown();
    }

    // A step that takes no range on `shape`, as the add-on makes it: blending every edge of the
    // shape's first face (or, `allEdges`, of the shape), or joining the faces on one surface.
    // `parts` is what the most such a step is expected to take is counted from.
    static bool MakeStep(const TopoDS_Shape& shape, bool blend, bool allEdges,
                         hxr::engine::UnstoppableProduct& made, hxr::engine::Why& why, int& parts)
    {
        parts = hxr::engine::CountOf(shape, TopAbs_FACE);
        if (!blend) {
            return hxr::engine::UnifyWithinLimit(shape, made, why);
        }
        BRepFilletAPI_MakeFillet fillet(shape);
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(allEdges ? shape : TopExp_Explorer(shape, TopAbs_FACE).Current(),
                          TopAbs_EDGE, edges);
        for (int i = 1; i <= edges.Extent(); ++i)
            fillet.Add(1.0, TopoDS::Edge(edges(i)));
        parts += edges.Extent();
        return hxr::engine::BuildBlendsWithinLimit(fillet, shape, made, why);
    }

    // The body's first face on a surface of the kernel class.
    static int FaceOfClass(int body, int cls)
    {
        for (int face : Faces(body)) {
            int surf = 0, found = 0;
            if (BQ_FACE_ask_surf(face, &surf) == 0 && BQ_ENTITY_ask_class(surf, &found) == 0 &&
                found == cls)
                return face;
        }
        return 0;
    }

    // The planar face of the body that shares no vertex with the given one.
    static int FaceApartFrom(int body, int face)
    {
        TopTools_IndexedMapOfShape near;
        TopExp::MapShapes(brennik::store::ShapeOf(face), TopAbs_VERTEX, near);
        for (int other : Faces(body)) {
            const TopoDS_Shape shape = brennik::store::ShapeOf(other);
            if (BRepAdaptor_Surface(TopoDS::Face(shape)).GetType() != GeomAbs_Plane)
                continue;
            bool apart = true;
            for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More() && apart; v.Next())
                apart = !near.Contains(v.Current());
            if (apart)
                return other;
        }
        return 0;
    }
};

TEST_F(CallLimitTest, AStoppedCallFailsChangesNothingAndTheNextCallWorks)
{
    struct Case {
        const char* name;
        int (*make)();
        std::function<int(int body, HXR_ENTITY_track_r_s* tracking)> call;
    };
    const auto curved = [](int body) { return CurvedFaces(body); };
    const std::vector<Case> cases = {
        // One blend of a chain comes out by the library's defeaturing, not by the local path:
        // its ends meet the other blends along curves.
        {"delete a blend of a chain", [] { return brennik::build::BlockWithBlendChain(2.0); },
         [&](int body, HXR_ENTITY_track_r_s* tracking) {
             const std::vector<int> blends = {curved(body).front()};
             const HXR_FACE_delete_o_s options{1};
             return HXR_FACE_delete(static_cast<int>(blends.size()), blends.data(), &options,
                                    tracking);
         }},
        {"blend radius", [] { return brennik::build::BlockWithBlend(2.0); },
         [&](int body, HXR_ENTITY_track_r_s* tracking) {
             const int blend = curved(body).front();
             const HXR_FACE_change_reblend_o_s reblend{1, 3.0, HXR_REBLEND_default};
             HXR_FACE_change_s change{};
             change.change = HXR_CHANGE_reblend;
             change.options = &reblend;
             const int index = 0;
             HXR_FACE_change_o_s options{};
             options.version = 1;
             return HXR_FACE_change(1, &blend, &index, 1, &change, 1e-6, &options, tracking);
         }},
        // Openings that share an edge are left to the library's thick solid: the walls are
        // not made by moving faces, which is no library step and has no limit to run past.
        {"open hollow", [] { return brennik::build::Block(); },
         [](int body, HXR_ENTITY_track_r_s* tracking) {
             const std::vector<int> faces = Faces(body);
             int openings[2] = {faces[0], faces[2]};
             HXR_BODY_hollow_o_s options{};
             options.version = 1;
             options.n_pierce_faces = 2;
             options.pierce_faces = openings;
             return HXR_BODY_hollow(body, 0.0, 1.0, 1e-6, &options, tracking);
         }},
        {"paste", [] { return brennik::build::Block(); },
         [](int body, HXR_ENTITY_track_r_s* tracking) {
             const int tool = brennik::build::Block(12.0, 2.0, 2.0);
             const HXR_BODY_paste_o_s options{4, HXR_PASTE_add, false, HXR_PASTE_OPTION_default,
                                              HXR_PASTE_no_reblend};
             return HXR_BODY_paste(body, tool, 0, &options, tracking);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        const Snapshot before = Snap(body);
        hxr::test::SetCallLimit(1e-9);
        EXPECT_EQ(c.call(body, &m_tracking), HXR_ERROR_algorithm_failed);
        EXPECT_EQ(m_tracking.n_track_records, 0);
        ExpectUnchanged(body, before);
        hxr::test::SetCallLimit(0.0);
        EXPECT_EQ(c.call(body, &m_tracking), HXR_ERROR_none);
        EXPECT_NE(Volume(body), before.volume);
        HXR_ENTITY_track_r_f(&m_tracking);
    }
}

// Healing the gap of the bottle's first blend runs without end inside one of the library's
// intersections, which never asks whether to stop: the call still ends at its limit, with the
// body as it was, and so does every call after it on that face.
TEST_F(CallLimitTest, AHealingThatWouldNotEndIsStoppedAtTheLimit)
{
    const int body = brennik::testing::LoadSamplePart({"bottle.brep", 0, 71});
    ASSERT_NE(body, 0);
    const int face = Faces(body).front();
    const Snapshot before = Snap(body);
    hxr::test::SetCallLimit(1.0);
    const HXR_FACE_delete_o_s options{1};
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(HXR_FACE_delete(1, &face, &options, &m_tracking), HXR_ERROR_algorithm_failed);
        EXPECT_EQ(m_tracking.n_track_records, 0);
        ExpectUnchanged(body, before);
    }
}

// Steps stopped short of the call's limit: once their failure is known, and at their own seconds.
// Each fails where it stands, and neither takes the call's time from the steps after it.
TEST_F(CallLimitTest, AStepStoppedShortOfTheCallsLimitLeavesTheCallItsTime)
{
    const TopoDS_Shape block = brennik::store::ShapeOf(brennik::build::Block());
    const hxr::engine::CallLimit call;
    bool known = false;
    {
        const hxr::engine::StepStop step(0.0, [&] { return known; });
        Message_ProgressScope scope(hxr::engine::LongStep(block), "known", 1);
        EXPECT_TRUE(scope.More());
        known = true;
        EXPECT_FALSE(scope.More());
    }
    {
        const hxr::engine::StepStop step(1e-6, nullptr);
        while (!step.PastItsSeconds()) {
        }
        Message_ProgressScope scope(hxr::engine::LongStep(block), "own seconds", 1);
        EXPECT_FALSE(scope.More());
    }
    Message_ProgressScope later(hxr::engine::LongStep(block), "later", 1);
    EXPECT_TRUE(later.More());
    EXPECT_FALSE(hxr::engine::PastLimit());
}

// Deleting a block's blend with the face across from it, which the neighbours, all parallel to
// it, cannot close over: the healing leaves that face and stops there. The delete is refused with
// that reason and changes nothing, whether the healing runs in the call (where no helper can be
// started) or apart, as a one-shot's healing is, beside plain surfaces or beside a blend on a
// general surface (a B-spline), whose answer then stands without a second run.
TEST_F(CallLimitTest, AHealingThatLeavesAFaceStopsThereAndIsRefused)
{
    const std::string report = "/tmp/qel-call-limit-" + std::to_string(getpid()) + ".xml";
    struct Case {
        const char* name;
        int (*make)();
        bool general;
        bool apart;
    };
    const auto plain = [] { return brennik::build::BlockWithBlend(2.0); };
    const auto general = [] { return brennik::build::BlockWithBlendSurface(2.0); };
    for (const Case& c : {Case{"in the call", plain, false, false},
                          Case{"apart beside plain surfaces", plain, false, true},
                          Case{"apart beside a general surface", general, true, true}}) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        ASSERT_NE(body, 0);
        const int blend = NonPlanarFaces(body).front();
        EXPECT_EQ(hxr::engine::OnGeneralSurface(brennik::store::ShapeOf(blend)), c.general);
        const int faces[2] = {FaceApartFrom(body, blend), blend};
        ASSERT_NE(faces[0], 0);
        const Snapshot before = Snap(body);
        const int madeHere = hxr::test::HealingsMadeHere();
        if (!c.apart)
            hxr::test::SetStepsHelper("");
        const HXR_DEBUG_report_start_o_s start{1, true};
        HXR_DEBUG_report_start(report.c_str(), &start);
        const HXR_FACE_delete_o_s options{1};
        EXPECT_EQ(HXR_FACE_delete(2, faces, &options, &m_tracking), HXR_ERROR_unsupported);
        const HXR_DEBUG_report_stop_o_s stop{1};
        HXR_DEBUG_report_stop(&stop);
        hxr::test::SetStepsHelper(nullptr);
        EXPECT_EQ(hxr::testing::ReportedReasonOf(report),
                  hxr::engine::Reason::ReasonFaceNotHealedOver);
        EXPECT_EQ(m_tracking.n_track_records, 0);
        ExpectUnchanged(body, before);
        EXPECT_EQ(hxr::test::HealingsMadeHere() == madeHere, c.apart);
    }
    std::remove(report.c_str());
}

// A removal asked again of the same body with the same faces is not healed again: one whose
// healing left a face in place is refused again (the library would leave that face again), one
// healed gives its shape again, each also after the other was asked in between. Another removal
// from that body, and the same removal from another body, are still healed.
TEST_F(CallLimitTest, ARemovalAskedAgainOfItsBodyIsNotHealedAgain)
{
    const auto removal = [](const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                            int healings) {
        const int madeHere = hxr::test::HealingsMadeHere();
        TopoDS_Shape shape;
        BRepTools_History history;
        hxr::engine::Why why;
        const int error = hxr::engine::RemoveFaces(body, faces, shape, history, why, false);
        EXPECT_EQ(hxr::test::HealingsMadeHere() - madeHere, healings);
        EXPECT_EQ(shape.IsNull(), error != hxr::engine::ErrorNone);
        return error == hxr::engine::ErrorNone ? hxr::engine::Reason::ReasonNone : why.reason;
    };
    std::vector<TopoDS_Shape> bodies, blends, refused;
    for (int copy = 0; copy < 2; ++copy) {
        const int body = brennik::build::BlockWithBlend(2.0);
        ASSERT_NE(body, 0);
        const int blend = NonPlanarFaces(body).front();
        bodies.push_back(brennik::store::ShapeOf(body));
        blends.push_back(brennik::store::ShapeOf(blend));
        refused.push_back(brennik::store::ShapeOf(FaceApartFrom(body, blend)));
    }
    const hxr::engine::Reason leftInPlace = hxr::engine::Reason::ReasonFaceNotHealedOver;
    const hxr::engine::Reason healed = hxr::engine::Reason::ReasonNone;
    EXPECT_EQ(removal(bodies[0], {refused[0], blends[0]}, 1), leftInPlace);
    EXPECT_EQ(removal(bodies[0], {refused[0], blends[0]}, 0), leftInPlace);
    EXPECT_EQ(removal(bodies[0], {blends[0]}, 1), healed);
    EXPECT_EQ(removal(bodies[0], {refused[0], blends[0]}, 0), leftInPlace);
    EXPECT_EQ(removal(bodies[0], {blends[0]}, 0), healed);
    EXPECT_EQ(removal(bodies[1], {refused[1], blends[1]}, 1), leftInPlace);
}

// A healing made apart (here beside general surfaces) is carried back: the call makes no second
// healing, and the healed body is valid and placed by the body's own locations, as a part read
// from a file often is (a turn after a move: their order counts), with the history of its faces.
TEST_F(CallLimitTest, AHealingMadeApartIsCarriedBackAndNotMadeAgain)
{
    gp_Trsf move, turn;
    move.SetTranslation(gp_Vec(3.0, -2.0, 5.0));
    turn.SetRotation(gp_Ax1(gp_Pnt(1.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0)), 0.5);
    // A 10 x 20 x 30 block with one blended edge, every face on a general surface.
    const TopoDS_Shape body =
        BRepBuilderAPI_NurbsConvert(brennik::store::ShapeOf(brennik::build::BlockWithBlend(2.0)),
                                    true)
            .Shape()
            .Moved(TopLoc_Location(move))
            .Moved(TopLoc_Location(turn));
    // The blend is the smallest face.
    std::vector<TopoDS_Shape> blend;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next())
        if (blend.empty() || hxr::engine::AreaOf(f.Current()) < hxr::engine::AreaOf(blend[0]))
            blend = {f.Current()};
    const int madeHere = hxr::test::HealingsMadeHere();
    hxr::engine::Why why;
    TopoDS_Shape healed;
    BRepTools_History history;
    {
        const hxr::engine::CallLimit call;
        ASSERT_EQ(hxr::engine::RemoveFacesByHealing(body, blend, healed, history, why, 30.0),
                  hxr::engine::ErrorNone)
            << why;
    }
    EXPECT_EQ(hxr::test::HealingsMadeHere(), madeHere);
    EXPECT_TRUE(BRepCheck_Analyzer(healed).IsValid());
    EXPECT_NEAR(hxr::engine::VolumeOf(healed), 6000.0, 1e-6);
    // The blend's two supports grow over its gap.
    TopTools_IndexedMapOfShape bodyFaces, healedFaces;
    TopExp::MapShapes(body, TopAbs_FACE, bodyFaces);
    TopExp::MapShapes(healed, TopAbs_FACE, healedFaces);
    EXPECT_EQ(healedFaces.Extent(), 6);
    EXPECT_TRUE(history.IsRemoved(blend[0]));
    int grown = 0;
    for (int i = 1; i <= bodyFaces.Extent(); ++i) {
        const std::vector<TopoDS_Shape> images = hxr::engine::ImagesOf(history, bodyFaces(i));
        grown += images.size() == 1 && healedFaces.Contains(images.front()) &&
                 hxr::engine::AreaOf(images.front()) > hxr::engine::AreaOf(bodyFaces(i)) + 1.0;
    }
    EXPECT_EQ(grown, 2);
}

// A helper process killed in the middle of a step (from outside, or dead of a fault) ends the
// call with its code and the body as it was; the next call's step is made by a new helper.
TEST_F(CallLimitTest, AHelperKilledInAStepEndsTheCallAndANewOneServesTheNext)
{
    const int body = brennik::build::BlockWithBlendSurface(2.0);
    const int blend = FaceOfClass(body, BQ_CLASS_blendsf);
    ASSERT_NE(blend, 0);
    const double volume = brennik::build::Volume(body);
    const int madeHere = hxr::test::HealingsMadeHere();
    hxr::test::StallStepsApart(true);
    int killed = 0;
    std::thread killer([&killed] {
        for (int wait = 0; wait < 120000 && killed == 0; ++wait) {
            killed = hxr::test::BusyStepsHelper();
            usleep(1000);
        }
        if (killed != 0)
            kill(killed, SIGKILL);
    });
    HXR_FACE_delete_o_s options{1};
    EXPECT_EQ(HXR_FACE_delete(1, &blend, &options, &m_tracking), HXR_ERROR_algorithm_failed);
    killer.join();
    hxr::test::StallStepsApart(false);
    EXPECT_NE(killed, 0);
    EXPECT_NEAR(brennik::build::Volume(body), volume, 1e-9);
    EXPECT_EQ(hxr::test::HealingsMadeHere(), madeHere);

    const double apart = hxr::test::SecondsSpentApart();
    ASSERT_EQ(HXR_FACE_delete(1, &blend, &options, &m_tracking), HXR_ERROR_none);
    EXPECT_NEAR(brennik::build::Volume(body), 6000.0, 1e-6);
    EXPECT_EQ(hxr::test::HealingsMadeHere(), madeHere);
    EXPECT_GT(hxr::test::SecondsSpentApart(), apart);
}

// Where no helper can be started, a step that would be made apart is made in the calling
// process, with the same result.
TEST_F(CallLimitTest, WithoutAHelperTheStepIsMadeHere)
{
    // Of a radius of its own: a removal known from an earlier test is not made again.
    const int body = brennik::build::BlockWithBlendSurface(2.5);
    const int blend = FaceOfClass(body, BQ_CLASS_blendsf);
    const int madeHere = hxr::test::HealingsMadeHere();
    const double apart = hxr::test::SecondsSpentApart();
    hxr::test::SetStepsHelper("/nonexistent/brennik-steps");
    HXR_FACE_delete_o_s options{1};
    EXPECT_EQ(HXR_FACE_delete(1, &blend, &options, &m_tracking), HXR_ERROR_none);
    hxr::test::SetStepsHelper(nullptr);
    EXPECT_NEAR(brennik::build::Volume(body), 6000.0, 1e-6);
    EXPECT_EQ(hxr::test::HealingsMadeHere(), madeHere + 1);
    EXPECT_EQ(hxr::test::SecondsSpentApart(), apart);
}

// A healing made apart that would not end is killed there: at its own seconds, after which the
// call goes on, or at the call's limit, which ends the call. Neither is made again here.
TEST_F(CallLimitTest, AHealingThatStallsApartIsStoppedAtItsSecondsOrTheCallsLimit)
{
    const TopoDS_Shape body = brennik::store::ShapeOf(brennik::build::BlockWithBlendChain(2.0));
    std::vector<TopoDS_Shape> blends;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() != GeomAbs_Plane)
            blends.push_back(f.Current());
    struct Case {
        const char* name;
        double callLimit, ownSeconds;
        hxr::engine::Why reason;
        bool callStopped;
    };
    for (const Case& c :
         {Case{"its own seconds", 0.0, 0.3,
               hxr::engine::Why(hxr::engine::Reason::ReasonHealingPastItsTime, {"0.30"}), false},
          Case{"the call's limit", 0.3, 0.0, hxr::engine::Reason::ReasonHealingPastLimit, true}}) {
        SCOPED_TRACE(c.name);
        hxr::test::SetCallLimit(c.callLimit);
        hxr::test::StallStepsApart(true);
        const int madeHere = hxr::test::HealingsMadeHere();
        const hxr::engine::CallLimit call;
        hxr::engine::Why why;
        TopoDS_Shape healed;
        BRepTools_History history;
        EXPECT_EQ(
            hxr::engine::RemoveFacesByHealing(body, blends, healed, history, why, c.ownSeconds),
            hxr::engine::ErrorAlgorithmFailed);
        EXPECT_EQ(why, c.reason);
        EXPECT_TRUE(healed.IsNull());
        EXPECT_EQ(hxr::engine::PastLimit(), c.callStopped);
        EXPECT_EQ(hxr::test::HealingsMadeHere(), madeHere);
        hxr::test::Reset();
    }
}

}  // namespace

namespace {

// A blending or a joining of faces made apart, as one beside general surfaces is, is carried back
// with its history: the call makes it no second time, and what it made, entity by entity through
// its history, is what the same step makes here. One on plain surfaces with the call's time left
// is made here.
TEST_F(CallLimitTest, AStepTakingNoRangeMadeApartIsCarriedBackAsMadeHere)
{
    const TopoDS_Shape box = hxr::engine::fixtures::Box(10, 20, 30);
    // The block with a B-spline blend beside a block that shares four of its planes, whose faces
    // on them come out split in two.
    const TopoDS_Shape pair =
        BRepAlgoAPI_Fuse(brennik::store::ShapeOf(brennik::build::BlockWithBlendSurface(2.0)),
                         hxr::engine::fixtures::Box(10, 20, 30, gp_Pnt(-10, 0, 0)))
            .Shape();
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool blend;
        bool apart;
    };
    for (const Case& c : {Case{"blends beside general surfaces",
                               BRepBuilderAPI_NurbsConvert(box, true).Shape(), true, true},
                          Case{"faces joined beside a general surface", pair, false, true},
                          Case{"blends on plain surfaces with time left", box, true, false}}) {
        SCOPED_TRACE(c.name);
        hxr::engine::UnstoppableProduct here, inCall;
        hxr::engine::Why why;
        int parts = 0;
        ASSERT_TRUE(MakeStep(c.shape, c.blend, false, here, why, parts));
        ASSERT_FALSE(here.shape.IsNull());
        const int madeHere = hxr::test::UnstoppableStepsMadeHere();
        {
            const hxr::engine::CallLimit call;
            ASSERT_TRUE(MakeStep(c.shape, c.blend, false, inCall, why, parts)) << why;
            EXPECT_FALSE(hxr::engine::PastLimit());
        }
        EXPECT_EQ(hxr::test::UnstoppableStepsMadeHere(), madeHere + (c.apart ? 0 : 1));
        ASSERT_FALSE(inCall.shape.IsNull());
        EXPECT_TRUE(BRepCheck_Analyzer(inCall.shape).IsValid());
        EXPECT_NEAR(hxr::engine::VolumeOf(inCall.shape), hxr::engine::VolumeOf(here.shape), 1e-6);
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
            EXPECT_EQ(hxr::engine::CountOf(inCall.shape, type),
                      hxr::engine::CountOf(here.shape, type));
        TopTools_IndexedMapOfShape sources, made;
        TopExp::MapShapes(c.shape, sources);
        TopExp::MapShapes(inCall.shape, made);
        int changed = 0;
        for (int i = 1; i <= sources.Extent(); ++i) {
            const TopoDS_Shape& source = sources(i);
            if (!BRepTools_History::IsSupportedType(source))
                continue;
            EXPECT_EQ(inCall.history.IsRemoved(source), here.history.IsRemoved(source));
            for (const auto& images :
                 {std::pair{&inCall.history.Modified(source), &here.history.Modified(source)},
                  std::pair{&inCall.history.Generated(source), &here.history.Generated(source)}}) {
                ASSERT_EQ(images.first->Extent(), images.second->Extent());
                changed += images.first->Extent();
                double area[2] = {0.0, 0.0};
                for (TopTools_ListOfShape::Iterator it(*images.first); it.More(); it.Next()) {
                    EXPECT_TRUE(made.Contains(it.Value()) || it.Value().ShapeType() != TopAbs_FACE);
                    area[0] += hxr::engine::AreaOf(it.Value());
                }
                for (TopTools_ListOfShape::Iterator it(*images.second); it.More(); it.Next())
                    area[1] += hxr::engine::AreaOf(it.Value());
                EXPECT_NEAR(area[0], area[1], 1e-6);
            }
        }
        EXPECT_GT(changed, 0);
    }
}

// A blending or a joining of faces on plain surfaces started early in a call, where the time the
// call has left cannot hold the most it is expected to take, is made apart, where it is stopped at
// the limit: it is not made here, nothing comes back and the call ends. On a loaded machine the
// call's millisecond can be spent before the step begins; it is then not started at all, which
// ends the call alike.
TEST_F(CallLimitTest, APlainSurfaceStepTheCallsTimeLeftCannotHoldIsStoppedApart)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool blend;
        const char* step;
    };
    for (const Case& c : {Case{"every edge of a block blended",
                               hxr::engine::fixtures::Box(10, 20, 30), true, "the blending"},
                          Case{"faces of a plate of holes joined",
                               hxr::engine::fixtures::HolePlate(12, 120.0, 5.0, 2.0), false,
                               "joining faces on one surface"}}) {
        SCOPED_TRACE(c.name);
        hxr::test::SetCallLimit(1e-3);
        const int madeHere = hxr::test::UnstoppableStepsMadeHere();
        hxr::engine::UnstoppableProduct made;
        hxr::engine::Why why;
        int parts = 0;
        {
            const hxr::engine::CallLimit call;
            EXPECT_FALSE(MakeStep(c.shape, c.blend, true, made, why, parts));
            EXPECT_TRUE(hxr::engine::PastLimit());
        }
        hxr::test::Reset();
        const std::vector<std::string> step{c.step};
        EXPECT_TRUE(why == hxr::engine::Why(hxr::engine::Reason::ReasonStepPastLimit, step) ||
                    why == hxr::engine::Why(hxr::engine::Reason::ReasonStepNotStarted, step))
            << why;
        EXPECT_TRUE(made.shape.IsNull());
        EXPECT_EQ(hxr::test::UnstoppableStepsMadeHere(), madeHere);
    }
}

}  // namespace

namespace {

// The hollows a call makes, each by another of its paths: a void joined as an inner shell, a
// wall that grows outwards as well (the body offset and a cavity cut from it), walls open at two
// faces that share an edge (the library's thick solid), and a local hollow refused (both ends
// kept solid, which leaves nothing to hollow).
struct HollowCase {
    const char* name;
    TopoDS_Shape shape;
    hxr::engine::HollowOptions options;
};

std::vector<HollowCase> HollowCases()
{
    using hxr::engine::HollowOptions;
    using hxr::engine::LocalFaces;
    const TopoDS_Shape box = hxr::engine::fixtures::Box(10, 20, 30);
    const TopoDS_Shape prism = hxr::engine::fixtures::LPrism();
    const auto faceAlong = [](const TopoDS_Shape& shape, const gp_Dir& normal) {
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            gp_Pnt point;
            gp_Dir outward;
            if (hxr::engine::MiddleOfFace(TopoDS::Face(f.Current()), point, outward) &&
                outward.IsEqual(normal, 1e-9))
                return f.Current();
        }
        return TopoDS_Shape();
    };
    HollowOptions closed;
    closed.inward = 1.0;
    HollowOptions grown = closed;
    grown.outward = 0.5;
    HollowOptions open = closed;
    open.pierceFaces = {faceAlong(box, gp_Dir(0, 0, 1)), faceAlong(box, gp_Dir(1, 0, 0))};
    HollowOptions excluded = closed;
    excluded.localType = LocalFaces::Exclude;
    excluded.localFaces = {faceAlong(box, gp_Dir(1, 0, 0)), faceAlong(box, gp_Dir(-1, 0, 0))};
    return {{"a void joined inside", prism, closed},
            {"a wall grown outwards too", box, grown},
            {"walls open at two faces", box, open},
            {"a local hollow refused", box, excluded}};
}

// A hollow made in a call is made apart, in a helper process, and carried back: the same outcome
// as made outside any call (the same refusal, or a valid body of the same volume and faces with
// the same fates of the body's faces and the same walls), its unchanged faces the body's own.
TEST_F(CallLimitTest, AHollowMadeApartIsCarriedBackAsMadeHere)
{
    for (const HollowCase& c : HollowCases()) {
        SCOPED_TRACE(c.name);
        const hxr::engine::Result here = hxr::engine::HollowBody(c.shape, c.options);
        const double apart = hxr::test::SecondsSpentApart();
        hxr::engine::Result inCall;
        {
            const hxr::engine::CallLimit call;
            inCall = hxr::engine::HollowBody(c.shape, c.options);
        }
        EXPECT_GT(hxr::test::SecondsSpentApart(), apart);
        ASSERT_EQ(inCall.ok, here.ok) << inCall.detail;
        EXPECT_EQ(inCall.error, here.error);
        EXPECT_EQ(inCall.why, here.why);
        if (!here.ok)
            continue;
        EXPECT_TRUE(BRepCheck_Analyzer(inCall.shape).IsValid());
        EXPECT_NEAR(hxr::engine::VolumeOf(inCall.shape), hxr::engine::VolumeOf(here.shape), 1e-6);
        EXPECT_EQ(hxr::engine::CountOf(inCall.shape, TopAbs_FACE),
                  hxr::engine::CountOf(here.shape, TopAbs_FACE));
        using hxr::engine::Fate;
        for (Fate fate : {Fate::FateUnchanged, Fate::FateModified, Fate::FateSplit,
                          Fate::FateMerged, Fate::FateDeleted})
            EXPECT_EQ(inCall.history.CountFaces(fate), here.history.CountFaces(fate));
        ASSERT_EQ(inCall.shellPartners.size(), here.shellPartners.size());
        ASSERT_FALSE(inCall.shellPartners.empty());
        TopTools_IndexedMapOfShape made;
        TopExp::MapShapes(inCall.shape, TopAbs_FACE, made);
        for (size_t i = 0; i < here.shellPartners.size(); ++i) {
            EXPECT_TRUE(made.Contains(inCall.shellPartners[i].side));
            EXPECT_TRUE(made.Contains(inCall.shellPartners[i].partner));
            EXPECT_NEAR(hxr::engine::AreaOf(inCall.shellPartners[i].partner),
                        hxr::engine::AreaOf(here.shellPartners[i].partner), 1e-6);
            EXPECT_EQ(inCall.shellPartners[i].thickness, here.shellPartners[i].thickness);
        }
        for (const hxr::engine::EntityOutcome& outcome : inCall.history.faces) {
            if (outcome.fate == Fate::FateUnchanged && !outcome.products.empty()) {
                EXPECT_TRUE(made.Contains(outcome.products.front()));
            }
        }
    }
}

// A hollow that stalls apart, as one the library would not end, is stopped there at the call's
// limit: it fails with that reason and the call is past its limit. Without a helper it is made in
// the call, with the same result as outside one.
TEST_F(CallLimitTest, AHollowStoppedApartAtTheLimitOrMadeHereWithoutAHelper)
{
    const HollowCase c = HollowCases()[1];
    {
        hxr::test::SetCallLimit(0.3);
        hxr::test::StallStepsApart(true);
        const hxr::engine::CallLimit call;
        const hxr::engine::Result stopped = hxr::engine::HollowBody(c.shape, c.options);
        EXPECT_FALSE(stopped.ok);
        EXPECT_EQ(stopped.error, hxr::engine::ErrorAlgorithmFailed);
        EXPECT_EQ(stopped.why.reason, hxr::engine::Reason::ReasonHollowPastLimit) << stopped.why;
        EXPECT_TRUE(hxr::engine::PastLimit());
    }
    hxr::test::Reset();
    const hxr::engine::Result here = hxr::engine::HollowBody(c.shape, c.options);
    ASSERT_TRUE(here.ok);
    hxr::test::SetStepsHelper("/nonexistent/brennik-steps");
    const double apart = hxr::test::SecondsSpentApart();
    const hxr::engine::CallLimit call;
    const hxr::engine::Result inCall = hxr::engine::HollowBody(c.shape, c.options);
    hxr::test::SetStepsHelper(nullptr);
    ASSERT_TRUE(inCall.ok) << inCall.detail;
    EXPECT_EQ(hxr::test::SecondsSpentApart(), apart);
    EXPECT_NEAR(hxr::engine::VolumeOf(inCall.shape), hxr::engine::VolumeOf(here.shape), 1e-9);
}

}  // namespace

namespace {

// The closed hollow of a real part (an 84-face solid exported by another system) on which the
// library's offset faults, shrinking the body for its cavity: made apart, the fault ends the call
// with its code and the body as it was, and the next call is made.
TEST_F(CallLimitTest, AHollowWhoseOffsetFaultsEndsTheCallWithItsCode)
{
    const int body =
        brennik::testing::LoadSharedPartNamed("analysissitus_0051_flipping_joystick_assembly_1");
    if (body == 0)
        GTEST_SKIP() << "the real parts are absent";
    ASSERT_GT(body, 0);
    const double wall = 0.02 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
    const Snapshot before = Snap(body);
    const std::string report = "/tmp/qel-hollow-fault-" + std::to_string(getpid()) + ".xml";
    const HXR_DEBUG_report_start_o_s start{1, true};
    HXR_DEBUG_report_start(report.c_str(), &start);
    HXR_BODY_hollow_o_s options{};
    options.version = 1;
    EXPECT_EQ(HXR_BODY_hollow(body, 0.0, wall, 1e-6, &options, &m_tracking),
              HXR_ERROR_algorithm_failed);
    const HXR_DEBUG_report_stop_o_s stop{1};
    HXR_DEBUG_report_stop(&stop);
    EXPECT_EQ(hxr::testing::ReportedReasonOf(report), hxr::engine::Reason::ReasonHollowFaulted);
    std::remove(report.c_str());
    EXPECT_EQ(m_tracking.n_track_records, 0);
    ExpectUnchanged(body, before);

    const int block = brennik::build::Block();
    EXPECT_EQ(HXR_BODY_hollow(block, 0.0, 1.0, 1e-6, &options, &m_tracking), HXR_ERROR_none);
    EXPECT_NEAR(brennik::build::Volume(block), 6000.0 - 8.0 * 18.0 * 28.0, 1e-6);
    HXR_ENTITY_track_r_f(&m_tracking);
}

}  // namespace

namespace {

// An offset of the largest plane of a real part of 1,181 faces, most of them on extrusions and
// B-splines: the change's own searches (the curves its edges get, the faces it passes), which the
// library's intersectors never ask to stop, ran 4 s past a limit of 0.5 s. They ask the call's
// limit between their steps: the change ends there, refused, with the body as it was.
TEST_F(CallLimitTest, AFaceChangesOwnSearchesEndAtTheCallsLimit)
{
    const int body =
        brennik::testing::LoadSharedPartNamed("analysissitus_0078_isolated_blends_test_29_0");
    if (body == 0)
        GTEST_SKIP() << "the real parts are absent";
    ASSERT_GT(body, 0);
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    hxr::engine::FaceChange change;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current()), false).GetType() == GeomAbs_Plane &&
            (change.face.IsNull() ||
             hxr::engine::AreaOf(f.Current()) > hxr::engine::AreaOf(change.face)))
            change.face = f.Current();
    }
    change.distance = -0.02 * hxr::engine::SmallestExtent(shape);
    hxr::test::SetCallLimit(0.5);
    const hxr::engine::CallLimit call;
    const hxr::engine::Result result = hxr::engine::ChangeFaces(shape, {change});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, hxr::engine::ErrorAlgorithmFailed);
    EXPECT_TRUE(RanPastLimit(result.why)) << result.why;
    EXPECT_TRUE(hxr::engine::PastLimit());
}

}  // namespace
