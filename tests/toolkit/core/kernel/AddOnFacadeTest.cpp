// The add-on facade on fixture bodies: answers as the add-on gives them, and shell clusters.
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"

#include <brennik.h>
#include <brennik_build.h>
#include <brennik_test.h>

#include <gtest/gtest.h>

#include <hxr.h>
#include <algorithm>

namespace QEL {
namespace {

// Each test runs in a fresh session that TearDown resets. Faces passes the body's faces through a
// std::set, so they come back in ascending tag order, and an index picks the same face on each run
// of the same build.
class AddOnFacadeTest : public ::testing::Test {
protected:
    void SetUp() override { brennik::test::RestartSession(); }
    void TearDown() override { brennik::test::Reset(); }

    static std::vector<int> Faces(int body)
    {
        std::set<int> faces;
        GetBodyFaces(body, faces);
        return std::vector<int>(faces.begin(), faces.end());
    }
};

TEST_F(AddOnFacadeTest, FeatureQueriesAnswerWhatTheAddOnAnswered)
{
    const int block = brennik::build::Block();
    const std::vector<int> faces = Faces(block);
    int feature = 0;
    // The feature is made over the first two faces with identifier 7, which GetFeatureIdentifier
    // reads back below.
    ASSERT_EQ(HXR_TOPOL_make_feat(2, faces.data(), faces.data(), 0, 7, nullptr, &feature), 0);
    EXPECT_FALSE(IsFeatureDormant(feature));
    ASSERT_EQ(HXR_FEAT_set_dormant(feature, true), 0);
    EXPECT_TRUE(IsFeatureDormant(feature));
    EXPECT_EQ(GetFeatureIdentifier(feature), 7);
    EXPECT_TRUE(IsFeatureAllFaces(feature));
    std::vector<int> topologies, labels;
    EXPECT_TRUE(GetFeatureTopologies(feature, &topologies, &labels));
    EXPECT_EQ(topologies.size(), 2u);
    EXPECT_EQ(labels.size(), 2u);
    std::vector<int> held;
    // The block itself belongs to no feature, so the query answers false and leaves the list
    // empty. faces[0] is among the feature's two faces and faces[2] is not.
    EXPECT_FALSE(GetTopologyFeatures(block, &held));
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(HasTopologyFeatures(faces[0]));
    EXPECT_FALSE(HasTopologyFeatures(faces[2]));
}

TEST_F(AddOnFacadeTest, ShellClusterOfAWallAndOfAPlainFace)
{
    const int box = brennik::build::ThinWalledBox(1.0);
    int wallFace = 0;
    // The first face in tag order that has a shell partner is kept. If none has one, wallFace
    // stays 0 and the assertion stops the test.
    for (int face : Faces(box)) {
        std::vector<int> partners;
        if (FindShellPartners(face, &partners, nullptr)) {
            wallFace = face;
            break;
        }
    }
    ASSERT_NE(wallFace, 0);
    std::vector<int> side, partners;
    double thickness = 0.0;
    EXPECT_TRUE(FindShellCluster(wallFace, &side, &partners, &thickness));
    EXPECT_NE(std::find(side.begin(), side.end(), wallFace), side.end());
    EXPECT_FALSE(partners.empty());
    EXPECT_NEAR(thickness, 1.0, 1e-9);

    const int block = brennik::build::Block();
    // Thickness is preset to 5 and side is cleared. This shows that a face with no wall gets 0
    // written and adds nothing to side, even with partners passed as null.
    thickness = 5.0;
    side.clear();
    EXPECT_FALSE(FindShellCluster(Faces(block)[0], &side, nullptr, &thickness));
    EXPECT_EQ(thickness, 0.0);
    EXPECT_TRUE(side.empty());
}

}  // namespace
}  // namespace QEL
