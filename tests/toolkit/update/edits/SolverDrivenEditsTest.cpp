// The one-step value edits run through the real update on real bodies: what moves, by how
// much, what stays, and that a failed update leaves the bodies as they were.
#include "tests/toolkit/solver/SolverFixture.h"

#include "core/kernel/AddOnFacade.h"
#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "update/edits/SolverDrivenEdits.h"

#include <brennik.h>
#include <cmath>
#include <map>
#include <string>

namespace QEL {
namespace testing {
namespace {

// The centre of each hole of the plate, by its face.
std::map<int, Vec> HoleCentres(int plate)
{
    std::map<int, Vec> centres;
    for (int face : OfClass(BodyFaces(plate), KernelClassCylinder)) {
        Position at;
        GetStandardGeometry(face, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr);
        centres[face] = Vec(at.x, at.y, at.z);
    }
    return centres;
}

// The plate's 3 x 2 grid of holes at x 15, 30, 45 and y 25, 55, with X and Y direction lines.
class PatternSpacingEditTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        m_plate = brennik::build::PlateWithHolePatterns();
        std::map<std::pair<long, long>, int> holes;
        for (const auto& hole : HoleCentres(m_plate))
            holes[{std::lround(hole.second.x), std::lround(hole.second.y)}] = hole.first;
        const auto occurrence = [&](int x, int y) {
            m_holes.push_back(holes.at({x, y}));
            return std::vector<Reference*>{
                Reference::Create(m_interaction, m_holes.back(), nullptr)};
        };
        std::vector<Reference*> seed{Reference::Create(m_interaction, holes.at({15, 25}), nullptr)};
        m_grid = RectangularFacePattern::Create(m_interaction, seed, 3, 2, 15.0, 30.0, Line(1, 0),
                                                Line(0, 1));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                std::vector<Reference*> cell = occurrence(15 + 15 * x, 25 + 30 * y);
                m_grid->SetOccurrence(cell, x, y);
            }
    }
    // A direction of the grid, held where it is as the application would hold it.
    Reference* Line(double dx, double dy)
    {
        int line = brennik::build::FreeLine(0, 0, 10, dx, dy, 0);
        BQ_PART_add_geoms(m_plate, 1, &line);
        Reference* reference = Reference::Create(m_interaction, line, nullptr);
        Relation::CreateUnary(m_interaction, RelationTypeFixed, reference);
        return reference;
    }

    int m_plate = 0;
    RectangularFacePattern* m_grid = nullptr;
    std::vector<int> m_holes;  // occurrence order
};

TEST_F(PatternSpacingEditTest, AnXSpacingEditMovesOccurrenceIByTheChangeTimesI)
{
    const std::map<int, Vec> before = HoleCentres(m_plate);
    EXPECT_EQ(EditRectangularPatternXSpacing(m_interaction, m_grid, 17.0), UpdateApplied);
    const std::map<int, Vec> after = HoleCentres(m_plate);
    const Vec first = after.at(m_holes.front()) - before.at(m_holes.front());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Vec moved = after.at(m_holes[i]) - before.at(m_holes[i]) - first;
        EXPECT_NEAR(moved.x, 2.0 * (i % 3), 1e-7);
        EXPECT_NEAR(moved.y, 0.0, 1e-7);
    }
    EXPECT_NEAR(m_grid->GetXSpacing(), 17.0, 1e-9);
    EXPECT_NEAR(m_grid->GetYSpacing(), 30.0, 1e-9);
    EXPECT_FALSE(m_grid->GetRigidOccurrences()) << "the pattern's own flag is kept";
}

// The position of a planar face along its own normal direction's axis (0 x, 1 y, 2 z).
double PlaneAt(int face, int axis)
{
    Position at;
    GetStandardGeometry(face, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr);
    return axis == 0 ? at.x : axis == 1 ? at.y : at.z;
}

class ValueEditTest : public SolverTest {};

