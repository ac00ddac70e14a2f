// The corpus of parts designed elsewhere (the library's sample parts and the exports of other
// systems beside the project, when there), each as received and in its four variants: a drag that
// answers Ok made exactly the change asked (the body passes the geometry library's check of the
// whole body, the face moved by the amount asked along its normal), whatever a drag comes to the
// call never faults and the roll-back gives the part back, and the part saved and loaded back is
// the part it was. Beside each drag, the library's offset of that face alone tells whether the
// geometry allows it; the share of those drags applied is printed per part. Cases today's code gets
// wrong are listed with their reason in one table: the checks stay whole, a new failure fails, and
// a mended case fails until it is taken out of the table. Kept cheap for every run: a few faces of
// each smaller part; the benchmark takes them all.
#include "CorpusParts.h"
#include "ImportedPartEdits.h"

#include "tests/platform/hxr/LibraryReference.h"
#include "tests/toolkit/api/CallLimitedTest.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

// Planar faces dragged per part, and the most faces a part has for its drags to be made here:
// every run of the suite pays for them under the sanitizers.
constexpr size_t kFacesPerPart = 1;
constexpr size_t kDraggedUpTo = 20;
// The most faces a part has for a variant of it to be made here (the benchmark makes them all).
constexpr int kVariantsUpTo = 300;

// What today's code gets wrong, each with its reason: an applied drag that is no Ok
// ("<case> face <tag>") and a save that does not give the part back ("<case> save").
const std::map<std::string, std::string>& KnownFailures()
{
    static const std::map<std::string, std::string> s_known = {
        // A body the kernel's receive refuses (the library's own check calls it invalid), made
        // here by the fixture alone: an application never holds it to save.
        {"sample_Top_0_received save",
         "the part is invalid to the library as it comes, and the file of it is not read back"},
    };
    return s_known;
}

// Holds a check to what it should be, unless the case is a known failure: then it must still
// fail, or be taken out of the table.
void Expect(bool holds, const std::string& key, const std::string& what)
{
    const auto known = KnownFailures().find(key);
    if (known == KnownFailures().end()) {
        EXPECT_TRUE(holds) << key << ": " << what;
        return;
    }
    std::printf("  %s: %s (known: %s)\n", key.c_str(), holds ? "mended" : "fails",
                known->second.c_str());
    EXPECT_FALSE(holds) << key << " is mended: take it out of the known failures";
}

// Every part as received and each in one of its variants, taken in turn from part to part, so
// that every variant runs on a quarter of the parts; the benchmark runs them all.
std::vector<CorpusPart> EachPartAndAVariant()
{
    std::vector<CorpusPart> parts;
    const std::vector<CorpusVariant>& variants = CorpusVariants();
    const std::vector<CorpusPart> received = CorpusParts("all", "received");
    for (size_t i = 0; i < received.size(); ++i) {
        parts.push_back(received[i]);
        parts.push_back(received[i]);
        parts.back().variant = variants[1 + i % (variants.size() - 1)];
    }
    return parts;
}

class ImportedPartCorpusTest : public CallLimitedTest<CorpusPart> {};

