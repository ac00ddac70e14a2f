// The relation finder's options and state as an interaction holds them: defaults, refused
// indices and levels, the reference lists' upkeep, save and load, comparison and rollback.
#include "tests/toolkit/core/persist/savefile/SaveFileFixture.h"

#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "update/finding/RelationFinder.h"

namespace QEL {
namespace testing {
namespace {

// Each test starts from the save-file fixture's interaction, its relation finder and two
// instance-free references on the first two faces of the fixture's block; m_loaded and
// SaveLoadCompare come from that fixture.
class RelationFinderOptionsTest : public SaveFileTest {
protected:
    void SetUp() override
    {
        SaveFileTest::SetUp();
        // The finder is reached through the interaction, not owned by the test, so it is not
        // deleted here.
        m_finder = RelationFinder::Of(m_interaction);
        ASSERT_NE(m_finder, nullptr);
        const std::vector<int> faces = Faces(m_block);
        // The two references name different faces, so the list tests can tell them apart after
        // duplicates and removals.
        m_a = Reference::Create(m_interaction, faces[0], nullptr);
        m_b = Reference::Create(m_interaction, faces[1], nullptr);
        ASSERT_TRUE(m_a && m_b);
    }
    // Meaningful only after m_loaded has been set, by SaveLoadCompare or by loading a file into
    // it.
    RelationFinder* Loaded() const { return RelationFinder::Of(m_loaded); }