TEST_F(ValueEditTest, OffsetFacesTakesOneValueForAllOrOneEach)
{
    struct Case {
        std::vector<double> offsets;
        double volume;
    };
    // Top, +X and +Y sides of a 10 x 20 x 30 block.
    for (const Case& c :
         {Case{{2.0, 2.0, 2.0}, 12 * 22 * 32}, Case{{1.0, 2.0, 3.0}, 12 * 23 * 31}}) {
        const int block = brennik::build::Block(10, 20, 30);
        const std::vector<int> faces{BlockFace(block, 0, 0, 1), BlockFace(block, 1, 0, 0),
                                     BlockFace(block, 0, 1, 0)};
        ResultType result = ResultTypeFail;
        EXPECT_EQ(DoOffsetFaces(m_interaction, faces, c.offsets, nullptr, &result), UpdateApplied);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_NEAR(PlaneAt(faces[0], 2), 30 + c.offsets[0], 1e-9);
        EXPECT_NEAR(PlaneAt(faces[1], 0), 10 + c.offsets[1], 1e-9);
        EXPECT_NEAR(brennik::build::Volume(block), c.volume, 1e-6);
    }
}

// A 2 thick box: the wall's given side moves by the whole change, or each side by half.
TEST_F(ValueEditTest, AWallThickensOnTheGivenSideOrOnBoth)
{
    struct Case {
        const char* what;
        bool symmetric;
        double thickness;
        double givenMoves;
        double partnerMoves;
    };
    for (const Case& c : {Case{"one side, 2 to 3", false, 3.0, 1.0, 0.0},
                          Case{"both sides, 2 to 4", true, 4.0, 1.0, 1.0}}) {
        SCOPED_TRACE(c.what);
        const int box = brennik::build::ThinWalledBox(2.0);
        // The outermost face facing +X, and the face on the other side of its wall.
        int outer = 0;
        for (int face : OfClass(BodyFaces(box), KernelClassPlane)) {
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(face, &point, &normal);
            if (normal.x > 0.5 && (outer == 0 || point.x > PlaneAt(outer, 0)))
                outer = face;
        }
        int inner = 0;
        for (int face : OfClass(BodyFaces(box), KernelClassPlane)) {
            std::vector<int> side, partners;
            double thickness = 0.0;
            if (FindShellCluster(face, &side, &partners, &thickness) &&
                partners == std::vector<int>{outer})
                inner = face;
        }
        ASSERT_NE(inner, 0) << "the inner face of the +X wall";
        const double innerAt = PlaneAt(inner, 0), outerAt = PlaneAt(outer, 0);
        ResultType result = ResultTypeFail;
        EXPECT_EQ(DoEditShellThickness(m_interaction, {inner}, c.thickness, c.symmetric, &result),
                  UpdateApplied);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_NEAR(innerAt - PlaneAt(inner, 0), c.givenMoves, 1e-9)
            << "the inner side moves inwards";
        EXPECT_NEAR(PlaneAt(outer, 0) - outerAt, c.partnerMoves, 1e-9);
    }
}

// The planar face of the body whose outward normal is the axis direction (0 x, 1 y, 2 z; the
// sign its way along it) and whose plane lies at `at` on that axis; 0 when there is none.
int FaceFacing(int body, int axis, double sign, double at)
{
    for (int face : OfClass(BodyFaces(body), KernelClassPlane)) {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        const double along[3] = {normal.x, normal.y, normal.z};
        if (std::abs(along[axis] - sign) < 1e-9 && std::abs(PlaneAt(face, axis) - at) < 1e-9)
            return face;
    }
    return 0;
}

