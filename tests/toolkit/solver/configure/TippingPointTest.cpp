// Tipping points: a vertex held on the faces around it, and taking the point out again.
#include "tests/toolkit/solver/SolverFixture.h"

#include "solver/configure/TippingPointData.h"

#include <brennik.h>
#include <algorithm>

namespace QEL {
namespace testing {
namespace {

// Finds a corner of the block shared by the top face and the side face, both taken from the base
// fixture.
class TippingPointTest : public BlockSolverTest {
protected:
    void SetUp() override
    {
        BlockSolverTest::SetUp();
        int count = 0;
        int* vertices = nullptr;
        // The vertex arrays are handed to the caller and freed below with BQ_MEMORY_free.
        BQ_FACE_ask_vertices(m_top, &count, &vertices);
        // A corner of the top face that the side face shares.
        int sideCount = 0;
        int* sideVertices = nullptr;
        BQ_FACE_ask_vertices(m_side, &sideCount, &sideVertices);
        // The loop stops at the first shared vertex. If the faces share none, m_corner stays 0 and
        // each test's assert stops it.
        for (int i = 0; i < count && !m_corner; ++i)
            if (std::find(sideVertices, sideVertices + sideCount, vertices[i]) !=
                sideVertices + sideCount)
                m_corner = vertices[i];
        BQ_MEMORY_free(vertices);
        BQ_MEMORY_free(sideVertices);
    }
    bool InBondList(Bond* bond)
    {
        const std::vector<Bond*>& bonds = *m_solver->GetBondList();
        return std::find(bonds.begin(), bonds.end(), bond) != bonds.end();
    }
    // The count list_d_nodes returns for the dimension system, used to see the tipping point's
    // nodes go.
    int CountD() { return m_solver->GetDimensionSystem()->list_d_nodes(0, nullptr, nullptr); }

    int m_corner = 0;
};

TEST_F(TippingPointTest, APointHeldOnTwoFacesIsTakenOutWithItsBonds)
{
    ASSERT_NE(m_corner, 0);
    // Both records name the same corner with the make-geometry flag set, so they share one point
    // geometry.
    TippingPointData onTop(m_corner, m_top, true), onSide(m_corner, m_side, true);
    m_solver->AddTippingPoint(onTop, m_interaction);
    m_solver->AddTippingPoint(onSide, m_interaction);
    Geometry* point = m_solver->FindGeometry(GeometryKey(m_corner, nullptr));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(onTop.GetGeometry(), point);
    EXPECT_EQ(onSide.GetGeometry(), point);
    ASSERT_NE(onTop.GetBond(), nullptr);
    ASSERT_NE(onSide.GetBond(), nullptr);
    EXPECT_TRUE(InBondList(onTop.GetBond()));
    EXPECT_TRUE(m_solver->FindBondOfGeometries(
        point, m_solver->FindGeometry(GeometryKey(m_side, nullptr)), ZMR3_COINCIDENT));
    // The corner lies on both faces: nothing moves.
    EXPECT_EQ(m_solver->SolveSystem(), SolveStatusSolved);
    // Taken after the solve, so the drop below counts only what the removal takes out.
    const int before = CountD();

    std::vector<TippingPointData*> records{&onTop, &onSide};
    EXPECT_TRUE(m_solver->RemoveTippingPoints(records));
    // Removing both records takes two nodes out and drops the point geometry from the Solver.
    EXPECT_EQ(CountD(), before - 2);
    EXPECT_EQ(m_solver->FindGeometry(GeometryKey(m_corner, nullptr)), nullptr);
    for (TippingPointData* record : records) {
        EXPECT_EQ(record->GetBond(), nullptr);
        EXPECT_EQ(record->GetGeometry(), nullptr);
    }
    EXPECT_TRUE(m_solver->GetBondList()->empty());
    // Removed once: the records hold nothing more to remove.
    EXPECT_FALSE(m_solver->RemoveTippingPoints(records));
    EXPECT_EQ(m_solver->SolveSystem(), SolveStatusSolved);
}

TEST_F(TippingPointTest, RecordsThatDoNotShareOneGeometryRemoveNothing)
{
    ASSERT_NE(m_corner, 0);
    // Without the make-geometry flag the Solver keeps nothing in the record.
    TippingPointData kept(m_corner, m_top, true), unkept(m_corner, m_side, false);
    m_solver->AddTippingPoint(kept, m_interaction);
    m_solver->AddTippingPoint(unkept, m_interaction);
    EXPECT_EQ(unkept.GetGeometry(), nullptr);
    EXPECT_EQ(unkept.GetBond(), nullptr);
    // Both adds put a bond in the list, but only the kept record holds on to its bond.
    EXPECT_EQ(m_solver->GetBondList()->size(), 2u);

    std::vector<TippingPointData*> none;
    std::vector<TippingPointData*> mixed{&kept, &unkept};
    std::vector<TippingPointData*> reversed{&unkept, &kept};
    // An empty list, and either order of the mixed records, returns false and leaves both bonds
    // and the point in place.
    for (std::vector<TippingPointData*>* records : {&none, &mixed, &reversed}) {
        EXPECT_FALSE(m_solver->RemoveTippingPoints(*records));
        EXPECT_EQ(m_solver->GetBondList()->size(), 2u);
        EXPECT_NE(kept.GetBond(), nullptr);
        EXPECT_NE(m_solver->FindGeometry(GeometryKey(m_corner, nullptr)), nullptr);
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
