// Drags of parts designed elsewhere, one case per solid of the geometry library's sample data:
// up to six of its planar faces dragged along their normals by a hundredth of the part's
// smallest box side, with no relations and then with the relations a find over the part gives
// held. Whatever a drag comes to, the call never faults, the interaction answers after it and
// the roll-back gives the body back; an applied drag puts the face where it was asked and keeps
// the relations that held before it. Every outcome is printed, refusals with their codes, so a
// run shows the applied share per part.
#include "ImportedPartEdits.h"

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <cstdio>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

constexpr size_t kFacesPerPart = 6;

// Faults still open, each named with its part and what it breaks; a run prints each one it meets
// and fails when one is gone, so that the table is kept true.
struct OpenFault {
    const char* part;
    const char* check;
    const char* why;
};
const std::vector<OpenFault>& OpenFaults()
{
    static const std::vector<OpenFault> s_faults = {
        {"MODERN_Refrigerator_1_opened_2", "relations",
         "a held drag of a face beside two blends re-makes the blends and leaves a found "
         "parallel with one of its references gone"},
        {"MODERN_Refrigerator_1_opened_3", "relations",
         "a held drag of a face beside two blends re-makes the blends and leaves a found "
         "parallel with one of its references gone"},
    };
    return s_faults;
}
const OpenFault* FindOpenFault(const std::string& part, const std::string& check)
{
    for (const OpenFault& fault : OpenFaults())
        if (part == fault.part && check == fault.check)
            return &fault;
    return nullptr;
}

class ImportedPartEditTest : public ApiTest,
                             public ::testing::WithParamInterface<brennik::testing::SamplePart> {};

TEST_P(ImportedPartEditTest, DragsApplyOrAreRefusedAndNeverFault)
{
    const brennik::testing::SamplePart& sample = GetParam();
    const std::string name = brennik::testing::SamplePartName(sample);
    const OpenFault* brokenRelations = FindOpenFault(name, "relations");
    bool relationsBroken = false;
    const int tag = NewInteraction();
    ImportedPart part(tag, sample);
    ASSERT_NE(part.body, 0);
    const std::vector<int> planes = part.PlanarFaces(kFacesPerPart);
    for (int held = 0; held < 2; ++held) {
        int found = 0;
        if (held) {
            found = part.FindRelations();
            EXPECT_EQ(part.findResult, ResultTypeOk);
        }
        std::map<std::string, int> outcomes;
        for (int face : planes) {
            const ImportedDrag drag = part.Drag(face);
            ++outcomes[drag.outcome];
            const std::string what = std::string(held ? "held" : "free") + " drag of face " +
                                     std::to_string(face) + ": " + drag.outcome;
            EXPECT_FALSE(drag.fault) << what;
            EXPECT_TRUE(drag.restored) << what;
            EXPECT_TRUE(drag.movedAsAsked) << what << ", moved by " << drag.movedBy;
            if (brokenRelations && !drag.relationsHeld) {
                relationsBroken = true;
                std::printf("open fault, %s: %s\n", what.c_str(), brokenRelations->why);
            } else {
                EXPECT_TRUE(drag.relationsHeld) << what;
            }
            EXPECT_NE(drag.outcome, "ResultTypeUnhandledException") << what;
        }
        std::printf("%s (%zu faces) %s%s:%s\n", name.c_str(), part.faces.size(),
                    held ? "held " : "free", held ? std::to_string(found).c_str() : "",
                    OutcomeTable(outcomes).c_str());
    }
    if (brokenRelations) {
        EXPECT_TRUE(relationsBroken) << "no longer breaks its relations: " << brokenRelations->why;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleParts, ImportedPartEditTest,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
