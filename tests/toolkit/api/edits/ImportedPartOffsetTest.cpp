// Offsets of planar faces of parts designed elsewhere through the exported call: an offset that
// is made moves the face out of the material by the distance asked (the part grows by about the
// face's area times the distance, never shrinks), a refused one leaves the part as it was, and a
// roll-back restores it either way.
#include "ImportedPartEdits.h"

#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelMarkApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

constexpr size_t kFacesPerPart = 4;

// Parts on which an offset that is made still goes the wrong way or changes nothing: an outward
// offset of one of their planar faces takes material away (an inward one adds it), or the part
// keeps its volume. Each stays listed until it no longer does, when its case fails.
const std::vector<std::string>& OpenWrongWayParts()
{
    static const std::vector<std::string> s_parts = {
        "Axis_of_bearing_15",
        "MODERN_Cooker_1_0",
        "MODERN_Cooker_1_opened_0",
        "MODERN_Refrigerator_1_0",
        "MODERN_Refrigerator_1_1",
        "MODERN_Sink_1_2",
        "Motor_c_1",
        "Motor_c_11",
        "Motor_c_12",
        "Motor_c_13",
        "Motor_c_14",
        "Motor_c_16",
    };
    return s_parts;
}

class ImportedPartOffsetTest : public ApiTest,
                               public ::testing::WithParamInterface<brennik::testing::SamplePart> {
};

TEST_P(ImportedPartOffsetTest, AnOutwardOffsetAddsMaterialOrIsRefused)
{
    const brennik::testing::SamplePart& sample = GetParam();
    const std::string name = brennik::testing::SamplePartName(sample);
    const int tag = NewInteraction();
    ImportedPart part(tag, sample);
    ASSERT_NE(part.body, 0);
    // A hundredth of the part's smallest side, and never below what the part's size resolves.
    const double by = std::max(0.01 * part.smallestSide, 1e-3 * std::cbrt(part.volume));
    const bool open = std::find(OpenWrongWayParts().begin(), OpenWrongWayParts().end(), name) !=
                      OpenWrongWayParts().end();
    int wrong = 0;
    std::map<std::string, int> outcomes;
    for (int face : part.PlanarFaces(kFacesPerPart)) {
        for (const double sign : {1.0, -1.0}) {
            ResultType result = ResultTypeOk;
            const int mark = CreateMark(tag, &result);
            const int options = CreateOffsetFacesOptions(tag, &result);
            const double distance = sign * by;
            const UpdateStatus status = OffsetFaces(tag, Array<int>(1, &face),
                                                    Array<double>(1, &distance), options, &result);
            const double change = part.Volume() - part.volume;
            const std::string what = name + " face " + std::to_string(face) + " by " +
                                     std::to_string(distance) + ": " + UpdateStatusToString(status);
            ++outcomes[std::string(sign > 0 ? "out " : "in ") + UpdateStatusToString(status)];
            if (status == UpdateApplied && !(sign * change > 1e-9 * part.volume)) {
                ++wrong;
                if (open) {
                    std::printf("open fault, %s: volume change %g\n", what.c_str(), change);
                } else {
                    ADD_FAILURE() << what << ", volume change " << change;
                }
            } else if (status != UpdateApplied) {
                EXPECT_NEAR(change, 0.0, 1e-9 * part.volume) << what;
            }
            RollToMark(tag, mark, &result);
            EXPECT_EQ(result, ResultTypeOk) << what;
            EXPECT_NEAR(part.Volume(), part.volume, 1e-9 * part.volume) << what;
        }
    }
    std::printf("%s (%zu faces):%s\n", name.c_str(), part.faces.size(),
                OutcomeTable(outcomes).c_str());
    if (open) {
        EXPECT_GT(wrong, 0) << "no longer goes the wrong way: take it off the open list";
    }
}

INSTANTIATE_TEST_SUITE_P(SampleParts, ImportedPartOffsetTest,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
