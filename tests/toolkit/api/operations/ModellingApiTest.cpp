// The one-shot modelling calls on real bodies: what each does to the body (faces, volume, a
// moved face), the references it carries and the change records it leaves; and that a call the
// add-on refuses leaves every body as it was, with no change records.

#include "tests/toolkit/api/edits/RealPartOneShots.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/model/transaction/ModelFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelSectionApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "api/operations/QelOptionSettersApi.h"
#include "api/operations/QelShellApi.h"
#include "core/frame/TagCasts.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/ShellOptions.h"

#include <hxr_test.h>

#include <brennik.h>
#include <hxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace QEL {
namespace testing {
namespace {

const double s_identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

Array<int> Tags(std::initializer_list<int> tags)
{
    Array<int> array;
    for (int tag : tags)
        array.Add(tag);
    return array;
}

int FaceCount(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    return static_cast<int>(faces.size());
}

std::vector<int> FacesOfClass(int body, int surfaceClass)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::vector<int> found;
    for (int face : faces)
        if (GetGeometryClassOfTopology(face) == surfaceClass)
            found.push_back(face);
    return found;
}

// The kernel receives only bodies its checker finds valid, so a body that comes back from
// transmit data is a valid one.
bool SurvivesTransmit(int body)
{
    BQ_MEMORY_block_t* block = nullptr;
    if (BQ_PART_transmit_b(1, &body, nullptr, &block) != BQ_ERROR_no_errors)
        return false;
    int count = 0;
    int* parts = nullptr;
    const int error = BQ_PART_receive_b(block, nullptr, &count, &parts);
    BQ_MEMORY_block_f(block);
    if (error == BQ_ERROR_no_errors && count > 0)
        BQ_ENTITY_delete(count, parts);
    BQ_MEMORY_free(parts);
    return error == BQ_ERROR_no_errors && count == 1;
}

class ModellingApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
    }
    void TearDown() override
    {
        hxr::test::Reset();
        ApiTest::TearDown();
    }
    size_t CountTrackingData()
    {
        TrackingManager& manager = *m_interaction->GetTrackingManager();
        return manager.GetBrennikMapData().size() + manager.GetBrennikLabelData().size() +
               manager.GetQELData().size() + manager.GetQELUpdateData().size();
    }
    int Create(int (*create)(int, ResultType*))
    {
        ResultType result = ResultTypeFail;
        const int tag = create(m_tag, &result);
        EXPECT_EQ(result, ResultTypeOk);
        return tag;
    }
    int Place(int body, double dx)
    {
        double transform[4][4] = {{1, 0, 0, dx}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        ResultType result = ResultTypeFail;
        const int instance = CreateInstance(m_tag, body, transform, &result);
        EXPECT_EQ(result, ResultTypeOk);
        return instance;
    }

    // An edit on a body made for it; whether the edit was applied.
    struct StoppedCase {
        const char* name;
        int (*make)();
        std::function<bool(int body, ResultType*)> run;
    };
    StoppedCase BlendRadiusEdit()
    {
        return {"blend radius", [] { return brennik::build::BlockWithBlend(2.0); },
                [this](int body, ResultType* r) {
                    return EditBlendRadius(m_tag, Tags({FaceOfClass(body, KernelClassCylinder)}),
                                           3.0, r) == UpdateApplied;
                }};
    }
    // Each edit, made while `stop` holds, fails with its body as it was and no change records;
    // made again once `resume` has undone it, it applies.
    void StoppedThenMade(const std::vector<StoppedCase>& cases, const std::function<void()>& stop,
                         const std::function<void()>& resume)
    {
        for (const StoppedCase& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = c.make();
            int witness = 0;
            ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
            stop();
            ResultType result = ResultTypeOk;
            EXPECT_FALSE(c.run(body, &result));
            EXPECT_EQ(result, ResultTypeFail);
            EXPECT_TRUE(BodiesEqual(body, witness));
            EXPECT_EQ(CountTrackingData(), 0u);
            resume();
            result = ResultTypeOk;
            EXPECT_TRUE(c.run(body, &result));
            EXPECT_EQ(result, ResultTypeOk);
            EXPECT_FALSE(BodiesEqual(body, witness));
        }
    }

    int m_tag = 0;
    Interaction* m_interaction = nullptr;
};

TEST_F(ModellingApiTest, DeleteFacesHealsTheBodyCarriesReferencesAndRecordsChanges)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    const int blend = FaceOfClass(body, KernelClassCylinder);
    const int faces = FaceCount(body);
    const double volume = brennik::build::Volume(body);
    std::set<int> all;
    GetBodyFaces(body, all);
    int kept = 0;
    for (int face : all)
        if (face != blend && !AreFacesAdjacent(face, blend))
            kept = face;
    Reference* reference = Reference::Create(m_interaction, kept, nullptr);
    ResultType result = ResultTypeFail;

    DeleteFaces(m_tag, Tags({blend}), Create(CreateDeleteFacesOptions), &result);

    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(FaceCount(body), faces - 1);
    EXPECT_GT(brennik::build::Volume(body), volume);
    EXPECT_EQ(reference->GetEntityTag(), kept);
    EXPECT_GT(CountTrackingData(), 0u);
}

// Every operation whose add-on call fails leaves the body as the kernel's compare sees it and
// no change records.
TEST_F(ModellingApiTest, RefusedAddOnCallLeavesEveryBodyEqualAndNoChangeRecords)
{
    struct Case {
        const char* addOnCall;
        std::function<void(int body, int face, ResultType*)> run;
    };
    const std::vector<Case> cases = {
        {"HXR_FACE_delete",
         [&](int, int face, ResultType* r) {
             DeleteFaces(m_tag, Tags({face}), Create(CreateDeleteFacesOptions), r);
         }},
        {"HXR_FACE_cut",
         [&](int, int face, ResultType* r) {
             EXPECT_EQ(
                 Cut(m_tag, Tags({face}), GetEntityPartition(face), Create(CreateCutOptions), r),
                 0);
         }},
        {"HXR_BODY_hollow",
         [&](int body, int, ResultType* r) {
             Shell(m_tag, 1.0, body, Create(CreateShellOptions), r);
         }},
        {"HXR_FACE_change",
         [&](int, int face, ResultType* r) {
             int surface = 0;
             BQ_FACE_ask_surf(face, &surface);
             ReplaceFaces(m_tag, Tags({face}), Tags({surface}), Tags({1}),
                          Create(CreateReplaceOptions), r);
         }},
    };
    for (const Case& c : cases) {
        const int body = brennik::build::BlockWithBlend(2.0);
        const int blend = FaceOfClass(body, KernelClassCylinder);
        int witness = 0;
        ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
        hxr::test::FailNextCall(c.addOnCall, HXR_ERROR_algorithm_failed);
        ResultType result = ResultTypeOk;
        c.run(body, blend, &result);
        EXPECT_EQ(result, ResultTypeFail) << c.addOnCall;
        EXPECT_TRUE(BodiesEqual(body, witness)) << c.addOnCall;
        EXPECT_EQ(CountTrackingData(), 0u) << c.addOnCall;
        hxr::test::Reset();
    }
}