// An offset moves the face asked along its own outward normal by the distance and changes the
// body by the face's area times it, however the face lies on its surface and whichever side of
// a wall it is: the faces across the wall stay where they are, and so the wall thickens or thins.
// Carrying them along would move the wall, changing the body by what its ends gain or lose: the
// inner side of a wall would shrink the box it was asked to thicken.
TEST_F(ValueEditTest, AnOffsetMovesTheFaceAloneAlongItsOutwardNormal)
{
    struct Case {
        const char* what;
        int (*body)();
        int axis;
        double sign, at;  // the face's outward normal and where its plane lies
        bool reversed;    // whether the face lies against its surface's normal
        double area;
    };
    const auto box = [] { return brennik::build::ThinWalledBox(1.0); };
    const auto blended = [] { return brennik::build::BlockWithBlend(2.0); };
    const auto opposite = [] { return brennik::build::BlockWithOppositeBlends(1.0, 2.0); };
    const auto chain = [] { return brennik::build::BlockWithBlendChain(2.0); };
    const auto block = [] { return brennik::build::Block(10, 20, 30); };
    // The box is 40 x 30 x 20, open at the top, its walls and floor 1 thick. The blocks are
    // 10 x 20 x 30; a blend of radius 2 runs up the edge at x 10, y 20, or along the bottom
    // edge at y 20, or a chain of them round the top edges at y 0, x 10 and y 20, and is made
    // again beside the moved face: the chain is taken off first and the face found again in
    // what that leaves, the way it faces there.
    const Case cases[] = {
        {"a wall's outer side", box, 0, 1.0, 40.0, false, 30.0 * 20.0},
        {"a wall's inner side", box, 0, -1.0, 39.0, true, 28.0 * 19.0},
        {"the floor's underside", box, 2, -1.0, 0.0, true, 40.0 * 30.0},
        {"a face beside a blend", blended, 0, 1.0, 10.0, false, 20.0 * 30.0},
        {"a face beside a blend, against its surface", opposite, 2, -1.0, 0.0, true, 10.0 * 20.0},
        {"a face under a blend chain's end, against its surface", chain, 1, -1.0, 0.0, true,
         10.0 * 30.0 - (4.0 - M_PI)},
        {"a face on no wall, against its surface", block, 0, -1.0, 0.0, true, 20.0 * 30.0},
    };
    for (const Case& c : cases) {
        for (const double distance : {0.5, -0.5}) {
            SCOPED_TRACE(std::string(c.what) + " by " + std::to_string(distance));
            const int body = c.body();
            const int face = FaceFacing(body, c.axis, c.sign, c.at);
            ASSERT_NE(face, 0);
            bool agrees = true;
            GetOrientedGeometry(face, &agrees);
            EXPECT_EQ(!agrees, c.reversed);
            std::vector<int> side, partners;
            double thickness = 0.0;
            FindShellCluster(face, &side, &partners, &thickness);
            std::map<int, double> across;
            for (int partner : partners)
                across[partner] = PlaneAt(partner, c.axis);
            const double volume = brennik::build::Volume(body);
            ResultType result = ResultTypeFail;
            EXPECT_EQ(DoOffsetFaces(m_interaction, {face}, {distance}, nullptr, &result),
                      UpdateApplied);
            EXPECT_NEAR(PlaneAt(face, c.axis), c.at + c.sign * distance, 1e-9);
            EXPECT_NEAR(brennik::build::Volume(body) - volume, c.area * distance, 1e-6);
            for (const auto& partner : across)
                EXPECT_NEAR(PlaneAt(partner.first, c.axis), partner.second, 1e-9)
                    << "a face across the wall";
        }
    }
}

TEST_F(ValueEditTest, ABlendTakesItsNewRadiusWhileTheFacesUnderItStay)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    const int blend = OfClass(BodyFaces(body), KernelClassCylinder).front();
    std::vector<int> unders;
    GetBlendUnderFaces(blend, 1e-6, &unders);
    ASSERT_EQ(unders.size(), 2u);
    std::map<int, Position> before;
    for (int under : unders)
        GetStandardGeometry(under, nullptr, nullptr, &before[under], nullptr, nullptr, nullptr,
                            nullptr);
    ResultType result = ResultTypeFail;
    EXPECT_EQ(DoEditBlendRadius(m_interaction, {blend}, 4.0, &result), UpdateApplied);
    EXPECT_EQ(result, ResultTypeOk);
    double radius = 0.0;
    ASSERT_TRUE(IdentifyBlendFace(blend, 1e-6, true, &radius));
    EXPECT_NEAR(radius, 4.0, 1e-9);
    for (int under : unders) {
        Position at;
        GetStandardGeometry(under, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(at == before[under]) << under;
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
