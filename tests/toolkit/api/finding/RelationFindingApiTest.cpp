// The relation-finding calls: the option matrix and what they refuse, the callback each
// interaction keeps and the rejections it journals, the reference lists, the find through
// its groups, and the point where three faces meet.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/kernel/KernelFacade.h"

namespace QEL {
namespace testing {
namespace {

// Counts calls into either callback below, so a test can read how many candidates a find offered.
// SetUp zeroes it, and the callback test zeroes it again between its two finds.
int s_calls = 0;
// Has the signature that OptionSetFindAcceptRelationCallback takes. Returning false turns down
// every candidate relation, and each offer still adds one to s_calls.
bool RejectAll(int, int, RelationType, int, int, int, int, int, int)
{
    ++s_calls;
    return false;
}
// Like RejectAll, but returning true keeps every candidate. It is set on the second interaction
// only, to show that each interaction holds its own pointer.
bool AcceptAll(int, int, RelationType, int, int, int, int, int, int)
{
    ++s_calls;
    return true;
}

// Each test gets a new interaction and a 10 x 20 x 30 block, with three of its faces picked out by
// the direction of their midpoint normals.
class RelationFindingApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // Without this reset, calls counted in an earlier test would carry into the next one's
        // expected counts.
        s_calls = 0;
        m_tag = NewInteraction();
        m_block = brennik::build::Block(10, 20, 30);
        std::set<int> faces;
        GetBodyFaces(m_block, faces);
        for (int face : faces) {
            Position point;
            Dir normal;
            // The faces are sorted by the normal at their midpoint: +Z gives the top, +X the side,
            // +Y the back. Faces whose normals point along -X, -Y or -Z match no branch and are
            // not kept.
            EvaluateFaceMidpoint(face, &point, &normal);
            if (normal.z > 0.5)
                m_top = face;
            else if (normal.x > 0.5)
                m_side = face;
            else if (normal.y > 0.5)
                m_back = face;
        }
    }
    // From the block's top into the whole block.
    ResultType FindFromTop()
    {
        // Builds one "from" group holding the block and its top face, and one "to" group holding
        // only the block. The find then relates the top to the block's faces.
        Array<Array<int>> from, to;
        Array<int> top, block;
        top.Add(m_block);
        top.Add(m_top);
        block.Add(m_block);
        from.Add(top);
        to.Add(block);
        // Starts at Unknown so that a call which never writes the result cannot pass for Ok.
        ResultType result = ResultTypeUnknown;
        FindGeometricRelations(m_tag, from, to, &result);
        return result;
    }