// A call whose geometry-library steps run past the add-on's limit is stopped: it fails, the
// body stays as the kernel's compare sees it with no change records, and the next call, under
// the body's own limit, is made.
TEST_F(ModellingApiTest, ACallStoppedAtItsLimitFailsAndLeavesTheModel)
{
    const std::vector<StoppedCase> cases = {
        // One blend of a chain comes out by the library's defeaturing, not by the local path:
        // its ends meet the other blends along curves.
        {"delete a blend of a chain", [] { return brennik::build::BlockWithBlendChain(2.0); },
         [&](int body, ResultType* r) {
             const std::vector<int> links = FacesOfClass(body, KernelClassCylinder);
             DeleteFaces(m_tag, Tags({links[0]}), Create(CreateDeleteFacesOptions), r);
             return *r == ResultTypeOk;
         }},
        BlendRadiusEdit(),
        // Openings that share an edge are left to the library's thick solid: walls made by
        // moving faces take no library step and have no limit to run past.
        {"open shell", [] { return brennik::build::Block(); },
         [&](int body, ResultType* r) {
             const int options = Create(CreateShellOptions);
             ShellOptionsSetPierceFaces(
                 m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30), FaceAt(body, 1, 0, 0, 10)}), r);
             Shell(m_tag, 1.0, body, options, r);
             return *r == ResultTypeOk;
         }},
    };
    StoppedThenMade(
        cases, [] { hxr::test::SetCallLimit(1e-9); }, [] { hxr::test::SetCallLimit(0.0); });
}

// Blending and joining faces on one surface take no range: run apart, each is stopped there at
// the call's limit once it has started, even when it would not end. The call fails, the body
// stays as it was with no change records, and the same call is made once the steps end again.
TEST_F(ModellingApiTest, AStepTakingNoRangeIsStoppedPartWayAtTheLimit)
{
    const std::vector<StoppedCase> cases = {
        BlendRadiusEdit(),
        {"paste", [] { return brennik::build::Block(); },
         [&](int body, ResultType* r) {
             const int tool = brennik::build::Block(12.0, 2.0, 2.0);
             Paste(m_tag, Place(tool, 5.0), Place(body, 5.0), Create(CreatePasteOptions), r);
             return *r == ResultTypeOk;
         }},
    };
    StoppedThenMade(
        cases,
        [] {
            hxr::test::SetCallLimit(0.5);
            hxr::test::StallStepsApart(true);
        },
        [] { hxr::test::Reset(); });
}

TEST_F(ModellingApiTest, CutMakesAPlacedSheetAndLeavesTheOptionPartitionUnset)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    const int blend = FaceOfClass(body, KernelClassCylinder);
    const int faces = FaceCount(body);
    const int options = Create(CreateCutOptions);
    ResultType result = ResultTypeFail;

    const int instance = Cut(m_tag, Tags({blend}), GetEntityPartition(body), options, &result);

    ASSERT_EQ(result, ResultTypeOk);
    ASSERT_NE(instance, 0);
    Instance* placed = m_interaction->FindInstanceFromTag(instance);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->GetXform().IsIdentity());
    EXPECT_EQ(FaceCount(placed->GetBodyTag()), 1);
    EXPECT_EQ(FaceCount(body), faces - 1);
    EXPECT_EQ(CastTagToCutOptions(m_interaction, options)->GetOptionBlock().partition, 0);
}

// The tool goes in where its instance places it as seen from the target's instance: the
// inverse of the target's placement times the tool's.
TEST_F(ModellingApiTest, PastePlacesTheToolRelativeToTheTarget)
{
    const int target = brennik::build::Block();
    const int tool = brennik::build::Block(2.0, 2.0, 2.0);
    const int options = Create(CreatePasteOptions);
    ResultType result = ResultTypeFail;

    Paste(m_tag, Place(tool, 109.0), Place(target, 100.0), options, &result);

    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_NEAR(brennik::build::Volume(target), 6000.0 + 4.0, 1e-6);
    EXPECT_NE(FaceAt(target, 1, 0, 0, 11.0), 0);
    EXPECT_GT(CountTrackingData(), 0u);
}

TEST_F(ModellingApiTest, PasteOfAToolPlacedLikeItsTargetNeedsNoTransform)
{
    const int target = brennik::build::Block();
    const int tool = brennik::build::Block(12.0, 2.0, 2.0);
    ResultType result = ResultTypeFail;
    Paste(m_tag, Place(tool, 5.0), Place(target, 5.0), Create(CreatePasteOptions), &result);
    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_NEAR(brennik::build::Volume(target), 6000.0 + 8.0, 1e-6);
}

TEST_F(ModellingApiTest, ShellSplitsTheThicknessByItsType)
{
    struct Case {
        int type;
        double volume;
    };
    // A 10 x 20 x 30 block opened at its top and hollowed 1.0 thick: inwards keeps the
    // outside, outwards adds a skin, symmetric half of each (its opening grows with the
    // outer half).
    const std::vector<Case> cases = {
        {ShellTypeInwards, 6000.0 - 8.0 * 18.0 * 29.0},
        {ShellTypeOutwards, 12.0 * 22.0 * 31.0 - 6000.0},
        {ShellTypeSymmetric, 11.0 * 21.0 * 31.0 - 9.0 * 19.0 * 30.0},
    };
    for (const Case& c : cases) {
        const int body = brennik::build::Block();
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeFail;
        ShellOptionsSetType(m_tag, options, static_cast<ShellType>(c.type), &result);
        ShellOptionsSetPierceFaces(m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30)}), &result);
        ASSERT_EQ(result, ResultTypeOk);
        Shell(m_tag, 1.0, body, options, &result);
        ASSERT_EQ(result, ResultTypeOk) << c.type;
        EXPECT_NEAR(brennik::build::Volume(body), c.volume, 1e-3) << c.type;
        EXPECT_GT(CountTrackingData(), 0u);
    }
}

