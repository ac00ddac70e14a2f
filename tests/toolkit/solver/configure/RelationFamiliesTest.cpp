// Which relations of a family the others imply: on a block, whose faces fall in three directions
// of two parallel faces each, and on a turned part, whose cylinders share one axis. The trees and
// one upright pair per two directions are kept; every other relation that holds is implied; one
// that contradicts its family, says something else or does not hold is kept.
#include "tests/toolkit/solver/SolverFixture.h"

#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "solver/configure/ConfigureFoundData.h"
#include "solver/configure/RelationFamilies.h"

#include <algorithm>
#include <string>

namespace QEL {
namespace testing {
namespace {

class RelationFamiliesTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        m_block = brennik::build::Block(10, 20, 30);
        for (int axis = 0; axis < 3; ++axis)
            for (int sense : {1, -1}) {
                const int face = BlockFace(m_block, axis == 0 ? sense : 0, axis == 1 ? sense : 0,
                                           axis == 2 ? sense : 0);
                ASSERT_NE(face, 0);
                m_faces.push_back(face);
            }
    }
    Relation* Make(RelationType type, int a, int b, Instance* onA = nullptr,
                   Instance* onB = nullptr)
    {
        Relation* relation =
            Relation::CreateBinary(m_interaction, type, Reference::Create(m_interaction, a, onA),
                                   Reference::Create(m_interaction, b, onB));
        EXPECT_NE(relation, nullptr) << type << " " << a << " " << b;
        return relation;
    }
    // Every relation a find over the block gives: the opposite faces parallel, and every face
    // upright to the four of the other directions (each pair once).
    std::vector<Relation*> BlockFamily()
    {
        std::vector<Relation*> relations;
        for (int axis = 0; axis < 3; ++axis)
            relations.push_back(
                Make(RelationTypeParallel, m_faces[2 * axis], m_faces[2 * axis + 1]));
        for (size_t i = 0; i < m_faces.size(); ++i)
            for (size_t j = i + 1; j < m_faces.size(); ++j)
                if (i / 2 != j / 2)
                    relations.push_back(Make(RelationTypePerpendicular, m_faces[i], m_faces[j]));
        return relations;
    }
    static int Count(const std::vector<char>& implied)
    {
        return static_cast<int>(std::count(implied.begin(), implied.end(), 1));
    }

