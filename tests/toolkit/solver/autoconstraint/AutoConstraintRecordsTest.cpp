// The records handed to the auto-constraint manager and their conversion into its own.
#include "solver/autoconstraint/AutoConstraintRecords.h"

#include "model/references/Reference.h"
#include "tests/toolkit/solver/SolverFixture.h"

#include <gtest/gtest.h>

namespace QEL {
namespace testing {
namespace {

// A reference that is only its key: what the find options read of it.
class KeyReference : public Reference {
public:
    using Reference::Reference;
    // Clone returns null and Restore and DoIO do nothing; the tests only build this reference and
    // read its entity tag and instance. They never copy or save it.
    RollableEntity* Clone() override { return nullptr; }
    void Restore(RollableEntity*) override {}
    bool DoIO(XMLIO&) override { return false; }
};

// The points each test makes are owned here, so they outlive the test body and are freed at
// teardown.
class AutoConstraintRecords : public SolverTest {
protected:
    // The point sits at (x, 0, 0). When added is false it never enters the system, so its GetGNode
    // stays null, and a test relies on that.
    GeometryBase* Point(double x, bool added)
    {
        const double p[3] = {x, 0, 0};
        auto* g = new GPoint(m_solver.get(), p, nullptr, nullptr);
        m_made.emplace_back(g);
        if (added)
            g->AddToZMR();
        return g;
    }
    void TearDown() override
    {
        // Each point leaves the system, and clear deletes it, before the base TearDown resets the
        // solver that the points were made with.
        for (auto& g : m_made)
            g->RemoveFromZMR();
        m_made.clear();
        SolverTest::TearDown();
    }
    std::vector<std::unique_ptr<GeometryBase>> m_made;
};

TEST_F(AutoConstraintRecords, ABondConvertsItsFirstThreeEndsAndKeepsItsOwnCount)
{
    std::vector<BondEndData> ends;
    // Four ends, with point 1 left out of the system: ends 0, 2 and 3 have nodes and end 1 has
    // none.
    for (int i = 0; i < 4; ++i)
        ends.emplace_back(Point(i, i != 1));
    const BondData bond(ZMR3_DISTANCE, ends, true, 2.5);
    YSK_dnode_data_s record;
    record.reserved0 = 7;  // whatever the record held before is cleared
    bond.ToYSK(record);
    EXPECT_EQ(bond.GetEndCount(), 4u);
    EXPECT_EQ(record.type, ZMR3_DISTANCE);
    EXPECT_EQ(record.value, 2.5);
    EXPECT_EQ(record.rigid, 1);
    EXPECT_EQ(record.relation, 0);
    EXPECT_EQ(record.reserved0, 0);
    // Only ends 0 to 2 are compared, yet GetEndCount still reports all 4 ends of the bond.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GeometryBase* g = ends[static_cast<size_t>(i)].GetGeometry();
        EXPECT_EQ(record.ends[i].node, g->GetGNode());  // null for the end not yet in the system
        EXPECT_EQ(record.ends[i].application, g);
        EXPECT_EQ(record.ends[i].entity, 0);
        EXPECT_EQ(record.ends[i].reserved5, 1);
        EXPECT_EQ(record.ends[i].reserved7, 10);
    }
    // Point 1 was made with added false. The record's own node is also null because this bond is
    // never added to the solver.
    EXPECT_EQ(record.ends[1].node, nullptr);
    EXPECT_EQ(record.node, nullptr);
}

TEST_F(AutoConstraintRecords, AnEndOfAKernelGeometryCarriesItsEntityAndInstance)
{
    const int block = brennik::build::Block();
    // The block is placed moved by (1, 2, 3); the end must report that instance alongside the
    // untransformed face tag.
    Instance* instance = Place(block, Moved(1, 2, 3));
    const int face = BlockFace(block, 0, 0, 1);
    Geometry* g = Geom(face, instance);
    g->AddToZMR();
    YSK_dimension_end_s end;
    EXPECT_TRUE(BondEndData(g).ToYSK(end));
    EXPECT_EQ(end.entity, face);
    EXPECT_EQ(end.instance, instance);
    EXPECT_EQ(end.node, g->GetGNode());
    EXPECT_EQ(end.flag, 0);
    EXPECT_EQ(end.kind, 0);
}

TEST_F(AutoConstraintRecords, ARelationshipLeavesTypeValueAndRigidWordAtZero)
{
    // Both points are added, so end 1 gets a non-null node, checked below.
    const RelationshipData relationship(YSK_RELATION_SIMILAR,
                                        {BondEndData(Point(0, true)), BondEndData(Point(1, true))});
    RelationshipDataArray array;
    EXPECT_TRUE(array.AddData(relationship));
    // AddData accepted one relationship, so exactly one record comes back.
    const std::vector<YSK_dnode_data_s> records = array.ToYSK();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].relation, YSK_RELATION_SIMILAR);
    EXPECT_EQ(records[0].type, 0);
    EXPECT_EQ(records[0].value, 0.0);
    EXPECT_EQ(records[0].rigid, 0);
    EXPECT_NE(records[0].ends[1].node, nullptr);
}

TEST_F(AutoConstraintRecords, FindOptionsPointIntoTheirOwnListsAndCopies)
{
    // With both lists empty the plane pointer stays null and the count stays 0. The fourth
    // argument, true, shows as similar_match_axes 1.
    const FindOptionsData none({}, {}, false, true);
    FindOptionsData copy(none);
    EXPECT_EQ(copy.Get()->symmetry_planes, nullptr);
    EXPECT_EQ(copy.Get()->symmetry_plane_count, 0);
    EXPECT_EQ(copy.Get()->similar_match_axes, 1);

    const int block = brennik::build::Block();
    Instance* instance = Place(block, Moved(0, 0, 0));
    KeyReference plane(nullptr, BlockFace(block, 1, 0, 0), instance);
    auto options = std::make_unique<FindOptionsData>(std::vector<Reference*>{&plane},
                                                     std::vector<Reference*>{}, true, false);
    // The source is destroyed right after the assignment. The copy's symmetry_planes must
    // therefore point into the copy's own list, which is what is checked below.
    copy = *options;
    options.reset();
    // The pass set here reads back as 1 below. The third constructor argument, true, reads back as
    // symmetry_match_exact 1.
    copy.SetPass(1);
    ASSERT_EQ(copy.Get()->symmetry_plane_count, 1);
    EXPECT_EQ(copy.Get()->symmetry_planes, copy.GetSymmetryPlanes().data());
    EXPECT_EQ(copy.Get()->symmetry_planes[0].entity, plane.GetEntityTag());
    EXPECT_EQ(copy.Get()->symmetry_planes[0].instance, instance);
    EXPECT_EQ(copy.Get()->coplaxis, nullptr);
    EXPECT_EQ(copy.Get()->symmetry_match_exact, 1);
    EXPECT_EQ(copy.Get()->pass, 1);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
