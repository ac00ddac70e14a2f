/*
 * Checks the basic behaviour of solver nodes. A fresh Solver numbers its nodes from 1, and placed
 * kernel geometry answers queries in world coordinates. Only some entity classes are turned into
 * constrainable geometry. An alternative geometry stands in for an entity's own until it is
 * cleared, and it is deleted once nothing uses it. Fix reaches the dimension system only when the
 * fixed state actually changes, and only after the node has been added with AddToZMR.
 */
#include <brennik.h>
#include "tests/toolkit/solver/SolverFixture.h"

namespace QEL {
namespace testing {
namespace {

TEST_F(SolverTest, FreshSolverStartsEmptyAndCountsNodesFromOne)
{
    EXPECT_EQ(m_solver->GetSolveStatus(), SolveStatusNotEvaluated);
    EXPECT_TRUE(m_solver->GetUseAddBondsForRelations());
    EXPECT_TRUE(m_solver->GetUseAddBondsForRelationshipsOnly());
    EXPECT_FALSE(m_solver->IsTemporary());
    EXPECT_TRUE(m_solver->RemoveYSKGeometries());
    const double p[3] = {0, 0, 0};
    GPoint first(m_solver.get(), p, nullptr, nullptr);
    GPoint second(m_solver.get(), p, nullptr, nullptr);
    // These are the first nodes made in this Solver, so their ids are 1 and 2.
    EXPECT_EQ(first.GetId(), 1);
    EXPECT_EQ(second.GetId(), 2);
    // The comparator puts the node made first before the one made later.
    EXPECT_TRUE(NodePtrLessThan()(&first, &second));
    TemporarySolver temporary;
    EXPECT_TRUE(temporary.IsTemporary());
}

// The placed geometry of the turned part answers in world coordinates: the part turned a quarter
// about z and lifted by 5.
TEST_F(SolverTest, KernelGeometryAnswersInWorldCoordinatesThroughItsInstance)
{
    const int part = brennik::build::TurnedPart();
    Instance* placed = Place(part, Moved(0, 0, 5, M_PI / 2));
    const std::vector<int> faces = BodyFaces(part);
    struct Case {
        int classCode;
        ZMR3_g_type type;
    } cases[] = {{KernelClassPlane, ZMR3_G_PLANE},
                 {KernelClassCylinder, ZMR3_G_CYLINDER},
                 {KernelClassCone, ZMR3_G_CONE},
                 {KernelClassSphere, ZMR3_G_SPHERE},
                 {KernelClassTorus, ZMR3_G_TORUS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classCode);
        const std::vector<int> ofClass = OfClass(faces, c.classCode);
        ASSERT_FALSE(ofClass.empty());
        // Each class is asked twice, once at body level and once through the placement, so the two
        // answers can be compared.
        Geometry* body = Geom(ofClass[0]);
        Geometry* world = Geom(ofClass[0], placed);
        ZMR3_g_type type = ZMR3_G_POINT;
        ASSERT_TRUE(world->GetGeomType(type));
        EXPECT_EQ(type, c.type);
        Vec a, b;
        Dir da, db;
        double r1 = 0, r2 = 0, h1 = 0, h2 = 0;
        switch (c.classCode) {
            case KernelClassPlane:
            case KernelClassCylinder:
            case KernelClassSphere:
                ASSERT_TRUE(body->GetLocation(a) && world->GetLocation(b));
                // A quarter turn about z sends (x,y,z) to (-y,x,z), and the lift adds 5. For
                // example, (3,0,0) goes to (0,3,5).
                EXPECT_NEAR(Distance(b, Vec(-a.y, a.x, a.z + 5)), 0.0, 1e-12);
                break;
            case KernelClassCone:
                ASSERT_TRUE(body->GetConeData(a, da, r1, h1) && world->GetConeData(b, db, r2, h2));
                EXPECT_NEAR(Distance(b, Vec(-a.y, a.x, a.z + 5)), 0.0, 1e-12);
                EXPECT_DOUBLE_EQ(r1, r2);
                EXPECT_NEAR(h1, std::atan(0.4), 1e-12);
                // A cone answers only through GetConeData. The plain location and radius queries
                // fail for it.
                EXPECT_FALSE(world->GetLocation(a));
                EXPECT_FALSE(world->GetRadius(r1));
                break;
            case KernelClassTorus:
                ASSERT_TRUE(world->GetTorusData(b, db, r1, r2));
                EXPECT_NEAR(Distance(b, Vec(0, 0, 22)), 0.0, 1e-12);
                EXPECT_DOUBLE_EQ(r1, 14.0);
                EXPECT_DOUBLE_EQ(r2, 2.0);
                EXPECT_FALSE(world->GetLocation(a));
                break;
        }
        // Seeding the radius with 7 shows whether a failed query writes to it.
        double radius = 7.0;
        // Only cylinders and spheres have a single radius to report.
        EXPECT_EQ(world->GetRadius(radius),
                  c.classCode == KernelClassCylinder || c.classCode == KernelClassSphere);
        if (c.classCode == KernelClassPlane) {
            EXPECT_EQ(radius, 7.0) << "a plane leaves the radius untouched";
        }
        // Every class except the plane and the sphere reports an axis.
        EXPECT_EQ(world->GetAxis(db),
                  c.classCode != KernelClassPlane && c.classCode != KernelClassSphere);
    }
}

TEST_F(SolverTest, OnlyPointsLinesCirclesAndAnalyticSurfacesAreConstrainable)
{
    int classCode = 0, geometry = 0;
    const int line = brennik::build::FreeLine(0, 0, 0, 1, 0, 0);
    // A free line is already its own geometry, so the same entity comes back.
    EXPECT_TRUE(Geometry::FindConstrainableGeomClassFromEntity(line, classCode, geometry));
    EXPECT_EQ(classCode, KernelClassLine);
    EXPECT_EQ(geometry, line);
    const int part = brennik::build::TurnedPart();
    const std::vector<int> circles = OfClass(BodyEdges(part), KernelClassCircle);
    ASSERT_FALSE(circles.empty());
    // For a circular edge, the call returns the circle class and writes the edge's curve into
    // geometry.
    EXPECT_TRUE(Geometry::FindConstrainableGeomClassFromEntity(circles[0], classCode, geometry));
    EXPECT_EQ(classCode, KernelClassCircle);
    // The curve written by the previous call is passed back in, and on its own it is refused.
    EXPECT_FALSE(Geometry::FindConstrainableGeomClassFromEntity(geometry, classCode, geometry))
        << "a bare circle is not constrainable";
}

TEST_F(SolverTest, NoGeometryIsMadeForAVertexWithoutPointOrAFaceOnABlendSurface)
{
    const int pointless = brennik::build::BlockWithPointlessVertex();
    const int blended = brennik::build::BlockWithBlendSurface();
    int vertex = 0, count = 0;
    int* vertices = nullptr;
    // The vertex array is allocated by the kernel and must be released with BQ_MEMORY_free.
    ASSERT_EQ(BQ_BODY_ask_vertices(pointless, &count, &vertices), BQ_ERROR_no_errors);
    vertex = vertices[0];
    BQ_MEMORY_free(vertices);
    int blendFace = 0;
    for (int face : BodyFaces(blended)) {
        int surface = 0;
        BQ_FACE_ask_surf(face, &surface);
        // If several faces lie on blend surfaces, the last one found is used.
        if (GetEntityClass(surface) == BQ_CLASS_blendsf)
            blendFace = face;
    }
    ASSERT_NE(blendFace, 0);
    for (int entity : {vertex, blendFace}) {
        SCOPED_TRACE(entity);
        EXPECT_EQ(Geometry::CreateGeometry(m_solver.get(), entity, static_cast<Instance*>(nullptr)),
                  nullptr);
        // A refused entity leaves nothing in the Solver's table.
        EXPECT_EQ(Geom(entity), nullptr);
    }
}

TEST_F(SolverTest, AlternativeGeometryReplacesTheEntitysUntilCleared)
{
    const int block = brennik::build::Block();
    Geometry* top = Geom(BlockFace(block, 0, 0, 1));
    Vec before;
    ASSERT_TRUE(top->GetLocation(before));
    BQ_PLANE_sf_t sf = {{{{0, 0, 100}}, {{0, 0, 1}}, {{1, 0, 0}}}};
    int plane = 0;
    ASSERT_EQ(BQ_PLANE_create(&sf, &plane), BQ_ERROR_no_errors);
    // The top face's location is now read from the plane at z = 100.
    top->SetAltGeom(plane);
    Vec after;
    ASSERT_TRUE(top->GetLocation(after));
    EXPECT_DOUBLE_EQ(after.z, 100.0);
    // Passing 0 clears the alternative, and the face's own surface answers again.
    top->SetAltGeom(0);
    EXPECT_FALSE(IsEntity(plane))
        << "an alternative geometry no face uses is deleted when replaced";
    ASSERT_TRUE(top->GetLocation(after));
    EXPECT_DOUBLE_EQ(after.z, before.z);
}

TEST_F(SolverTest, FixTogglesOnlyWhenTheStateDiffersAndAddingTwiceKeepsTheHandle)
{
    const double p[3] = {1, 2, 3};
    GPoint* point = new GPoint(m_solver.get(), p, nullptr, nullptr);
    point->Fix(true);
    // Fix has no effect until the node is in the dimension system.
    EXPECT_FALSE(point->IsFixed()) << "a node not yet added is not fixed";
    point->AddToZMR();
    g_node* handle = point->GetGNode();
    // A second AddToZMR keeps the existing g-node handle instead of making a new one.
    point->AddToZMR();
    EXPECT_EQ(point->GetGNode(), handle);
    tessik_test::EnableCallLog(true);
    point->Fix(true);
    point->Fix(true);
    // The second Fix(true) matches the current state, so the dimension system's fix is called
    // once.
    EXPECT_EQ(tessik_test::CallCount("ZMR3::fix"), 1);
    EXPECT_TRUE(point->IsFixed());
    point->Fix(false);
    EXPECT_FALSE(point->IsFixed());
    tessik_test::EnableCallLog(false);
    // The point is taken out of the dimension system before it is deleted.
    point->RemoveFromZMR();
    delete point;
}

}  // namespace
}  // namespace testing
}  // namespace QEL