    int m_block = 0;
    std::vector<int> m_faces;  // +x, -x, +y, -y, +z, -z
};

// The block's 3 parallels and 12 perpendiculars say three directions upright to each other: the
// parallels and one perpendicular per two directions are kept, the other 9 implied.
TEST_F(RelationFamiliesTest, APartsParallelsAndPerpendicularsAreKeptAsTreesAndOneUprightPair)
{
    const std::vector<Relation*> relations = BlockFamily();
    ASSERT_EQ(relations.size(), 15u);
    const std::vector<char> implied = FindImpliedRelations(relations);
    EXPECT_EQ(Count(implied), 9);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(implied[i], 0) << "parallel " << i;
    // Every face stays in a kept relation: the family still names each of its faces.
    for (int face : m_faces) {
        bool named = false;
        for (size_t i = 0; i < relations.size(); ++i)
            named =
                named || (!implied[i] && (relations[i]->GetReference(0)->GetEntityTag() == face ||
                                          relations[i]->GetReference(1)->GetEntityTag() == face));
        EXPECT_TRUE(named) << face;
    }
}

// Handed to the Solver as a configure's records, the implied relations make no bond: the block's
// family goes in as its 3 parallels and 3 perpendiculars, and every record is marked applied.
TEST_F(RelationFamiliesTest, TheSolverMakesBondsForTheKeptRelationsOnly)
{
    const std::vector<Relation*> relations = BlockFamily();
    ConfigureFoundDataArray records(m_interaction);
    for (Relation* relation : relations)
        records.Add(ConfigureFoundData(ConfigureFoundDataRelation, relation, false, 0));
    UpdateStatus status = UpdateUnknown;
    ASSERT_TRUE(m_solver->AddConfigureFoundData(records, status, nullptr, true));
    const std::vector<char> implied = FindImpliedRelations(relations);
    for (size_t i = 0; i < relations.size(); ++i) {
        EXPECT_EQ(m_solver->GetRelationBonds(relations[i]) != nullptr, implied[i] == 0) << i;
        EXPECT_TRUE(records.GetRecords()[i].GetApplied()) << i;
    }
    EXPECT_EQ(static_cast<int>(m_solver->GetBondList()->size()), 6);
}

// A relation added to the family is implied only when the family says it and it holds; else it
// is kept and solved as it would be alone.
TEST_F(RelationFamiliesTest, ARelationThatContradictsOrDoesNotHoldIsKept)
{
    const int top = m_faces[4], bottom = m_faces[5], side = m_faces[0];
    const struct Case {
        const char* name;
        RelationType type;
        int a, b;
        int twice;  // made twice: the second one a tree would imply, were it to hold
        bool implied;
        int impliedInAll;
    } cases[] = {
        {"a second parallel of two parallel faces", RelationTypeParallel, top, bottom, 1, true, 10},
        {"a perpendicular within one direction", RelationTypePerpendicular, top, bottom, 1, false,
         9},
        // The first joins two directions, so the four perpendiculars between them contradict
        // the family and are kept with it; the eight to the third direction keep one.
        {"a parallel of upright faces", RelationTypeParallel, top, side, 2, false, 7},
        {"a distance between parallel faces", RelationTypeDistance, top, bottom, 1, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Relation*> relations = BlockFamily();
        for (int i = 0; i < c.twice; ++i)
            relations.push_back(Make(c.type, c.a, c.b));
        const std::vector<char> implied = FindImpliedRelations(relations);
        EXPECT_EQ(implied.back() != 0, c.implied);
        EXPECT_EQ(Count(implied), c.impliedInAll);
    }
}

// Cylinders of one axis: a tube placed three times along its axis, each of its two cylinders held
// concentric to every one of the other places. A tree of them is kept and the rest implied. Each
// cylinder stands upright to the end of the next place, its axis along that plane's normal: one
// direction, so one per plane is kept. A cylinder made parallel to such a plane contradicts the
// direction and is kept; so is a concentric that does not hold, to a place off the axis.
TEST_F(RelationFamiliesTest, ConcentricCylindersOfOneAxisAreKeptAsATree)
{
    const int tube = brennik::build::ThinWalledTube(1.0);
    const std::vector<int> faces = OfClass(BodyFaces(tube), KernelClassCylinder);
    const std::vector<int> ends = OfClass(BodyFaces(tube), KernelClassPlane);
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    const std::vector<Instance*> places = {Place(tube, Moved(0, 0, 0)),
                                           Place(tube, Moved(0, 0, 100, 0.5)),
                                           Place(tube, Moved(0, 0, 200, 1.0))};
    std::vector<Relation*> relations;
    for (size_t p = 0; p < places.size(); ++p)
        for (size_t q = p + 1; q < places.size(); ++q)
            for (int a : faces)
                for (int b : faces)
                    relations.push_back(Make(RelationTypeConcentric, a, b, places[p], places[q]));
    ASSERT_EQ(relations.size(), 12u);
    for (size_t p = 0; p < places.size(); ++p)
        for (int a : faces)
            relations.push_back(Make(RelationTypePerpendicular, a, ends.front(), places[p],
                                     places[(p + 1) % places.size()]));
    relations.push_back(
        Make(RelationTypeParallel, faces.front(), ends.back(), places[0], places[1]));
    Instance* off = Place(tube, Moved(5, 0, 0));
    relations.push_back(Make(RelationTypeConcentric, faces.front(), faces.front(), off, places[0]));
    relations.push_back(Make(RelationTypeConcentric, faces.front(), faces.front(), off, places[1]));
    const std::vector<char> implied = FindImpliedRelations(relations);
    ASSERT_EQ(implied.size(), 21u);
    // 6 cylinders: 5 of their 12 concentricities kept.
    EXPECT_EQ(std::count(implied.begin(), implied.begin() + 12, 1), 7);
    EXPECT_EQ(std::count(implied.begin() + 12, implied.begin() + 18, 1), 3);
    EXPECT_EQ(std::count(implied.begin() + 18, implied.end(), 1), 0);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
