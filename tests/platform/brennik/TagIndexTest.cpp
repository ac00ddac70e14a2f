// The tag index answers only what was kept for the very tag since the last state change, or,
// past a change, what the first partition still holds the tag as (a body's entities from the
// record the state holds now); its table follows the entries fresh at once, not the largest tag
// a session has issued.
#include "BodyStore.h"
#include "KernelTestBase.h"
#include "Session.h"
#include "TagIndex.h"

#include "brennik_build.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using brennik::Kind;
using brennik::Located;
using brennik::TagIndex;

Located Face(int tag)
{
    Located where;
    where.kind = Kind::Sub;
    where.tag = tag;
    where.cls = BQ_CLASS_face;
    return where;
}

bool Finds(const TagIndex& index, int tag)
{
    Located where;
    return index.Find(tag, &where) && where.tag == tag && where.kind == Kind::Sub &&
           where.cls == BQ_CLASS_face;
}

TEST(TagIndexTest, AnswersTheKeptTagUntilTheStateChanges)
{
    TagIndex index;
    brennik::NoteStateChange();
    EXPECT_FALSE(Finds(index, 7));
    index.Keep(Face(7));
    EXPECT_TRUE(Finds(index, 7));
    EXPECT_FALSE(Finds(index, 8));
    brennik::NoteStateChange();
    EXPECT_FALSE(Finds(index, 7));
}

TEST(TagIndexTest, TagsSharingASlotNeverAnswerForEachOther)
{
    TagIndex index;
    brennik::NoteStateChange();
    index.Keep(Face(5));
    const int other = 5 + static_cast<int>(index.Capacity());
    index.Keep(Face(other));
    EXPECT_TRUE(Finds(index, other));
    // The first either moved with a grown table or was pushed out: never answered as the other.
    Located where;
    EXPECT_TRUE(!index.Find(5, &where) || where.tag == 5);
}

TEST(TagIndexTest, TableFollowsTheFreshEntriesNotTheLargestTag)
{
    TagIndex index;
    // A long session: every step makes new tags and looks them up, then changes the state.
    int tag = 1;
    for (int step = 0; step < 20000; ++step) {
        brennik::NoteStateChange();
        for (int i = 0; i < 100; ++i)
            index.Keep(Face(tag++));
    }
    EXPECT_LE(index.Capacity(), 1024u);
    // A large model looked up at once is held whole.
    brennik::NoteStateChange();
    for (int i = 0; i < 5000; ++i)
        index.Keep(Face(tag + i));
    int found = 0;
    for (int i = 0; i < 5000; ++i)
        found += Finds(index, tag + i);
    EXPECT_EQ(found, 5000);
    EXPECT_LE(index.Capacity(), 4u * 8192u);
}

TEST(TagIndexTest, AReservedTableHoldsItsEntriesAtOnceAndKeepsWhatItHeld)
{
    TagIndex index;
    brennik::NoteStateChange();
    index.Keep(Face(3));
    index.Reserve(5000);
    const std::size_t reserved = index.Capacity();
    EXPECT_GE(reserved, 4u * 5000u);
    EXPECT_LE(reserved, 8u * 5000u);
    // What was kept moved with the table, into the slot its tag names there.
    EXPECT_TRUE(Finds(index, 3));
    EXPECT_FALSE(Finds(index, 3 + 1024));
    // Tags made together fill the table without growing it, every one found.
    for (int i = 0; i < 5000; ++i)
        index.Keep(Face(100 + i));
    EXPECT_EQ(index.Capacity(), reserved);
    int found = 0;
    for (int i = 0; i < 5000; ++i)
        found += Finds(index, 100 + i);
    EXPECT_EQ(found, 5000);
    EXPECT_TRUE(Finds(index, 3));
    // A smaller reservation leaves the table as it is.
    index.Reserve(10);
    EXPECT_EQ(index.Capacity(), reserved);
}