    int m_tag = 0;
    // All stay 0 until SetUp assigns them; m_side and m_back are only read by the corner test.
    int m_block = 0, m_top = 0, m_side = 0, m_back = 0;
};

TEST_F(RelationFindingApiTest, TheLevelMatrixRefusesWhatItCannotHold)
{
    ResultType result = ResultTypeUnknown;
    // Resetting first makes every level start from its default, which the next getter reads as 0
    // for plane to full sphere.
    OptionResetAllFindRelationsData(m_tag, &result);
    EXPECT_EQ(OptionGetFindRelationsData(m_tag, FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                         FindGeometryTypeSphereFull, &result),
              0);
    EXPECT_EQ(result, ResultTypeOk);
    // Each case is a relation, a from geometry, a to geometry, a level and the result the setter
    // must give. FindRelationTypeMax gives NotSupported, but -1 and geometry 14 give BadArgument.
    const struct {
        int relation, from, to, level;
        ResultType expected;
    } cases[] = {
        {FindRelationTypeTangent, FindGeometryTypePlane, FindGeometryTypeCylinderFull, 3,
         ResultTypeOk},
        {FindRelationTypeSymmetric, FindGeometryTypeTorusMinorFull, FindGeometryTypeTorusMinorFull,
         2, ResultTypeNotSupported},
        {FindRelationTypeMax, FindGeometryTypePlane, FindGeometryTypePlane, 2,
         ResultTypeNotSupported},
        {-1, FindGeometryTypePlane, FindGeometryTypePlane, 2, ResultTypeBadArgument},
        {FindRelationTypeTangent, FindGeometryTypePlane, 14, 2, ResultTypeBadArgument},
        {FindRelationTypeTangent, FindGeometryTypePlane, FindGeometryTypeCylinderFull, -1,
         ResultTypeBadArgument},
    };
    // The same cases run once with argument checks on and once with them off. Equal expectations
    // show these refusals do not depend on the check flag.
    for (bool checks : {true, false}) {
        TagManager::FindInteractionFromTag(m_tag)->SetCheckArguments(checks);
        for (const auto& c : cases) {
            OptionSetFindRelationsData(m_tag, FindRelationType(c.relation),
                                       FindGeometryType(c.from), FindGeometryType(c.to), c.level,
                                       &result);
            EXPECT_EQ(result, c.expected)
                << c.relation << " " << c.from << " " << c.to << " " << c.level;
        }
        // The first case stored level 3 for tangent, plane to full cylinder. The last case tries
        // level -1 on the same triple, and the stored 3 must survive that refusal.
        EXPECT_EQ(OptionGetFindRelationsData(m_tag, FindRelationTypeTangent, FindGeometryTypePlane,
                                             FindGeometryTypeCylinderFull, &result),
                  3)
            << "a refused level leaves the entry";
        // Parallel from a full cylinder to a plane is a pair the matrix does not hold, so the
        // getter returns -1 and reports NotSupported rather than a level.
        EXPECT_EQ(OptionGetFindRelationsData(m_tag, FindRelationTypeParallel,
                                             FindGeometryTypeCylinderFull, FindGeometryTypePlane,
                                             &result),
                  -1);
        EXPECT_EQ(result, ResultTypeNotSupported);
        // A negative relation number is a bad argument on a get as well as on a set.
        OptionGetFindRelationsData(m_tag, FindRelationType(-3), FindGeometryTypePlane,
                                   FindGeometryTypePlane, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
    }
    // A reset restores the levels and leaves the flags.
    OptionSetFindSymmetryMatchExact(m_tag, true, &result);
    // The symmetry-exact flag is set just before this reset, so the checks below can tell that
    // levels return to 0 while the flag stays true.
    OptionResetAllFindRelationsData(m_tag, &result);
    EXPECT_EQ(OptionGetFindRelationsData(m_tag, FindRelationTypeTangent, FindGeometryTypePlane,
                                         FindGeometryTypeCylinderFull, &result),
              0);
    EXPECT_TRUE(OptionGetFindSymmetryMatchExact(m_tag, &result));
}

TEST_F(RelationFindingApiTest, EachInteractionKeepsTheApplicationsOwnCallback)
{
    // Without this a second NewInteraction could not be made alongside m_tag.
    Interaction::SetAllowMultipleInteractions(true);
    const int other = NewInteraction();
    ResultType result = ResultTypeUnknown;
    // The journal is opened before the find, so the rejection written during it can be counted
    // afterwards.
    OpenJournalFile();
    OptionSetFindAcceptRelationCallback(m_tag, &RejectAll, &result);
    OptionSetFindAcceptRelationCallback(other, &AcceptAll, &result);
    // Each getter must return the pointer set on its own interaction. Setting AcceptAll on the
    // other interaction must not overwrite RejectAll here.
    EXPECT_EQ(OptionGetFindAcceptRelationCallback(m_tag, &result), &RejectAll);
    EXPECT_EQ(OptionGetFindAcceptRelationCallback(other, &result), &AcceptAll);

    // Only plane-to-plane parallel is switched on, at level 1. From the top, the only candidate is
    // the bottom face, so RejectAll is offered exactly one relation.
    OptionSetFindRelationsData(m_tag, FindRelationTypeParallel, FindGeometryTypePlane,
                               FindGeometryTypePlane, 1, &result);
    // A find whose every candidate was rejected still returns Ok; it simply ends with no found
    // relations.
    EXPECT_EQ(FindFromTop(), ResultTypeOk);
    EXPECT_EQ(s_calls, 1);
    // Passing nullptr for the list asks only for the count.
    EXPECT_EQ(GetFoundRelations(m_tag, nullptr, &result), 0);
    const XMLTreeNode root = ReadJournal();
    int rejections = 0;
    // Rejection elements are summed across every record rather than looked up in one, so the check
    // holds whichever record carries them.
    for (const XMLTreeNode& record : Records(root))
        rejections += static_cast<int>(Children(record, "FindCallbackReject").size());
    EXPECT_EQ(rejections, 1);

    // Without a journal nothing is written, and the rejection stands.
    s_calls = 0;
    // This second find starts from a zeroed counter and must again offer one candidate, reject it
    // and find nothing.
    EXPECT_EQ(FindFromTop(), ResultTypeOk);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(GetFoundRelations(m_tag, nullptr, &result), 0);
}

TEST_F(RelationFindingApiTest, FoundRelationsAreListedAppendedAndCleared)
{
    ResultType result = ResultTypeUnknown;
    // With parallel and perpendicular plane-to-plane both at level 1, the top is expected to
    // relate to five faces.
    OptionSetFindRelationsData(m_tag, FindRelationTypeParallel, FindGeometryTypePlane,
                               FindGeometryTypePlane, 1, &result);
    OptionSetFindRelationsData(m_tag, FindRelationTypePerpendicular, FindGeometryTypePlane,
                               FindGeometryTypePlane, 1, &result);
    ASSERT_EQ(FindFromTop(), ResultTypeOk);
    Array<int> relations;
    const int count = GetFoundRelations(m_tag, &relations, &result);
    EXPECT_EQ(count, 5) << "the bottom parallel, the four sides perpendicular";
    // Reading into the same array a second time returns the same count and appends, as the size
    // check below shows.
    EXPECT_EQ(GetFoundRelations(m_tag, &relations, &result), count);
    ASSERT_EQ(relations.GetSize(), 2 * count) << "appended, not emptied";
    // The first batch must come back in ascending tag order.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(relations[i - 1], relations[i]);
    // A found relation carries the level its relation type was set to, here 1.
    EXPECT_EQ(GetFoundRelationLevel(m_tag, relations[0], &result), 1);

    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    // The count taken before clearing shows that ClearFoundRelations with false only empties the
    // found list; the relation objects stay in the interaction.
    const int before = interaction->GetRelationCount();
    ClearFoundRelations(m_tag, false, &result);
    EXPECT_EQ(GetFoundRelations(m_tag, nullptr, &result), 0);
    EXPECT_EQ(interaction->GetRelationCount(), before) << "forgotten, not destroyed";
}

TEST_F(RelationFindingApiTest, AnEmptyGroupIsRefusedWithChecksOnOrOff)
{
    Array<Array<int>> groups, none;
    // The groups list holds one empty group, while the none list holds no groups at all.
    groups.Add(Array<int>());
    for (bool checks : {true, false}) {
        TagManager::FindInteractionFromTag(m_tag)->SetCheckArguments(checks);
        ResultType result = ResultTypeUnknown;
        // An empty group as the "from" side must be refused whether checks are on or off.
        FindGeometricRelations(m_tag, groups, none, &result);
        EXPECT_EQ(result, ResultTypeBadArgument) << checks;
    }
    ResultType result = ResultTypeUnknown;
    // No groups at all is not an error: the call returns Ok and finds nothing, unlike a list that
    // holds an empty group.
    FindGeometricRelations(m_tag, none, none, &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(GetFoundRelations(m_tag, nullptr, &result), 0);
}

TEST_F(RelationFindingApiTest, ReferenceListsTakeOnlyPlaneReferencesAndNeverAnEmptyEntry)
{
    ResultType result = ResultTypeUnknown;
    // A free plane at z = 5 with normal +Z, referenced with instance 0, is the kind of entry the
    // plane lists accept.
    const int plane =
        CreateReference(m_tag, brennik::build::FreePlane(0, 0, 5, 0, 0, 1), 0, &result);
    const int face = CreateReference(m_tag, m_top, 0, &result);
    Array<int> planes, faces, out;
    planes.Add(plane);
    faces.Add(face);
    OptionSetFindSymmetryPlanes(m_tag, planes, &result);
    EXPECT_EQ(result, ResultTypeOk);
    // A reference to the block's top face is refused as a symmetry plane, even though the face is
    // flat.
    OptionSetFindSymmetryPlanes(m_tag, faces, &result);
    EXPECT_EQ(result, ResultTypeBadArgument) << "a face is no plane";
    TagManager::FindInteractionFromTag(m_tag)->SetCheckArguments(false);
    Array<int> unknown;
    // kUnknownTag as a list entry is refused even with checks off. The principal-plane list then
    // stays empty, which the next getter confirms by returning 0.
    unknown.Add(kUnknownTag);
    OptionSetFindPrinciplePlanes(m_tag, unknown, &result);
    EXPECT_EQ(result, ResultTypeBadArgument) << "no empty entry, with checks off too";
    EXPECT_EQ(OptionGetFindPrinciplePlanes(m_tag, &out, &result), 0);
    // The 99 put in beforehand is gone afterwards, so this getter empties its output before
    // filling it. GetFoundRelations, by contrast, appends.
    out.Add(99);
    EXPECT_EQ(OptionGetFindSymmetryPlanes(m_tag, &out, &result), 1);
    ASSERT_EQ(out.GetSize(), 1) << "emptied first";
    EXPECT_EQ(out[0], plane);
}

TEST_F(RelationFindingApiTest, ThreeFacesMeetAtACornerAndTheJournalKeepsThePoint)
{
    ResultType result = ResultTypeUnknown;
    Array<int> faces;
    faces.Add(m_top);
    faces.Add(m_side);
    // The near point is 1 short of (10, 20, 30) on each axis. That is the corner where the top,
    // side and back faces meet, and the intersection is expected exactly there.
    double near[3] = {9, 19, 29};
    // Filled with -1 so that any write by a refused call would show.
    double point[3] = {-1, -1, -1};
    EXPECT_FALSE(GeomUtilsGetIntersectionPointOf3Faces(faces, near, point, &result));
    EXPECT_EQ(result, ResultTypeBadArgument) << "two faces are refused";
    EXPECT_EQ(point[0], -1.0) << "and the output is left";

    faces.Add(m_back);
    // The journal is opened only for the successful call, so the last record is that call's.
    OpenJournalFile();
    EXPECT_TRUE(GeomUtilsGetIntersectionPointOf3Faces(faces, near, point, &result));
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_NEAR(point[0], 10, 1e-9);
    EXPECT_NEAR(point[1], 20, 1e-9);
    EXPECT_NEAR(point[2], 30, 1e-9);
    const XMLTreeNode root = ReadJournal();
    const std::vector<XMLTreeNode> records = Records(root);
    ASSERT_FALSE(records.empty());
    // The record's intersectionPoint argument must hold three Element children. The first reading
    // 10 shows that the output was written with its value after the call.
    const XMLTreeNode written = Argument(records.back(), "intersectionPoint");
    ASSERT_FALSE(written.IsEmpty());
    const std::vector<XMLTreeNode> elements = Children(written, "Element");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_NEAR(std::stod(Attribute(elements[0], "value")), 10, 1e-9) << "written after the call";
}

}  // namespace
}  // namespace testing
}  // namespace QEL
