// Drags of parts designed elsewhere, one case per solid of the geometry library's sample data:
// up to six of its planar faces dragged along their normals by a hundredth of the part's
// smallest box side, with no relations and then with the relations a find over the part gives
// held. Whatever a drag comes to, the call never faults, the interaction answers after it and
// the roll-back gives the body back; an applied drag puts the face where it was asked and keeps
// the relations that held before it; a refused one has its reason in the add-on's debug report.
// Value edits of the walls at those faces (the distance to the face across the material, the
// edit's one relation) alike. Each part's applied share is held to what it has come to, so that a
// change that refuses more of them shows; every outcome is printed, refusals with their codes.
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

// A refusal of the face change names its reason in the add-on's debug report, an enumerated one;
// the solver's and the call's own refusals are their codes.
void ExpectAReason(const ImportedDrag& edit, KeptReport& report, const std::string& what)
{
    const std::string reason = report.Stop();
    if (edit.outcome == "UpdateChangeFailed") {
        EXPECT_FALSE(reason.empty()) << what << " gives no reason";
        EXPECT_FALSE(hxr::testing::UntypedReason(report.Why()))
            << what << " gives no reason as a value: " << reason << " (" << report.Why() << ")";
    }
}

// How many of a part's dragged faces apply at the least: free drags, drags with the found
// relations held, value edits of the walls at them.
struct AppliedAtLeast {
    int free = 0, held = 0, value = 0;
};