// With no opening the shell hollows the block into a void; local faces keep the hollow to the
// half of the block behind them (add) or clear of it (exclude). The +X face has a wall
// partner exactly when the hollow reaches it.
TEST_F(ModellingApiTest, ShellWithoutAnOpeningOrWithLocalFaces)
{
    struct Case {
        const char* name;
        ShellType type;
        bool pierceTop;
        ShellLocalFaceType local;
        double volume;
        int faces;
        bool plusXWalled;
    };
    const std::vector<Case> cases = {
        {"closed inwards", ShellTypeInwards, false, ShellLocalFaceTypeNone,
         6000.0 - 8.0 * 18.0 * 28.0, 12, true},
        {"closed outwards", ShellTypeOutwards, false, ShellLocalFaceTypeNone,
         12.0 * 22.0 * 32.0 - 6000.0, 12, true},
        {"excluding +X", ShellTypeInwards, true, ShellLocalFaceTypeExclude,
         6000.0 - 4.0 * 18.0 * 29.0, 11, false},
        {"adding +X", ShellTypeInwards, true, ShellLocalFaceTypeAdd, 6000.0 - 4.0 * 18.0 * 29.0, 11,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = brennik::build::Block();
        const int plusX = FaceAt(body, 1, 0, 0, 10);
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeFail;
        ShellOptionsSetType(m_tag, options, c.type, &result);
        if (c.pierceTop)
            ShellOptionsSetPierceFaces(m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30)}), &result);
        if (c.local != ShellLocalFaceTypeNone)
            ShellOptionsSetLocalFaces(m_tag, options, Tags({plusX}), c.local, &result);
        ASSERT_EQ(result, ResultTypeOk);

        Shell(m_tag, 1.0, body, options, &result);

        ASSERT_EQ(result, ResultTypeOk);
        EXPECT_NEAR(brennik::build::Volume(body), c.volume, 1e-6);
        EXPECT_EQ(FaceCount(body), c.faces);
        EXPECT_GT(CountTrackingData(), 0u);
        EXPECT_TRUE(SurvivesTransmit(body));
        Array<int> same, other;
        double thickness = 0.0;
        EXPECT_EQ(FindClusterOfShell(m_tag, plusX, same, other, &thickness, &result),
                  c.plusXWalled);
        if (c.plusXWalled) {
            EXPECT_NEAR(thickness, 1.0, 1e-9);
        }
    }
}

// A wall the shell made keeps its thickness under an offset of one of its sides: the other side
// follows, so the box grows by the offset. (Faces that merely lie across a thin wall stay put:
// the offset moves the face asked alone.)
TEST_F(ModellingApiTest, AnOffsetOfAShelledWallCarriesItsOtherSide)
{
    for (const double distance : {0.5, -0.5}) {
        SCOPED_TRACE(distance);
        const int body = brennik::build::Block();
        const int outer = FaceAt(body, 1, 0, 0, 10);
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeFail;
        ShellOptionsSetPierceFaces(m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30)}), &result);
        Shell(m_tag, 1.0, body, options, &result);
        ASSERT_EQ(result, ResultTypeOk);
        ASSERT_NE(FaceAt(body, -1, 0, 0, -9), 0);
        const double before = brennik::build::Volume(body);

        const int offsetOptions = CreateOffsetFacesOptions(m_tag, &result);
        EXPECT_EQ(
            OffsetFaces(m_tag, Tags({outer}), Array<double>(1, &distance), offsetOptions, &result),
            UpdateApplied);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_NE(FaceAt(body, 1, 0, 0, 10 + distance), 0);
        EXPECT_NE(FaceAt(body, -1, 0, 0, -9 - distance), 0) << "the wall's inner side";
        // The walls at y 0 and y 20 and the floor grow by the offset along x; the moved wall
        // keeps its section.
        EXPECT_NEAR(brennik::build::Volume(body) - before, distance * (2.0 * 30.0 + 18.0), 1e-6);
    }
}

// Local faces the add-on cannot hollow by: a blend face, or the two ends of a block, which
// between them exclude all of the hollow. The shell fails and the body stays as it was.
TEST_F(ModellingApiTest, ShellWithLocalFacesTheAddOnRefusesLeavesTheBody)
{
    const int blended = brennik::build::BlockWithBlend(2.0);
    const int block = brennik::build::Block();
    struct Case {
        const char* name;
        int body;
        Array<int> faces;
        ShellLocalFaceType type;
    };
    const std::vector<Case> cases = {
        {"a blend face added", blended, Tags({FaceOfClass(blended, KernelClassCylinder)}),
         ShellLocalFaceTypeAdd},
        {"both ends excluded", block,
         Tags({FaceAt(block, 1, 0, 0, 10), FaceAt(block, -1, 0, 0, 0)}), ShellLocalFaceTypeExclude},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int witness = 0;
        ASSERT_EQ(BQ_ENTITY_copy(c.body, &witness), BQ_ERROR_no_errors);
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeFail;
        ShellOptionsSetLocalFaces(m_tag, options, c.faces, c.type, &result);
        ASSERT_EQ(result, ResultTypeOk);

        Shell(m_tag, 1.0, c.body, options, &result);

        EXPECT_EQ(result, ResultTypeFail);
        EXPECT_TRUE(BodiesEqual(c.body, witness));
        EXPECT_EQ(CountTrackingData(), 0u);
    }
}

// Whether the interaction still answers, saves and keeps only bodies among its seen bodies.
void ExpectAlive(int interaction, const std::string& path)
{
    ResultType result = ResultTypeFail;
    CreateShellOptions(interaction, &result);
    EXPECT_EQ(result, ResultTypeOk);
    const std::string file = path + ".alive.xml";
    DebugSaveInteraction(interaction, file.c_str(), &result);
    EXPECT_EQ(result, ResultTypeOk);
    std::remove(file.c_str());
}

// Turns the body about an axis off the coordinate axes and moves it away from the origin; its
// faces keep their tags.
void Turn(int body)
{
    const double c = std::cos(0.5), s = std::sin(0.5);
    BQ_TRANSF_sf_t sf = {
        {{c, -s, 0, 40}, {s * c, c * c, -s, -25}, {s * s, s * c, c, 70}, {0, 0, 0, 1}}};
    int transform = 0;
    ASSERT_EQ(BQ_TRANSF_create(&sf, &transform), BQ_ERROR_no_errors);
    ASSERT_EQ(BQ_BODY_transform_2(body, transform, 1e-8, nullptr, nullptr, nullptr),
              BQ_ERROR_no_errors);
}

