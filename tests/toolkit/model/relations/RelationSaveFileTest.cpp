// Relations in the interaction's save file: they load back equal, with their values, subtypes
// and application identifiers, and a relation whose reference cannot be found fails the load.
#include "tests/toolkit/core/persist/savefile/SaveFileFixture.h"

#include "model/relations/Relation.h"

namespace QEL {
namespace testing {
namespace {

// The fixture builds two relations before every test: a distance between the same face on two
// placements of the block, and a parallel relation on a bare body between a blend's cylinder and a
// planar face.
class RelationSaveFileTest : public SaveFileTest {
protected:
    void SetUp() override
    {
        SaveFileTest::SetUp();
        // A translation of 50 along the first axis, so the second instance stands apart from the
        // first, which is placed with no transform.
        const double moved[4][4] = {{1, 0, 0, 50}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Instance* first = Instance::Create(m_interaction, m_block, nullptr);
        Instance* second = Instance::Create(m_interaction, m_block, moved);
        const std::vector<int> faces = Faces(m_block);
        // Both references name faces[0], but through different instances, so they are two distinct
        // references.
        m_distance = Relation::CreateBinary(m_interaction, RelationTypeDistance,
                                            Reference::Create(m_interaction, faces[0], first),
                                            Reference::Create(m_interaction, faces[0], second));
        ASSERT_NE(m_distance, nullptr);
        m_distance->SetApplicationString("gap");
        // 42.125 is 42 plus 1/8 and is exact in binary, so the loaded value can be checked with
        // plain equality.
        m_distance->SetValue(42.125);

        // A bare body: the blend's axis parallel to a planar neighbour.
        const std::vector<int> blended = Faces(m_blended);
        // Each non-cylindrical face overwrites plane, so plane ends as the last such face in the
        // order Faces gives; cylinder likewise.
        int cylinder = 0, plane = 0;
        for (int face : blended) {
            const int classCode = GetGeometryClassOfTopology(face);
            (classCode == KernelClassCylinder ? cylinder : plane) = face;
        }
        // Kept as a member so the second test can find this reference's id in the saved text.
        m_cylinder = Reference::Create(m_interaction, cylinder, nullptr);
        m_parallel = Relation::CreateBinary(m_interaction, RelationTypeParallel, m_cylinder,
                                            Reference::Create(m_interaction, plane, nullptr));
        ASSERT_NE(m_parallel, nullptr);
        ASSERT_TRUE(m_parallel->SetRelationSubtype(m_cylinder, RelationSubtypeAxis, false));
    }

    Relation* m_distance = nullptr;
    Relation* m_parallel = nullptr;
    Reference* m_cylinder = nullptr;
};

TEST_F(RelationSaveFileTest, RelationsLoadBackEqualAndAChangedOneDiffers)
{
    ASSERT_EQ(SaveLoadCompare(), ResultTypeOk);
    // Relations come back in creation order, distance first and parallel second, which the indices
    // below rely on.
    ASSERT_EQ(m_loaded->GetRelationCount(), 2);
    Relation* distance = m_loaded->GetRelation(0);
    Relation* parallel = m_loaded->GetRelation(1);
    EXPECT_EQ(distance->GetType(), RelationTypeDistance);
    EXPECT_EQ(distance->GetValue(), 42.125);
    EXPECT_STREQ(distance->GetApplicationString(), "gap");
    ASSERT_EQ(parallel->GetNumReferences(), 2);
    EXPECT_EQ(parallel->GetRelationSubtype(parallel->GetReference(0)), RelationSubtypeAxis);
    // The loaded cylinder reference belongs to the parallel relation alone.
    EXPECT_EQ(parallel->GetReference(0)->GetRelationCount(), 1);

    ResultType result = ResultTypeUnknown;
    // A change of 1e-9 still compares equal, while 43.0 is reported as a differing object.
    distance->SetValue(42.125 + 1e-9);
    EXPECT_TRUE(m_interaction->Compare(m_loaded, false, &result)) << "within the linear tolerance";
    distance->SetValue(43.0);
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
    EXPECT_EQ(result, ResultTypeObjectDiffers);
    // The value is restored first, so the subtype is the only difference the last comparison can
    // see.
    distance->SetValue(42.125);
    parallel->SetRelationSubtype(parallel->GetReference(0), RelationSubtypeBoundary, false);
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
    EXPECT_EQ(result, ResultTypeObjectDiffers);
}

TEST_F(RelationSaveFileTest, UnresolvedRelationReferenceFailsTheLoad)
{
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    const std::string saved = ReadFile(path);
    // The exact attribute text in the file; for an entity id of 17 it reads referenceRef="id17".
    // The search starts at the first "<RelRef", so it hits the relation's use of the reference.
    const std::string cylinderRef =
        "referenceRef=\"id" + std::to_string(m_cylinder->GetEntityId()) + "\"";
    const size_t relRef = saved.find(cylinderRef, saved.find("<RelRef"));
    ASSERT_NE(relRef, std::string::npos) << saved;

    std::string text = saved;
    text.replace(relRef, cylinderRef.size(), "referenceRef=\"id9999\"");
    XMLData data;
    // Counted before the load, so the failed load can be shown to leave no kernel entities behind.
    const int entities = CountKernelEntities();
    EXPECT_EQ(LoadText(text, data), nullptr);
    // The error is keyed by the parallel relation's entity id, with exactly one entry.
    ASSERT_EQ(data.GetErrors().count(m_parallel->GetEntityId()), 1u);
    EXPECT_EQ(data.GetErrors().at(m_parallel->GetEntityId()), XMLErrorCodeRelationUnresolved);
    // Only the fixture's own interaction remains; the failed load leaves no partly built one.
    EXPECT_EQ(TagManager::GetInteractionCount(), 1);
    EXPECT_EQ(CountKernelEntities(), entities);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
