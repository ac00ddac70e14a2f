// Blend identification on the blended fixtures.
#include "KernelTestBase.h"

#include "brennik_build.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class BlendsTest : public KernelTest {};

// Holds identification results as two parallel vectors: faces[i] lists the faces of the i-th blend
// set and radii[i] gives that set's radius.
struct Sets {
    std::vector<std::vector<int>> faces;
    std::vector<double> radii;
};

// Runs blend identification with every form, convexity and chain accepted, a tolerance of 1e-8 and
// radii requested. Each returned set is copied out before the results are freed. If the call
// returns nonzero, both vectors come back empty, so a refused call looks the same as one that
// found no blends.
Sets Identify(std::vector<int> seeds, int kind)
{
    BQ_FACE_identify_blends_o_t options{};
    options.o_t_version = 3;
    options.form = BQ_BLEND_form_any;
    options.convexity = BQ_BLEND_convexity_any;
    options.have_tolerance = true;
    options.tolerance = 1e-8;
    options.want_radius = true;
    options.chain = BQ_BLEND_chain_any;
    BQ_FACE_identify_blends_r_t results{};
    Sets out;
    // The seed count is narrowed to int. A nonzero return leaves before the copy loop and before
    // any free.
    if (BQ_FACE_identify_blends(static_cast<int>(seeds.size()), seeds.data(), kind, &options,
                                &results) != 0)
        return out;
    for (int i = 0; i < results.n_blends; ++i) {
        // Copies the n_faces tags out of the results so they are still there after the results are
        // freed below.
        out.faces.emplace_back(results.blends[i].faces,
                               results.blends[i].faces + results.blends[i].n_faces);
        out.radii.push_back(results.blends[i].radius);
    }
    BQ_FACE_identify_blends_r_f(&results);
    BQ_FACE_identify_blends_r_f(&results);  // harmless twice
    return out;
}

// Returns the body's faces whose surface class equals surfaceClass, in the order the body lists
// them. Callers take .at(0), so an empty result throws rather than reading past the end.
std::vector<int> FacesOfClass(int body, int surfaceClass)
{
    std::vector<int> out;
    for (int face : List(BQ_BODY_ask_faces, body)) {
        int surf = 0;
        BQ_FACE_ask_surf(face, &surf);
        if (ClassOf(surf) == surfaceClass)
            out.push_back(face);
    }
    return out;
}

// A face counts as a blend when identifying it alone with BQ_BLEND_identify_face yields at least
// one set. The result keeps the body's face order, which the scaling test relies on when it
// compares lists taken before and after.
std::vector<int> BlendFaces(int body)
{
    std::vector<int> out;
    for (int face : List(BQ_BODY_ask_faces, body))
        if (!Identify({face}, BQ_BLEND_identify_face).faces.empty())
            out.push_back(face);
    return out;
}

// One row of the single-face table. blendFaces is the expected number of faces that BlendFaces
// finds, and a zero surfaceClass or radius turns that check off for the row.
struct BlendCase {
    const char* name;
    std::function<int()> build;
    int blendFaces;
    int surfaceClass;  // the class every blend face has, or 0 for mixed
    double radius;     // of every single blend face, or 0 for mixed
};

