// Drags of parts designed elsewhere, one case per solid of the geometry library's sample data:
// up to six of its planar faces dragged along their normals by a hundredth of the part's
// smallest box side, with no relations and then with the relations a find over the part gives
// held. Whatever a drag comes to, the call never faults, the interaction answers after it and
// the roll-back gives the body back; an applied drag puts the face where it was asked and keeps
// the relations that held before it. Value edits of the walls at those faces (the distance to
// the face across the material, the edit's one relation) alike. Every outcome is printed,
// refusals with their codes, so a run shows the applied share per part.
#include "ImportedPartEdits.h"

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

constexpr size_t kFacesPerPart = 6;

class ImportedPartEditTest : public ApiTest,
                             public ::testing::WithParamInterface<brennik::testing::SamplePart> {};

TEST_P(ImportedPartEditTest, DragsApplyOrAreRefusedAndNeverFault)
{
    const brennik::testing::SamplePart& sample = GetParam();
    const std::string name = brennik::testing::SamplePartName(sample);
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
            EXPECT_TRUE(drag.relationsHeld) << what;
            EXPECT_NE(drag.outcome, "ResultTypeUnhandledException") << what;
        }
        std::printf("%s (%zu faces) %s%s:%s\n", name.c_str(), part.faces.size(),
                    held ? "held " : "free", held ? std::to_string(found).c_str() : "",
                    OutcomeTable(outcomes).c_str());
    }
}

TEST_P(ImportedPartEditTest, ValueEditsApplyOrAreRefusedAndNeverFault)
{
    const brennik::testing::SamplePart& sample = GetParam();
    const std::string name = brennik::testing::SamplePartName(sample);
    ImportedPart part(NewInteraction(), sample);
    ASSERT_NE(part.body, 0);
    std::map<std::string, int> outcomes;
    for (int face : part.PlanarFaces(kFacesPerPart)) {
        const int opposite = part.OppositeFace(face);
        if (opposite == 0)
            continue;
        const ImportedDrag edit = part.ValueEdit(face, opposite);
        ++outcomes[edit.outcome];
        const std::string what = "value edit at face " + std::to_string(face) + ": " + edit.outcome;
        EXPECT_FALSE(edit.fault) << what;
        EXPECT_TRUE(edit.restored) << what;
        EXPECT_TRUE(edit.movedAsAsked) << what << ", the wall thickened by " << edit.movedBy;
        EXPECT_NE(edit.outcome, "ResultTypeUnhandledException") << what;
    }
    std::printf("%s (%zu faces) value:%s\n", name.c_str(), part.faces.size(),
                OutcomeTable(outcomes).c_str());
}

// For each face of the named sample part, the drags of the face and of the face across its wall
// apply, and so does the edit of the wall's thickness between them: it thickens the wall as
// asked and is rolled back.
void ExpectWallEditsApply(int interaction, const std::string& name,
                          std::initializer_list<int> faces)
{
    const auto& parts = brennik::testing::SampleParts();
    const auto sample = std::find_if(parts.begin(), parts.end(), [&](const auto& part) {
        return brennik::testing::SamplePartName(part) == name;
    });
    ASSERT_NE(sample, parts.end()) << name;
    ImportedPart part(interaction, *sample);
    ASSERT_NE(part.body, 0);
    for (int face : faces) {
        const int opposite = part.OppositeFace(face);
        ASSERT_NE(opposite, 0) << "face " << face;
        EXPECT_EQ(part.Drag(face).outcome, "applied") << "drag of face " << face;
        EXPECT_EQ(part.Drag(opposite).outcome, "applied") << "drag of face " << opposite;
        const ImportedDrag edit = part.ValueEdit(face, opposite);
        const std::string what = "value edit at face " + std::to_string(face);
        EXPECT_EQ(edit.outcome, "applied") << what;
        EXPECT_TRUE(edit.movedAsAsked) << what << ", the wall thickened by " << edit.movedBy;
        EXPECT_TRUE(edit.restored) << what;
    }
}

// Walls of a chair's frame whose sides carry blends along, blends that end where they meet other
// blends on a side wall all of them touch: a value edit moves both sides of the wall, and the
// corners where the carried blends end are found where their edges touch the side wall (the
// intersector finds those double points or misses them by a rounding). Each side's own drag
// applies; so must the edit of the wall between them. One wall whose corner no crossing was found
// for (5), one whose corner was found off the edges there (26).
TEST_F(ApiTest, ValueEditOfAWallWhoseSidesDragAppliesToo)
{
    ExpectWallEditsApply(NewInteraction(), "MODERN_Chair_1_1", {5, 26});
}

// A stem whose long sides run on smoothly into its rounded ends, the file placing each side's
// plane at an opposite end of the stem. The edit of the width between the sides moves each along
// its normal, as its own drag does: turned however little, the sides would no longer touch the
// rounded ends, which are carried with them.
TEST_F(ApiTest, ValueEditOfAWallBetweenPlanesPlacedFarApart)
{
    ExpectWallEditsApply(NewInteraction(), "mal_tige_0", {9, 11});
}

// A cover whose flange runs on smoothly into spline faces that round into its dome, inside and
// out, on planes of left-handed frames. Dragged outwards, the flange's underside no longer meets
// the spline face beside it: that face and the dome beyond it are carried with it, and with the
// flange's top as the wall's other side, the dome's outside with that. The edit of the flange's
// thickness carries both domes so.
TEST_F(ApiTest, WallEditsOfAFlangeRunningSmoothlyIntoSplineFaces)
{
    ExpectWallEditsApply(NewInteraction(), "Pump_TopCover_0", {12});
}

INSTANTIATE_TEST_SUITE_P(SampleParts, ImportedPartEditTest,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
