// What a find over a whole part finds, counted by level and relation type: every combination the
// options can offer, searched at two levels through the exported calls from the whole part, and
// from one planar face of it, into the whole part, on fixed parts with planes, holes, bosses,
// blends, cones, tori and spheres. The counts are the finder's answer as it stands; a change that
// makes finding cheaper must give them back unchanged.
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "model/relations/Relation.h"
#include "update/finding/RelationFinder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

struct CountCase {
    const char* name;
    std::function<int()> build;
    // "level: type count, ..." per level in turn, "; " between levels; from the whole part, and
    // from its planar face of the lowest tag.
    const char* fromWhole;
    const char* fromPlane;
};

// The relations found, as "level: type count, ..." with the levels and types in order.
std::string CountsOf(Interaction* interaction, const Array<int>& tags)
{
    RelationFinder* finder = RelationFinder::Of(interaction);
    std::map<int, std::map<std::string, int>> counts;
    for (int i = 0; i < tags.GetSize(); ++i) {
        Relation* relation = interaction->FindRelationFromTag(tags[i]);
        if (!relation || !finder)
            return "a found tag names no relation";
        // The type's name without the enumeration's prefix.
        const std::string type = RelationTypeToString(relation->GetType());
        ++counts[finder->GetFoundRelationLevel(relation)][type.substr(type.find("Type") + 4)];
    }
    std::ostringstream text;
    for (const auto& level : counts) {
        text << (level.first == counts.begin()->first ? "" : "; ") << level.first << ":";
        for (const auto& type : level.second)
            text << (type.first == level.second.begin()->first ? " " : ", ") << type.first << " "
                 << type.second;
    }
    return text.str();
}

// The relations a find from the seeds into the whole part finds, counted as CountsOf gives them.
std::string FindAndCount(int part, const std::vector<int>& seeds)
{
    ResultType result = ResultTypeOk;
    const int tag = CreateInteraction(&result);
    if (result != ResultTypeOk)
        return "no interaction";
    for (int relation = 0; relation < FindRelationTypeMax; ++relation)
        for (int from = 0; from < FindGeometryTypeMax; ++from)
            for (int to = 0; to < FindGeometryTypeMax; ++to)
                OptionSetFindRelationsData(tag, static_cast<FindRelationType>(relation),
                                           static_cast<FindGeometryType>(from),
                                           static_cast<FindGeometryType>(to), 2, &result);
    Array<int> whole, selected;
    whole.Add(part);
    selected.Add(part);
    for (int seed : seeds)
        selected.Add(seed);
    Array<Array<int>> from, to;
    from.Add(selected);
    to.Add(whole);
    result = ResultTypeOk;
    FindGeometricRelations(tag, from, to, &result);
    Array<int> found;
    if (result == ResultTypeOk)
        GetFoundRelations(tag, &found, &result);
    const std::string counts = result == ResultTypeOk
                                   ? CountsOf(TagManager::FindInteractionFromTag(tag), found)
                                   : std::string("the find failed");
    DestroyInteraction(tag, &result);
    return counts;
}

class FoundRelationCountsTest : public ApiTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(FoundRelationCountsTest, AreTheFindersAnswer)
{
    const int part = GetParam().build();
    ASSERT_NE(part, 0);
    std::set<int> faces;
    GetBodyFaces(part, faces);
    const auto plane = std::find_if(faces.begin(), faces.end(), [](int face) {
        return GetGeometryClassOfTopology(face) == KernelClassPlane;
    });
    ASSERT_NE(plane, faces.end());
    EXPECT_EQ(FindAndCount(part, {}), GetParam().fromWhole);
    EXPECT_EQ(FindAndCount(part, {*plane}), GetParam().fromPlane);
}

int SamplePartOf(const char* file, int solid)
{
    return brennik::testing::LoadSamplePart({file, solid, 0});
}

const CountCase s_cases[] = {
    {"TurnedPart", [] { return brennik::build::TurnedPart(); },
     "1: Concentric 6, Parallel 1, Perpendicular 6",
     "1: Parallel 1, Perpendicular 3; 2: Concentric 6, Perpendicular 3"},
    {"RealPartOfTwoCells", [] { return brennik::build::RealPart(2); },
     "1: CoPlanar 8, Concentric 2, Fixed 3, Parallel 442, Perpendicular 460, Similar 16, Tangent "
     "12",
     "1: Fixed 2, Parallel 24, Perpendicular 20, Tangent 12; 2: CoPlanar 8, Parallel 73, "
     "Perpendicular 406, Similar 16"},
    {"PlateOfHoles", [] { return brennik::build::PlateWithManyHoles(20); },
     "1: Parallel 83, Perpendicular 52, Similar 190",
     "1: Parallel 21, Perpendicular 4; 2: Parallel 2, Perpendicular 48, Similar 190"},
    {"CrankArm", [] { return SamplePartOf("CrankArm.brep", 1); },
     "1: CoPlanar 4, Concentric 12, Parallel 160, Perpendicular 176, Similar 3, Tangent 4",
     "1: Parallel 14, Perpendicular 16, Tangent 4; 2: CoPlanar 2, Concentric 11, Parallel 60, "
     "Perpendicular 160, Similar 3"},
    {"AxisOfBearing", [] { return SamplePartOf("Axis_of_bearing.brep", 17); },
     "1: Concentric 13, Parallel 13, Perpendicular 36, Similar 3",
     "1: Parallel 4, Perpendicular 6; 2: Concentric 13, Parallel 4, Perpendicular 24, Similar 3"},
    {"Sink", [] { return SamplePartOf("MODERN_Sink_1.brep", 0); },
     "1: CoPlanar 346, Fixed 25, Parallel 1855, Perpendicular 1108, Similar 314, Tangent 168",
     "1: CoPlanar 1, Fixed 18, Parallel 49, Perpendicular 50, Tangent 168; 2: Parallel 164, "
     "Perpendicular 513, Similar 314"},
};

INSTANTIATE_TEST_SUITE_P(Parts, FoundRelationCountsTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace testing
}  // namespace QEL
