// The one-shot deletions and blend edits on the geometry library's sample parts, beside the
// library's own algorithm on the same shape: no call faults, a call that answers success made
// what was asked (a valid solid, the faces gone or the new radius) with the library's volume,
// and the calls succeed wherever the library makes a valid solid. One blend and one hole per
// part, each part a case of its own; the benchmark takes more of every part.
#include "tests/toolkit/api/CallLimitedTest.h"
#include "tests/toolkit/api/operations/SamplePartOneShots.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <gtest/gtest.h>
#include <hxr_test.h>

namespace QEL {
namespace testing {
namespace {

using brennik::testing::SamplePart;

class SamplePartOneShotTest : public CallLimitedTest<SamplePart> {};

TEST_P(SamplePartOneShotTest, MadeWhereTheLibraryMakesAValidSolidWithItsVolume)
{
    const int body = brennik::testing::LoadSamplePart(GetParam());
    ASSERT_NE(body, 0);
    const int interaction = NewInteraction();
    const std::vector<SamplePartEdit> edits = CompareSamplePartEdits(interaction, body, 1);
    int libraryMade = 0, madeToo = 0;
    for (const SamplePartEdit& edit : edits) {
        SCOPED_TRACE(edit.operation + " of face " + std::to_string(edit.faces.front()));
        if (edit.applied) {
            EXPECT_TRUE(edit.valid);
            EXPECT_TRUE(edit.changed) << "success without the change asked for";
            if (edit.library.valid) {
                // A blend taken off locally agrees with the library's healing to some millionths
                // on parts whose faces meet within the translation's tolerance.
                EXPECT_TRUE(edit.VolumesEqual(1e-5))
                    << edit.volume << " against the library's " << edit.library.volume;
            }
        }
        if (edit.library.valid) {
            ++libraryMade;
            madeToo += edit.applied ? 1 : 0;
            EXPECT_TRUE(edit.applied) << "the library makes a valid solid";
        }
    }
    RecordProperty("library_made", libraryMade);
    RecordProperty("made_too", madeToo);
}

// Blends the library cannot take off and make again at another radius: a radius edit of any of
// them either gives the blend that radius or answers that it could not, the body as it was. The
// way out of a failed reblend that carries a drag's blends with the moved faces must not carry a
// blend whose radius is the edit itself.
TEST_F(SamplePartOneShotTest, ARadiusEditThatAnswersSuccessGivesTheBlendItsRadius)
{
    for (const SamplePart& part :
         {SamplePart{"Motor-c.brep", 2, 20}, SamplePart{"bottle.brep", 0, 71}}) {
        SCOPED_TRACE(brennik::testing::SamplePartName(part));
        const int body = brennik::testing::LoadSamplePart(part);
        ASSERT_NE(body, 0);
        const int interaction = NewInteraction();
        const double tolerance =
            TagManager::FindInteractionFromTag(interaction)->GetModellingTolerance();
        ResultType result = ResultTypeOk;
        const int mark = CreateMark(interaction, &result);
        std::vector<int> faces;
        GetBodyFaceList(body, &faces);
        const std::set<int> before = FacesOf(body);
        for (int face : faces) {
            double radius = 0.0;
            if (!IdentifyBlendFace(face, tolerance, true, &radius))
                continue;
            SCOPED_TRACE("blend " + std::to_string(face));
            Array<int> list;
            list.Add(face);
            ResultType status = ResultTypeOk;
            const UpdateStatus update = EditBlendRadius(interaction, list, 1.1 * radius, &status);
            double now = 0.0;
            if (update == UpdateApplied && status == ResultTypeOk) {
                ASSERT_TRUE(IdentifyBlendFace(face, tolerance, true, &now));
                EXPECT_NEAR(now, 1.1 * radius, 1e-6 * radius) << "success without the radius";
            } else {
                EXPECT_EQ(FacesOf(body), before);
                ASSERT_TRUE(IdentifyBlendFace(face, tolerance, true, &now));
                EXPECT_NEAR(now, radius, 1e-9 * radius);
            }
            RollToMark(interaction, mark, &result);
        }
        DeleteMark(interaction, mark, &result);
        BQ_ENTITY_delete(1, &body);
    }
}

// The parts of up to a dozen faces, which keep each case to seconds under the sanitizers; the
// benchmark takes every part.
std::vector<SamplePart> LeanParts()
{
    std::vector<SamplePart> parts;
    for (const SamplePart& part : brennik::testing::SampleParts()) {
        if (part.faces <= 12)
            parts.push_back(part);
    }
    return parts;
}

INSTANTIATE_TEST_SUITE_P(SampleParts, SamplePartOneShotTest, ::testing::ValuesIn(LeanParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
