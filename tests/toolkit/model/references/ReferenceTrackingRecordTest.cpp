// Reference-tracking records: how later records fold into earlier ones, how records settle
// when entities die, and how a reference's group, edited through the kernel, is classified.
#include "tests/toolkit/model/transaction/ModelFixture.h"

#include <brennik.h>
#include "model/references/ReferenceTrackingRecord.h"

namespace QEL {
namespace testing {
namespace {

// Builds a record with no owner, setting the kind and the before and after tag lists directly, so
// Combine and RemoveDeadEntities can be tested without tracking real edits.
ReferenceTrackingRecord Record(int kind, std::vector<int> before, std::vector<int> after)
{
    ReferenceTrackingRecord record(nullptr, kind);
    record.GetBefore() = std::move(before);
    record.GetAfter() = std::move(after);
    return record;
}

class ReferenceTrackingRecordTest : public ModelTest {
protected:
    // Live faces of the block to stand for the entities of the records.
    void SetUp() override
    {
        // std::set orders the face tags, so F(0) < F(1) < F(2) and so on. The expected lists in
        // the tables, written as a, b, c, d, are therefore already in ascending order.
        ModelTest::SetUp();
        std::set<int> faces;
        GetBodyFaces(m_block, faces);
        m_faces.assign(faces.begin(), faces.end());
    }
    // The block needs at least five faces, since the tests reach F(4).
    int F(int i) const { return m_faces[i]; }
    std::vector<int> m_faces;
};

// Each case combines a later record into a copy of the earlier one and expects success, along with
// the resulting kind and lists. For example, a split of a into b and c followed by a delete of b
// stays a split with after {c}. Deleting c after a split into just c empties after, and the record
// falls back to kind 0 with both lists empty.
TEST_F(ReferenceTrackingRecordTest, CombineFoldsALaterRecordKindByKind)
{
    const int a = F(0), b = F(1), c = F(2), d = F(3);
    // dead is a tag whose entity has been deleted. After a merge of {dead, b} and a delete of b,
    // the test expects dead to remain alone in before.
    int dead = brennik::build::Block();
    BQ_ENTITY_delete(1, &dead);
    const struct {
        const char* name;
        ReferenceTrackingRecord first;
        ReferenceTrackingRecord later;
        int kind;
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {"anything after none is copied",
         Record(0, {}, {}),
         Record(4, {a}, {a, b}),
         4,
         {a},
         {a, b}},
        {"nothing follows a delete", Record(1, {a}, {}), Record(3, {a}, {b}), 1, {a}, {}},
        {"a modify gives way", Record(6, {a}, {a}), Record(2, {a, b}, {a}), 2, {a, b}, {a}},
        {"a modify keeps before a derive", Record(6, {a}, {a}), Record(5, {a}, {b}), 6, {a}, {a}},
        {"delete after split drops a piece",
         Record(4, {a}, {b, c}),
         Record(1, {b}, {}),
         4,
         {a},
         {c}},
        {"delete of the last piece leaves nothing",
         Record(4, {a}, {c}),
         Record(1, {c}, {}),
         0,
         {},
         {}},
        {"delete after merge keeps the dead",
         Record(2, {dead, b}, {b}),
         Record(1, {b}, {}),
         1,
         {dead},
         {}},
        {"merge after merge unites survivors",
         Record(2, {a, b}, {a}),
         Record(2, {c, d}, {c}),
         2,
         {a, b},
         {a, c}},
        {"merge after split derives",
         Record(4, {a}, {a, b}),
         Record(2, {b, a}, {a}),
         5,
         {a, b},
         {a}},
        {"create after merge derives",
         Record(2, {a, b}, {a}),
         Record(3, {a}, {c}),
         5,
         {a, b},
         {a, c}},
        {"split after merge derives both ways",
         Record(2, {a, b}, {a}),
         Record(4, {c}, {c, d}),
         5,
         {a, b, c},
         {a, c, d}},
        {"split after split adds pieces",
         Record(4, {a}, {a, b}),
         Record(4, {a}, {a, c}),
         4,
         {a},
         {a, b, c}},
        {"split after create derives", Record(3, {a}, {b}), Record(4, {b}, {b, c}), 5, {a}, {b, c}},
        {"derive does not follow a split",
         Record(4, {a}, {a, b}),
         Record(5, {a}, {c}),
         4,
         {a},
         {a, b}},
    };
    for (const auto& c : cases) {
        // c.first is copied because Combine changes the record it is called on. In "merge after
        // merge", {a,b}->{a} then {c,d}->{c} keeps before {a,b} and unites after into {a,c}. In
        // "split after merge", both lists take the later split: before {a,b,c} and after {a,c,d}.
        ReferenceTrackingRecord record = c.first;
        EXPECT_TRUE(record.Combine(c.later)) << c.name;
        EXPECT_EQ(record.GetKind(), c.kind) << c.name;
        EXPECT_EQ(record.GetBefore(), c.before) << c.name;
        EXPECT_EQ(record.GetAfter(), c.after) << c.name;
    }
}

// RemoveDeadEntities settles the kind from what is left. A merge of a onto a says nothing, a onto
// another live face becomes a derive, and a onto a dead face becomes a delete. A true merge of two
// and a plain delete keep their kind, and a split whose only piece is dead says nothing.
TEST_F(ReferenceTrackingRecordTest, DeadEntitiesSettleTheKind)
{
    const int a = F(0), b = F(1);
    int dead = brennik::build::Block();
    BQ_ENTITY_delete(1, &dead);
    const struct {
        const char* name;
        ReferenceTrackingRecord record;
        int kind;
    } cases[] = {
        {"merge onto itself says nothing", Record(2, {a}, {a}), 0},
        {"merge of one into another derives", Record(2, {a}, {b}), 5},
        {"merge into a dead entity deletes", Record(2, {a}, {dead}), 1},
        {"merge of two stays", Record(2, {a, b}, {a}), 2},
        {"split into the dead says nothing", Record(4, {a}, {dead}), 0},
        {"delete stays", Record(1, {a}, {}), 1},
    };
    for (const auto& c : cases) {
        ReferenceTrackingRecord record = c.record;
        record.RemoveDeadEntities();
        EXPECT_EQ(record.GetKind(), c.kind) << c.name;
    }
}

// UniteTags leaves a sorted list without duplicates: {4,2,2} with {3,2} gives {2,3,4}. An empty
// target, however, takes the source as it stands, unsorted. SubtractTags then removes 2 and 3 to
// leave {4}, and RemoveCommonTags drops the shared 3 from both lists.
TEST_F(ReferenceTrackingRecordTest, TagListsUniteSubtractAndShareAsSorted)
{
    std::vector<int> empty;
    std::vector<int> unsorted{5, 1, 3};
    ReferenceTrackingRecord::UniteTags(empty, unsorted);
    EXPECT_EQ(empty, (std::vector<int>{5, 1, 3})) << "an empty list takes a plain copy";
    std::vector<int> a{4, 2, 2};
    std::vector<int> b{3, 2};
    ReferenceTrackingRecord::UniteTags(a, b);
    EXPECT_EQ(a, (std::vector<int>{2, 3, 4}));
    ReferenceTrackingRecord::SubtractTags(a, b);
    EXPECT_EQ(a, std::vector<int>{4});
    std::vector<int> c{1, 2, 3};
    std::vector<int> d{3, 4};
    ReferenceTrackingRecord::RemoveCommonTags(c, d);
    EXPECT_EQ(c, (std::vector<int>{1, 2}));
    EXPECT_EQ(d, std::vector<int>{4});
}

// A merge must end in a single survivor. With two tags after, Apply refuses and puts nothing in
// the destroy set.
TEST_F(ReferenceTrackingRecordTest, MergeWithoutOneSurvivorCannotBeApplied)
{
    ReferenceTrackingRecord record = Record(2, {F(0), F(1)}, {F(0), F(2)});
    ReferenceDestroySet toDestroy;
    EXPECT_FALSE(record.Apply(toDestroy));
    EXPECT_TRUE(toDestroy.empty());
}

// Each case edits the first reference's kernel group directly, then expects TrackGroupChanges to
// classify the edit. kept marks the one case the batch answer alone settles. A group on a that is
// also held by an unowned group still counts as unchanged, but it is not kept from the batch
// answer, because its entity is not held by one group alone.
TEST_F(ReferenceTrackingRecordTest, GroupEditsAreClassifiedByKind)
{
    const int a = F(0), b = F(1), c = F(2), d = F(3);
    struct Case {
        const char* name;
        // Edits the first reference's group; the second reference, on d, is there to be met.
        void (*edit)(int group, int secondGroup, int a, int b, int c, int d);
        int kind;
        std::vector<int> after;
        // The kernel's one answer for many references already says "unchanged".
        bool kept = false;
    };
    const Case cases[] = {
        {"untouched", [](int, int, int, int, int, int) {}, 0, {}, true},
        {"also held by a group no reference owns",
         [](int, int, int a, int, int, int) {
             // Adds a second kernel group holding a on a's body; no reference owns it, and a
             // non-zero result shows it was made.
             EXPECT_NE(CreateGroupFromEntity(GetOwningBody(a), 1000, a), 0);
         },
         0,
         {}},
        {"emptied", [](int group, int, int, int, int, int) { EmptyGroup(group); }, 1, {}},
        {"split into pieces of no other reference",
         [](int group, int, int, int b, int c, int) {
             const int pieces[] = {b, c};
             // b and c are added beside a, and the test expects after to list only the new pieces
             // b and c.
             BQ_GROUP_add_entities(group, 2, pieces);
         },
         4,
         {b, c}},
        {"replaced by an entity of its own",
         [](int group, int, int, int b, int, int) {
             EmptyGroup(group);
             BQ_GROUP_add_entities(group, 1, &b);
         },
         2,
         {b}},
        {"merged with the other reference's entity",
         [](int, int secondGroup, int a, int, int, int) {
             // The second reference's group now holds a instead of d, so both references' groups
             // hold a. The first reference's record becomes a merge with after {a}.
             EmptyGroup(secondGroup);
             BQ_GROUP_add_entities(secondGroup, 1, &a);
         },
         2,
         {a}},
        {"anything else derives",
         [](int group, int, int, int b, int, int d) {
             // b together with d, the second reference's entity, fits none of the other cases; the
             // test expects a derive with after {b}.
             EmptyGroup(group);
             const int members[] = {b, d};
             BQ_GROUP_add_entities(group, 2, members);
         },
         5,
         {b}},
    };
    // A pass over many references judges each with what the reference before left in its
    // lists: each case is judged alone and again within one pass kept over the whole table,
    // right after a reference on another face, and must come out the same.
    const int e = F(4);
    // One pass serves the whole table, so whatever it keeps from earlier cases and references is
    // still there when each case is judged again.
    Reference::GroupPass pass(m_interaction);
    for (const Case& k : cases) {
        // Fresh references are made for each case and destroyed at the end of the loop body, so
        // each edit starts from untouched one-member groups.
        Reference* first = Reference::Create(m_interaction, a, nullptr);
        Reference* second = Reference::Create(m_interaction, d, nullptr);
        Reference* other = Reference::Create(m_interaction, e, nullptr);
        k.edit(GetAttributeOwner(first->GetAttribute()), GetAttributeOwner(second->GetAttribute()),
               a, b, c, d);
        ReferenceTrackingRecord record(nullptr, TrackingDataTypeNone);
        // Judged alone, without a pass; this is the result the in-pass judgement must match.
        EXPECT_TRUE(first->TrackGroupChanges(record)) << k.name;
        EXPECT_EQ(record.GetKind(), k.kind) << k.name;
        EXPECT_EQ(record.GetAfter(), k.after) << k.name;
        // before is checked only in the cases where it is expected to be just the original face a.
        if (k.kind == TrackingDataTypeDelete || k.kind == TrackingDataTypeSplit) {
            EXPECT_EQ(record.GetBefore(), std::vector<int>{a}) << k.name;
        }
        // Judged in one kernel call with the others of a pass: only a group that holds its
        // entity alone, held by no other group, is kept without the questions one by one.
        std::vector<SoleGroupMember> sole;
        // One kernel call answers for both attributes in the order given, so sole[0] belongs to
        // first and sole[1] to other.
        ASSERT_TRUE(AskSoleGroupMembers({first->GetAttribute(), other->GetAttribute()},
                                        pass.KnownDefinition(),
                                        Reference::GetReferencePointerFieldName(), &sole))
            << k.name;
        ASSERT_EQ(sole.size(), 2u);
        EXPECT_EQ(first->KeepsSoleGroup(sole[0], pass), k.kept) << k.name;
        // other's group on e is never edited, so in every case it must be kept from the batch
        // answer.
        EXPECT_TRUE(other->KeepsSoleGroup(sole[1], pass)) << k.name;
        ReferenceTrackingRecord unchanged(nullptr, TrackingDataTypeNone);
        // other is judged in the pass just before first. first's in-pass result must therefore
        // match the standalone record, despite what other left in the pass.
        EXPECT_TRUE(other->TrackGroupChanges(unchanged, pass)) << k.name;
        EXPECT_EQ(unchanged.GetKind(), TrackingDataTypeNone) << k.name;
        ReferenceTrackingRecord inPass(nullptr, TrackingDataTypeNone);
        EXPECT_TRUE(first->TrackGroupChanges(inPass, pass)) << k.name;
        EXPECT_EQ(inPass.GetKind(), record.GetKind()) << k.name;
        EXPECT_EQ(inPass.GetBefore(), record.GetBefore()) << k.name;
        EXPECT_EQ(inPass.GetAfter(), record.GetAfter()) << k.name;
        first->Destroy();
        second->Destroy();
        other->Destroy();
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