// Every entity of the bodies, and the bodies: each located in the record the state holds for
// its owner, or not at all once its body no longer holds it.
void ExpectLocatedAsHeld(const std::vector<int>& tags)
{
    const brennik::PartitionState& state = brennik::CurrentPartition()->state;
    for (int tag : tags) {
        const Located where = brennik::Locate(tag);
        const auto body = state.bodies.find(tag);
        if (body != state.bodies.end()) {
            EXPECT_EQ(where.kind, Kind::Body) << tag;
            EXPECT_EQ(where.body, body->second.get()) << tag;
            continue;
        }
        const auto owner = state.subOwner.find(tag);
        if (owner == state.subOwner.end()) {
            EXPECT_EQ(where.kind, Kind::None) << tag;
            continue;
        }
        const brennik::BodyRecord* holder = state.bodies.at(owner->second).get();
        ASSERT_EQ(where.kind, Kind::Sub) << tag;
        EXPECT_EQ(where.body, holder) << tag;
        EXPECT_EQ(where.sub, &holder->subs.at(tag)) << tag;
        EXPECT_EQ(where.cls, holder->subs.at(tag).cls) << tag;
    }
}

std::vector<int> EntitiesOf(int body)
{
    std::vector<int> tags{body};
    for (ListCall call :
         {ListCall(BQ_BODY_ask_faces), ListCall(BQ_BODY_ask_edges), ListCall(BQ_BODY_ask_vertices)})
        for (int tag : List(call, body))
            tags.push_back(tag);
    return tags;
}

class TagIndexLookupTest : public KernelTest {};

TEST_F(TagIndexLookupTest, KeptLookupsFollowTheirBodyThroughChangesAndRollback)
{
    const int changed = brennik::build::Block(10, 20, 30);
    const int untouched = brennik::build::Block(5, 5, 5);
    const int partition = brennik::CurrentPartition()->tag;
    std::vector<int> tags = EntitiesOf(changed);
    const std::vector<int> others = EntitiesOf(untouched);
    tags.insert(tags.end(), others.begin(), others.end());
    ExpectLocatedAsHeld(tags);
    int mark = 0;
    ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &mark), 0);

    // Another call changes one body: a slot splits its top and drops nothing it holds whole.
    const TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(4, -1, 25), gp_Pnt(6, 21, 31)).Shape();
    BRepAlgoAPI_Cut cut(brennik::store::ShapeOf(changed), slot);
    ASSERT_TRUE(cut.IsDone());
    ASSERT_EQ(brennik::store::ReplaceBodyShape(changed, cut.Shape(), cut.History(), nullptr), 0);
    // The untouched body's lookups hold past the change.
    const brennik::Session* session = brennik::CurrentSession();
    for (int tag : others) {
        Located where;
        EXPECT_TRUE(session->tagIndex.Find(tag, &where, session)) << tag;
    }
    // Found to hold, they are answered without the session until the state changes again.
    for (int tag : others) {
        Located where;
        EXPECT_TRUE(session->tagIndex.Find(tag, &where)) << tag;
        EXPECT_EQ(where.body, brennik::CurrentPartition()->state.bodies.at(untouched).get()) << tag;
    }
    // The changed body's are answered from its new record, each entity the cut kept with the
    // record of it the new one holds, and those the cut took answer nothing.
    const brennik::PartitionState& state = brennik::CurrentPartition()->state;
    const brennik::BodyRecord* cutRecord = state.bodies.at(changed).get();
    for (int tag : EntitiesOf(changed)) {
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            continue;
        Located where;
        ASSERT_TRUE(session->tagIndex.Find(tag, &where, session)) << tag;
        EXPECT_EQ(where.body, cutRecord) << tag;
        if (tag != changed) {
            EXPECT_EQ(where.sub, &cutRecord->subs.at(tag)) << tag;
        }
    }
    for (int tag : tags)
        if (tag != changed && state.subOwner.find(tag) == state.subOwner.end() &&
            state.bodies.find(tag) == state.bodies.end()) {
            Located where;
            EXPECT_FALSE(session->tagIndex.Find(tag, &where, session)) << tag;
        }
    const std::vector<int> after = EntitiesOf(changed);
    tags.insert(tags.end(), after.begin(), after.end());
    ExpectLocatedAsHeld(tags);

    // Back at the mark, what was looked up in the cut body answers as before the cut, and what
    // the cut made answers nothing.
    BQ_PMARK_goto_o_t options{3, true, false, false, false};
    ASSERT_EQ(BQ_PMARK_goto_2(mark, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ExpectLocatedAsHeld(tags);

    // A body deleted takes its lookups with it; the other's answer as held.
    int gone = untouched;
    ASSERT_EQ(BQ_ENTITY_delete(1, &gone), 0);
    ExpectLocatedAsHeld(tags);
    for (int tag : others)
        EXPECT_EQ(brennik::Locate(tag).kind, Kind::None) << tag;
}

// Groups, attributes and transforms found before a change are answered after it while the
// partition still holds them, and not once they are gone.
TEST_F(TagIndexLookupTest, KeptGroupsAndAttributesHoldWhileThePartitionHoldsThem)
{
    const int block = brennik::build::Block(10, 20, 30);
    const std::vector<int> faces = List(BQ_BODY_ask_faces, block);
    const int types[] = {BQ_FIELD_type_int};
    const char* names[] = {"n"};
    const int owners[] = {BQ_CLASS_group};
    BQ_ATTDEF_sf_t form{"TEST/TAG_INDEX", BQ_ATTDEF_class_normal, 1, owners, 1, types, names};
    int attdef = 0, group = 0, attrib = 0, transf = 0;
    ASSERT_EQ(BQ_ATTDEF_create_2(&form, &attdef), 0);
    ASSERT_EQ(BQ_GROUP_create_from_entities(block, 1000, 1, &faces[0], &group), 0);
    ASSERT_EQ(BQ_ATTRIB_create_empty(group, attdef, &attrib), 0);
    BQ_TRANSF_sf_t shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 0, 1}}};
    ASSERT_EQ(BQ_TRANSF_create(&shift, &transf), 0);
    const struct {
        int tag;
        Kind kind;
        int cls;
    } kept[] = {{group, Kind::Group, BQ_CLASS_group},
                {attrib, Kind::Attrib, BQ_CLASS_attrib},
                {transf, Kind::Transf, BQ_CLASS_transf}};
    for (const auto& entry : kept)
        ASSERT_EQ(brennik::Locate(entry.tag).kind, entry.kind) << entry.tag;

    // Another group made changes the state: the kept ones answer from the index as held.
    int other = 0;
    ASSERT_EQ(BQ_GROUP_create_from_entities(block, 1000, 1, &faces[1], &other), 0);
    const brennik::Session* session = brennik::CurrentSession();
    for (const auto& entry : kept) {
        Located where;
        ASSERT_TRUE(session->tagIndex.Find(entry.tag, &where, session)) << entry.tag;
        EXPECT_EQ(where.kind, entry.kind) << entry.tag;
        EXPECT_EQ(where.cls, entry.cls) << entry.tag;
        EXPECT_EQ(where.partition, brennik::CurrentPartition()) << entry.tag;
    }

    // The group deleted takes its attribute with it: neither answers, the transform still does.
    ASSERT_EQ(BQ_ENTITY_delete(1, &group), 0);
    for (const auto& entry : kept) {
        Located where;
        EXPECT_EQ(session->tagIndex.Find(entry.tag, &where, session), entry.tag == transf)
            << entry.tag;
        EXPECT_EQ(brennik::Locate(entry.tag).kind, entry.tag == transf ? Kind::Transf : Kind::None)
            << entry.tag;
    }
}

