// Offsets of planar faces of parts designed elsewhere through the exported call: an offset that
// is made moves the face out of the material by the distance asked (the part grows by about the
// face's area times the distance, never shrinks), a refused one leaves the part as it was, and a
// roll-back restores it either way.
#include "ImportedPartEdits.h"

#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelMarkApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

constexpr size_t kFacesPerPart = 4;

// How far the face's plane lies from the point along the normal.
double PlaneAlong(int face, const Position& from, const Dir& normal)
{
    Position location, axis;
    if (GetStandardGeometry(face, nullptr, nullptr, &location, &axis, nullptr, nullptr, nullptr) !=
        KernelClassPlane)
        return std::numeric_limits<double>::quiet_NaN();
    return (location.x - from.x) * normal.x + (location.y - from.y) * normal.y +
           (location.z - from.z) * normal.z;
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
    std::map<std::string, int> outcomes;
    for (int face : part.PlanarFaces(kFacesPerPart)) {
        Position point;
        Dir outward(0.0, 0.0, 0.0, true);
        EvaluateFaceMidpoint(face, &point, &outward);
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
            if (status == UpdateApplied) {
                EXPECT_NEAR(PlaneAlong(face, point, outward), distance, 1e-6 * by) << what;
                EXPECT_GT(sign * change, 1e-9 * part.volume)
                    << what << ", volume change " << change;
            } else {
                EXPECT_NEAR(change, 0.0, 1e-9 * part.volume) << what;
            }
            RollToMark(tag, mark, &result);
            EXPECT_EQ(result, ResultTypeOk) << what;
            EXPECT_NEAR(part.Volume(), part.volume, 1e-9 * part.volume) << what;
        }
    }
    std::printf("%s (%zu faces):%s\n", name.c_str(), part.faces.size(),
                OutcomeTable(outcomes).c_str());
}

INSTANTIATE_TEST_SUITE_P(SampleParts, ImportedPartOffsetTest,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
