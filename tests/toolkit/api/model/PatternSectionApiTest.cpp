// The face-pattern loading, section and virtual-vertex calls as an application makes them:
// through the exported functions, over a plate with hole patterns and a block.
#include "tests/toolkit/api/model/HolePlateFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/features/QelFeaturePropertiesApi.h"
#include "api/features/QelFeatureReferencesApi.h"
#include "api/model/QelFacePatternApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/model/QelObjectApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelSectionApi.h"
#include "api/model/QelVirtualVertexApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/frame/TagCasts.h"
#include "core/kernel/KernelFacade.h"
#include "model/features/Feature.h"
#include "model/patterns/FacePattern.h"

#include <brennik.h>
#include <cmath>
#include <set>

namespace QEL {
namespace testing {
namespace {

// Drives face-pattern loading, section and virtual-vertex calls through the exported functions on
// the hole-plate fixture, checking each call's return and the ResultType it writes to m_result.
// Occurrences and Translations turn plain vectors into the Array inputs the load calls take.
// PatternApiTest adds the six grid holes and the plate's top face, which SetUp resolves once after
// the base fixture's setup. Several tests run the same inputs with argument checks on and then
// off, or loop over a case table that gives the expected result for each load call. s_pi gives the
// full turn that closed-circle spacings are compared against.
const double s_pi = 3.141592653589793;

// Each inner vector becomes an Array<int> of the same size built from its data, so an empty inner
// list gives an empty copy and an empty outer list gives no copies at all.
Array<Array<int>> Occurrences(const std::vector<std::vector<int>>& lists)
{
    Array<Array<int>> occurrences;
    for (const std::vector<int>& list : lists)
        occurrences.Add(Array<int>(static_cast<int>(list.size()), list.data()));
    return occurrences;
}

// Returns count identity matrices, each moved along x by 15 times its one-based index;
// Translations(2) gives offsets 15 and 30.
Array<Double4x4> Translations(int count)
{
    Array<Double4x4> transforms;
    for (int i = 0; i < count; ++i) {
        Double4x4 m{};
        for (int d = 0; d < 4; ++d)
            m.m[d][d] = 1.0;
        // Row 0, column 3 holds the x part of the translation.
        m.m[0][3] = 15.0 * (i + 1);
        transforms.Add(m);
    }
    return transforms;
}

// The grid's holes named in the order X, then Y, and the plate's top face.
class PatternApiTest : public HolePlateApiTest {
protected:
    // m_grid is filled X-major, so indices 0 to 5 are the holes at (15,25), (15,55), (30,25),
    // (30,55), (45,25) and (45,55).
    void SetUp() override
    {
        HolePlateApiTest::SetUp();
        for (long x : {15L, 30L, 45L})
            for (long y : {25L, 55L})
                m_grid.push_back(Hole(x, y));
        m_top = Ref(TopFace(m_plate));
    }

    // Returns the first cylinder face of the body whose location lies within 1e-6 of (x, y) in
    // both coordinates, and 0 when none does.
    static int HoleAt(int body, double x, double y)
    {
        for (const auto& [face, at] : CylindersOf(body))
            if (std::fabs(at.x - x) < 1e-6 && std::fabs(at.y - y) < 1e-6)
                return face;
        return 0;
    }
    // Walks the body's faces in set order and returns the first plane whose normal lies mostly
    // along z; a body with no such face gives 0.
    static int TopFace(int body)
    {
        std::set<int> faces;
        GetBodyFaces(body, faces);
        for (int face : faces) {
            Position at;
            Position normal;
            if (GetStandardGeometry(face, nullptr, nullptr, &at, &normal, nullptr, nullptr,
                                    nullptr) == KernelClassPlane &&
                std::fabs(normal.z) > 0.5)
                return face;
        }
        return 0;
    }

