/*
 * Checks that a body placed several times is gathered into one BodyStar, so the placements move
 * together and geometry outside it is kept out. CreateBodyStars builds the star from a list of
 * Instances, and a later call replaces it. AddReferenceGeometry then ties each placed face to the
 * body-level face through a relative-transform constraint on the placement's star element.
 * Modelling references leave the placements fixed, while Positioning references free the placed
 * set and fix the centre. The fixture counts the dimension system's nodes to show that nothing is
 * added twice.
 */
#include "tests/toolkit/solver/SolverFixture.h"

#include "core/maths/RotationMatrix.h"
#include "solver/groups/Stars.h"

namespace QEL {
namespace testing {
namespace {

// A block placed three times: shifted, shifted further, and turned a quarter about X.
class BodyStarTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        m_block = brennik::build::Block();
        m_top = BlockFace(m_block, 0, 0, 1);
        Xform turned;
        // Sine 1 and cosine 0 give the quarter turn, which takes the top normal (0,0,1) to
        // (0,-1,0).
        turned.SetRotationAboutAxis(Vec(0, 0, 0), Vec(1, 0, 0), 1.0, 0.0);
        turned.translation = Vec(0, 100, 0);
        m_instances = {Place(m_block, Moved(50, 0, 0)), Place(m_block, Moved(-50, 0, 7)),
                       Place(m_block, turned)};
    }
    // With a capacity of zero and null buffers, the call only returns how many D-nodes the system
    // holds.
    int CountD() { return m_solver->GetDimensionSystem()->list_d_nodes(0, nullptr, nullptr); }
    // G-nodes other than Sets: a replaced star's Sets stay with the Solver, empty.
    int CountG()
    {
        ZMR3_dimension_system* system = m_solver->GetDimensionSystem();
        // The first call gives the count used to size the buffer, and the second call fills it.
        std::vector<void*> apps(static_cast<size_t>(system->list_g_nodes(0, nullptr, nullptr)));
        system->list_g_nodes(static_cast<int>(apps.size()), nullptr, apps.data());
        int count = 0;
        for (void* app : apps)
            count += dynamic_cast<Set*>(static_cast<Node*>(app)) ? 0 : 1;
        return count;
    }
    // How far the last evaluation moved the plane along its own world normal.
    double NormalMove(GeometryBase* plane)
    {
        double m[4][4];
        // A zero from Change means the last evaluation left the plane where it was, so there is no
        // movement.
        if (Change(plane, m) == 0)
            return 0.0;
        Vec location;
        Dir normal;
        plane->GetLocation(location);
        plane->GetNormal(normal);
        // The change is applied to the old location and the shift is projected on the normal. A
        // change that translates by (0,0,5) on a normal of (0,0,1) gives 5.
        Xform change(m);
        Vec moved = location;
        change.TransformPoint(moved);
        return Dot(moved - location, normal);
    }

    int m_block = 0;
    int m_top = 0;
    std::vector<Instance*> m_instances;
};

TEST_F(BodyStarTest, EachPlacementIsTiedToTheBodyLevelGeometryThroughItsRelativeTransform)
{
    m_solver->CreateBodyStars(m_instances);
    BodyStar* star = m_solver->GetBodyStar(m_block);
    ASSERT_NE(star, nullptr);
    // The star has one element more than the three placements.
    EXPECT_EQ(star->GetElements().size(), 4u);
    // Body-level geometry has no relative-transform node.
    EXPECT_EQ(m_solver->GetRTNode(nullptr), nullptr);

    EXPECT_TRUE(m_solver->AddReferenceGeometry(m_interaction, GeometryKey(m_top, m_instances[0]),
                                               ReferenceBehaviourModelling,
                                               RelationSubtypeBoundary));
    std::list<Geometry*> geometries;
    ASSERT_TRUE(m_solver->FindGeometry(m_interaction, m_top, geometries));
    // The body-level face comes first, followed by one placed face per Instance.
    ASSERT_EQ(geometries.size(), 4u);
    Geometry* bodyLevel = geometries.front();
    EXPECT_EQ(star->GetStarCentre()->GetRTConstraints().size(), 0u);
    for (Instance* instance : m_instances) {
        StarElement* element = star->GetStarElement(instance);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetRTNode(), m_solver->GetRTNode(instance));
        // Two for the frame, one for the face: from the body-level face to the placed one.
        ASSERT_EQ(element->GetRTConstraints().size(), 3u);
        RTConstraint* face = element->GetRTConstraints().back();
        EXPECT_EQ(face->GetGeom(0), bodyLevel);
        EXPECT_EQ(face->GetGeom(1), m_solver->FindGeometry(GeometryKey(m_top, instance)));
        // A Modelling reference leaves the face constraint unflagged. The Positioning test below
        // sees the flag set.
        EXPECT_FALSE(face->GetFlag());
    }

    // The same face through another Instance adds nothing.
    const int dNodes = CountD();
    EXPECT_TRUE(m_solver->AddReferenceGeometry(m_interaction, GeometryKey(m_top, m_instances[1]),
                                               ReferenceBehaviourModelling,
                                               RelationSubtypeBoundary));
    // The face is already tied in for every placement, so the second reference adds no D-nodes.
    EXPECT_EQ(CountD(), dNodes);

