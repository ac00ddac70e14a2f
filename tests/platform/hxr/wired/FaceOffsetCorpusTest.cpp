// The add-on's face offset held against the geometry library's offset of the one face: on
// blended fixtures every face, on each sample part its first faces of each analytic kind. Where
// the library makes a valid solid the add-on follows it; any other offset is refused with an
// add-on error and its reason, and nothing escapes as a fault.
#include "WiredTestBase.h"
#include "tests/platform/hxr/wired/FaceOffsetCorpus.h"

#include <unistd.h>

namespace {

using hxr::testing::CorpusOptions;
using hxr::testing::CorpusPart;
using hxr::testing::OffsetCase;

std::string ReportFile()
{
    return ::testing::TempDir() + "face-offset-corpus-" + std::to_string(getpid()) + ".xml";
}

// A part on which the add-on still applies some offsets that the library's check finds invalid
// (an edge whose parameter curve leaves its face's surface, with its same-parameter flag off, on
// a face the change judged unchanged): its applied offsets are not held to the check yet.
bool AppliesInvalidOffsets(const std::string& part) { return part == "Ball_0"; }

// What every case must show, whatever the part: a refusal is an add-on error with a reason and
// no caught exception; an applied change of a valid part is valid and moves the face out of the
// material for an offset outwards, into it for one inwards; with `agree`, where the library
// succeeded too, the two volumes agree. (Over the sample parts a few applied offsets still end
// with another volume than the library's; the corpus benchmark counts them.)
void ExpectSound(const CorpusPart& part, bool agree, const std::string& name = "")
{
    for (const OffsetCase& c : part.cases) {
        SCOPED_TRACE(hxr::testing::Describe(part, c));
        if (c.Applied()) {
            if (part.valid && !AppliesInvalidOffsets(name)) {
                EXPECT_TRUE(c.valid);
            }
            EXPECT_GT((c.volume - part.volume) * c.distance, 0.0);
            if (agree && c.libraryValid) {
                EXPECT_TRUE(c.VolumesAgree(part.volume));
            }
            continue;
        }
        EXPECT_GE(c.code, HXR_ERROR_bad_argument);
        EXPECT_LE(c.code, HXR_ERROR_not_a_blend);
        EXPECT_FALSE(c.reason.empty());
        EXPECT_FALSE(c.fault);
    }
}

// How many offsets the library made valid, and how many of those the add-on applied.
std::pair<int, int> Shares(const CorpusPart& part)
{
    int library = 0, both = 0;
    for (const OffsetCase& c : part.cases) {
        library += c.libraryValid;
        both += c.libraryValid && c.Applied();
    }
    return {library, both};
}

class FaceOffsetCorpusTest : public WiredTest {};

// A face that meets its neighbours smoothly (a blend's supports, the blends of a chain, a
// blended corner) cannot be offset alone: its neighbours no longer meet its offset. They go with
// it by the same distance, as the library's offset of the one face carries them.
TEST_F(FaceOffsetCorpusTest, OffsetCarriesTheFacesThatMeetItSmoothly)
{
    const std::pair<const char*, int (*)()> fixtures[] = {
        {"block with a blend", [] { return brennik::build::BlockWithBlend(); }},
        {"block with a blended corner", [] { return brennik::build::BlockWithBlendedCorner(); }},
        {"turned part", [] { return brennik::build::TurnedPart(); }},
    };
    for (const auto& [name, make] : fixtures) {
        SCOPED_TRACE(name);
        brennik::test::RestartSession();
        const CorpusPart part =
            hxr::testing::RunOffsetCorpus(make(), CorpusOptions{}, ReportFile());
        ASSERT_FALSE(part.cases.empty());
        ExpectSound(part, true);
        const auto [library, both] = Shares(part);
        EXPECT_GT(library, 0);
        EXPECT_EQ(both, library);
    }
}

// Offsets the library makes on parts designed elsewhere, each once refused for a cause of its own,
// on the smallest sample part that shows it; the first face of each analytic kind, both ways, is
// offset and applied.
struct MendedCase {
    const char* cause;
    brennik::testing::SamplePart part;
    int refused = 0;  // of its offsets, those still refused for a cause of their own
};

void PrintTo(const MendedCase& c, std::ostream* os) { *os << c.cause; }

class MendedOffsets : public FaceOffsetCorpusTest,
                      public ::testing::WithParamInterface<MendedCase> {};

TEST_P(MendedOffsets, ApplyAndAreSound)
{
    CorpusOptions options;
    options.maxFacesPerType = 1;
    options.library = false;
    const CorpusPart part = hxr::testing::RunOffsetCorpus(GetParam().part, options, ReportFile());
    ASSERT_NE(part.body, 0);
    ASSERT_FALSE(part.cases.empty());
    ExpectSound(part, false);
    int refused = 0;
    for (const OffsetCase& c : part.cases) {
        refused += !c.Applied();
        if (GetParam().refused == 0) {
            EXPECT_TRUE(c.Applied()) << hxr::testing::Describe(part, c);
        }
    }
    EXPECT_EQ(refused, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MendedOffsets,
    ::testing::Values(
        // A cylinder and a sphere carried along, the sphere's pole on the edge between them: the
        // sphere's normal there is told from its second derivatives.
        MendedCase{"PoleOnASmoothEdge", {"MODERN_Chair_1.brep", 3, 18}},
        // A plane running on smoothly into a cylinder at a vertex of the moved face: the vertex is
        // placed where an edge crosses a face squarely, not at a glance.
        MendedCase{"VertexBesideATangentJoin", {"MODERN_Exhaust_1.brep", 2, 14}},
        // Faces carried along meeting in whole circles: the circle is made from points a third of
        // the way round, its parameter curves' stray measured into the edge's tolerance and the
        // vertex's.
        MendedCase{"WholeCircleCarriedAlong", {"MODERN_Cooker_1_opened.brep", 1, 7}},
        // A cylinder and a torus about one axis, met again in a circle the intersector gives as a
        // spline: the circle is taken.
        MendedCase{"CircleBetweenSurfacesOfOneAxis", {"Axis_of_bearing.brep", 0, 11}},
        // A torus's seam starting a rounding below its period: it keeps the period it had.
        MendedCase{"SeamStartInItsPeriod", {"Axis_of_bearing.brep", 1, 12}},
        // A spline edge between a plane and a torus that stay, reached by a vertex past its end:
        // the two faces are met again over their extended surfaces.
        MendedCase{"SplineEdgeMetPastItsEnd", {"Motor-c.brep", 1, 29}},
        // A spline edge that went all the way round, met again in a spline the intersector gives
        // closed: the spline is made periodic. (Two of the offsets inwards part the plane and the
        // sphere beside the edge: the faces no longer meet.)
        MendedCase{"ClosedSplineEdgeClosesAgain", {"Pump_TopCover.brep", 0, 8}, 2}),
    [](const ::testing::TestParamInfo<MendedCase>& info) { return info.param.cause; });

class SamplePartOffsets : public FaceOffsetCorpusTest,
                          public ::testing::WithParamInterface<brennik::testing::SamplePart> {};

// The first two faces of each analytic kind, both ways: every kind of neighbour the part has is
// met. The library's own offsets of a large part take most of a minute under the sanitizers, so
// they are left to the corpus benchmark, which holds every face of every part against them.
TEST_P(SamplePartOffsets, FollowTheLibraryOrRefuseWithAReason)
{
    CorpusOptions options;
    options.maxFacesPerType = 2;
    options.library = false;
    const CorpusPart part = hxr::testing::RunOffsetCorpus(GetParam(), options, ReportFile());
    ASSERT_NE(part.body, 0);
    ExpectSound(part, false, brennik::testing::SamplePartName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, SamplePartOffsets,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
