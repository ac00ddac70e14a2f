// Hollows of parts designed elsewhere (the geometry library's sample parts) beside the library's
// own thick solid on the same shape, closed and open at the largest planar face, walls 2% of the
// part's smallest box side: the call ends without a fault and leaves a valid solid or the body as
// it was; where the library makes a valid solid the add-on makes one of the same volume, but for
// the cases listed with the reason the add-on refuses them, and it makes the hollows listed where
// the library makes none.
#include "WiredTestBase.h"
#include "fixtures/ThickSolidReference.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using brennik::testing::SamplePart;
using hxr::engine::fixtures::HollowBeside;

// Volumes within this share of the library's are the same.
constexpr double kSameVolume = 1e-6;

// Parts whose hollows take long under the sanitizers (over 150 ms on both sides of both kinds in
// a release build): the benchmark beside this test takes them.
const std::set<std::string>& HeavyParts()
{
    static const std::set<std::string> s_heavy = {
        "Axis_of_bearing_0",
        "Axis_of_bearing_1",
        "Axis_of_bearing_17",
        "Ball_0",
        "MODERN_Chair_1_3",
        "MODERN_Cooker_1_2",
        "MODERN_Exhaust_1_0",
        "MODERN_Exhaust_1_1",
        "MODERN_Exhaust_1_2",
        "MODERN_MVCooker_1_opened_0",
        "MODERN_Refrigerator_1_opened_0",
        "MODERN_Refrigerator_1_opened_1",
        "MODERN_Refrigerator_1_opened_2",
        "MODERN_Refrigerator_1_opened_3",
        "MODERN_Sink_1_0",
        "MODERN_Sink_1_1",
        "MODERN_Table_1_0",
        "Motor_c_0",
        "Motor_c_1",
        "Motor_c_13",
        "Motor_c_14",
        "Motor_c_16",
        "Motor_c_8",
        "Pump_Nut_0",
        "Pump_TopCover_0",
        "Top_0",
        "bottle_0",
        "mal_vis_0",
    };
    return s_heavy;
}

std::vector<SamplePart> LightParts()
{
    std::vector<SamplePart> parts;
    for (const SamplePart& part : brennik::testing::SampleParts()) {
        if (HeavyParts().count(brennik::testing::SamplePartName(part)) == 0)
            parts.push_back(part);
    }
    return parts;
}

// The cases the library makes and the add-on refuses, by part and kind, with the reason.
const std::map<std::string, const char*>& KnownRefusals()
{
    static const std::map<std::string, const char*> s_refusals = {};
    return s_refusals;
}

// Hollows the add-on makes where the library's thick solid fails, by part and kind, with their
// volumes. These parts hold an edge whose tolerance (a quarter turn) is far beyond its vertices':
// moving the faces must leave the vertices' tolerances as the part gave them, or the inner walls
// cannot be shown to keep clear of the outer ones.
const std::map<std::string, double>& MadeAlone()
{
    static const std::map<std::string, double> s_made = {
        {"mal_tige_0/closed", 17997.2652},
        {"mal_tige_0/open", 12125.5861},
        {"solid_0/closed", 17997.2652},
        {"solid_0/open", 12125.5861},
    };
    return s_made;
}

class HollowSamplePartsTest : public WiredTest, public ::testing::WithParamInterface<SamplePart> {};

TEST_P(HollowSamplePartsTest, HollowsWhereTheLibraryMakesThem)
{
    for (const bool open : {false, true}) {
        const std::string name =
            brennik::testing::SamplePartName(GetParam()) + (open ? "/open" : "/closed");
        SCOPED_TRACE(name);
        const int body = brennik::testing::LoadSamplePart(GetParam());
        ASSERT_NE(body, 0);
        const double before = brennik::build::Volume(body);
        const HollowBeside beside = hxr::engine::fixtures::HollowBesideLibrary(body, open);
        if (!beside.applicable)
            continue;
        const auto alone = MadeAlone().find(name);
        if (alone != MadeAlone().end()) {
            EXPECT_EQ(beside.code, HXR_ERROR_none);
            EXPECT_TRUE(beside.valid);
            EXPECT_NEAR(beside.volume, alone->second, kSameVolume * alone->second);
        }
        if (beside.code == HXR_ERROR_none) {
            EXPECT_TRUE(beside.valid);
            EXPECT_LT(beside.volume, before);
            if (beside.library.valid) {
                EXPECT_NEAR(beside.volume, beside.library.volume,
                            kSameVolume * beside.library.volume);
            }
            continue;
        }
        // A refusal leaves the body as it was.
        EXPECT_NEAR(brennik::build::Volume(body), before, kSameVolume * before);
        if (beside.library.valid) {
            EXPECT_TRUE(KnownRefusals().count(name) != 0)
                << "refused with " << beside.code << " where the library makes a hollow";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, HollowSamplePartsTest, ::testing::ValuesIn(LightParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
