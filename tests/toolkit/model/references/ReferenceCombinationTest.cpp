// Which references may be constrained together: counts per type, no reference twice,
// constrainable geometry, and one bare body or distinct rigid parts, never a mixture.
#include "tests/toolkit/model/relations/RelationFixture.h"

#include "model/references/ReferenceCombination.h"

#include <functional>

namespace QEL {
namespace testing {
namespace {

using ReferenceCombinationTest = RelationTest;

// Each case is checked against Relation::IsReferenceCombinationValid. In these cases, faces of one
// bare body combine, and faces on two bare bodies do not. A bare face mixed with a placed face or
// a free plane is refused. Placed faces and free planes combine with one another.
TEST_F(ReferenceCombinationTest, CombinationRulesPerRelationType)
{
    // A second body, so that one of its faces with a face of m_block puts two bare bodies in one
    // combination.
    const int otherBlock = brennik::build::Block(5, 5, 5);
    Instance* first = Place(m_block);
    // Two placements of the same body; faces on them are accepted together for a distance, so each
    // instance counts apart.
    Instance* second = Place(m_block, 50.0);
    Reference* top = Ref(Top());
    Reference* side = Ref(Side());
    Reference* front = Ref(Front());
    Reference* onOtherBody = Ref(BodyFaces(otherBlock)[0]);
    Reference* topOnFirst = Ref(Top(), first);
    Reference* sideOnFirst = Ref(Side(), first);
    Reference* topOnSecond = Ref(Top(), second);
    // A plane on no body; below it pairs with a placed face but not with a bare one.
    Reference* freePlane = Ref(brennik::build::FreePlane(0, 0, 40, 0, 0, 1));
    std::vector<Reference*> allFaces;
    // One reference per face of m_block. The fixed case with all of them shows that fixed takes
    // more references than a distance's limit.
    for (int face : BodyFaces(m_block))
        allFaces.push_back(Ref(face));

    // The `what` text is printed when a check fails, `type` is the relation asked about, and
    // `valid` is the expected answer.
    struct Case {
        const char* what;
        RelationType type;
        std::vector<Reference*> references;
        bool valid;
    } cases[] = {
        {"two faces of one bare body", RelationTypeDistance, {top, side}, true},
        {"two faces of two bare bodies", RelationTypeDistance, {top, onOtherBody}, false},
        {"two faces of two bare bodies, fixed", RelationTypeFixed, {top, onOtherBody}, false},
        {"two faces of one instance", RelationTypeDistance, {topOnFirst, sideOnFirst}, false},
        {"two faces of one instance, fixed", RelationTypeFixed, {topOnFirst, sideOnFirst}, true},
        {"faces of two instances of one body",
         RelationTypeDistance,
         {topOnFirst, topOnSecond},
         true},
        {"a placed face and a free plane", RelationTypeDistance, {topOnFirst, freePlane}, true},
        {"a bare face and a placed one", RelationTypeDistance, {top, topOnFirst}, false},
        {"a bare face and a free plane", RelationTypeDistance, {top, freePlane}, false},
        {"one free plane alone, fixed", RelationTypeFixed, {freePlane}, true},
        {"the same reference twice", RelationTypeParallel, {top, top}, false},
        {"three references for a distance", RelationTypeDistance, {top, side, front}, false},
        {"one reference for parallel", RelationTypeParallel, {top}, false},
        {"three for a directed distance", RelationTypeDirectedDistance, {top, side, front}, true},
        {"one for a radius", RelationTypeRadius, {top}, true},
        {"every face of the body, fixed", RelationTypeFixed, allFaces, true},
        {"no reference, fixed", RelationTypeFixed, {}, false},
    };
    // The same two faces of one instance fail for a distance but pass for fixed, so the relation
    // type decides as well as where the references lie. Counts also differ by type: a distance
    // refuses three and a directed distance takes three, while parallel refuses one and a radius
    // takes one.
    for (const Case& c : cases)
        EXPECT_EQ(Relation::IsReferenceCombinationValid(c.references, c.type), c.valid) << c.what;

    // One positioning reference on the bare body spoils every combination on it.
    side->SetBehaviour(ReferenceBehaviourPositioning);
    // Top with side passed in the table while both were modelling references; making side
    // positioning alone turns the answer to no.
    EXPECT_FALSE(Relation::IsReferenceCombinationValid({top, side}, RelationTypeDistance));
    // Alone and fixed it is still refused, though the table accepts a lone free plane for fixed.
    EXPECT_FALSE(Relation::IsReferenceCombinationValid({side}, RelationTypeFixed));
}

TEST_F(ReferenceCombinationTest, RigidAloneAcceptsEntitiesWithoutConstrainableGeometry)
{
    // A body has no constrainable geometry of its own; placed twice it is two rigid parts.
    Instance* first = Place(m_block);
    Instance* second = Place(m_block, 50.0);
    // ReferenceKey values carry an entity, an instance and a behaviour, so a combination is tested
    // without creating references.
    const std::vector<ReferenceKey> bodies{{m_block, first, ReferenceBehaviourModelling},
                                           {m_block, second, ReferenceBehaviourModelling}};
    EXPECT_TRUE(ReferenceCombination(bodies).IsValidForRelationType(RelationTypeRigid));
    // The same bodies that pass for rigid fail for fixed, while their top faces below pass for
    // fixed.
    EXPECT_FALSE(ReferenceCombination(bodies).IsValidForRelationType(RelationTypeFixed));
    const std::vector<ReferenceKey> faces{{Top(), first, ReferenceBehaviourModelling},
                                          {Top(), second, ReferenceBehaviourModelling}};
    EXPECT_TRUE(ReferenceCombination(faces).IsValidForRelationType(RelationTypeFixed));
    // Keys differing only in behaviour are not duplicates.
    const std::vector<ReferenceKey> behaviours{{Top(), first, ReferenceBehaviourModelling},
                                               {Top(), first, ReferenceBehaviourPositioning}};
    // Both keys have the same entity and instance, yet the combination is accepted.
    EXPECT_TRUE(ReferenceCombination(behaviours).IsValidForRelationType(RelationTypeFixed));
}

TEST_F(ReferenceCombinationTest, ClassificationCountsWhereTheReferencesLive)
{
    Instance* first = Place(m_block);
    Reference* top = Ref(Top());
    Reference* topOnFirst = Ref(Top(), first);
    Reference* freePlane = Ref(brennik::build::FreePlane(0, 0, 40, 0, 0, 1));

    // The second constructor argument adds one more reference to the list. Top and side lie on the
    // one bare body, so this counts one body and is not rigid parts.
    const ReferenceCombination bare({top}, Ref(Side()));
    EXPECT_TRUE(bare.IsSingleBody());
    EXPECT_FALSE(bare.IsRigidPartsOnly());
    EXPECT_EQ(bare.GetBodyCount(), 1);

    // One placed face and one free plane give one instance and one free reference, which counts as
    // rigid parts only.
    const ReferenceCombination rigid({topOnFirst}, freePlane);
    EXPECT_FALSE(rigid.IsSingleBody());
    EXPECT_TRUE(rigid.IsRigidPartsOnly());
    EXPECT_EQ(rigid.GetInstanceCount(), 1);
    EXPECT_EQ(rigid.GetFreeCount(), 1);

    // A bare face with a placed face is neither class, matching the refusal of that pair in the
    // rules table.
    const ReferenceCombination mixed({top}, topOnFirst);
    EXPECT_FALSE(mixed.IsSingleBody());
    EXPECT_FALSE(mixed.IsRigidPartsOnly());

    topOnFirst->SetBehaviour(ReferenceBehaviourPositioning);
    // A positioning reference on an instance still counts as rigid parts only. In the rules test,
    // positioning on the bare body spoiled the combination.
    const ReferenceCombination positioned(std::vector<Reference*>{topOnFirst});
    EXPECT_EQ(positioned.GetPositioningCount(), 1);
    EXPECT_TRUE(positioned.IsRigidPartsOnly());
}

// The selection takes a reference only while it stays on one bare body or among rigid parts;
// a refused reference leaves the selection as it was, and one selected already is accepted
// again without a second entry.
TEST_F(ReferenceCombinationTest, SelectionStaysOnOneBodyOrAmongRigidParts)
{
    const int otherBlock = brennik::build::Block(5, 5, 5);
    Instance* first = Place(m_block);
    Instance* second = Place(m_block, 50.0);
    Reference* top = Ref(Top());
    Reference* side = Ref(Side());
    Reference* onOtherBody = Ref(BodyFaces(otherBlock)[0]);
    Reference* topOnFirst = Ref(Top(), first);
    Reference* sideOnFirst = Ref(Side(), first);
    Reference* topOnSecond = Ref(Top(), second);
    Reference* freePlane = Ref(brennik::build::FreePlane(0, 0, 40, 0, 0, 1));
    // A positioning reference on the bare body; the cases below show it refused both first and
    // after a bare face.
    Reference* positioned = Ref(Front());
    positioned->SetBehaviour(ReferenceBehaviourPositioning);

    // The references in `added` are offered in order, and `accepted` holds the expected answer to
    // each offer. The `selection` list is the expected result afterwards.
    struct Case {
        const char* what;
        std::vector<Reference*> added;
        std::vector<bool> accepted;
        std::vector<Reference*> selection;
    } const cases[] = {
        {"two faces of one bare body", {top, side}, {true, true}, {top, side}},
        {"a bare face, then a placed one", {top, topOnFirst}, {true, false}, {top}},
        {"a placed face, then a bare one", {topOnFirst, top}, {true, false}, {topOnFirst}},
        {"faces of two bare bodies", {top, onOtherBody}, {true, false}, {top}},
        {"a bare face, then a free plane", {top, freePlane}, {true, false}, {top}},
        {"two on one instance, then another instance",
         {topOnFirst, sideOnFirst, topOnSecond},
         {true, true, true},
         {topOnFirst, sideOnFirst, topOnSecond}},
        {"a placed face and a free plane",
         {topOnFirst, freePlane},
         {true, true},
         {topOnFirst, freePlane}},
        {"a positioning reference on a bare body, first", {positioned}, {false}, {}},
        {"a positioning reference after a bare face", {top, positioned}, {true, false}, {top}},
        {"the same reference twice", {side, side}, {true, true}, {side}},
        {"a refused face does not count against the next",
         {top, topOnFirst, side},
         {true, false, true},
         {top, side}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty selection, so no case's choices carry into the next.
        m_interaction->ClearSelections();
        for (size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(m_interaction->AddSelectedReference(c.added[i]), c.accepted[i])
                << c.what << ", " << i;
        EXPECT_EQ(m_interaction->GetSelectedReferences(), c.selection) << c.what;
    }
}

// The predicates are checked on a bare face, a placed face, a free plane and a cylindrical face.
TEST_F(ReferenceCombinationTest, ReferencePredicates)
{
    Instance* first = Place(m_block);
    Reference* top = Ref(Top());
    Reference* topOnFirst = Ref(Top(), first);
    Reference* freePlane = Ref(brennik::build::FreePlane(0, 0, 40, 0, 0, 1));
    Reference* cylinder = Ref(PartFace(KernelClassCylinder, 20.0));

    // The top face counts for m_block only while bare, and never for m_part.
    EXPECT_TRUE(IsUninstancedReferenceOnBody(top, m_block));
    EXPECT_FALSE(IsUninstancedReferenceOnBody(topOnFirst, m_block));
    EXPECT_FALSE(IsUninstancedReferenceOnBody(top, m_part));
    // The free plane counts as uninstanced on body 0.
    EXPECT_TRUE(IsUninstancedReferenceOnBody(freePlane, 0));

    // Of these, only the free plane answers as geometry; a face of the body does not.
    EXPECT_TRUE(IsGeometryReference(freePlane));
    EXPECT_FALSE(IsGeometryReference(top));

    // With true passed, the bare top face passes and the free plane fails. The free plane passes
    // only with false.
    EXPECT_TRUE(IsPlanarFaceReference(top, true));
    EXPECT_TRUE(IsPlanarFaceReference(freePlane, false));
    EXPECT_FALSE(IsPlanarFaceReference(freePlane, true));
    // A cylindrical face fails even with false passed.
    EXPECT_FALSE(IsPlanarFaceReference(cylinder, false));
}

}  // namespace
}  // namespace testing
}  // namespace QEL
