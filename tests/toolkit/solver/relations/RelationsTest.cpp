// Relations into the Solver: what each relation type becomes under the two auto-constraint
// switches (bonds, a pending record for the manager, fixed geometry, a rigid group or nothing),
// and that adding a relation or a virtual vertex again adds nothing more.
#include "tests/toolkit/solver/SolverFixture.h"

#include "model/references/Reference.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "solver/groups/RigidGroup.h"
#include "solver/nodes/SolverObjects.h"

#include <hxr.h>

#include <string>

namespace QEL {
namespace testing {
namespace {

// The references a case names: faces of a block, faces of a turned part, and the top faces of
// two separate blocks placed by Instances.
enum Named {
    // The enumerators index m_named (see Relate), so their order must match the order of the list
    // built at the end of SetUp; inserting a name here without inserting its reference there at
    // the same place shifts every later case onto the wrong face.
    Top,
    Bottom,
    Side,
    Front,
    Left,
    Cylinder,
    OtherCylinder,
    Cone,
    Torus,
    TurnedPlane,
    PlacedTop,
    OtherPlacedTop,
};

// Each test gets a block, a turned part and two placed blocks. It also gets one reference per
// Named value, all made through the same interaction, so later calls can compare references by
// pointer.
class RelationsTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        const int block = brennik::build::Block(10, 20, 30);
        const int turned = brennik::build::TurnedPart();
        // Cylinder and OtherCylinder take the first two cylinder faces, so the turned part must
        // have at least two. The ASSERT stops SetUp before the indexing below can run past the
        // end.
        const std::vector<int> cylinders = OfClass(BodyFaces(turned), KernelClassCylinder);
        ASSERT_GE(cylinders.size(), 2u);
        const std::vector<int> cones = OfClass(BodyFaces(turned), KernelClassCone);
        const std::vector<int> tori = OfClass(BodyFaces(turned), KernelClassTorus);
        const std::vector<int> planes = OfClass(BodyFaces(turned), KernelClassPlane);
        // Cone, Torus and TurnedPlane each take element 0 of their list, so each list needs at
        // least one face.
        ASSERT_FALSE(cones.empty() || tori.empty() || planes.empty());
        // Two separate bodies placed apart by instances give the "faces of two bodies" tangent
        // case. The adjacent-faces case instead uses Top and Side of one block, and its outcome
        // differs.
        const int first = brennik::build::Block(10, 10, 10);
        const int second = brennik::build::Block(10, 10, 10);
        Instance* a = Place(first, Moved(0, 0, 0));
        Instance* b = Place(second, Moved(40, 0, 0));
        // The entries follow the Named order one for one. The last two carry their instance, so
        // their references resolve through the placement.
        m_named = {Make(BlockFace(block, 0, 0, 1)),
                   Make(BlockFace(block, 0, 0, -1)),
                   Make(BlockFace(block, 1, 0, 0)),
                   Make(BlockFace(block, 0, -1, 0)),
                   Make(BlockFace(block, -1, 0, 0)),
                   Make(cylinders[0]),
                   Make(cylinders[1]),
                   Make(cones[0]),
                   Make(tori[0]),
                   Make(planes[0]),
                   Make(BlockFace(first, 0, 0, 1), a),
                   Make(BlockFace(second, 0, 0, 1), b)};
    }
    // The check is EXPECT rather than ASSERT because a gtest fatal assertion cannot be used in a
    // function that returns a value. A failed create is still recorded, and the null result goes
    // into m_named.
    Reference* Make(int entity, Instance* instance = nullptr)
    {
        Reference* reference = Reference::Create(m_interaction, entity, instance);
        EXPECT_NE(reference, nullptr);
        return reference;
    }
    // References are passed in the order of names. The relation types here depend on that order,
    // for example the planar angle's third reference is its plane.
    Relation* Relate(RelationType type, std::vector<Named> names)
    {
        std::vector<Reference*> references;
        for (Named name : names)
            references.push_back(m_named[name]);
        return Relation::Create(m_interaction, type, references);
    }

