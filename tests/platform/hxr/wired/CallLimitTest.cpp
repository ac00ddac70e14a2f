// A call whose geometry-library steps run past the call's limit is stopped: it fails with an
// add-on error, the body stays as it was, and the next call, under the body's own limit, works.
#include "WiredTestBase.h"
#include "hxr_test.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"

#include <functional>
#include <string>

namespace {

class CallLimitTest : public WiredTest {
protected:
    void TearDown() override
    {
        hxr::test::Reset();
        WiredTest::TearDown();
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
        // Three blends come out by the library's defeaturing, not by the local path.
        {"delete a blend chain", [] { return brennik::build::BlockWithBlendChain(2.0); },
         [&](int body, HXR_ENTITY_track_r_s* tracking) {
             const std::vector<int> blends = curved(body);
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

}  // namespace