TEST_F(BlendsTest, SingleFacesAreBlendsOnlyWhereABallRolls)
{
    // "two blends" has radii 2.0 and 3.0, so its radius is 0 and only the count of 2 and the
    // cylinder class are checked. "blended corner" has faces of more than one class, so its class
    // is 0, but all four faces still have radius 2.0.
    const BlendCase cases[] = {
        {"block", [] { return brennik::build::Block(); }, 0, 0, 0},
        {"one blend", [] { return brennik::build::BlockWithBlend(2.0); }, 1, BQ_CLASS_cyl, 2.0},
        {"chain", [] { return brennik::build::BlockWithBlendChain(2.0); }, 3, BQ_CLASS_cyl, 2.0},
        {"two blends", [] { return brennik::build::BlockWithTwoBlends(2.0, 3.0); }, 2, BQ_CLASS_cyl,
         0},
        {"blended corner", [] { return brennik::build::BlockWithBlendedCorner(2.0); }, 4, 0, 2.0},
        {"turned part", [] { return brennik::build::TurnedPart(); }, 1, BQ_CLASS_torus, 2.0},
        {"plate with holes", [] { return brennik::build::PlateWithHoles(); }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int body = c.build();
        std::vector<int> blends = BlendFaces(body);
        EXPECT_EQ(static_cast<int>(blends.size()), c.blendFaces);
        for (int face : blends) {
            Sets sets = Identify({face}, BQ_BLEND_identify_face);
            // Identifying a blend face alone must give exactly one set, holding just that face. An
            // ASSERT failure here ends the whole test, not only this row.
            ASSERT_EQ(sets.faces.size(), 1u);
            EXPECT_EQ(sets.faces[0], std::vector<int>{face});
            if (c.radius > 0) {
                EXPECT_NEAR(sets.radii[0], c.radius, 1e-9);
            }
            if (c.surfaceClass) {
                int surf = 0;
                BQ_FACE_ask_surf(face, &surf);
                EXPECT_EQ(ClassOf(surf), c.surfaceClass);
            }
        }
    }
}

TEST_F(BlendsTest, BlendRollsOnItsTwoNeighbours)
{
    int body = brennik::build::BlockWithBlend(2.0);
    int blend = FacesOfClass(body, BQ_CLASS_cyl).at(0);
    int n = 0;
    int* unders = nullptr;
    // The call fills n and a pointer to n face tags, which Take turns into a list. The cylinder
    // must roll on exactly two faces, both planes.
    ASSERT_EQ(BQ_FACE_find_blend_unders(blend, 1e-8, &n, &unders), 0);
    std::vector<int> list = Take(n, unders);
    ASSERT_EQ(list.size(), 2u);
    for (int under : list) {
        int surf = 0;
        BQ_FACE_ask_surf(under, &surf);
        EXPECT_EQ(ClassOf(surf), BQ_CLASS_plane);
    }
    // A plane of the same block is not a blend, so asking it for unders succeeds and sets n to 0
    // rather than failing.
    int plane = FacesOfClass(body, BQ_CLASS_plane).at(0);
    ASSERT_EQ(BQ_FACE_find_blend_unders(plane, 1e-8, &n, &unders), 0);
    EXPECT_EQ(n, 0);
}

TEST_F(BlendsTest, MaximalChainGivesEveryBlendWithOneSetPerRadius)
{
    int chain = brennik::build::BlockWithBlendChain(2.0);
    std::vector<int> cylinders = FacesOfClass(chain, BQ_CLASS_cyl);
    // Seeding the maximal chain with any one cylinder of the chain gives one set holding all three
    // cylinders, at radius 2.0.
    Sets sets = Identify({cylinders[0]}, BQ_BLEND_identify_max_chain);
    ASSERT_EQ(sets.faces.size(), 1u);
    EXPECT_EQ(sets.faces[0].size(), 3u);
    EXPECT_NEAR(sets.radii[0], 2.0, 1e-12);

    int mixed = brennik::build::BlockWithTwoBlends(2.0, 3.0);
    cylinders = FacesOfClass(mixed, BQ_CLASS_cyl);
    // With blends of radius 2.0 and 3.0, the maximal chain gives two sets, one per radius. Their
    // order is not fixed, so the radii are sorted before comparing.
    sets = Identify({cylinders[0]}, BQ_BLEND_identify_max_chain);
    ASSERT_EQ(sets.faces.size(), 2u);
    std::vector<double> radii = sets.radii;
    std::sort(radii.begin(), radii.end());
    EXPECT_NEAR(radii[0], 2.0, 1e-12);
    EXPECT_NEAR(radii[1], 3.0, 1e-12);
    // The minimal chain stops where the radius changes.
    sets = Identify({cylinders[0]}, BQ_BLEND_identify_inc_min_chain);
    ASSERT_EQ(sets.faces.size(), 1u);
    EXPECT_EQ(sets.faces[0].size(), 1u);

    // The two radii differ by 1e-9, which is below the 1e-8 tolerance that Identify passes, so
    // they merge into one set of two faces whose radius lies within 1e-8 of 1.0.
    int nearlyEqual = brennik::build::BlockWithTwoBlends(1.0, 1.0 + 1e-9);
    cylinders = FacesOfClass(nearlyEqual, BQ_CLASS_cyl);
    sets = Identify({cylinders[0]}, BQ_BLEND_identify_max_chain);
    ASSERT_EQ(sets.faces.size(), 1u);
    EXPECT_EQ(sets.faces[0].size(), 2u);
    EXPECT_NEAR(sets.radii[0], 1.0, 1e-8);
}

TEST_F(BlendsTest, CornerPatchJoinsOnlyTheInclusiveChains)
{
    int body = brennik::build::BlockWithBlendedCorner(2.0);
    int seed = FacesOfClass(body, BQ_CLASS_cyl).at(0);
    // Both chain kinds are seeded with the same edge cylinder, so the only difference between the
    // two answers is whether the corner patch is included.
    Sets exclusive = Identify({seed}, BQ_BLEND_identify_exc_min_chain);
    Sets inclusive = Identify({seed}, BQ_BLEND_identify_inc_min_chain);
    ASSERT_EQ(exclusive.faces.size(), 1u);
    ASSERT_EQ(inclusive.faces.size(), 1u);
    // The three edge blends meet only through the corner sphere.
    EXPECT_EQ(exclusive.faces[0].size(), 1u);
    EXPECT_EQ(inclusive.faces[0].size(), 4u);
}

// The planar face of a body whose plane is x = value (normal along x).
int FaceAtX(int body, double value)
{
    // A plane matches when the x component of its axis has magnitude 1 within 1e-12 (either sign,
    // so either facing direction) and its location's x equals value within 1e-12. 0 is returned
    // when no plane matches, and the callers assert against that.
    for (int face : FacesOfClass(body, BQ_CLASS_plane)) {
        int surf = 0;
        BQ_FACE_ask_surf(face, &surf);
        BQ_PLANE_sf_t plane{};
        BQ_PLANE_ask(surf, &plane);
        if (std::abs(std::abs(plane.basis_set.axis.coord[0]) - 1.0) < 1e-12 &&
            std::abs(plane.basis_set.location.coord[0] - value) < 1e-12)
            return face;
    }
    return 0;
}

TEST_F(BlendsTest, DependentBlendsAreTheChainsRollingOnTheFace)
{
    // sizes gives the expected face count of each returned set, in result order; an empty list
    // means no set is expected.
    struct Case {
        const char* name;
        std::function<int()> build;
        double x;                   // the face given, on the plane x = this
        std::vector<size_t> sizes;  // faces per set
        double radius;
    };
    // In "two radii" the x = 10 face is expected to carry only the 3.0 blend, so a single one-face
    // set of radius 3.0 is expected.
    const Case cases[] = {
        {"chain: the whole chain through its middle blend",
         [] { return brennik::build::BlockWithBlendChain(2.0); },
         10,
         {3},
         2.0},
        {"one blend", [] { return brennik::build::BlockWithBlend(2.0); }, 10, {1}, 2.0},
        {"one blend, a face it does not roll on",
         [] { return brennik::build::BlockWithBlend(2.0); },
         0,
         {},
         0},
        {"no blends", [] { return brennik::build::Block(); }, 10, {}, 0},
        {"two radii: one set per radius",
         [] { return brennik::build::BlockWithTwoBlends(2.0, 3.0); },
         10,
         {1},
         3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int body = c.build();
        int face = FaceAtX(body, c.x);
        ASSERT_NE(face, 0);
        BQ_FACE_identify_blends_r_t results{};
        // Options are passed as null here, unlike in Identify. The results are freed by hand at
        // the end of each row.
        ASSERT_EQ(BQ_FACE_identify_blends(1, &face, BQ_BLEND_identify_dependent, nullptr, &results),
                  0);
        ASSERT_EQ(static_cast<size_t>(results.n_blends), c.sizes.size());
        for (int i = 0; i < results.n_blends; ++i) {
            const BQ_FACE_blend_set_t& set = results.blends[i];
            EXPECT_EQ(static_cast<size_t>(set.n_faces), c.sizes[i]);
            EXPECT_NEAR(set.radius, c.radius, 1e-12);
            for (int j = 0; j < set.n_faces; ++j) {
                // Each dependent blend must be a face other than the one given, must be a blend
                // when identified alone, and its set must list the given face among its unders.
                EXPECT_NE(set.faces[j], face);
                EXPECT_EQ(Identify({set.faces[j]}, BQ_BLEND_identify_face).faces.size(), 1u);
            }
            EXPECT_NE(std::find(set.unders, set.unders + set.n_unders, face),
                      set.unders + set.n_unders);
        }
        BQ_FACE_identify_blends_r_f(&results);
    }
}

TEST_F(BlendsTest, DependentBlendsOfTheChainEqualItsMaximalChain)
{
    int body = brennik::build::BlockWithBlendChain(2.0);
    Sets dependent = Identify({FaceAtX(body, 10)}, BQ_BLEND_identify_dependent);
    ASSERT_EQ(dependent.faces.size(), 1u);
    // The first face of the dependent set seeds the maximal chain. Both lists are sorted so the
    // comparison ignores order.
    Sets chain = Identify({dependent.faces[0][0]}, BQ_BLEND_identify_max_chain);
    ASSERT_EQ(chain.faces.size(), 1u);
    std::vector<int> a = dependent.faces[0], b = chain.faces[0];
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// What identification found of a body is its own: asked again after the body is scaled, each
// face keeps its tag and answers with the scaled radius, its chain and its unders as before.
TEST_F(BlendsTest, AnswersAfterTheBodyChangesAreThoseOfTheChangedBody)
{
    const int body = brennik::build::BlockWithBlendedCorner(2.0);
    const std::vector<int> blends = BlendFaces(body);
    ASSERT_EQ(blends.size(), 4u);
    const Sets before = Identify({blends[0]}, BQ_BLEND_identify_inc_min_chain);
    // The radius is compared exactly, so the inclusive chain must report exactly 2.0 before the
    // body changes.
    ASSERT_EQ(before.radii, std::vector<double>{2.0});
    int scale = 0;
    // A uniform scale of 1.5 about the origin turns the radius 2.0 into 2.0 × 1.5 = 3.0, the value
    // checked afterwards.
    ASSERT_EQ(BQ_TRANSF_create_equal_scale(1.5, BQ_VECTOR_t{{0, 0, 0}}, &scale), 0);
    ASSERT_EQ(BQ_BODY_transform_2(body, scale, 1e-8, nullptr, nullptr, nullptr), 0);
    // Faces must keep their tags through the transform, so the same blend list comes back in the
    // same order.
    EXPECT_EQ(BlendFaces(body), blends);
    const Sets after = Identify({blends[0]}, BQ_BLEND_identify_inc_min_chain);
    EXPECT_EQ(after.faces, before.faces);
    ASSERT_EQ(after.radii.size(), 1u);
    EXPECT_NEAR(after.radii[0], 3.0, 1e-9);
    for (int face : blends)
        EXPECT_NEAR(Identify({face}, BQ_BLEND_identify_face).radii.at(0), 3.0, 1e-9);
}

TEST_F(BlendsTest, WrongArgumentsAreRefused)
{
    int body = brennik::build::BlockWithBlend();
    // An edge tag given as a seed gives wrong_class, and a count of 0 gives bad_count even with a
    // valid pointer. The kind 12345 is not one of the identify kinds and gives bad_value. After
    // these refusals, n_blends must still read 0.
    int edge = List(BQ_BODY_ask_edges, body).front();
    BQ_FACE_identify_blends_r_t results{};
    EXPECT_EQ(BQ_FACE_identify_blends(1, &edge, BQ_BLEND_identify_face, nullptr, &results),
              BQ_ERROR_wrong_class);
    EXPECT_EQ(BQ_FACE_identify_blends(0, &edge, BQ_BLEND_identify_face, nullptr, &results),
              BQ_ERROR_bad_count);
    int face = List(BQ_BODY_ask_faces, body).front();
    EXPECT_EQ(BQ_FACE_identify_blends(1, &face, 12345, nullptr, &results), BQ_ERROR_bad_value);
    EXPECT_EQ(results.n_blends, 0);
}

}  // namespace