    RelationFinder* m_finder = nullptr;
    Reference* m_a = nullptr;
    Reference* m_b = nullptr;
};

TEST_F(RelationFinderOptionsTest, ANewFinderOffersTheDefaultCombinationsAtLevelZero)
{
    // Every cell of the relation by from-geometry by to-geometry matrix must read either 0
    // (offered, at level zero) or -1 (not offered); 447 is the count of offered cells, so adding
    // or dropping a default combination changes it.
    int offered = 0;
    for (int r = 0; r < FindRelationTypeMax; ++r)
        for (int f = 0; f < FindGeometryTypeMax; ++f)
            for (int t = 0; t < FindGeometryTypeMax; ++t) {
                const int level = m_finder->GetRelationGeometryOption(
                    FindRelationType(r), FindGeometryType(f), FindGeometryType(t));
                EXPECT_TRUE(level == 0 || level == -1);
                offered += level == 0;
            }
    EXPECT_EQ(offered, 447);
    EXPECT_EQ(m_finder->GetRelationGeometryOption(FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                                  FindGeometryTypeSphereFull),
              0);
    // The matrix is indexed by from and to separately, so a cylinder-to-plane cell can be closed
    // while plane-to-plane is open.
    EXPECT_EQ(m_finder->GetRelationGeometryOption(
                  FindRelationTypeParallel, FindGeometryTypeCylinderFull, FindGeometryTypePlane),
              -1);
    EXPECT_TRUE(m_finder->GetCreateRelations());
    EXPECT_FALSE(m_finder->GetSimilarGeometryMatchAxes() || m_finder->GetSymmetryMatchExact() ||
                 m_finder->GetConfigureLockCylinderRadius() ||
                 m_finder->GetConfigureLockConeHalfAngle());
    // Not every relation type can be switched on: Distance is accepted, DirectedDistance is
    // refused.
    EXPECT_TRUE(m_finder->SetFindQelRelationType(RelationTypeDistance, true));
    EXPECT_FALSE(m_finder->SetFindQelRelationType(RelationTypeDirectedDistance, true));
}

TEST_F(RelationFinderOptionsTest, IndicesOutsideTheMatrixAndWithdrawingLevelsAreRefused)
{
    // Every row must be refused with -1: a negative index, an index at the Max bound, a
    // combination the matrix does not offer, or level -1, which would withdraw an offered
    // combination.
    const struct {
        int relation, from, to, level;
    } refused[] = {
        {-1, 0, 0, 2},
        {0, -1, 0, 2},
        {0, 0, -5, 2},
        {FindRelationTypeMax, 0, 0, 2},
        {0, FindGeometryTypeMax, 0, 2},
        {FindRelationTypeSymmetric, FindGeometryTypePlane, FindGeometryTypeCylinderFull,
         2},  // not offered
        {FindRelationTypeParallel, FindGeometryTypePlane, FindGeometryTypePlane,
         -1},  // would lock it
    };
    for (const auto& c : refused) {
        EXPECT_EQ(m_finder->SetRelationGeometryOption(FindRelationType(c.relation),
                                                      FindGeometryType(c.from),
                                                      FindGeometryType(c.to), c.level),
                  -1)
            << c.relation << " " << c.from << " " << c.to << " " << c.level;
    }
    // An out-of-range index reads as -1 instead of indexing the matrix, and the refused -1 left
    // Parallel plane-plane at its default 0.
    EXPECT_EQ(m_finder->GetRelationGeometryOption(FindRelationType(-1), FindGeometryTypePlane,
                                                  FindGeometryTypePlane),
              -1);
    EXPECT_EQ(m_finder->GetRelationGeometryOption(FindRelationTypeParallel, FindGeometryTypePlane,
                                                  FindGeometryTypePlane),
              0);
    // A positive level on an offered cell is accepted and returned as set.
    EXPECT_EQ(m_finder->SetRelationGeometryOption(FindRelationTypeParallel, FindGeometryTypePlane,
                                                  FindGeometryTypePlane, 3),
              3);
}

TEST_F(RelationFinderOptionsTest, SavedOptionsLoadBackEqualAndOneChangeDiffers)
{
    // One change of each kind (a matrix cell, flags, the three reference lists, found and created
    // relations) so that the save and load below carry all of them.
    m_finder->SetRelationGeometryOption(FindRelationTypeTangent, FindGeometryTypePlane,
                                        FindGeometryTypeCylinderFull, 3);
    m_finder->SetSymmetryMatchExact(true);
    m_finder->SetConfigureLockTorusRadius(true);
    m_finder->SetSymmetryPlanes({m_a});
    m_finder->SetCoPlaxisReferences({m_a, m_b});
    m_finder->SetPrinciplePlanes({m_b});
    Relation* parallel = Relation::CreateBinary(m_interaction, RelationTypeParallel, m_a, m_b);
    ASSERT_NE(parallel, nullptr);
    // The level 2 is kept with the relation; GetFoundRelations pairs each relation with that
    // level.
    m_finder->AddFoundRelation(parallel, 2);
    m_finder->AddCreatedRelation(parallel);

    ASSERT_EQ(SaveLoadCompare(), ResultTypeOk);
    RelationFinder* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(m_finder->IsEqual(*loaded));
    EXPECT_EQ(loaded->GetRelationGeometryOption(FindRelationTypeTangent, FindGeometryTypePlane,
                                                FindGeometryTypeCylinderFull),
              3);
    EXPECT_TRUE(loaded->GetSymmetryMatchExact());
    EXPECT_EQ(loaded->GetCoPlaxisReferences().size(), 2u);
    ASSERT_EQ(loaded->GetFoundRelations().size(), 1u);
    EXPECT_EQ(loaded->GetFoundRelations().begin()->second, 2);

    // One matrix cell alone makes both the finder comparison and the whole-interaction Compare
    // report a difference.
    m_finder->SetRelationGeometryOption(FindRelationTypeTangent, FindGeometryTypePlane,
                                        FindGeometryTypeCylinderFull, 2);
    EXPECT_FALSE(m_finder->IsEqual(*loaded));
    ResultType result = ResultTypeUnknown;
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
    m_finder->SetRelationGeometryOption(FindRelationTypeTangent, FindGeometryTypePlane,
                                        FindGeometryTypeCylinderFull, 3);
    // With the cell restored, a changed reference list is still enough to make the finders differ.
    m_finder->SetPrinciplePlanes({m_a});
    EXPECT_FALSE(m_finder->IsEqual(*loaded));
}

TEST_F(RelationFinderOptionsTest, AnOptionElementForACombinationNotOfferedFailsTheLoad)
{
    // An offered, non-default cell, so the saved file holds an option element naming
    // FindRelationTypeParallel to rewrite.
    m_finder->SetRelationGeometryOption(FindRelationTypeParallel, FindGeometryTypePlane,
                                        FindGeometryTypePlane, 2);
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    std::string text = ReadFile(path);
    const std::string offered = "relationType=\"FindRelationTypeParallel\"";
    ASSERT_NE(text.find(offered), std::string::npos) << text;
    // Each replacement names a type that must not load for this cell: one the test treats as not
    // offered, the Max bound, and an unknown name; every one must make the load return null.
    for (const char* bad :
         {"relationType=\"FindRelationTypeSimilar\"", "relationType=\"FindRelationTypeMax\"",
          "relationType=\"NoSuchType\""}) {
        std::string changed = text;
        ReplaceAll(changed, offered, bad);
        WriteFile(PathOf("b.xml"), changed);
        XMLData data;
        Interaction* loaded = data.CreateInteractionFromFile(PathOf("b.xml").c_str());
        EXPECT_EQ(loaded, nullptr) << bad;
        // Destroyed only if the load wrongly succeeded, so a failing case does not leave an
        // interaction behind.
        if (loaded)
            loaded->Destroy();
    }
}

TEST_F(RelationFinderOptionsTest, AListedReferenceThatCannotBeFoundIsLeftOutOnLoad)
{
    m_finder->SetPrinciplePlanes({m_a, m_b});
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    std::string text = ReadFile(path);
    // The saved list entry names the reference by "id" followed by its entity id; the replacement
    // points it at an id no entity has.
    const std::string listed =
        "<PrincipleRef referenceRef=\"id" + std::to_string(m_a->GetEntityId()) + "\"";
    ASSERT_NE(text.find(listed), std::string::npos) << text;
    ReplaceAll(text, listed, "<PrincipleRef referenceRef=\"id99999\"");
    WriteFile(PathOf("b.xml"), text);
    XMLData data;
    m_loaded = data.CreateInteractionFromFile(PathOf("b.xml").c_str());
    ASSERT_NE(m_loaded, nullptr);
    const std::vector<Reference*>& planes = Loaded()->GetPrinciplePlanes();
    // The unresolved entry is dropped rather than kept as null, leaving only m_b.
    ASSERT_EQ(planes.size(), 1u) << "no null stands in for the missing one";
    EXPECT_EQ(planes[0]->GetEntityId(), m_b->GetEntityId());
}

TEST_F(RelationFinderOptionsTest, ARolledBackChangeIsRestored)
{
    // Rollback is enabled before the changes, so the mark taken after level 2 and {m_a} records
    // that state.
    m_interaction->EnableRollback();
    m_finder->SetRelationGeometryOption(FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                        FindGeometryTypePlane, 2);
    m_finder->SetSymmetryPlanes({m_a});
    const int mark = m_interaction->CreateMark();
    m_finder->SetRelationGeometryOption(FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                        FindGeometryTypePlane, 5);
    m_finder->SetCreateRelations(false);
    m_finder->SetSymmetryPlanes({m_b, m_a});
    // A reset after the mark is undone like the single changes before it.
    m_finder->ResetRelationGeometryOptions();
    m_interaction->RollToMark(mark);
    // The finder is fetched again from the interaction after the roll back instead of reusing
    // m_finder.
    RelationFinder* finder = RelationFinder::Of(m_interaction);
    EXPECT_EQ(finder->GetRelationGeometryOption(FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                                FindGeometryTypePlane),
              2);
    EXPECT_TRUE(finder->GetCreateRelations());
    EXPECT_EQ(finder->GetSymmetryPlanes(), std::vector<Reference*>{m_a});
}

TEST_F(RelationFinderOptionsTest, AReferenceLeavesEveryListWhereverItStood)
{
    // The inputs hold duplicates and a null: destroying m_a must remove it at every position in
    // every list, which leaves the co-plaxis list empty.
    m_finder->SetSymmetryPlanes({m_a, m_b, m_a});
    m_finder->SetCoPlaxisReferences({m_a, m_a});
    m_finder->SetPrinciplePlanes({nullptr, m_a, m_b});
    EXPECT_EQ(m_finder->GetPrinciplePlanes().size(), 2u) << "a null never enters a list";
    m_a->Destroy();
    EXPECT_EQ(m_finder->GetSymmetryPlanes(), std::vector<Reference*>{m_b});
    EXPECT_TRUE(m_finder->GetCoPlaxisReferences().empty());
    EXPECT_EQ(m_finder->GetPrinciplePlanes(), std::vector<Reference*>{m_b});
}

TEST_F(RelationFinderOptionsTest, ClearingFoundRelationsDestroysOrOnlyForgetsTheCreatedOnes)
{
    // Runs once only forgetting and once destroying, with a fresh relation each time.
    for (bool destroy : {false, true}) {
        Relation* parallel = Relation::CreateBinary(m_interaction, RelationTypeParallel, m_a, m_b);
        ASSERT_NE(parallel, nullptr);
        m_finder->AddCreatedRelation(parallel);
        m_finder->AddFoundRelation(parallel, 1);
        const int before = m_interaction->GetRelationCount();
        m_finder->ClearFoundRelations(destroy);
        EXPECT_TRUE(m_finder->GetFoundRelations().empty());
        EXPECT_TRUE(m_finder->GetCreatedRelations().empty());
        // The relation count drops by one only when the finder is told to destroy the created
        // relations.
        EXPECT_EQ(m_interaction->GetRelationCount(), destroy ? before - 1 : before) << destroy;
        // When the finder only forgot it, the test destroys the relation itself, so the next pass
        // starts from the same count.
        if (!destroy)
            parallel->Destroy();
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