// The shell over fixtures, modes and walls. A result the call answers Ok for is a valid body
// (the kernel's checker passes it), changed, of the volume figured by hand where the hollow
// is a box, with its walls partnered as a shelled body; a refusal leaves the body equal to a
// copy taken before and the interaction alive. No case answers Ok with the body as it was.
TEST_F(ModellingApiTest, ShellOverFixturesModesAndWalls)
{
    enum Mode { Open, Closed, Exclude, Add };
    // The six faces of the 10 x 20 x 30 block by their outward normals and planes; -1 names
    // the bottom of any fixture.
    const double sides[6][4] = {{1, 0, 0, 10}, {-1, 0, 0, 0}, {0, 1, 0, 20},
                                {0, -1, 0, 0}, {0, 0, 1, 30}, {0, 0, -1, 0}};
    const double pi = std::acos(-1.0);
    // A closed or local hollow of the block with a wall of 1: a void 8 x 18 x 28, or the half of
    // it behind one face.
    const double closedBlock = 6000.0 - 8.0 * 18.0 * 28.0, localBlock = 6000.0 - 8.0 * 18.0 * 14.0;
    const double tube = pi * (400.0 - 361.0) * 30.0;
    struct Case {
        const char* name;
        std::function<int()> make;
        bool turned;
        Mode mode;
        int side;
        double wall;
        bool ok;
        double volume;  // the hand figure, 0 for none
    };
    const auto block = [] { return brennik::build::Block(); };
    const auto chain = [] { return brennik::build::BlockWithBlendChain(2.0); };
    const auto tube1 = [] { return brennik::build::ThinWalledTube(1.0); };
    const auto holed = [] { return brennik::build::PlateWithManyHoles(1); };
    std::vector<Case> cases = {
        {"block open", block, false, Open, 4, 1.0, true, 6000.0 - 8.0 * 18.0 * 29.0},
        {"block closed", block, false, Closed, -1, 1.0, true, closedBlock},
        {"turned block closed", block, true, Closed, -1, 1.0, true, closedBlock},
        {"block closed past the middle", block, false, Closed, -1, 5.5, false, 0},
        {"block closed at the middle", block, false, Closed, -1, 5.0, false, 0},
        {"turned block closed past the middle", block, true, Closed, -1, 6.0, false, 0},
        {"block closed huge", block, false, Closed, -1, 1e6, false, 0},
        {"block closed huger", block, false, Closed, -1, 1e300, false, 0},
        {"block open huge", block, false, Open, 4, 2147483647.0, false, 0},
        // A 5 x 5 x 2 block with a hole of radius 1 through it, opened at its bottom.
        {"block with a hole open", holed, false, Open, -1, 0.5, true, 26.0 + 1.375 * pi},
        {"block with a hole open at half its thickness", holed, false, Open, -1, 1.0, false, 0},
        {"blended block closed", [] { return brennik::build::BlockWithBlend(2.0); }, false, Closed,
         -1, 1.0, true, 0},
        {"blend chain closed", chain, false, Closed, -1, 1.0, false, 0},
        {"blend chain closed wall 3", chain, false, Closed, -1, 3.0, false, 0},
        {"blend chain closed wall 4.5", chain, false, Closed, -1, 4.5, false, 0},
        {"blend chain closed past the middle", chain, false, Closed, -1, 6.0, false, 0},
        {"counterbored plate closed", [] { return brennik::build::PlateWithHoles(); }, false,
         Closed, -1, 1.0, true, 0},
        {"tube closed", tube1, false, Closed, -1, 0.25, true,
         tube - pi * (19.75 * 19.75 - 19.25 * 19.25) * 29.5},
        {"tube closed past its wall", tube1, false, Closed, -1, 2.0, false, 0},
        {"turned part open", [] { return brennik::build::TurnedPart(); }, false, Open, -1, 0.5,
         true, 0},
    };
    for (int side = 0; side < 6; ++side) {
        for (bool turned : {false, true}) {
            cases.push_back(
                {"block excluding a face", block, turned, Exclude, side, 1.0, true, localBlock});
            cases.push_back(
                {"block adding a face", block, turned, Add, side, 1.0, true, localBlock});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.turned ? " turned" : "") + ", side " +
                     std::to_string(c.side) + ", wall " + std::to_string(c.wall));
        const int body = c.make();
        ASSERT_NE(body, 0);
        const int face = c.side >= 0 ? FaceAt(body, sides[c.side][0], sides[c.side][1],
                                              sides[c.side][2], sides[c.side][3])
                                     : FaceAt(body, 0, 0, -1, 0);
        if (c.turned)
            Turn(body);
        int witness = 0;
        ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeOk;
        if (c.mode == Open)
            ShellOptionsSetPierceFaces(m_tag, options, Tags({face}), &result);
        if (c.mode == Exclude || c.mode == Add)
            ShellOptionsSetLocalFaces(
                m_tag, options, Tags({face}),
                c.mode == Add ? ShellLocalFaceTypeAdd : ShellLocalFaceTypeExclude, &result);
        ASSERT_EQ(result, ResultTypeOk);

        Shell(m_tag, c.wall, body, options, &result);

        if (c.ok) {
            EXPECT_EQ(result, ResultTypeOk);
            EXPECT_FALSE(BodiesEqual(body, witness));
            EXPECT_TRUE(SurvivesTransmit(body));
            if (c.volume > 0.0) {
                EXPECT_NEAR(brennik::build::Volume(body), c.volume, 1e-6 * c.volume);
            }
            EXPECT_TRUE(DebugCheckShelledBody(m_tag, body, &result));
        } else {
            EXPECT_EQ(result, ResultTypeFail);
            EXPECT_TRUE(BodiesEqual(body, witness));
        }
        ExpectAlive(m_tag, m_path);
    }
}

