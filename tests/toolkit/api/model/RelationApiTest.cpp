// The relation calls as an application makes them: through the exported functions, over two
// placed blocks and a free plane from the fixture builders.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/model/QelInstanceApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <set>

namespace QEL {
namespace testing {
namespace {

// Tests the relation calls of one interaction, made with argument checks on. SetUp builds a 10 x
// 20 x 30 block and finds its upward-facing face. It places the block twice, the second time moved
// 50 along x by kMoved. It then references that face in each placement and references a free plane
// at z = 40. Each test builds relations through Create and reads them back through the exported
// getters. Every call writes its outcome into the shared m_result, so each check reads the outcome
// of the call just before it.
const double kMoved[4][4] = {{1, 0, 0, 50}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

class RelationApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        OptionSetCheckArguments(m_tag, true, nullptr);
        const int block = brennik::build::Block(10, 20, 30);
        // The top face, 10 below the free plane.
        std::set<int> faces;
        GetBodyFaces(block, faces);
        // Only one face of an unturned block has a normal with z above 0.5. If none did, face
        // would stay 0.
        int face = 0;
        for (int candidate : faces) {
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(candidate, &point, &normal);
            if (normal.z > 0.5)
                face = candidate;
        }
        // The same face tag is referenced once through each instance, so m_first and m_second
        // differ only in their placement.
        m_first = CreateReference(m_tag, face, CreateInstance(m_tag, block, nullptr, &m_result),
                                  &m_result);
        m_second = CreateReference(m_tag, face, CreateInstance(m_tag, block, kMoved, &m_result),
                                   &m_result);
        // A 0 instance makes the plane a free reference, not a placed one.
        m_plane =
            CreateReference(m_tag, brennik::build::FreePlane(0, 0, 40, 0, 0, 1), 0, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
    }
    // The references are passed as an Array over the vector's storage, which lives until the call
    // returns.
    int Create(RelationType type, std::vector<int> references)
    {
        return CreateRelation(m_tag, type,
                              Array<int>(static_cast<int>(references.size()), references.data()),
                              &m_result);
    }

    int m_tag = 0;
    int m_first = 0;
    int m_second = 0;
    int m_plane = 0;
    ResultType m_result = ResultTypeOk;
};

TEST_F(RelationApiTest, RelationsAreListedAndReadWithinTheirBounds)
{
    const int relation = Create(RelationTypeParallel, {m_first, m_second});
    ASSERT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(GetRelationCount(m_tag, &m_result), 1);
    EXPECT_EQ(GetRelation(m_tag, 0, &m_result), relation);
    EXPECT_EQ(RelationGetType(m_tag, relation, &m_result), RelationTypeParallel);
    EXPECT_EQ(RelationGetReferenceCount(m_tag, relation, &m_result), 2);
    EXPECT_EQ(RelationGetReference(m_tag, relation, 1, &m_result), m_second);
    EXPECT_EQ(m_result, ResultTypeOk);

    // With one relation, 0 is the only valid index, so -1 and 1 each answer 0 and Fail.
    for (int index : {-1, 1}) {
        EXPECT_EQ(GetRelation(m_tag, index, &m_result), 0) << index;
        EXPECT_EQ(m_result, ResultTypeFail) << index;
    }
    // The relation holds two references, so -1 and 2 lie outside 0..1.
    for (int index : {-1, 2}) {
        EXPECT_EQ(RelationGetReference(m_tag, relation, index, &m_result), 0) << index;
        EXPECT_EQ(m_result, ResultTypeFail) << index;
    }
    // A reference tag passed where a relation is expected answers a value-initialised RelationType
    // and BadArgument.
    EXPECT_EQ(RelationGetType(m_tag, m_first, &m_result), RelationType());
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "a reference is no relation";
}

TEST_F(RelationApiTest, RefusedCombinationFailsWithChecksOnAndOff)
{
    for (bool checks : {true, false}) {
        OptionSetCheckArguments(m_tag, checks, nullptr);
        // A relation over the same reference twice, or a distance with one reference, is refused
        // with Fail rather than BadArgument, whether checks are on or off.
        EXPECT_EQ(Create(RelationTypeParallel, {m_first, m_first}), 0) << checks;
        EXPECT_EQ(m_result, ResultTypeFail) << checks;
        EXPECT_EQ(Create(RelationTypeDistance, {m_first}), 0) << checks;
        EXPECT_EQ(m_result, ResultTypeFail) << checks;
    }
    // Four refusals over the two passes leave no relation behind.
    EXPECT_EQ(GetRelationCount(m_tag, &m_result), 0);
    OptionSetCheckArguments(m_tag, true, nullptr);
    // The interaction's own tag is not a reference, so the checks refuse it as an argument.
    EXPECT_EQ(Create(RelationTypeDistance, {m_first, m_tag}), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

TEST_F(RelationApiTest, ValuesAreMeasuredSetAndRolledBack)
{
    const int relation = Create(RelationTypeDistance, {m_first, m_plane});
    ASSERT_EQ(m_result, ResultTypeOk);
    // The top face lies at z = 30 and the plane at z = 40, which gives the distance of 10.
    const double measured = RelationGetValue(m_tag, relation, &m_result);
    EXPECT_NEAR(measured, 10.0, 1e-9);
    // The mark is taken before the value is set, so rolling back to it returns the measured 10.
    const int mark = CreateMark(m_tag, &m_result);
    RelationSetValue(m_tag, relation, 7.5, &m_result);
    EXPECT_EQ(RelationGetValue(m_tag, relation, &m_result), 7.5);
    RollToMark(m_tag, mark, &m_result);
    EXPECT_EQ(RelationGetValue(m_tag, relation, &m_result), measured);
}

TEST_F(RelationApiTest, SubtypesAreRefusedByRangeAndByGeometry)
{
    const int relation = Create(RelationTypeDistance, {m_first, m_plane});
    // Only the plane reference is changed here. After both refusals its subtype is still Boundary,
    // and setting Boundary again is accepted.
    RelationSetSubtype(m_tag, relation, m_plane, RelationSubtypeCentre, true, &m_result);
    EXPECT_EQ(m_result, ResultTypeNotSupported) << "a plane has no centre";
    RelationSetSubtype(m_tag, relation, m_plane, static_cast<RelationSubtype>(3), false, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_EQ(RelationGetSubtype(m_tag, relation, m_plane, &m_result), RelationSubtypeBoundary);
    RelationSetSubtype(m_tag, relation, m_plane, RelationSubtypeBoundary, false, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
}

// A number that names no type or subtype is refused before it is held as one, checks on or off,
// and leaves the relations as they were.
TEST_F(RelationApiTest, NumbersThatNameNoTypeOrSubtypeAreRefusedWithChecksOnAndOff)
{
    const int relation = Create(RelationTypeDistance, {m_first, m_plane});
    ASSERT_EQ(m_result, ResultTypeOk);
    for (bool checksOn : {true, false}) {
        OptionSetCheckArguments(m_tag, checksOn, nullptr);
        // Subtypes 9, -1 and 99 are tried. For 9 the relation type tried is 99, so the relation
        // types tried are 99, -1 and 99.
        for (int number : {9, -1, 99}) {
            RelationSetSubtype(m_tag, relation, m_plane, static_cast<RelationSubtype>(number),
                               false, &m_result);
            EXPECT_EQ(m_result, ResultTypeBadArgument) << number;
            EXPECT_EQ(
                Create(static_cast<RelationType>(number == 9 ? 99 : number), {m_first, m_second}),
                0);
            EXPECT_EQ(m_result, ResultTypeBadArgument) << number;
        }
        // No refusal changed the subtype or added a relation, in either pass.
        EXPECT_EQ(RelationGetSubtype(m_tag, relation, m_plane, &m_result), RelationSubtypeBoundary);
        EXPECT_EQ(GetRelationCount(m_tag, &m_result), 1);
    }
}

TEST_F(RelationApiTest, ApplicationIdentifierIsCopiedAndANullOneJournalledAsNull)
{
    const int relation = Create(RelationTypeFixed, {m_plane});
    std::string text = "bolt-7";
    RelationSetApplicationIdentifier(m_tag, relation, text.c_str(), &m_result);
    // The identifier was copied at set time, so changing the source string leaves the stored value
    // as it was.
    text = "changed";
    EXPECT_STREQ(RelationGetApplicationIdentifier(m_tag, relation, &m_result), "bolt-7");

    // The journal opens only here, so it holds just the set call (records[0], null argument) and
    // the get call (records[1], null return).
    OpenJournalFile();
    RelationSetApplicationIdentifier(m_tag, relation, nullptr, &m_result);
    EXPECT_EQ(RelationGetApplicationIdentifier(m_tag, relation, &m_result), nullptr);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Attribute(Argument(records[0], "appIdentifier"), "isNull"), "true");
    EXPECT_EQ(Attribute(records[1].GetChild("ReturnValue"), "isNull"), "true");
}

}  // namespace
}  // namespace testing
}  // namespace QEL