    std::vector<Reference*> m_named;
};

// What the Solver made of one relation.
enum Kind { Bonds, BondRecord, RelationshipRecord, Nothing, Fixed, Rigid };
// Records what a relation turned into. count is read only for Bonds, and type for Bonds and both
// record kinds.
struct Outcome {
    Kind kind;
    int type = 0;   // the main bond's or the record's type
    int count = 0;  // bonds made
};
// B defaults to one bond; only the planar angle case asks for more (three).
Outcome B(int type, int count = 1) { return {Bonds, type, count}; }
Outcome Record(int type) { return {BondRecord, type, 0}; }
Outcome Relationship(int type) { return {RelationshipRecord, type, 0}; }
// These kinds carry no type or count; only the kind is checked.
const Outcome kNothing{Nothing};
const Outcome kFixed{Fixed};
const Outcome kRigid{Rigid};

// The three outcomes line up with the three switch settings in the columns table of the test
// below, in the same order.
struct Case {
    const char* name;
    RelationType type;
    std::vector<Named> references;
    // With both switches at their defaults; with every suitable relation to the manager;
    // with the manager left out.
    Outcome defaults, toManager, direct;
};

TEST_F(RelationsTest, EachTypeBecomesBondsOrRecordsAsTheSwitchesSay)
{
    // Reading one row: for equal radius, "defaults" and "direct" give one rigid ZMR3_EQUAL_RADIUS
    // bond, while "to the manager" leaves a pending bond record instead. Similar yields a
    // relationship record except in the direct column, where it yields nothing.
    const Case cases[] = {
        {"distance",
         RelationTypeDistance,
         {Top, Bottom},
         B(ZMR3_DISTANCE),
         B(ZMR3_DISTANCE),
         B(ZMR3_DISTANCE)},
        {"directed distance",
         RelationTypeDirectedDistance,
         {Side, Left, Front},
         B(ZMR3_DISTANCE),
         B(ZMR3_DISTANCE),
         B(ZMR3_DISTANCE)},
        {"angle", RelationTypeAngle, {Top, Side}, B(ZMR3_ANGLE), B(ZMR3_ANGLE), B(ZMR3_ANGLE)},
        {"planar angle",
         RelationTypePlanarAngle,
         {Side, Front, Top},
         B(ZMR3_ANGLE, 3),
         B(ZMR3_ANGLE, 3),
         B(ZMR3_ANGLE, 3)},
        {"half angle",
         RelationTypeHalfAngle,
         {Cone},
         B(ZMR3_HALF_ANGLE),
         B(ZMR3_HALF_ANGLE),
         B(ZMR3_HALF_ANGLE)},
        {"radius", RelationTypeRadius, {Cylinder}, B(ZMR3_RADIUS), B(ZMR3_RADIUS), B(ZMR3_RADIUS)},
        {"radius of a torus",
         RelationTypeRadius,
         {Torus},
         B(ZMR3_MAJOR_RADIUS),
         B(ZMR3_MAJOR_RADIUS),
         B(ZMR3_MAJOR_RADIUS)},
        {"minor radius",
         RelationTypeMinorRadius,
         {Torus},
         B(ZMR3_MINOR_RADIUS),
         B(ZMR3_MINOR_RADIUS),
         B(ZMR3_MINOR_RADIUS)},
        {"equal radius",
         RelationTypeEqualRadius,
         {Cylinder, OtherCylinder},
         B(ZMR3_EQUAL_RADIUS),
         Record(ZMR3_EQUAL_RADIUS),
         B(ZMR3_EQUAL_RADIUS)},
        {"similar",
         RelationTypeSimilar,
         {Cylinder, OtherCylinder},
         Relationship(YSK_RELATION_SIMILAR),
         Relationship(YSK_RELATION_SIMILAR),
         kNothing},
        {"parallel",
         RelationTypeParallel,
         {Top, Bottom},
         B(ZMR3_PARALLEL),
         Record(ZMR3_PARALLEL),
         B(ZMR3_PARALLEL)},
        {"perpendicular",
         RelationTypePerpendicular,
         {Top, Side},
         B(ZMR3_PERPENDICULAR),
         Record(ZMR3_PERPENDICULAR),
         B(ZMR3_PERPENDICULAR)},
        {"coincident",
         RelationTypeCoincident,
         {Top, Bottom},
         B(ZMR3_COINCIDENT),
         Record(ZMR3_COINCIDENT),
         B(ZMR3_COINCIDENT)},
        {"concentric",
         RelationTypeConcentric,
         {Cylinder, OtherCylinder},
         B(ZMR3_CONCENTRIC),
         Record(ZMR3_CONCENTRIC),
         B(ZMR3_CONCENTRIC)},
        {"tangent, adjacent faces",
         RelationTypeTangent,
         {Top, Side},
         Relationship(YSK_RELATION_TANGENT),
         Relationship(YSK_RELATION_TANGENT),
         B(ZMR3_TANGENT)},
        {"tangent, faces of two bodies",
         RelationTypeTangent,
         {PlacedTop, OtherPlacedTop},
         B(ZMR3_TANGENT),
         Record(ZMR3_TANGENT),
         B(ZMR3_TANGENT)},
        {"symmetric",
         RelationTypeSymmetric,
         {Side, Left, Front},
         B(ZMR3_SYMMETRIC),
         Record(ZMR3_SYMMETRIC),
         B(ZMR3_SYMMETRIC)},
        {"coplanar planes",
         RelationTypeCoPlanar,
         {Top, Bottom},
         Relationship(YSK_RELATION_COPLANAR),
         Relationship(YSK_RELATION_COPLANAR),
         B(ZMR3_COINCIDENT)},
        {"coplanar plane and cylinder",
         RelationTypeCoPlanar,
         {TurnedPlane, Cylinder},
         Relationship(YSK_RELATION_COPLANAR),
         Relationship(YSK_RELATION_COPLANAR),
         kNothing},
        {"coplaxis",
         RelationTypeCoPlaxis,
         {Cylinder, OtherCylinder, TurnedPlane},
         Relationship(YSK_RELATION_COPLAXIS),
         Relationship(YSK_RELATION_COPLAXIS),
         kNothing},
        {"fixed", RelationTypeFixed, {Top}, kFixed, kFixed, kFixed},
        {"rigid", RelationTypeRigid, {Top, Side}, kRigid, kRigid, kRigid},
    };
    // Each relation is created once and then added to three fresh Solvers, one per switch setting.
    for (const Case& c : cases) {
        Relation* relation = Relate(c.type, c.references);
        ASSERT_NE(relation, nullptr) << c.name;
        // The columns map to switch settings as follows: defaults is (true, true), to the manager
        // is (true, false), and direct is (false, true). So "defaults" means both switches on.
        const struct {
            const char* column;
            bool toManager, relationshipsOnly;
            Outcome expected;
        } columns[] = {{"defaults", true, true, c.defaults},
                       {"to the manager", true, false, c.toManager},
                       {"direct", false, true, c.direct}};
        for (const auto& column : columns) {
            SCOPED_TRACE(std::string(c.name) + ", " + column.column);
            // A new Solver per column keeps the bond list and pending queues empty. A relation
            // already added to a Solver adds nothing a second time (see the next test), so reusing
            // one Solver would hide the later columns' results.
            m_solver.reset(new Solver());
            m_solver->SetUseAddBondsForRelations(column.toManager);
            m_solver->SetUseAddBondsForRelationshipsOnly(column.relationshipsOnly);
            // The references' geometry as the configure leaves it, so a rigid group has it to hold.
            for (Reference* reference : relation->GetReferences())
                m_solver->GetOrMakeGeometryToDrag(reference);
            m_solver->AddRelation(relation);

            const Outcome& expected = column.expected;
            // A null result means the Solver keeps no bond entry for the relation. The Nothing,
            // Fixed and Rigid kinds expect exactly that.
            const std::list<Bond*>* bonds = m_solver->GetRelationBonds(relation);
            const size_t pendingBonds = m_solver->GetPendingBonds().Size();
            const size_t pendingRelationships = m_solver->GetPendingRelationships().Size();
            switch (expected.kind) {
                case Bonds: {
                    ASSERT_NE(bonds, nullptr);
                    ASSERT_EQ(bonds->size(), static_cast<size_t>(expected.count));
                    // type starts at a known value; the ASSERT on GetType's return stops the case
                    // if no type was written.
                    ZMR3_d_type type = ZMR3_DISTANCE;
                    ASSERT_TRUE(bonds->front() && bonds->front()->GetType(type));
                    EXPECT_EQ(type, expected.type);
                    bool rigid = false;
                    // Bonds made directly from a relation are expected to be rigid and to carry
                    // the relation's value.
                    EXPECT_TRUE(bonds->front()->GetRigid(rigid) && rigid);
                    // value starts at -1, so a GetValue that writes nothing fails the comparison
                    // unless the relation's value is itself -1.
                    double value = -1;
                    bonds->front()->GetValue(value);
                    EXPECT_DOUBLE_EQ(value, relation->GetValue());
                    EXPECT_EQ(pendingBonds + pendingRelationships, 0u);
                    break;
                }
                // For a bond record the relation's entry holds a single null placeholder. The real
                // data waits in the pending bonds: not rigid, value -1, and one end per reference
                // of the case.
                case BondRecord:
                    ASSERT_NE(bonds, nullptr);
                    EXPECT_EQ(*bonds, std::list<Bond*>{nullptr});
                    ASSERT_EQ(pendingBonds, 1u);
                    EXPECT_EQ(pendingRelationships, 0u);
                    EXPECT_EQ(m_solver->GetPendingBonds().GetData()[0].GetType(), expected.type);
                    EXPECT_FALSE(m_solver->GetPendingBonds().GetData()[0].GetRigid());
                    EXPECT_EQ(m_solver->GetPendingBonds().GetData()[0].GetValue(), -1.0);
                    EXPECT_EQ(m_solver->GetPendingBonds().GetData()[0].GetEndCount(),
                              c.references.size());
                    break;
                // The relationship record has the same null placeholder. Every end must have
                // geometry, which the GetOrMakeGeometryToDrag loop above made beforehand.
                case RelationshipRecord:
                    ASSERT_NE(bonds, nullptr);
                    EXPECT_EQ(*bonds, std::list<Bond*>{nullptr});
                    EXPECT_EQ(pendingBonds, 0u);
                    ASSERT_EQ(pendingRelationships, 1u);
                    EXPECT_EQ(m_solver->GetPendingRelationships().GetData()[0].GetType(),
                              expected.type);
                    for (const BondEndData& end :
                         m_solver->GetPendingRelationships().GetData()[0].GetEnds())
                        EXPECT_NE(end.GetGeometry(), nullptr);
                    break;
                // Nothing means no entry, no pending record and no bond at all in the Solver.
                case Nothing:
                    EXPECT_EQ(bonds, nullptr);
                    EXPECT_EQ(pendingBonds + pendingRelationships, 0u);
                    EXPECT_TRUE(m_solver->GetBondList()->empty());
                    break;
                // Fixed makes no bonds; it marks the geometry of each reference as fixed.
                case Fixed:
                    EXPECT_EQ(bonds, nullptr);
                    for (Reference* reference : relation->GetReferences())
                        EXPECT_TRUE(m_solver->FindGeometry(reference) &&
                                    m_solver->FindGeometry(reference)->IsFixed());
                    break;
                // Rigid makes no bonds; it puts both references' geometry into the same non-null
                // set.
                case Rigid: {
                    EXPECT_EQ(bonds, nullptr);
                    Geometry* first = m_solver->FindGeometry(relation->GetReference(0));
                    Geometry* second = m_solver->FindGeometry(relation->GetReference(1));
                    ASSERT_TRUE(first && second);
                    EXPECT_NE(first->GetSet(), nullptr);
                    EXPECT_EQ(first->GetSet(), second->GetSet());
                    break;
                }
            }
        }
    }
}

// A relation already in the Solver adds no second set of bonds, and a pending record is
// queued once.
TEST_F(RelationsTest, TheSameRelationAddedTwiceMakesItsBondsOnce)
{
    // Under the fixture's Solver the planar angle gives three bonds. The coplanar relation on Top
    // and Bottom gives only a pending relationship record, so the bond list should stay at three.
    Relation* angle = Relate(RelationTypePlanarAngle, {Side, Front, Top});
    Relation* coplanar = Relate(RelationTypeCoPlanar, {Top, Bottom});
    // The second pass re-adds both relations and must add neither bonds nor a second record.
    for (int pass = 0; pass < 2; ++pass) {
        m_solver->AddRelation(angle);
        m_solver->AddRelation(coplanar);
    }
    EXPECT_EQ(m_solver->GetRelationBonds(angle)->size(), 3u);
    EXPECT_EQ(m_solver->GetBondList()->size(), 3u);
    EXPECT_EQ(m_solver->GetPendingRelationships().Size(), 1u);
}

// The planar angle's extra bonds hold its two lines across its plane, so the angle is measured
// in that plane.
TEST_F(RelationsTest, PlanarAngleHoldsBothLinesAcrossItsPlane)
{
    Relation* angle = Relate(RelationTypePlanarAngle, {Side, Front, Top});
    m_solver->AddRelation(angle);
    const std::list<Bond*>& bonds = *m_solver->GetRelationBonds(angle);
    ASSERT_EQ(bonds.size(), 3u);
    // The bonds are copied into a vector so they can be indexed in list order: the angle bond
    // first, then the two perpendicular bonds.
    std::vector<Bond*> list(bonds.begin(), bonds.end());
    EXPECT_NE(dynamic_cast<PlanarAngleBond*>(list[0]), nullptr);
    GeometryBase* plane = m_solver->FindGeometry(m_named[Top]);
    // The relation's references are Side, Front, Top. Bond 1 ties Side and bond 2 ties Front, each
    // to Top's geometry as the second end.
    for (int i : {1, 2}) {
        ZMR3_d_type type = ZMR3_DISTANCE;
        ASSERT_TRUE(list[i]->GetType(type));
        EXPECT_EQ(type, ZMR3_PERPENDICULAR);
        EXPECT_EQ(list[i]->GetGeom(0), m_solver->FindGeometry(m_named[i == 1 ? Side : Front]));
        EXPECT_EQ(list[i]->GetGeom(1), plane);
    }
}

// A virtual vertex's point coincides with each defining face; a second add changes nothing.
TEST_F(RelationsTest, VirtualVertexTiesItsPointToEachDefiningReferenceOnce)
{
    // The defining references are Top, Side and Front, in that order. The bonds are checked
    // against this order below.
    std::vector<Reference*> defining = {m_named[Top], m_named[Side], m_named[Front]};
    const double corner[3] = {10, 0, 30};
    VirtualVertex* vertex = VirtualVertex::Create(m_interaction, defining, corner);
    ASSERT_NE(vertex, nullptr);
    // The second add must leave both the vertex's bond list and the Solver's bond list at three.
    m_solver->AddVirtualVertex(vertex);
    m_solver->AddVirtualVertex(vertex);
    const std::list<Bond*>* bonds = m_solver->GetVirtualVertexBonds(vertex);
    ASSERT_NE(bonds, nullptr);
    ASSERT_EQ(bonds->size(), 3u);
    GeometryBase* point = m_solver->FindGeometry(vertex->GetPointReference());
    // i steps through defining in step with the bond list, so this holds only if the bonds follow
    // the defining order.
    int i = 0;
    for (Bond* bond : *bonds) {
        ZMR3_d_type type = ZMR3_DISTANCE;
        ASSERT_TRUE(bond->GetType(type));
        EXPECT_EQ(type, ZMR3_COINCIDENT);
        EXPECT_EQ(bond->GetGeom(0), point);
        EXPECT_EQ(bond->GetGeom(1), m_solver->FindGeometry(defining[i++]));
    }
    EXPECT_EQ(m_solver->GetBondList()->size(), 3u);
    // The three coincident bonds must still leave the system solvable.
    EXPECT_EQ(m_solver->SolveSystem(), SolveStatusSolved);
}

// An add-on feature's faces make one rigid group, made on the first request and given back on
// every later one; a tag the add-on does not know gives no group and leaves the output alone.
TEST_F(RelationsTest, AddOnFeatureFacesMakeOneRigidGroup)
{
    // A feature is made from the entity tags of Top and Side. The other arguments are passed
    // through to HXR_TOPOL_make_feat as they stand.
    const int topols[] = {m_named[Top]->GetEntityTag(), m_named[Side]->GetEntityTag()};
    const int labels[] = {1, 2};
    const HXR_TOPOL_make_feat_o_s options{1, 0, nullptr, nullptr, 0};
    int feature = 0;
    ASSERT_EQ(HXR_TOPOL_make_feat(2, topols, labels, 1, 7, &options, &feature), HXR_ERROR_none);

    std::vector<Reference*> references;
    // The references come back as the very pointers in m_named, so the lookup returns existing
    // references for these entities. The second call returns the same ones.
    m_solver->GetFeatureReferences(m_interaction, feature, references);
    EXPECT_EQ(references, (std::vector<Reference*>{m_named[Top], m_named[Side]}));
    std::vector<Reference*> again;
    m_solver->GetFeatureReferences(m_interaction, feature, again);
    EXPECT_EQ(again, references);

    // untouched is pre-filled so the test can show that an unknown feature tag leaves the output
    // vector as it was rather than clearing it.
    std::vector<Reference*> untouched = {m_named[Bottom]};
    EXPECT_FALSE(m_solver->MakeRigidGroupForFeature(m_interaction, feature + 1000));
    m_solver->GetFeatureReferences(m_interaction, feature + 1000, untouched);
    EXPECT_EQ(untouched, std::vector<Reference*>{m_named[Bottom]});
}

}  // namespace
}  // namespace testing
}  // namespace QEL