// A shape the add-on's geometry library hands back empty, at any offset, Boolean or healing
// step of a call: the call fails, the body stays as it was and the interaction answers on.
TEST_F(ModellingApiTest, AnEmptyShapeAtAnyStepOfTheAddOnFailsTheCallAndKeepsTheModel)
{
    const auto shell = [this](ShellType type, bool open, ShellLocalFaceType local) {
        return [this, type, open, local](int body, ResultType* r) {
            const int options = Create(CreateShellOptions);
            ShellOptionsSetType(m_tag, options, type, r);
            if (open)
                ShellOptionsSetPierceFaces(m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30)}), r);
            if (local != ShellLocalFaceTypeNone)
                ShellOptionsSetLocalFaces(m_tag, options, Tags({FaceAt(body, -1, 0, 0, 0)}), local,
                                          r);
            Shell(m_tag, 1.0, body, options, r);
        };
    };
    struct Case {
        const char* name;
        int (*make)();
        std::function<void(int body, ResultType*)> run;
    };
    const auto block = [] { return brennik::build::Block(); };
    const std::vector<Case> cases = {
        {"closed shell", block, shell(ShellTypeInwards, false, ShellLocalFaceTypeNone)},
        {"open shell across the faces", block,
         shell(ShellTypeSymmetric, true, ShellLocalFaceTypeNone)},
        {"local shell growing outwards", block,
         shell(ShellTypeOutwards, false, ShellLocalFaceTypeAdd)},
        {"paste", block,
         [this](int body, ResultType* r) {
             Paste(m_tag, Place(brennik::build::Block(2.0, 2.0, 2.0), 109.0), Place(body, 100.0),
                   Create(CreatePasteOptions), r);
         }},
        {"taper a side", block,
         [this](int body, ResultType* r) {
             const int side = FaceAt(body, 1, 0, 0, 10);
             std::vector<int> sideEdges, bottomEdges;
             GetFaceEdges(side, &sideEdges);
             GetFaceEdges(FaceAt(body, 0, 0, -1, 0), &bottomEdges);
             Array<Array<int>> references;
             for (int edge : sideEdges)
                 if (std::find(bottomEdges.begin(), bottomEdges.end(), edge) != bottomEdges.end())
                     references.Add(Tags({edge}));
             const double up[3] = {0, 0, 1};
             TaperFaces(m_tag, Tags({side}), up, 0.05, references, Create(CreateTaperOptions), r);
         }},
        {"delete a blend", [] { return brennik::build::BlockWithBlend(2.0); },
         [this](int body, ResultType* r) {
             DeleteFaces(m_tag, Tags({FaceOfClass(body, KernelClassCylinder)}),
                         Create(CreateDeleteFacesOptions), r);
         }},
    };
    for (const Case& c : cases) {
        for (int step = 1; step <= 12; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", empty shape " + std::to_string(step));
            const int body = c.make();
            int witness = 0;
            ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
            hxr::test::EmptyNthShape(step);
            ResultType result = ResultTypeOk;
            c.run(body, &result);
            hxr::test::Reset();
            ExpectAlive(m_tag, m_path);
            // Past the call's last step the empty shape never comes: the call is done.
            if (result == ResultTypeOk) {
                EXPECT_GT(step, 1);
                break;
            }
            EXPECT_EQ(result, ResultTypeFail);
            EXPECT_TRUE(BodiesEqual(body, witness));
        }
    }
}

// A failure of the geometry library inside a one-shot ends the call with its code, not as a
// fault of the call: a failure raised in a step made in the call, and a fault of the library in a
// step made apart (its helper process killed in the step). The body stays as it was, the
// interaction answers and saves, a roll-back to a mark made before it works, and the same call
// made again applies and rolls back in turn.
TEST_F(ModellingApiTest, ALibraryFailureInsideAOneShotEndsTheCallAndLeavesItsMarks)
{
    struct Case {
        const char* name;
        int (*make)();
        std::function<void(int body, ResultType*)> run;
        bool apart;  // made in a helper process
    };
    const auto shell = [this](ShellType type, bool open) {
        return [this, type, open](int body, ResultType* r) {
            const int options = Create(CreateShellOptions);
            ShellOptionsSetType(m_tag, options, type, r);
            // Openings that share an edge are made by the library's thick solid.
            if (open)
                ShellOptionsSetPierceFaces(
                    m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30), FaceAt(body, 1, 0, 0, 10)}),
                    r);
            Shell(m_tag, 1.0, body, options, r);
        };
    };
    const std::vector<Case> cases = {
        {"closed shell growing outwards", [] { return brennik::build::Block(); },
         shell(ShellTypeSymmetric, false), true},
        {"open shell", [] { return brennik::build::Block(); }, shell(ShellTypeInwards, true), true},
        // One blend of a chain comes out by the library's defeaturing.
        {"delete a blend of a chain", [] { return brennik::build::BlockWithBlendChain(2.0); },
         [this](int body, ResultType* r) {
             DeleteFaces(m_tag, Tags({FacesOfClass(body, KernelClassCylinder).front()}),
                         Create(CreateDeleteFacesOptions), r);
         },
         false},
    };
    for (const bool faultApart : {false, true}) {
        for (const Case& c : cases) {
            if (faultApart && !c.apart)
                continue;
            SCOPED_TRACE(std::string(c.name) + (faultApart ? ", faulted apart" : ", raised"));
            const int body = c.make();
            int witness = 0;
            ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
            ResultType result = ResultTypeFail;
            const int mark = CreateMark(m_tag, &result);
            ASSERT_EQ(result, ResultTypeOk);
            int killed = 0;
            std::thread killer;
            if (faultApart) {
                hxr::test::StallStepsApart(true);
                killer = std::thread([&killed] {
                    for (int wait = 0; wait < 120000 && killed == 0; ++wait) {
                        killed = hxr::test::BusyStepsHelper();
                        usleep(1000);
                    }
                    if (killed != 0)
                        kill(killed, SIGKILL);
                });
            } else {
                hxr::test::RaiseInNthStep(1);
            }
            c.run(body, &result);
            if (killer.joinable())
                killer.join();
            hxr::test::Reset();
            EXPECT_EQ(killed != 0, faultApart);
            EXPECT_EQ(result, ResultTypeFail);
            EXPECT_TRUE(BodiesEqual(body, witness));
            EXPECT_EQ(CountTrackingData(), 0u);
            ExpectAlive(m_tag, m_path);
            RollToMark(m_tag, mark, &result);
            EXPECT_EQ(result, ResultTypeOk);
            EXPECT_TRUE(BodiesEqual(body, witness));

            c.run(body, &result);
            EXPECT_EQ(result, ResultTypeOk);
            EXPECT_FALSE(BodiesEqual(body, witness));
            ExpectAlive(m_tag, m_path);
            RollToMark(m_tag, mark, &result);
            EXPECT_EQ(result, ResultTypeOk);
            EXPECT_TRUE(BodiesEqual(body, witness));
        }
    }
}

// Offset-in and offset-out faces each set their own side of the face's wall: the block opened
// at its top, 1 thick inwards, with its bottom's own value 2 on one side.
TEST_F(ModellingApiTest, ShellOffsetInAndOutFacesSetTheirOwnSideOfTheWall)
{
    for (bool in : {true, false}) {
        SCOPED_TRACE(in ? "offset in" : "offset out");
        const int body = brennik::build::Block();
        const int options = Create(CreateShellOptions);
        ResultType result = ResultTypeFail;
        ShellOptionsSetPierceFaces(m_tag, options, Tags({FaceAt(body, 0, 0, 1, 30)}), &result);
        Array<double> values;
        values.Add(2.0);
        (in ? ShellOptionsSetOffsetInFaces : ShellOptionsSetOffsetOutFaces)(
            m_tag, options, Tags({FaceAt(body, 0, 0, -1, 0)}), values, &result);
        ASSERT_EQ(result, ResultTypeOk);

        Shell(m_tag, 1.0, body, options, &result);

        ASSERT_EQ(result, ResultTypeOk);
        // In: the bottom wall is 2 thick inside the block. Out: the bottom grows down by 2 and
        // its wall is 3 thick.
        EXPECT_NEAR(brennik::build::Volume(body),
                    in ? 6000.0 - 8.0 * 18.0 * 28.0 : 6400.0 - 8.0 * 18.0 * 29.0, 1e-6);
        EXPECT_TRUE(DebugCheckShelledBody(m_tag, body, &result));
    }
}