    EXPECT_EQ(m_solver->SolveSystem(), SolveStatusSolved);
    for (Geometry* g : geometries)
        EXPECT_EQ(Change(g), 0) << "a satisfied star moves nothing";

    // Dragging one placement's face moves the body, and so every placement of it.
    Geometry* dragged = m_solver->FindGeometry(GeometryKey(m_top, m_instances[0]));
    Vec delta(0, 0, 5);
    ASSERT_EQ(m_solver->DragByTranslation(dragged->GetGNode(), delta), SolveStatusSolved);
    // Every copy moves 5 along its own normal, including the turned copy whose normal is -y.
    EXPECT_NEAR(NormalMove(bodyLevel), 5.0, 1e-7);
    for (Instance* instance : m_instances)
        EXPECT_NEAR(NormalMove(m_solver->FindGeometry(GeometryKey(m_top, instance))), 5.0, 1e-7);
    Dir turnedNormal;
    m_solver->FindGeometry(GeometryKey(m_top, m_instances[2]))->GetNormal(turnedNormal);
    // The drag translates the body without turning it, so the turned normal keeps its direction.
    EXPECT_NEAR(turnedNormal.y, -1.0, 1e-12);
}

TEST_F(BodyStarTest, ReplacingTheStarsTakesTheirNodesOutOfTheSystemFirst)
{
    m_solver->CreateBodyStars(m_instances);
    const int dNodes = CountD(), gNodes = CountG();
    // There are three placements with two frame constraints each, which gives 6.
    EXPECT_EQ(dNodes, 6) << "two frame constraints per placement";
    // The second call replaces the star. The unchanged counts show the old nodes were removed
    // first.
    m_solver->CreateBodyStars(m_instances);
    EXPECT_EQ(CountD(), dNodes);
    EXPECT_EQ(CountG(), gNodes);
    EXPECT_EQ(m_solver->SolveSystem(), SolveStatusSolved);
}

TEST_F(BodyStarTest, PositioningGeometryJoinsTheMainSetOfItsPlacement)
{
    m_solver->CreateBodyStars({m_instances[0]});
    BodyStar* star = m_solver->GetBodyStar(m_block);
    Set* placed = star->GetMainSet(m_instances[0]);
    Set* centre = star->GetMainSet(nullptr);
    ASSERT_TRUE(placed && centre && placed != centre);
    // Before any Positioning reference, the placement's set is held fixed.
    EXPECT_TRUE(placed->IsFixed());

    ASSERT_TRUE(m_solver->AddReferenceGeometry(m_interaction, GeometryKey(m_top, nullptr),
                                               ReferenceBehaviourPositioning,
                                               RelationSubtypeBoundary));
    Geometry* bodyLevel = m_solver->FindGeometry(GeometryKey(m_top, nullptr));
    Geometry* onInstance = m_solver->FindGeometry(GeometryKey(m_top, m_instances[0]));
    EXPECT_EQ(bodyLevel->GetSet(), centre);
    EXPECT_EQ(onInstance->GetSet(), placed);
    // A Positioning reference swaps which set is fixed: the centre becomes fixed and the placement
    // is freed.
    EXPECT_TRUE(centre->IsFixed());
    EXPECT_FALSE(placed->IsFixed());
    EXPECT_TRUE(star->GetStarElement(m_instances[0])->GetRTConstraints().back()->GetFlag());
}

TEST_F(BodyStarTest, ReferencesOutsideTheStarAreRefused)
{
    m_solver->CreateBodyStars({m_instances[0]});
    BodyStar* star = m_solver->GetBodyStar(m_block);
    const int other = brennik::build::Block();
    Instance* otherInstance = Place(other, Moved(0, 0, 0));
    // Each refusal covers a different case: entity 0, a face of another body, a placement of
    // another body, and a placement this star was not built with.
    EXPECT_FALSE(star->AddReference(GeometryKey(0, nullptr), ReferenceBehaviourModelling,
                                    RelationSubtypeBoundary));
    EXPECT_FALSE(star->AddReference(GeometryKey(BlockFace(other, 0, 0, 1), nullptr),
                                    ReferenceBehaviourModelling, RelationSubtypeBoundary));
    EXPECT_FALSE(star->AddReference(GeometryKey(m_top, otherInstance), ReferenceBehaviourModelling,
                                    RelationSubtypeBoundary));
    EXPECT_FALSE(star->AddReference(GeometryKey(m_top, m_instances[1]), ReferenceBehaviourModelling,
                                    RelationSubtypeBoundary))
        << "an Instance the star has no element for";
    // Without a star the geometry still enters the system, on its own.
    EXPECT_FALSE(m_solver->AddReferenceGeometry(
        m_interaction, GeometryKey(BlockFace(other, 0, 0, 1), nullptr), ReferenceBehaviourModelling,
        RelationSubtypeBoundary));
    EXPECT_TRUE(m_solver->FindGeometry(GeometryKey(BlockFace(other, 0, 0, 1), nullptr))->IsAdded());
    std::vector<GeometryKey> keys;
    star->GetEntityKeys(m_top, keys);
    // Only the body-level key and the single placement in the star are reported, in that order.
    EXPECT_EQ(keys, (std::vector<GeometryKey>{{m_top, nullptr}, {m_top, m_instances[0]}}));
}

}  // namespace
}  // namespace testing
}  // namespace QEL