// The part saved as received and loaded back, every face referenced and nothing else done, is
// the part it was; then each drag of a few of its planar faces that applies is the move asked,
// on a body that passes the library's check (of a part that passes it as it came).
TEST_P(ImportedPartCorpusTest, SavedBackEqualAndAnAppliedDragIsTheMoveAsked)
{
    const CorpusPart& corpus = GetParam();
    const int body = LoadCorpusPart(corpus, kVariantsUpTo);
    // A variant is not made of a part the library's check finds invalid as it comes, nor here of
    // a part larger than that.
    if (body == 0)
        GTEST_SKIP() << "not made";
    const int tag = NewInteraction();
    ImportedPart part(tag, body);

    ResultType result = ResultTypeOk;
    // The case's name holds a slash: the file is named by the process alone.
    const std::string file =
        ::testing::TempDir() + "qel_corpus_" + std::to_string(getpid()) + ".save.xml";
    DebugSaveInteraction(tag, file.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk);
    Interaction::SetAllowMultipleInteractions(true);
    // Ended here (or by the fixture, registered as it is, when the test stops before).
    const int loaded = DebugLoadInteraction(file.c_str(), &result);
    std::remove(file.c_str());
    std::string what = std::string("loaded ") + ResultTypeToString(result);
    bool equal = false;
    if (result == ResultTypeOk) {
        equal = DebugCompareInteractions(tag, loaded, false, &result);
        what = std::string("compared ") + ResultTypeToString(result);
        equal = equal && result == ResultTypeOk;
        DestroyInteraction(loaded, &result);
    }
    Expect(equal, corpus.Name() + " save", what);

    const std::vector<int> planes =
        part.faces.size() <= kDraggedUpTo ? part.PlanarFaces(kFacesPerPart) : std::vector<int>();
    if (planes.empty())
        return;
    // The library's check of the whole body, every face, edge and shell (its test of faces
    // running through one another as well is the benchmark's: too slow under the sanitizers).
    part.check = [](int changed) { return hxr::reference::ValidSolid(changed); };
    // Whether the part as it came passes that check, asked once a drag's body fails it.
    int partValid = -1;
    std::map<std::string, int> outcomes;
    int follows = 0, appliedThere = 0;
    for (int face : planes) {
        const bool library =
            hxr::reference::OffsetFace(part.body, face, 0.01 * part.smallestSide).valid;
        const ImportedDrag drag = part.Drag(face);
        ++outcomes[drag.outcome];
        follows += library;
        appliedThere += library && drag.outcome == "applied";
        bool sound = drag.valid;
        if (!sound) {
            if (partValid < 0)
                partValid = hxr::reference::ValidSolid(part.body) ? 1 : 0;
            sound = partValid == 0;
        }
        std::string what = drag.outcome;
        if (drag.outcome == "applied") {
            char moved[100];
            std::snprintf(moved, sizeof(moved), ", moved by %.9g for %.9g", drag.movedBy,
                          0.01 * part.smallestSide);
            what += moved + std::string(sound ? "" : ", failing the library's check");
        }
        Expect(!drag.fault && drag.restored && drag.movedAsAsked && sound,
               corpus.Name() + " face " + std::to_string(face),
               what + (drag.fault ? ", faulted" : "") + (drag.restored ? "" : ", not restored"));
    }
    std::printf("%s (%zu faces):%s; the library's offset valid %d, applied there %d\n",
                corpus.Name().c_str(), part.faces.size(), OutcomeTable(outcomes).c_str(), follows,
                appliedThere);
}

// Faces run through one another, found by the library's search over the touched faces alone:
// a drag whose body would have them is refused with its reason and the part kept, and a drag of
// the same part whose body has none still applies, the body passing the library's whole check.
// The chair's frame is bent tubes, quarter cylinders meeting in ellipses: dragging the plane at
// a tube's end (34) moves a quarter across its axis, and the section of it with its neighbour no
// longer lies on the ellipse they share; the plane of a seat's slat (5) moves nothing of the kind.
TEST_F(ApiTest, ADragRunningFacesThroughOneAnotherIsRefused)
{
    const auto& parts = brennik::testing::SampleParts();
    const auto chair = std::find_if(parts.begin(), parts.end(), [](const auto& part) {
        return brennik::testing::SamplePartName(part) == "MODERN_Chair_1_1";
    });
    ASSERT_NE(chair, parts.end());
    ImportedPart part(NewInteraction(), *chair);
    if (!part.body)
        GTEST_SKIP() << "no sample data";
    part.fullCheck = [](int body) { return hxr::reference::PassesFullCheck(body); };
    {
        KeptReport report;
        const ImportedDrag crossing = part.Drag(34);
        EXPECT_EQ(crossing.outcome, "UpdateChangeFailed");
        report.Stop();
        EXPECT_NE(report.Why().find("TouchedFacesRunThrough"), std::string::npos) << report.Why();
        EXPECT_TRUE(crossing.restored);
    }
    // The edit of the wall at a tube's bend moves its sides as far, and runs the tubes through
    // one another alike.
    const ImportedDrag wall = part.ValueEdit(26, part.OppositeFace(26));
    EXPECT_EQ(wall.outcome, "UpdateChangeFailed");
    EXPECT_TRUE(wall.restored);
    const ImportedDrag clear = part.Drag(5);
    EXPECT_EQ(clear.outcome, "applied");
    EXPECT_TRUE(clear.whole);
    // The slat's thickness edited moves the face across it too (its own drag, at twice the step,
    // runs the tubes through one another at the bend beyond it and is refused), and applies.
    const ImportedDrag slat = part.ValueEdit(5, part.OppositeFace(5));
    EXPECT_EQ(slat.outcome, "applied");
    EXPECT_TRUE(slat.movedAsAsked) << "the slat thickened by " << slat.movedBy;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ImportedPartCorpusTest, ::testing::ValuesIn(EachPartAndAVariant()),
                         CorpusPartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