// Every one-shot call that takes a body refuses an entity that is none, checks on or off,
// before the interaction records it among its seen bodies.
TEST_F(ModellingApiTest, OneShotCallsTakingABodyRefuseAnyOtherEntityBeforeRecordingIt)
{
    const int face = FaceAt(brennik::build::Block(), 1, 0, 0, 10);
    for (bool checks : {true, false}) {
        SCOPED_TRACE(checks ? "checks on" : "checks off");
        m_interaction->SetCheckArguments(checks);
        const std::vector<std::function<void(ResultType*)>> calls = {
            [&](ResultType* r) { Shell(m_tag, 1.0, face, Create(CreateShellOptions), r); },
            [&](ResultType* r) {
                ReplaceFacesWithSheet(m_tag, Tags({face}), face,
                                      Create(CreateReplaceFacesWithSheetOptions), r);
            },
            [&](ResultType* r) {
                ExtractBodyPersistentData(m_tag, face,
                                          Create(CreateExtractBodyPersistentDataOptions), r);
            },
            [&](ResultType* r) {
                RestoreBodyPersistentData(m_tag, face,
                                          Create(CreateRestoreBodyPersistentDataOptions), r);
            },
            [&](ResultType* r) {
                BodyIsPasteTool(m_tag, face, Create(CreateBodyIsPasteToolOptions), r);
            },
            [&](ResultType* r) {
                Array<int> pieces;
                DisjoinBody(m_tag, face, nullptr, pieces, r);
            },
        };
        for (size_t i = 0; i < calls.size(); ++i) {
            ResultType result = ResultTypeOk;
            calls[i](&result);
            EXPECT_EQ(result, ResultTypeBadArgument) << i;
            EXPECT_FALSE(m_interaction->IsSeenBody(face)) << i;
            ExpectAlive(m_tag, m_path);
        }
    }
}

// A number that names no shell type never becomes one: the setter refuses it with checks off
// too, so the options keep their type and a shell is not asked to read it.
TEST_F(ModellingApiTest, ShellTypeOutsideTheTypesIsRefusedAndChangesNothing)
{
    const int options = Create(CreateShellOptions);
    ShellOptions* shell = CastTagTo<ShellOptions>(m_interaction, options);
    ASSERT_NE(shell, nullptr);
    const int before = shell->GetType();
    m_interaction->SetCheckArguments(false);
    for (int number : {4, 0, -1}) {
        ResultType result = ResultTypeOk;
        ShellOptionsSetType(m_tag, options, static_cast<ShellType>(number), &result);
        EXPECT_EQ(result, ResultTypeBadArgument) << number;
        EXPECT_EQ(shell->GetType(), before);
    }
}

// Stopped before its effect, a call answers its start value and only its result tells: 1 for
// the persistent-data calls, true for the section calls; 0 or false for the others.
TEST_F(ModellingApiTest, CallsStoppedBeforeTheirEffectAnswerTheirStartValue)
{
    int sectionInstance = 0;
    Array<int> sources;
    Array<int> sections;
    Array<int> two = Tags({1, 2});
    struct Case {
        const char* name;
        std::function<int(ResultType*)> call;
        int start;
    };
    const Case cases[] = {
        {"ExtractBodyPersistentData",
         [&](ResultType* r) { return int(ExtractBodyPersistentData(m_tag, 0, 0, r)); },
         ExtractBodyPersistentDataStored},
        {"RestoreBodyPersistentData",
         [&](ResultType* r) { return int(RestoreBodyPersistentData(m_tag, 0, 0, r)); },
         RestoreBodyPersistentDataRestored},
        {"SectionGenerateGeometry",
         [&](ResultType* r) {
             return int(
                 SectionGenerateGeometry(m_tag, 0, 0, sectionInstance, sources, sections, r));
         },
         1},
        {"SectionGetMapping",
         [&](ResultType* r) {
             return int(SectionGetMapping(m_tag, 0, 0, sectionInstance, sources, sections, r));
         },
         1},
        {"SectionAddGeometry",
         [&](ResultType* r) { return int(SectionAddGeometry(m_tag, 0, 0, 0, two, sections, r)); },
         1},
        {"BodyIsPasteTool", [&](ResultType* r) { return int(BodyIsPasteTool(m_tag, 0, 0, r)); }, 0},
    };
    for (bool checksOn : {true, false}) {
        m_interaction->SetCheckArguments(checksOn);
        for (const Case& c : cases) {
            ResultType result = ResultTypeOk;
            EXPECT_EQ(c.call(&result), c.start) << c.name;
            EXPECT_EQ(result, ResultTypeBadArgument) << c.name;
        }
    }
}

TEST_F(ModellingApiTest, ReplaceFacesMovesAFaceOntoTheNewSurface)
{
    const int body = brennik::build::Block();
    const int top = FaceAt(body, 0, 0, 1, 30);
    const int plane = brennik::build::FreePlane(0, 0, 32, 0, 0, 1);
    Reference* reference = Reference::Create(m_interaction, top, nullptr);
    ResultType result = ResultTypeFail;

    ReplaceFaces(m_tag, Tags({top}), Tags({plane}), Tags({1}), Create(CreateReplaceOptions),
                 &result);

    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_EQ(FaceAt(body, 0, 0, 1, 32), top);
    EXPECT_NEAR(brennik::build::Volume(body), 10.0 * 20.0 * 32.0, 1e-6);
    EXPECT_EQ(reference->GetEntityTag(), top);
}

// Surfaces, senses and edge lists are read by the index of each face: lists of another length
// are refused before anything changes, with the checks on or off.
TEST_F(ModellingApiTest, ListsThatDoNotRunWithTheFacesAreBadArguments)
{
    const int body = brennik::build::Block();
    const int top = FaceAt(body, 0, 0, 1, 30);
    const int side = FaceAt(body, 1, 0, 0, 10);
    int surface = 0;
    BQ_FACE_ask_surf(top, &surface);
    const double direction[3] = {0, 0, 1};
    for (bool checks : {true, false}) {
        m_interaction->SetCheckArguments(checks);
        ResultType result = ResultTypeOk;
        ReplaceFaces(m_tag, Tags({top, side}), Tags({surface}), Tags({1, 1}),
                     Create(CreateReplaceOptions), &result);
        EXPECT_EQ(result, ResultTypeBadArgument) << checks;
        ReplaceFaces(m_tag, Tags({top}), Tags({surface}), Tags({1, 0}),
                     Create(CreateReplaceOptions), &result);
        EXPECT_EQ(result, ResultTypeBadArgument) << checks;
        Array<Array<int>> edges;
        TaperFaces(m_tag, Tags({side}), direction, 0.1, edges, Create(CreateTaperOptions), &result);
        EXPECT_EQ(result, ResultTypeBadArgument) << checks;
    }
    EXPECT_EQ(CountTrackingData(), 0u);
}

