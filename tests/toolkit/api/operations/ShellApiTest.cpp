// The shell and blend queries and the split of a body: the walls and blends they find on real
// bodies, what they leave alone when there is nothing to find, and their journal records.

#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/model/transaction/ModelFixture.h"

#include "api/model/QelInstanceApi.h"
#include "api/operations/QelShellApi.h"
#include "core/kernel/AddOnFacade.h"

namespace QEL {
namespace testing {
namespace {

// Collects the faces that IdentifyBlendFace accepts at a 1e-6 tolerance, without asking their
// radius. They come in ascending tag order because a std::set holds them, so each test's expected
// list of found blends follows that order.
std::vector<int> BlendFaces(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::vector<int> blends;
    for (int face : faces)
        if (IdentifyBlendFace(face, 1e-6, true, nullptr))
            blends.push_back(face);
    return blends;
}

// Each test gets a new interaction. m_tag is passed to the exported calls, and m_interaction lets
// a test switch argument checking directly on the object.
class ShellApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
    }
    int m_tag = 0;
    Interaction* m_interaction = nullptr;
};

TEST_F(ShellApiTest, FindBlendsGivesTheChainAndItsCommonRadius)
{
    // A block carrying a chain of three blends, all of radius 2.0. The ASSERT stops the test
    // before blends[0] could index an empty list.
    const int chain = brennik::build::BlockWithBlendChain(2.0);
    const std::vector<int> blends = BlendFaces(chain);
    ASSERT_EQ(blends.size(), 3u);
    Array<int> found;
    // found starts with a stray entry, so the later equality with blends shows the call replaced
    // the array's contents rather than adding to them.
    found.Add(12345);
    double radius = 0.0;
    // result starts as Fail, so reading Ok afterwards shows the call wrote it.
    ResultType result = ResultTypeFail;
    EXPECT_TRUE(FindBlends(m_tag, blends[0], BlendIdentifyTypeMaxChain, found, radius, &result));
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(GetArrayVector(found), blends);
    EXPECT_NEAR(radius, 2.0, 1e-9);

    // Two blends of radii 2.0 and 3.0. The lowest-tagged face seeds the search whether or not it
    // is a blend, and AllWithinBody still yields both blends.
    const int mixed = brennik::build::BlockWithTwoBlends(2.0, 3.0);
    const std::vector<int> mixedBlends = BlendFaces(mixed);
    std::set<int> all;
    GetBodyFaces(mixed, all);
    // Because the found blends differ in radius, the common radius comes back as -1.0 even though
    // the call succeeds.
    EXPECT_TRUE(
        FindBlends(m_tag, *all.begin(), BlendIdentifyTypeAllWithinBody, found, radius, &result));
    EXPECT_EQ(GetArrayVector(found), mixedBlends);
    EXPECT_EQ(radius, -1.0);
}

TEST_F(ShellApiTest, FindBlendsOfEqualRadiusAndOnABodyWithoutBlends)
{
    const int body = brennik::build::Block();
    Array<int> found;
    double radius = 0.0;
    ResultType result = ResultTypeFail;
    // A plain block has no blends. The call answers false, empties found and sets the radius to
    // -1.0.
    EXPECT_FALSE(FindBlends(m_tag, FaceAt(body, 0, 0, 1, 30), BlendIdentifyTypeAllWithinBody, found,
                            radius, &result));
    EXPECT_EQ(found.GetSize(), 0);
    EXPECT_EQ(radius, -1.0);
    EXPECT_FALSE(FindBlends(m_tag, FaceAt(body, 0, 0, 1, 30), BlendIdentifyTypeMaxChain, found,
                            radius, &result));

    // Equal radius: the seed's chain and every chain of its radius; a chain whose blends
    // have mixed radii answers false.
    const int chain = brennik::build::BlockWithBlendChain(2.0);
    const std::vector<int> blends = BlendFaces(chain);
    // Seeding from the middle blend still gives the whole chain in tag order, with the chain's
    // radius.
    EXPECT_TRUE(FindBlends(m_tag, blends[1], BlendIdentifyTypeEqualRadiusWithinBody, found, radius,
                           &result));
    EXPECT_EQ(GetArrayVector(found), blends);
    EXPECT_NEAR(radius, 2.0, 1e-9);
    const int mixed = brennik::build::BlockWithTwoBlends(2.0, 3.0);
    // Both blends are found, but their radii differ, so EqualRadius answers false and the radius
    // is -1.0.
    EXPECT_FALSE(FindBlends(m_tag, BlendFaces(mixed)[0], BlendIdentifyTypeEqualRadiusWithinBody,
                            found, radius, &result));
    EXPECT_EQ(radius, -1.0);
}

TEST_F(ShellApiTest, ShellSidesOfAThinWallAndOfAFaceInNoWall)
{
    const int box = brennik::build::ThinWalledBox(1.0);
    std::set<int> faces;
    GetBodyFaces(box, faces);
    // The seed is the highest-tagged face for which FindShellPartners answers true; the null
    // outputs ask only whether the face has partners.
    int seed = 0;
    for (int face : faces)
        if (FindShellPartners(face, nullptr, nullptr))
            seed = face;
    ASSERT_NE(seed, 0);
    Array<int> same;
    Array<int> opposite;
    // same is not empty beforehand. The test only requires the seed to be among the same-side
    // faces afterwards and opposite to hold at least one face.
    same.Add(1);
    double thickness = 0.0;
    ResultType result = ResultTypeFail;
    // The thickness must equal the wall thickness the box was built with, 1.0.
    FindSidesOfShell(m_tag, seed, same, opposite, &thickness, &result);
    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_NE(std::find(GetArrayVector(same).begin(), GetArrayVector(same).end(), seed),
              GetArrayVector(same).end());
    EXPECT_GT(opposite.GetSize(), 0);
    EXPECT_NEAR(thickness, 1.0, 1e-9);

    // The cluster query on the same seed reports the same wall thickness.
    Array<int> other;
    EXPECT_TRUE(FindClusterOfShell(m_tag, seed, same, other, &thickness, &result));
    EXPECT_NEAR(thickness, 1.0, 1e-9);

    // A solid block has no thin wall. FindSidesOfShell fails and leaves the caller's array exactly
    // as it was ({7}).
    const int block = brennik::build::Block();
    Array<int> untouched;
    untouched.Add(7);
    FindSidesOfShell(m_tag, FaceAt(block, 0, 0, 1, 30), untouched, opposite, &thickness, &result);
    EXPECT_EQ(result, ResultTypeFail);
    EXPECT_EQ(GetArrayVector(untouched), std::vector<int>{7});
    // FindClusterOfShell differs here: it answers false but with result Ok, resets the thickness
    // to 0.0, and also leaves the array untouched.
    EXPECT_FALSE(FindClusterOfShell(m_tag, FaceAt(block, 0, 0, 1, 30), untouched, opposite,
                                    &thickness, &result));
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(thickness, 0.0);
    EXPECT_EQ(GetArrayVector(untouched), std::vector<int>{7});
}

TEST_F(ShellApiTest, ShellQueriesWithoutAThicknessAreBadArguments)
{
    const int box = brennik::build::ThinWalledBox(1.0);
    std::set<int> faces;
    GetBodyFaces(box, faces);
    Array<int> same;
    Array<int> other;
    // A null thickness pointer is refused as a bad argument whether argument checking is on or
    // off, for both shell queries.
    for (bool checks : {true, false}) {
        m_interaction->SetCheckArguments(checks);
        ResultType result = ResultTypeOk;
        FindSidesOfShell(m_tag, *faces.begin(), same, other, nullptr, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
        EXPECT_FALSE(FindClusterOfShell(m_tag, *faces.begin(), same, other, nullptr, &result));
        EXPECT_EQ(result, ResultTypeBadArgument);
    }
}

TEST_F(ShellApiTest, IsBlendFaceAnswersForFacesOnly)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    // The block's single cylindrical face is taken as its blend of radius 2.0.
    const int blend = FaceOfClass(body, KernelClassCylinder);
    double radius = 0.0;
    ResultType result = ResultTypeFail;
    EXPECT_TRUE(IsBlendFace(m_tag, blend, radius, &result));
    EXPECT_NEAR(radius, 2.0, 1e-9);
    std::vector<int> edges;
    GetFaceEdges(blend, &edges);
    // An edge tag is not an error: the answer is false with result Ok, and the radius is reset to
    // 0.0.
    EXPECT_FALSE(IsBlendFace(m_tag, edges.front(), radius, &result));
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(radius, 0.0);
}

TEST_F(ShellApiTest, DisjoinBodyLeavesItsOptionsOutOfTheJournalAndPlacedBodiesAlone)
{
    const int body = brennik::build::Block();
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ResultType result = ResultTypeFail;
    // The identity placement makes the block a placed body of the interaction before the journal
    // is opened.
    CreateInstance(m_tag, body, identity, &result);
    Array<int> bodies;
    bodies.Add(99);
    OpenJournalFile();
    // DisjoinBody on the placed body answers false with Ok and leaves the caller's {99} as it was.
    EXPECT_FALSE(DisjoinBody(m_tag, body, "pieces", bodies, &result));
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(GetArrayVector(bodies), std::vector<int>{99});
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_FALSE(records.empty());
    // The last journal record is the DisjoinBody call: it carries the body argument but no options
    // argument.
    EXPECT_TRUE(Argument(records.back(), "options").IsEmpty());
    EXPECT_FALSE(Argument(records.back(), "body").IsEmpty());
}

}  // namespace
}  // namespace testing
}  // namespace QEL