// A mark that lists the changes since the one before keeps where it found each changed entity:
// the kernel's next question of it is answered from there, as the present state holds it, and
// after going back to the mark before, as that state holds it.
TEST_F(TagIndexLookupTest, AMarkKeepsWhereItFoundTheChangedEntities)
{
    const int block = brennik::build::Block(10, 20, 30);
    const int partition = brennik::CurrentPartition()->tag;
    int before = 0;
    ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &before), 0);
    BQ_TRANSF_sf_t shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 0, 1}}};
    int transf = 0;
    ASSERT_EQ(BQ_TRANSF_create(&shift, &transf), 0);
    ASSERT_EQ(BQ_BODY_transform_2(block, transf, 1e-8, nullptr, nullptr, nullptr), 0);

    BQ_PARTITION_make_pmark_o_t wanted{1, false, true, false};
    int after = 0, n = 0;
    int* modified = nullptr;
    ASSERT_EQ(BQ_PARTITION_make_pmark_2(partition, &wanted, &after, nullptr, nullptr, &n, &modified,
                                        nullptr, nullptr),
              0);
    const std::vector<int> tags(modified, modified + n);
    BQ_MEMORY_free(modified);
    ASSERT_EQ(tags.size(), 26u);
    const brennik::Session* session = brennik::CurrentSession();
    for (int tag : tags) {
        Located where;
        EXPECT_TRUE(session->tagIndex.Find(tag, &where)) << tag;
    }
    ExpectLocatedAsHeld(tags);

    BQ_PMARK_goto_o_t options{3, true, false, false, false};
    ASSERT_EQ(
        BQ_PMARK_goto_2(before, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ExpectLocatedAsHeld(tags);
}

}  // namespace