TEST_F(ModellingApiTest, ReplaceWithAReferencedSheetChangesNothing)
{
    const int body = brennik::build::Block();
    const int sheet = brennik::build::Sheet();
    int witness = 0;
    ASSERT_EQ(BQ_ENTITY_copy(body, &witness), BQ_ERROR_no_errors);
    std::set<int> sheetFaces;
    GetBodyFaces(sheet, sheetFaces);
    Reference::Create(m_interaction, *sheetFaces.begin(), nullptr);
    ResultType result = ResultTypeOk;

    ReplaceFacesWithSheet(m_tag, Tags({FaceAt(body, 0, 0, 1, 30)}), sheet,
                          Create(CreateReplaceFacesWithSheetOptions), &result);

    EXPECT_EQ(result, ResultTypeSheetBodyReferenced);
    EXPECT_TRUE(BodiesEqual(body, witness));
}

// A one-face sheet that nothing holds gives the face its plane: the face stays in the body on
// the sheet's tilted plane and the body stays valid.
TEST_F(ModellingApiTest, ReplaceWithABareSheetPutsTheFaceOnTheSheetsPlane)
{
    const int body = brennik::build::Block();
    const int top = FaceAt(body, 0, 0, 1, 30);
    // The plane 0.1 x + z = 32 over the block's top.
    const int sheet = brennik::build::PlanarSheet(0, 0, 32, 0.1, 0, 1);
    ASSERT_NE(sheet, 0);
    Reference* reference = Reference::Create(m_interaction, top, nullptr);
    ResultType result = ResultTypeFail;

    ReplaceFacesWithSheet(m_tag, Tags({top}), sheet, Create(CreateReplaceFacesWithSheetOptions),
                          &result);

    ASSERT_EQ(result, ResultTypeOk);
    const double length = std::sqrt(1.01);
    EXPECT_EQ(FaceAt(body, 0.1 / length, 0, 1 / length, 32 / length), top);
    EXPECT_EQ(FaceCount(body), 6);
    EXPECT_NEAR(brennik::build::Volume(body), 10.0 * 20.0 * 31.5, 1e-6);
    EXPECT_EQ(reference->GetEntityTag(), top);
    EXPECT_GT(CountTrackingData(), 0u);
    EXPECT_TRUE(SurvivesTransmit(body));
}

// Blends are made again in the order asked for. Apart, each stays a blend of the body, which
// keeps its faces and volume. Meeting at the block's corner (10, 0, 30), the later rolls over
// the earlier there, in either order: every face keeps its tag, the body stays valid, and it
// changes only in the corner cube of the larger radius (2), so its volume stays within that
// cube's 8 of the input's. When the add-on fails, the body is as it was and no change is recorded.
TEST_F(ModellingApiTest, ReorderBlendsMakesBlendsAgainApartOrMeeting)
{
    const int refused = brennik::build::BlockWithTwoBlends(2.0, 1.0);
    std::vector<int> blends = FacesOfClass(refused, KernelClassCylinder);
    int witness = 0;
    ASSERT_EQ(BQ_ENTITY_copy(refused, &witness), BQ_ERROR_no_errors);
    hxr::test::FailNextCall("HXR_FACE_reorder_blends", HXR_ERROR_algorithm_failed);
    ResultType result = ResultTypeOk;

    ReorderBlends(m_tag, Tags({blends[0]}), Tags({blends[1]}), Create(CreateReorderBlendsOptions),
                  &result);

    EXPECT_EQ(result, ResultTypeFail);
    EXPECT_TRUE(BodiesEqual(refused, witness));
    EXPECT_EQ(CountTrackingData(), 0u);

    const int apart = brennik::build::BlockWithOppositeBlends(2.0, 1.0);
    blends = FacesOfClass(apart, KernelClassCylinder);
    ASSERT_EQ(blends.size(), 2u);
    const double volume = brennik::build::Volume(apart);

    ReorderBlends(m_tag, Tags({blends[0]}), Tags({blends[1]}), Create(CreateReorderBlendsOptions),
                  &result);

    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_EQ(FaceCount(apart), 8);
    EXPECT_EQ(FacesOfClass(apart, KernelClassCylinder), blends);
    EXPECT_NEAR(brennik::build::Volume(apart), volume, 1e-6);
    EXPECT_TRUE(SurvivesTransmit(apart));
    EXPECT_GT(CountTrackingData(), 0u);

    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "second blend first" : "first blend first");
        const int meeting = brennik::build::BlockWithTwoBlends(2.0, 1.0);
        blends = FacesOfClass(meeting, KernelClassCylinder);
        ASSERT_EQ(blends.size(), 2u);
        if (swapped)
            std::swap(blends[0], blends[1]);
        std::set<int> faces;
        GetBodyFaces(meeting, faces);
        const double before = brennik::build::Volume(meeting);

        ReorderBlends(m_tag, Tags({blends[0]}), Tags({blends[1]}),
                      Create(CreateReorderBlendsOptions), &result);

        ASSERT_EQ(result, ResultTypeOk);
        std::set<int> after;
        GetBodyFaces(meeting, after);
        for (int face : faces)
            EXPECT_EQ(after.count(face), 1u) << face;
        for (int blend : blends)
            EXPECT_EQ(GetGeometryClassOfTopology(blend), KernelClassCylinder);
        EXPECT_NEAR(brennik::build::Volume(meeting), before, 8.0);
        EXPECT_TRUE(SurvivesTransmit(meeting));
    }
}

