// Tags, ids, snapshots, comparison and validity of the object model.
#include "InteractionFixture.h"

#include <brennik.h>
#include <algorithm>
#include <vector>
#include "core/objects/EntityComparison.h"

namespace QEL {
namespace testing {
namespace {

using ObjectModelTest = InteractionTest;

TEST_F(ObjectModelTest, IdsRunOneTwoThreeAcrossClasses)
{
    // The interaction has a tag but id 0, and its counter starts at 0.
    EXPECT_NE(m_interaction->GetTag(), 0);
    EXPECT_EQ(m_interaction->GetEntityId(), 0);
    EXPECT_EQ(m_interaction->GetEntityIdCounter(), 0);

    Instance* first = PlaceBlock();
    TestReference* reference = TestReference::Create(m_interaction, FirstFace(m_block), first);
    Instance* second = PlaceBlock();

    // Ids come from one counter shared across instances and references, in creation order.
    EXPECT_EQ(first->GetEntityId(), 1);
    EXPECT_EQ(reference->GetEntityId(), 2);
    EXPECT_EQ(second->GetEntityId(), 3);
    EXPECT_EQ(m_interaction->GetEntityIdCounter(), 3);
    EXPECT_NE(first->GetTag(), second->GetTag());
}

TEST_F(ObjectModelTest, SetTagLeavesAnExistingTag)
{
    Instance* instance = PlaceBlock();
    const int tag = instance->GetTag();
    // Once an object has a tag, SetTag leaves it unchanged.
    instance->SetTag(tag + 1000);
    EXPECT_EQ(instance->GetTag(), tag);
}

TEST_F(ObjectModelTest, SnapshotIsDetachedAndComparesEqualToItsOriginal)
{
    Instance* instance = PlaceBlock();
    instance->SetXform(Translation(1.0, 2.0, 3.0));
    Instance* snapshot = dynamic_cast<Instance*>(instance->Clone());
    ASSERT_NE(snapshot, nullptr);

    // A snapshot is detached, with no tag or interaction and no registration, yet it keeps the
    // original's id and body. It compares equal to the original but not to null.
    EXPECT_EQ(snapshot->GetTag(), 0);
    EXPECT_EQ(snapshot->GetInteraction(), nullptr);
    EXPECT_EQ(snapshot->GetEntityId(), instance->GetEntityId());
    EXPECT_EQ(snapshot->GetType(), ObjectTypeInstance);
    EXPECT_EQ(snapshot->GetBodyTag(), m_block);
    EXPECT_FALSE(m_interaction->GetTagManager()->IsRegistered(snapshot));
    EXPECT_EQ(m_interaction->GetInstanceCount(), 1);
    EXPECT_TRUE(instance->Compare(snapshot));
    EXPECT_FALSE(instance->Compare(nullptr));
    snapshot->Release();
}

TEST_F(ObjectModelTest, EntityVectorsCompareIgnoringOrderWithNullMatchingOnlyNull)
{
    Instance* a = PlaceBlock();
    Instance* b = PlaceBlock();
    Instance* aCopy = dynamic_cast<Instance*>(a->Clone());
    Instance* bCopy = dynamic_cast<Instance*>(b->Clone());

    const std::vector<Instance*> original{a, b};
    // Order does not matter, and each original matches its own snapshot.
    EXPECT_TRUE(AreEntityVectorsEqual(original, std::vector<Instance*>{bCopy, aCopy}));
    // A size difference makes the vectors unequal.
    EXPECT_FALSE(AreEntityVectorsEqual(original, std::vector<Instance*>{aCopy}));
    EXPECT_FALSE(AreEntityVectorsEqual(std::vector<Instance*>{a, nullptr},
                                       std::vector<Instance*>{aCopy, bCopy}));
    // A null entry matches only another null entry.
    EXPECT_TRUE(AreEntityVectorsEqual(std::vector<Instance*>{nullptr, a},
                                      std::vector<Instance*>{aCopy, nullptr}));
    bCopy->SetXform(Translation(0.0, 0.0, 1.0));
    // Changing the snapshot's transform breaks the match with its original.
    EXPECT_FALSE(AreEntityVectorsEqual(original, std::vector<Instance*>{aCopy, bCopy}));
    aCopy->Release();
    bCopy->Release();
}

TEST_F(ObjectModelTest, ContainerComparedWithItselfIsEqual)
{
    PlaceBlock();
    PlaceBlock();
    const std::vector<TaggedEntity*> entities = m_interaction->GetTagManager()->GetTaggedEntities();
    const TaggedEntitySet registered(entities.begin(), entities.end());
    // Comparing a set or vector with itself must report equal.
    EXPECT_TRUE(AreEntitySetsEqual(registered, registered));
    EXPECT_TRUE(
        AreEntityVectorsEqual(m_interaction->GetInstances(), m_interaction->GetInstances()));
}

// More objects than the tag manager keeps dropped entries for, destroyed out of tag order: the
// manager must still find each registered object by its tag, list them in tag order, and give
// them all back when rolled back.
TEST_F(ObjectModelTest, TagLookupsFollowDestroysInAnyOrderAndRollback)
{
    constexpr int count = 150;
    std::vector<Instance*> placed;
    std::vector<int> tags;
    for (int i = 0; i < count; ++i) {
        placed.push_back(PlaceBlock());
        tags.push_back(placed.back()->GetTag());
    }
    const int mark = m_interaction->CreateMark();
    std::vector<bool> alive(count, true);
    // Marks every third index from 0 to 72 as dead, which is 25 objects.
    for (int i = 0; i < count; i += 3)
        alive[i] = false;
    // Marks indices 75 to 149 as dead as well, so 100 of the 150 are destroyed and 50 remain.
    for (int i = count - 1; i >= count / 2; --i)
        alive[i] = false;
    for (int i = 0; i < count; ++i)
        if (!alive[i])
            placed[i]->Destroy();
    TagManager* manager = m_interaction->GetTagManager();
    const auto check = [&](const std::vector<bool>& expected) {
        for (int i = 0; i < count; ++i) {
            // Destroyed instances must be unregistered, and every live one must still be found by
            // its tag.
            EXPECT_EQ(manager->IsRegistered(placed[i]), expected[i]) << i;
            if (expected[i]) {
                EXPECT_EQ(manager->FindInstanceFromTag(tags[i]), placed[i]) << i;
            }
        }
        const std::vector<TaggedEntity*> entities = manager->GetTaggedEntities();
        // The listing must be in tag order and its length must match the manager's count.
        EXPECT_TRUE(std::is_sorted(entities.begin(), entities.end(), TaggedEntityPtrLessThan()));
        EXPECT_EQ(static_cast<int>(entities.size()), manager->GetNumTaggedEnts());
    };
    check(alive);
    m_interaction->RollToMark(mark);
    // The same pointers come back registered after the roll, so rollback restores the original
    // objects.
    check(std::vector<bool>(count, true));
}

TEST_F(ObjectModelTest, ApplicationDataIsStoredAndRolledBack)
{
    Instance* instance = PlaceBlock();
    int word = 7;
    const int mark = m_interaction->CreateMark();
    instance->SetApplicationData(&word);
    EXPECT_EQ(instance->GetApplicationData(), &word);
    m_interaction->RollToMark(mark);
    // Application data set after the mark is undone by the roll.
    EXPECT_EQ(instance->GetApplicationData(), nullptr);
}

// Each invalid kind of the test hook against the finding CheckValidity reports.
struct InvalidCase {
    // The invalid kind passed to Instance::TestCreateInvalid.
    int kind;
    // The result CheckValidity is expected to return.
    bool valid;
    // The code expected among those reported, used only when the case is invalid.
    InvalidityType code;
};

void PrintTo(const InvalidCase& c, std::ostream* out) { *out << "kind" << c.kind; }

class InstanceValidityTest : public InteractionTest,
                             public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InstanceValidityTest, CheckValidityReportsTheInvalidKind)
{
    const InvalidCase& c = GetParam();
    // A second interaction supplies a reference that belongs to another interaction, for the hook
    // to use.
    Interaction* other = new Interaction(CreateTypeLive);
    const int otherBody = brennik::build::Block();
    Instance* otherInstance = Instance::Create(other, otherBody, nullptr);
    Reference* foreign = TestReference::Create(other, FirstFace(otherBody), otherInstance);

    Instance* instance =
        Instance::TestCreateInvalid(c.kind, m_interaction, m_block, nullptr, foreign);
    ASSERT_NE(instance, nullptr);
    std::vector<TaggedEntity*> bad;
    std::vector<InvalidityType> codes;
    EXPECT_EQ(instance->CheckValidity(bad, codes), c.valid);
    // The offenders and their codes are parallel lists, so their sizes must match.
    ASSERT_EQ(bad.size(), codes.size());
    if (!c.valid) {
        ASSERT_FALSE(codes.empty());
        // The instance under test is reported first.
        EXPECT_EQ(bad.front(), instance);
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end());
    }
    // Kind 9 is freed with Release; every other kind goes through TestDestroyInvalid.
    if (c.kind == 9)
        instance->Release();
    else
        instance->TestDestroyInvalid(0);
    other->Destroy();
}

// Kind 3 is the single valid case, and its code is never checked.
INSTANTIATE_TEST_SUITE_P(Kinds, InstanceValidityTest,
                         ::testing::Values(InvalidCase{3, true, InvalidityTypeBadObject},
                                           InvalidCase{1, false, InvalidityTypeBadObject},
                                           InvalidCase{2, false, InvalidityTypeBadBrennikEntity},
                                           InvalidCase{4, false, InvalidityTypeBadPointer},
                                           InvalidCase{6, false, InvalidityTypeBadObject},
                                           InvalidCase{7, false, InvalidityTypeBadObject},
                                           InvalidCase{8, false, InvalidityTypeBadObject},
                                           InvalidCase{9, false, InvalidityTypeBadPointer}));

TEST_F(ObjectModelTest, InstanceOfDeletedBodyIsBadKernelEntity)
{
    Instance* instance = PlaceBlock();
    ASSERT_EQ(BQ_ENTITY_delete(1, &m_block), BQ_ERROR_no_errors);
    std::vector<TaggedEntity*> bad;
    std::vector<InvalidityType> codes;
    EXPECT_FALSE(instance->CheckValidity(bad, codes));
    // A deleted body yields exactly one kernel-entity code.
    EXPECT_EQ(codes, std::vector<InvalidityType>{InvalidityTypeBadBrennikEntity});
}

TEST_F(ObjectModelTest, CheckValidityCountsOffendersLeftByAnEarlierCall)
{
    Instance* valid = PlaceBlock();
    std::vector<TaggedEntity*> bad{valid};
    std::vector<InvalidityType> codes{InvalidityTypeBadObject};
    // Entries left in the output by an earlier call make the result false even for a valid
    // instance, and nothing new is added.
    EXPECT_FALSE(valid->CheckValidity(bad, codes));
    EXPECT_EQ(bad.size(), 1u);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