    std::vector<int> m_grid;
    int m_top = 0;
};

TEST_F(PatternApiTest, OccurrenceChecksInUserDefinedAndGridModes)
{
    // A second plate supplies a hole on a different body, for the mixed-body case.
    const int otherPlate = brennik::build::PlateWithHolePatterns();
    const int onOtherBody = Ref(HoleAt(otherPlate, 15, 25));
    // The same hole as m_grid[0], but referenced through a new instance of the plate.
    const int placed =
        Ref(HoleAt(m_plate, 15, 25), CreateInstance(m_tag, m_plate, nullptr, &m_result));
    const int h0 = m_grid[0], h1 = m_grid[1], h2 = m_grid[2], h3 = m_grid[3], h4 = m_grid[4];
    // The features hold references of their own to the faces, apart from those the lists name.
    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    // The recreating feature holds the hole at (45,55), which is m_grid[5], so that face is named
    // rebuilt below.
    Feature::Create(interaction, FeatureTypeSimpleRecreate)
        ->AddReference(CastTagToReference(interaction, Ref(HoleAt(m_plate, 45, 55))));
    // The simple feature holds the hole at (30,55), which is m_grid[3], the same as h3.
    Feature::Create(interaction, FeatureTypeSimple)
        ->AddReference(CastTagToReference(interaction, Ref(HoleAt(m_plate, 30, 55))));
    const int rebuilt = m_grid[5], simple = h3;
    // Each case gives the expected result for the user-defined load and, in the grid field, for
    // the open circular load made from the same occurrences.
    const struct {
        const char* what;
        std::vector<std::vector<int>> occurrences;
        ResultType userDefined;
        ResultType grid;
    } cases[] = {
        {"one face per copy", {{h0}, {h1}}, ResultTypeOk, ResultTypeOk},
        {"empty seed, later copies of two",
         {{}, {h0, h1}, {h2, h3}},
         ResultTypeBadArgument,
         ResultTypeOk},
        {"a missing face in one copy", {{h0, h1}, {h2, 0}}, ResultTypeOk, ResultTypeOk},
        {"a copy of only missing faces", {{h0, h1}, {0, 0}}, ResultTypeBadArgument, ResultTypeOk},
        {"plane and cylinder at one position",
         {{h0, h4}, {h1, m_top}},
         ResultTypeBadArgument,
         ResultTypeBadArgument},
        {"faces of two bodies",
         {{h0}, {onOtherBody}},
         ResultTypeBadArgument,
         ResultTypeBadArgument},
        {"a reference through an instance",
         {{h0}, {placed}},
         ResultTypeBadArgument,
         ResultTypeBadArgument},
        {"a face a recreating feature rebuilds",
         {{h0}, {rebuilt}},
         ResultTypeBadArgument,
         ResultTypeBadArgument},
        {"a face of a simple feature", {{h0}, {simple}}, ResultTypeOk, ResultTypeOk},
        {"copies of different sizes",
         {{h0}, {h1, h2}},
         ResultTypeBadArgument,
         ResultTypeBadArgument},
        {"no copies at all", {}, ResultTypeBadArgument, ResultTypeBadArgument},
    };
    for (const auto& c : cases) {
        Array<Array<int>> occurrences = Occurrences(c.occurrences);
        // A user-defined pattern takes one transform fewer than it has copies; the clamp at 0
        // covers the case with no copies.
        Array<Double4x4> transforms = Translations(std::max(0, occurrences.GetSize() - 1));
        LoadUserDefinedFacePattern(m_tag, occurrences, transforms, &m_result);
        EXPECT_EQ(m_result, c.userDefined) << c.what;
        // An axis is passed only when there are at least two copies, so the single-copy and empty
        // cases test the occurrence rules rather than the axis.
        const int axis = occurrences.GetSize() >= 2 ? m_axis : 0;
        const int tag = LoadOpenCircularFacePattern(m_tag, occurrences, 0.3, axis, &m_result);
        EXPECT_EQ(m_result, c.grid) << c.what;
        // The open circular load returns a tag only when it reports Ok.
        EXPECT_EQ(tag != 0, c.grid == ResultTypeOk) << c.what;
    }
}

TEST_F(PatternApiTest, ChecksOffInputsThatWouldLeaveAnUnsaveableInteractionAreRefused)
{
    // Argument checks stay off for the whole test, so every refusal below comes from checks that
    // run regardless of the option.
    OptionSetCheckArguments(m_tag, false, &m_result);
    Array<Array<int>> occurrences = Occurrences({{m_grid[0]}, {m_grid[2]}, {m_grid[4]}});
    // A tag number the test never creates, passed where an axis reference belongs.
    const int nothing = 987654;
    EXPECT_EQ(LoadOpenCircularFacePattern(m_tag, occurrences, 0.3, nothing, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_EQ(LoadClosedCircularFacePattern(m_tag, occurrences, nothing, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    // A face is passed where a body belongs, and even without checks the instance is refused with
    // Fail.
    EXPECT_EQ(CreateInstance(m_tag, HoleAt(m_plate, 15, 25), nullptr, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);

    // What was accepted saves, and the file loads.
    EXPECT_NE(LoadOpenCircularFacePattern(m_tag, occurrences, 0.3, m_axis, &m_result), 0);
    EXPECT_NE(CreateInstance(m_tag, m_plate, nullptr, &m_result), 0);
    // The save must succeed before the reload, because only then does the reload show that what
    // was accepted saves and loads.
    DebugSaveInteraction(m_tag, m_path.c_str(), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    Interaction::SetAllowMultipleInteractions(true);
    EXPECT_NE(DebugLoadInteraction(m_path.c_str(), &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeOk);
}

TEST_F(PatternApiTest, GridAndAxisReferencesFollowTheCounts)
{
    // The first three copies are the y=25 row at x=15, 30 and 45, and the next three the y=55 row,
    // so x varies fastest to match an X count of 3 and a Y count of 2.
    const std::vector<std::vector<int>> six = {{m_grid[0]}, {m_grid[2]}, {m_grid[4]},
                                               {m_grid[1]}, {m_grid[3]}, {m_grid[5]}};
    Array<Array<int>> grid = Occurrences(six);
    const int pattern =
        LoadRectangularFacePattern(m_tag, grid, 3, 2, 15, 30, m_xLine, m_yLine, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    auto* loaded = dynamic_cast<RectangularFacePattern*>(
        CastTagToFacePattern(TagManager::FindInteractionFromTag(m_tag), pattern));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOccurrenceCount(), 6);
    for (int count : {5, 7}) {
        std::vector<std::vector<int>> lists = six;
        // Truncating to 5 or padding to 7 with copies of m_grid[0] misses the 3 x 2 product of six
        // copies either way.
        lists.resize(count, {m_grid[0]});
        Array<Array<int>> wrong = Occurrences(lists);
        EXPECT_EQ(
            LoadRectangularFacePattern(m_tag, wrong, 3, 2, 15, 30, m_xLine, m_yLine, &m_result), 0);
        EXPECT_EQ(m_result, ResultTypeBadArgument) << count;
    }
    Array<Array<int>> column = Occurrences({{m_grid[0]}, {m_grid[1]}, {m_grid[2]}, {m_grid[3]}});
    // With an X count of 1 the X direction must be 0, and an X line is refused.
    LoadRectangularFacePattern(m_tag, column, 1, 4, 0, 10, m_xLine, m_yLine, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "one column names no x direction";
    LoadRectangularFacePattern(m_tag, column, 1, 4, 0, 10, 0, m_yLine, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    // A face is refused as a direction reference, and so is a line that is not on the pattern's
    // body.
    LoadRectangularFacePattern(m_tag, column, 1, 4, 0, 10, 0, m_top, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "a direction is a line";
    const int freeLine = Ref(brennik::build::FreeLine(0, 0, 0, 0, 1, 0));
    LoadRectangularFacePattern(m_tag, column, 1, 4, 0, 10, 0, freeLine, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "a direction is a line of the pattern's body";

    Array<Array<int>> one = Occurrences({{m_grid[0]}});
    // A closed circle with one copy is refused once an axis is given.
    LoadClosedCircularFacePattern(m_tag, one, m_axis, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "one occurrence names no axis";
}

TEST_F(PatternApiTest, ClosedCircleSpacingIsAFullTurnOverTheOccurrences)
{
    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    // The spacing is a full turn split evenly: 6 copies give pi/3, 4 give pi/2, and 1 copy with no
    // axis gives 0.
    for (int count : {6, 4, 1}) {
        std::vector<std::vector<int>> lists;
        for (int k = 0; k < count; ++k)
            lists.push_back({m_grid[k]});
        Array<Array<int>> occurrences = Occurrences(lists);
        const int tag =
            LoadClosedCircularFacePattern(m_tag, occurrences, count > 1 ? m_axis : 0, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk) << count;
        auto* pattern = dynamic_cast<CircularFacePattern*>(CastTagToFacePattern(interaction, tag));
        ASSERT_NE(pattern, nullptr);
        EXPECT_DOUBLE_EQ(pattern->GetSpacing(), count > 1 ? 2 * s_pi / count : 0.0) << count;
        EXPECT_EQ(pattern->GetOccurrenceCount(), count);
    }
}

TEST_F(PatternApiTest, UserDefinedLeavesOutAnEmptyCopyAndTrustsArgumentsWithChecksOff)
{
    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    // The middle copy is empty, yet three copies still need two transforms; once loaded, the empty
    // copy is left out and two copies remain.
    Array<Array<int>> occurrences = Occurrences({{m_grid[0]}, {}, {m_grid[2]}});
    Array<Double4x4> transforms = Translations(1);
    LoadUserDefinedFacePattern(m_tag, occurrences, transforms, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "three occurrences take two transforms";
    transforms = Translations(2);
    const int tag = LoadUserDefinedFacePattern(m_tag, occurrences, transforms, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    auto* pattern = dynamic_cast<UserDefinedFacePattern*>(CastTagToFacePattern(interaction, tag));
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->GetOccurrenceCount(), 2);
    // The remaining second copy keeps the second transform, so its x translation is 30 rather than
    // 15.
    EXPECT_NEAR(pattern->GetOccurrenceXform(1)->translation.x, 30.0, 1e-12)
        << "copies keep their own transforms";

    // A null result pointer is passed because only the option's effect matters here.
    OptionSetCheckArguments(m_tag, false, nullptr);
    // Three copies for a 2 x 2 grid pass unchecked into the loader, and the call reports
    // UnhandledException instead of BadArgument.
    Array<Array<int>> short4 = Occurrences({{m_grid[0]}, {m_grid[1]}, {m_grid[2]}});
    LoadRectangularFacePattern(m_tag, short4, 2, 2, 1, 1, m_xLine, m_yLine, &m_result);
    EXPECT_EQ(m_result, ResultTypeUnhandledException);
}

// ---- Sections and virtual vertices -------------------------------------------------------

TEST_F(PatternApiTest, SectionCallsMakeReadAndRecordSectionGeometry)
{
    const int block = brennik::build::Block();
    const int planarFace = Ref(TopFace(block));
    // A free plane at z = 15 with its normal along z.
    const int plane = Ref(brennik::build::FreePlane(0, 0, 15, 0, 0, 1));
    // A planar face of a body is not accepted as a section plane, while the free plane is.
    EXPECT_EQ(CreateSection(m_tag, planarFace, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    const int section = CreateSection(m_tag, plane, &m_result);
    ASSERT_NE(section, 0);
    EXPECT_EQ(GetSectionsCount(m_tag, &m_result), 1);
    EXPECT_EQ(GetSection(m_tag, 0, &m_result), section);
    // Index 1 is past the single section, so the call returns 0 and sets Fail.
    EXPECT_EQ(GetSection(m_tag, 1, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);
    EXPECT_EQ(SectionGetPlane(m_tag, section, &m_result), plane);

    const int cut = CreateInstance(m_tag, block, nullptr, &m_result);
    const int uncut = CreateInstance(m_tag, brennik::build::Block(), nullptr, &m_result);
    int sectionInstance = -1;
    Array<int> sources;
    Array<int> sectionEntities;
    // Stopped before its effect, the call answers true and only the result tells.
    EXPECT_TRUE(SectionGenerateGeometry(m_tag, cut, cut, sectionInstance, sources, sectionEntities,
                                        &m_result));
    // Passing the instance as the section is stopped before any effect, so only m_result shows the
    // refusal.
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_TRUE(SectionGenerateGeometry(m_tag, section, cut, sectionInstance, sources,
                                        sectionEntities, &m_result));
    EXPECT_EQ(m_result, ResultTypeOk);
    // Sources and section entities are paired one to one, with at least four pairs for the cut
    // block.
    EXPECT_EQ(sources.GetSize(), sectionEntities.GetSize());
    EXPECT_GE(sources.GetSize(), 4);
    EXPECT_TRUE(IsASectionInstance(m_tag, sectionInstance, &m_result));
    EXPECT_FALSE(IsASectionInstance(m_tag, cut, &m_result));

    // For an instance the section has not mapped, the call fails and writes 0 to the instance
    // output over its -1.
    int none = -1;
    EXPECT_FALSE(
        SectionGetMapping(m_tag, section, uncut, none, sources, sectionEntities, &m_result));
    EXPECT_EQ(m_result, ResultTypeFail);
    EXPECT_EQ(none, 0);

    std::vector<int> three = {sectionEntities[0], sectionEntities[1], sectionEntities[2]};
    Array<int> threeSections(3, three.data());
    Array<int> twoSources(2, GetArrayVector(sources).data());
    // Three section entities with two sources are refused; three and three are accepted.
    EXPECT_TRUE(SectionAddGeometry(m_tag, section, uncut, sectionInstance, twoSources,
                                   threeSections, &m_result));
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    Array<int> threeSources(3, GetArrayVector(sources).data());
    EXPECT_TRUE(SectionAddGeometry(m_tag, section, uncut, sectionInstance, threeSources,
                                   threeSections, &m_result));
    Array<int> readSources;
    Array<int> readSections;
    int readInstance = 0;
    // The mapping reads back exactly as added, including the section instance from the earlier
    // generate call.
    EXPECT_TRUE(SectionGetMapping(m_tag, section, uncut, readInstance, readSources, readSections,
                                  &m_result));
    EXPECT_EQ(readInstance, sectionInstance);
    EXPECT_EQ(GetArrayVector(readSources), GetArrayVector(threeSources));
    EXPECT_EQ(GetArrayVector(readSections), three);

    Array<int> cutInstances;
    // The output array must be empty on entry, and a preset element is refused.
    cutInstances.Add(7);
    SectionGetCutInstances(m_tag, section, cutInstances, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    cutInstances.RemoveAll();
    SectionGetCutInstances(m_tag, section, cutInstances, &m_result);
    // Once emptied, the array receives both cut instances in ascending tag order.
    EXPECT_EQ(GetArrayVector(cutInstances),
              (std::vector<int>{std::min(cut, uncut), std::max(cut, uncut)}));
}

// A section and a feature name an instance without a reference on it: destroying the instance
// takes it out of both, so that their queries read only live objects.
TEST_F(PatternApiTest, ADestroyedInstanceLeavesTheSectionsAndFeaturesThatNamedIt)
{
    const int block = brennik::build::Block();
    const int section =
        CreateSection(m_tag, Ref(brennik::build::FreePlane(0, 0, 15, 0, 0, 1)), &m_result);
    const int cut = CreateInstance(m_tag, block, nullptr, &m_result);
    const int kept = CreateInstance(m_tag, brennik::build::Block(), nullptr, &m_result);
    int sectionInstance = 0;
    Array<int> sources;
    Array<int> sectionEntities;
    // The section generates geometry for both instances, so both count as cut before the destroy.
    for (int instance : {cut, kept})
        SectionGenerateGeometry(m_tag, section, instance, sectionInstance, sources, sectionEntities,
                                &m_result);
    const int feature = CreateFeature(m_tag, FeatureTypeComplexRecreate, &m_result);
    FeatureSetInstance(m_tag, feature, cut, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);

    // Destroying cut must drop it from the section's cut list and clear the feature's instance,
    // while keeping kept.
    DestroyObject(m_tag, cut, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    Array<int> cutInstances;
    SectionGetCutInstances(m_tag, section, cutInstances, &m_result);
    EXPECT_EQ(GetArrayVector(cutInstances), std::vector<int>{kept});
    // The feature reads 0 with Ok, an empty answer rather than a failure.
    EXPECT_EQ(FeatureGetInstance(m_tag, feature, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeOk);
}

TEST_F(PatternApiTest, VirtualVertexCallsMakeAndReadBackTheCorner)
{
    const int corner = brennik::build::BlockWithBlendedCorner(2.0);
    std::vector<int> defining;
    std::set<int> faces;
    GetBodyFaces(corner, faces);
    // Keeps only the planes at x = 10, y = 20 and z = 30 whose normals point along +x, +y and +z,
    // so exactly three faces qualify.
    for (int face : faces) {
        Position at;
        Position normal;
        if (GetStandardGeometry(face, nullptr, nullptr, &at, &normal, nullptr, nullptr, nullptr) !=
            KernelClassPlane)
            continue;
        if ((normal.x > 0.5 && std::fabs(at.x - 10) < 1e-9) ||
            (normal.y > 0.5 && std::fabs(at.y - 20) < 1e-9) ||
            (normal.z > 0.5 && std::fabs(at.z - 30) < 1e-9))
            defining.push_back(Ref(face));
    }
    ASSERT_EQ(defining.size(), 3u);
    // The seed point (9, 19, 29) lies one unit inside each of the three planes, near where they
    // meet.
    const double seed[3] = {9, 19, 29};
    // An empty defining list fails with Fail whether argument checks are on or off.
    for (bool checks : {true, false}) {
        OptionSetCheckArguments(m_tag, checks, nullptr);
        Array<int> empty;
        EXPECT_EQ(CreateVirtualVertex(m_tag, empty, seed, &m_result), 0);
        EXPECT_EQ(m_result, ResultTypeFail);
    }
    OptionSetCheckArguments(m_tag, true, nullptr);
    Array<int> placed(static_cast<int>(defining.size()), defining.data());
    // One defining face is swapped for a reference through an instance, and the vertex is then
    // refused.
    placed[0] = Ref(ReferenceGetEntity(m_tag, defining[0], &m_result),
                    CreateInstance(m_tag, corner, nullptr, &m_result));
    EXPECT_EQ(CreateVirtualVertex(m_tag, placed, seed, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);

    Array<int> tags(static_cast<int>(defining.size()), defining.data());
    const int vertex = CreateVirtualVertex(m_tag, tags, seed, &m_result);
    ASSERT_NE(vertex, 0);
    Array<int> read;
    // The defining references read back in the order given; a second read into the now-filled
    // array is refused.
    VirtualVertexGetDefiningRefs(m_tag, vertex, read, &m_result);
    EXPECT_EQ(GetArrayVector(read), defining);
    VirtualVertexGetDefiningRefs(m_tag, vertex, read, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    const int point = VirtualVertexGetVirtualPoint(m_tag, vertex, &m_result);
    EXPECT_EQ(GetEntityClass(point), KernelClassPoint);
    // Passing a face reference instead of a virtual vertex gives BadArgument.
    VirtualVertexGetVirtualPoint(m_tag, defining[0], &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