// A blended corner is made again only with all three of its edge blends: re-blending or
// reordering only some of them is refused and leaves the body as it was, while the three
// together are re-blended with the corner. A blend of a chain of tangent blends is made again
// with its whole chain.
TEST_F(ModellingApiTest, OnlySomeBlendsAroundABlendedCornerAreRefusedAndAChainIsRemadeWhole)
{
    auto radiusOf = [](int blend) {
        double radius = 0.0;
        return IdentifyBlendFace(blend, 1e-6, true, &radius) ? radius : 0.0;
    };
    const struct {
        const char* name;
        size_t blends;  // how many of the corner's three edge blends are named
        double radius;  // the new radius; 0 reorders the first two named
    } refused[] = {
        {"one re-blended", 1, 3.0},
        {"two re-blended", 2, 1.0},
        {"two reordered", 2, 0.0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const int corner = brennik::build::BlockWithBlendedCorner(2.0);
        std::vector<int> blends = FacesOfClass(corner, KernelClassCylinder);
        ASSERT_EQ(blends.size(), 3u);
        blends.resize(c.blends);
        int witness = 0;
        ASSERT_EQ(BQ_ENTITY_copy(corner, &witness), BQ_ERROR_no_errors);
        ResultType result = ResultTypeOk;
        if (c.radius > 0.0) {
            Array<int> named;
            for (int blend : blends)
                named.Add(blend);
            EXPECT_EQ(EditBlendRadius(m_tag, named, c.radius, &result), UpdateChangeFailed);
        } else {
            ReorderBlends(m_tag, Tags({blends[0]}), Tags({blends[1]}),
                          Create(CreateReorderBlendsOptions), &result);
        }
        EXPECT_EQ(result, ResultTypeFail);
        EXPECT_TRUE(BodiesEqual(corner, witness));
    }

    const int corner = brennik::build::BlockWithBlendedCorner(2.0);
    const std::vector<int> all = FacesOfClass(corner, KernelClassCylinder);
    ResultType result = ResultTypeFail;
    EXPECT_EQ(EditBlendRadius(m_tag, Tags({all[0], all[1], all[2]}), 3.0, &result), UpdateApplied);
    for (int blend : all)
        EXPECT_NEAR(radiusOf(blend), 3.0, 1e-9);

    const int chain = brennik::build::BlockWithBlendChain(2.0);
    const std::vector<int> links = FacesOfClass(chain, KernelClassCylinder);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(EditBlendRadius(m_tag, Tags({links[1]}), 3.0, &result), UpdateApplied);
    for (int link : links)
        EXPECT_NEAR(radiusOf(link), 3.0, 1e-9);
}

// A copied face makes a placed sheet of that one face and leaves its body whole.
TEST_F(ModellingApiTest, CopyMakesASheetAndLeavesTheBodyWhole)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    const int blend = FaceOfClass(body, KernelClassCylinder);
    const int faces = FaceCount(body);
    const double volume = brennik::build::Volume(body);
    ResultType result = ResultTypeFail;
    const int instance =
        Copy(m_tag, Tags({blend}), GetEntityPartition(body), Create(CreateCopyOptions), &result);
    ASSERT_EQ(result, ResultTypeOk);
    Instance* placed = m_interaction->FindInstanceFromTag(instance);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(FaceCount(placed->GetBodyTag()), 1);
    EXPECT_EQ(FaceCount(body), faces);
    EXPECT_EQ(FaceOfClass(body, KernelClassCylinder), blend);
    EXPECT_NEAR(brennik::build::Volume(body), volume, 1e-9);
}

// With the checks off the calls still refuse what they cannot run without.
TEST_F(ModellingApiTest, ChecksOffStillRefuseWhatTheCallCannotRunWithout)
{
    m_interaction->SetCheckArguments(false);
    const int body = brennik::build::Block();
    const int instance = Place(body, 0.0);
    ResultType result = ResultTypeOk;
    EXPECT_EQ(RejoinBody(m_tag, Array<int>(), &result), 0);
    EXPECT_EQ(result, ResultTypeBadArgument);
    Paste(m_tag, instance, instance, kUnknownTag, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    Paste(m_tag, kUnknownTag, instance, Create(CreatePasteOptions), &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    DeleteFaces(m_tag, Tags({FaceAt(body, 0, 0, 1, 30)}), kUnknownTag, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    Shell(m_tag, 1.0, body, Create(CreateCutOptions), &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
}

TEST_F(ModellingApiTest, RejoinBodyRefusesBodiesTheInteractionHoldsOrFromTwoPartitions)
{
    const int first = brennik::build::Block();
    const int placed = brennik::build::Block();
    Place(placed, 0.0);
    int partition = 0;
    ASSERT_EQ(BQ_PARTITION_create_empty(&partition), BQ_ERROR_no_errors);
    int previous = 0;
    BQ_SESSION_ask_curr_partition(&previous);
    BQ_PARTITION_set_current(partition);
    const int elsewhere = brennik::build::Block();
    BQ_PARTITION_set_current(previous);
    for (bool checks : {true, false}) {
        m_interaction->SetCheckArguments(checks);
        for (int second : {placed, elsewhere}) {
            ResultType result = ResultTypeOk;
            EXPECT_EQ(RejoinBody(m_tag, Tags({first, second}), &result), 0);
            EXPECT_EQ(result, ResultTypeBadArgument);
        }
    }
}

// Each one-shot edit of a real part of 200 faces, every face referenced and held, as the
// benchmark makes it: a valid body with the face count and volume the edit has always given,
// and rolled back, the part as it was.
TEST_F(ModellingApiTest, OneShotEditsOfARealPartKeepTheirResults)
{
    struct Expected {
        const char* name;
        int faces;
        double volume;
    };
    const Expected expected[] = {
        {"delete_blend", 199, 187598.8},      {"delete_outer_blend", 199, 187622.5},
        {"blend_radius", 200, 187581.6},      {"offset_face", 200, 187424.8},
        {"shell_pocket_sides", 400, 27290.7}, {"shell_part", 400, 27290.7},
        {"shell_open_bottom", 439, 18204.1},
    };
    HeldRealPart part(m_tag, 10);
    ASSERT_TRUE(part.Complete());
    ASSERT_EQ(part.faceCount, 200);
    const double volume = brennik::build::Volume(part.body);
    ResultType result = ResultTypeFail;
    const int mark = CreateMark(m_tag, &result);
    ASSERT_EQ(result, ResultTypeOk);
    ASSERT_EQ(RealPartOneShots().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RealPartOneShot& edit = RealPartOneShots()[i];
        ASSERT_STREQ(edit.name, expected[i].name);
        EXPECT_EQ(edit.run(m_tag, part), ResultTypeOk) << edit.name;
        EXPECT_EQ(FaceCount(part.body), expected[i].faces) << edit.name;
        EXPECT_NEAR(brennik::build::Volume(part.body), expected[i].volume, 0.1) << edit.name;
        EXPECT_TRUE(SurvivesTransmit(part.body)) << edit.name;
        RollToMark(m_tag, mark, &result);
        ASSERT_EQ(result, ResultTypeOk) << edit.name;
        EXPECT_EQ(FaceCount(part.body), 200) << edit.name;
        EXPECT_NEAR(brennik::build::Volume(part.body), volume, 1e-6) << edit.name;
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
