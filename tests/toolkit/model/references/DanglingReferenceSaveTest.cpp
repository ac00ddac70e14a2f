// A reference whose entity went (its body deleted through the kernel) is saved with the null
// class; the file loads, the reference in it names nothing and answers as it did before the
// save, and a reference that names a class but nothing to find it by is still refused.
#include "tests/toolkit/core/persist/savefile/SaveFileFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/objects/EntityCasts.h"
#include "model/relations/Relation.h"

namespace QEL {
namespace testing {
namespace {

class DanglingReferenceSaveTest : public SaveFileTest {
protected:
    void SetUp() override
    {
        SaveFileTest::SetUp();
        const std::vector<int> blockFaces = Faces(m_block);
        m_goneBlock = brennik::build::Block();
        const std::vector<int> goneFaces = Faces(m_goneBlock);
        m_kept = Reference::Create(m_interaction, blockFaces[0], nullptr);
        m_gone = Reference::Create(m_interaction, goneFaces[0], nullptr);
        m_goneBody = Reference::Create(m_interaction, m_goneBlock, nullptr);
        ASSERT_NE(m_kept, nullptr);
        ASSERT_NE(m_gone, nullptr);
        ASSERT_NE(m_goneBody, nullptr);
        m_fixed = Relation::CreateUnary(m_interaction, RelationTypeFixed, m_gone);
        ASSERT_NE(m_fixed, nullptr);
        int gone = m_goneBlock;
        ASSERT_EQ(BQ_ENTITY_delete(1, &gone), BQ_ERROR_no_errors);
        ASSERT_FALSE(IsEntity(m_gone->GetEntityTag()));
    }

    // What each reference of the interaction answers when asked its entity, by id.
    static std::vector<ResultType> EntityAnswers(Interaction* interaction,
                                                 const std::vector<Reference*>& references)
    {
        std::vector<ResultType> answers;
        for (Reference* reference : references) {
            ResultType result = ResultTypeUnknown;
            ReferenceGetEntity(interaction->GetTag(), reference->GetTag(), &result);
            answers.push_back(result);
        }
        return answers;
    }

    Reference* Loaded(Reference* saved)
    {
        return DowncastEntity<Reference>(m_loaded->FindTaggedEntityById(saved->GetEntityId()));
    }

    int m_goneBlock = 0;
    Reference* m_kept = nullptr;
    Reference* m_gone = nullptr;
    Reference* m_goneBody = nullptr;
    Relation* m_fixed = nullptr;
};

TEST_F(DanglingReferenceSaveTest, ASaveWithDanglingReferencesLoadsThemBackDangling)
{
    const std::vector<ResultType> before =
        EntityAnswers(m_interaction, {m_kept, m_gone, m_goneBody});
    EXPECT_EQ(before, (std::vector<ResultType>{ResultTypeOk, ResultTypeBadReference,
                                               ResultTypeBadReference}));

    const std::string path = PathOf("dangling.xml");
    ResultType result = ResultTypeUnknown;
    DebugSaveInteraction(m_interaction->GetTag(), path.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk);
    const int loadedTag = DebugLoadInteraction(path.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk) << ReadFile(path);
    m_loaded = TagManager::FindInteractionFromTag(loadedTag);
    ASSERT_NE(m_loaded, nullptr);

    Reference* kept = Loaded(m_kept);
    Reference* gone = Loaded(m_gone);
    Reference* goneBody = Loaded(m_goneBody);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(goneBody, nullptr);
    EXPECT_EQ(EntityAnswers(m_loaded, {kept, gone, goneBody}), before);
    EXPECT_EQ(GetEntityIdentifier(kept->GetEntityTag()),
              GetEntityIdentifier(m_kept->GetEntityTag()));
    EXPECT_EQ(gone->GetEntityTag(), 0);
    // The relation still holds the dangling reference.
    auto* fixed = DowncastEntity<Relation>(m_loaded->FindTaggedEntityById(m_fixed->GetEntityId()));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetReference(0), gone);
    EXPECT_FALSE(DebugCheckInteractionRelations(loadedTag, &result));
    EXPECT_EQ(result, ResultTypeBadReference);

    // Saved again, the loaded interaction writes the same references.
    const std::string again = PathOf("again.xml");
    DebugSaveInteraction(loadedTag, again.c_str(), &result);
    EXPECT_EQ(result, ResultTypeOk);
}

// A reference that names an entity's class but no part or identifier to find it by is damaged,
// not dangling: the load still fails and leaves nothing behind.
TEST_F(DanglingReferenceSaveTest, AReferenceNamingAClassButNoEntityStillFailsTheLoad)
{
    const std::string path = PathOf("dangling.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    std::string text = ReadFile(path);
    const std::string nullClass = "class=\"BQ_CLASS_null\"";
    ASSERT_NE(text.find(nullClass), std::string::npos) << text;
    ReplaceAll(text, nullClass, "class=\"BQ_CLASS_face\"");
    const std::string damaged = PathOf("damaged.xml");
    WriteFile(damaged, text);
    const int interactions = TagManager::GetInteractionCount();
    const int entities = CountKernelEntities();
    XMLData data;
    EXPECT_EQ(data.CreateInteractionFromFile(damaged.c_str()), nullptr);
    EXPECT_TRUE(data.ErrorsExist());
    EXPECT_EQ(TagManager::GetInteractionCount(), interactions);
    EXPECT_EQ(CountKernelEntities(), entities);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