const AppliedAtLeast& AppliedShare(const std::string& part)
{
    static const std::map<std::string, AppliedAtLeast> shares = {
        {"Axis_of_bearing_0", {2, 2, 2}},
        {"Axis_of_bearing_1", {2, 2, 2}},
        {"Axis_of_bearing_15", {3, 3, 3}},
        {"Axis_of_bearing_16", {3, 3, 3}},
        {"Axis_of_bearing_17", {6, 6, 6}},
        {"Ball_0", {4, 4, 2}},
        {"Ball_1", {0, 0, 0}},
        {"Bottom_0", {1, 0, 0}},
        {"CrankArm_0", {2, 2, 2}},
        {"CrankArm_1", {1, 1, 0}},
        {"MODERN_Chair_1_0", {6, 6, 6}},
        {"MODERN_Chair_1_1", {4, 4, 3}},
        {"MODERN_Chair_1_2", {4, 4, 1}},
        {"MODERN_Chair_1_3", {6, 6, 6}},
        {"MODERN_Cooker_1_0", {5, 5, 5}},
        {"MODERN_Cooker_1_1", {6, 6, 5}},
        {"MODERN_Cooker_1_2", {6, 6, 6}},
        {"MODERN_Cooker_1_opened_0", {6, 6, 6}},
        {"MODERN_Cooker_1_opened_1", {3, 3, 3}},
        {"MODERN_Exhaust_1_0", {6, 6, 6}},
        {"MODERN_Exhaust_1_1", {4, 4, 4}},
        {"MODERN_Exhaust_1_2", {6, 6, 6}},
        {"MODERN_MVCooker_1_0", {6, 6, 6}},
        {"MODERN_MVCooker_1_opened_0", {6, 6, 6}},
        {"MODERN_Refrigerator_1_0", {6, 6, 6}},
        {"MODERN_Refrigerator_1_1", {6, 6, 6}},
        {"MODERN_Refrigerator_1_opened_0", {6, 6, 6}},
        {"MODERN_Refrigerator_1_opened_1", {6, 6, 6}},
        {"MODERN_Refrigerator_1_opened_2", {6, 6, 6}},
        {"MODERN_Refrigerator_1_opened_3", {6, 6, 6}},
        {"MODERN_Sink_1_0", {3, 3, 4}},
        {"MODERN_Sink_1_1", {6, 6, 6}},
        {"MODERN_Sink_1_2", {6, 6, 6}},
        {"MODERN_Sink_1_opened_0", {3, 3, 3}},
        {"MODERN_Sink_1_opened_1", {3, 3, 3}},
        {"MODERN_Sink_1_opened_2", {6, 6, 6}},
        {"MODERN_Sink_1_opened_3", {6, 6, 6}},
        {"MODERN_Table_1_0", {6, 6, 5}},
        {"Motor_c_0", {6, 6, 4}},
        {"Motor_c_1", {6, 6, 6}},
        {"Motor_c_2", {4, 4, 4}},
        {"Motor_c_3", {4, 4, 2}},
        {"Motor_c_4", {6, 6, 6}},
        {"Motor_c_5", {6, 6, 4}},
        {"Motor_c_6", {2, 2, 2}},
        {"Motor_c_7", {3, 3, 3}},
        {"Motor_c_8", {6, 6, 1}},
        {"Motor_c_9", {2, 2, 2}},
        {"Motor_c_10", {4, 4, 2}},
        {"Motor_c_11", {5, 5, 5}},
        {"Motor_c_12", {5, 5, 3}},
        {"Motor_c_13", {1, 1, 3}},
        {"Motor_c_14", {3, 2, 2}},
        {"Motor_c_15", {4, 4, 2}},
        {"Motor_c_16", {6, 6, 6}},
        {"Pump_Nut_0", {0, 0, 0}},
        {"Pump_TopCover_0", {2, 2, 2}},
        {"Top_0", {1, 1, 1}},
        {"bottle_0", {0, 0, 0}},
        {"mal_ecrou_0", {2, 2, 2}},
        {"mal_tige_0", {4, 4, 4}},
        {"mal_vis_0", {3, 3, 3}},
        {"solid_0", {4, 4, 4}},
        {"wedge_ok_0", {6, 6, 2}},
    };
    static const AppliedAtLeast none;
    const auto share = shares.find(part);
    EXPECT_NE(share, shares.end()) << part << " has no applied share";
    return share == shares.end() ? none : share->second;
}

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
            KeptReport report;
            const ImportedDrag drag = part.Drag(face);
            ++outcomes[drag.outcome];
            const std::string what = std::string(held ? "held" : "free") + " drag of face " +
                                     std::to_string(face) + ": " + drag.outcome;
            EXPECT_FALSE(drag.fault) << what;
            EXPECT_TRUE(drag.restored) << what;
            EXPECT_TRUE(drag.movedAsAsked) << what << ", moved by " << drag.movedBy;
            EXPECT_TRUE(drag.relationsHeld) << what;
            EXPECT_NE(drag.outcome, "ResultTypeUnhandledException") << what;
            ExpectAReason(drag, report, what);
        }
        std::printf("%s (%zu faces) %s%s:%s\n", name.c_str(), part.faces.size(),
                    held ? "held " : "free", held ? std::to_string(found).c_str() : "",
                    OutcomeTable(outcomes).c_str());
        const AppliedAtLeast& least = AppliedShare(name);
        EXPECT_GE(outcomes["applied"], held ? least.held : least.free)
            << (held ? "held" : "free") << " drags applied on " << name;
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
        KeptReport report;
        const ImportedDrag edit = part.ValueEdit(face, opposite);
        ++outcomes[edit.outcome];
        const std::string what = "value edit at face " + std::to_string(face) + ": " + edit.outcome;
        EXPECT_FALSE(edit.fault) << what;
        EXPECT_TRUE(edit.restored) << what;
        EXPECT_TRUE(edit.movedAsAsked) << what << ", the wall thickened by " << edit.movedBy;
        EXPECT_NE(edit.outcome, "ResultTypeUnhandledException") << what;
        ExpectAReason(edit, report, what);
    }
    std::printf("%s (%zu faces) value:%s\n", name.c_str(), part.faces.size(),
                OutcomeTable(outcomes).c_str());
    EXPECT_GE(outcomes["applied"], AppliedShare(name).value) << "value edits applied on " << name;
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
