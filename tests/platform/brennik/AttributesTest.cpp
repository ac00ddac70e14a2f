// Attribute definitions, attributes, callbacks, groups and application items.
#include "KernelTestBase.h"

#include "brennik_build.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// One callback call: its kind letter (S, M, D or C) and the four ints the kernel passed.
struct Event {
    char kind;
    int entity, attrib, otherAttrib, other;
};
// Shared by all four callbacks. SetUp clears it, so each test sees only its own events.
std::vector<Event> s_events;
void OnSplit(int e, int a, int oa, int o) { s_events.push_back({'S', e, a, oa, o}); }
void OnMerge(int e, int a, int oa, int o) { s_events.push_back({'M', e, a, oa, o}); }
void OnDelete(int e, int a, int oa, int o) { s_events.push_back({'D', e, a, oa, o}); }
void OnCopy(int e, int a, int oa, int o) { s_events.push_back({'C', e, a, oa, o}); }

class AttributesTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        s_events.clear();
    }
    // Creates a definition owned by the given classes, with three fields in order: an int, a
    // pointer named QELObject and a real named size. Field 1 is therefore the pointer field. The
    // four callbacks are registered here, but they only fire once Flags switches them on.
    int Define(const char* name, std::vector<int> owners)
    {
        const int types[] = {BQ_FIELD_type_int, BQ_FIELD_type_pointer, BQ_FIELD_type_real};
        const char* names[] = {"QELTempAttr", "QELObject", "size"};
        BQ_ATTDEF_sf_t form{
            name, BQ_ATTDEF_class_normal, static_cast<int>(owners.size()), owners.data(), 3, types,
            names};
        int attdef = 0;
        EXPECT_EQ(BQ_ATTDEF_create_2(&form, &attdef), 0);
        BQ_ATTDEF_callback_fns_t fns{&OnSplit, &OnMerge, &OnDelete, &OnCopy};
        BQ_ATTDEF_register_cb(attdef, &fns);
        return attdef;
    }
    // Sets the first four callback flags together and always leaves the last two off.
    void Flags(int attdef, bool on)
    {
        BQ_ATTDEF_callback_flags_t flags{on, on, on, on, false, false};
        BQ_ATTDEF_set_callback_flags(attdef, &flags);
    }
};

// An unknown name is no error: the call succeeds and sets found to 0. A second definition with a
// name already used is refused with bad_name.
TEST_F(AttributesTest, DefinitionsAreFoundByNameAndNamesAreUnique)
{
    int attdef = Define("KALDERN/QEL_FEATURE", {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex});
    EXPECT_EQ(ClassOf(attdef), BQ_CLASS_attdef);
    int found = 0;
    ASSERT_EQ(BQ_ATTDEF_find("KALDERN/QEL_FEATURE", &found), 0);
    EXPECT_EQ(found, attdef);
    ASSERT_EQ(BQ_ATTDEF_find("NO/SUCH", &found), 0);
    EXPECT_EQ(found, 0);
    const int owners[] = {BQ_CLASS_face};
    BQ_ATTDEF_sf_t again{
        "KALDERN/QEL_FEATURE", BQ_ATTDEF_class_normal, 1, owners, 0, nullptr, nullptr};
    EXPECT_EQ(BQ_ATTDEF_create_2(&again, &found), BQ_ERROR_bad_name);
}

// ask_nth_int takes the field index, then the position: field 0, position 1 is the second value,
// 6. Position 2 lies past the two values set and gives bad_value. Setting ints on field 1, the
// pointer field, gives bad_field. Pointers are addressed by field name, and an unknown name gives
// bad_name.
TEST_F(AttributesTest, FieldsHoldIntsRealsAndNamedPointers)
{
    int attdef = Define("TEST/FIELDS", {BQ_CLASS_face});
    int body = brennik::build::Block();
    int face = List(BQ_BODY_ask_faces, body)[2];
    int attrib = 0;
    ASSERT_EQ(BQ_ATTRIB_create_empty(face, attdef, &attrib), 0);
    EXPECT_EQ(ClassOf(attrib), BQ_CLASS_attrib);
    int values[] = {5, 6};
    ASSERT_EQ(BQ_ATTRIB_set_ints(attrib, 0, 2, values), 0);
    int value = 0;
    ASSERT_EQ(BQ_ATTRIB_ask_nth_int(attrib, 0, 1, &value), 0);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(BQ_ATTRIB_ask_nth_int(attrib, 0, 2, &value), BQ_ERROR_bad_value);
    EXPECT_EQ(BQ_ATTRIB_set_ints(attrib, 1, 1, values), BQ_ERROR_bad_field);  // a pointer field
    void* pointer = &value;
    ASSERT_EQ(BQ_ATTRIB_set_named_pointers(attrib, "QELObject", 1, &pointer), 0);
    int n = 0;
    void** pointers = nullptr;
    ASSERT_EQ(BQ_ATTRIB_ask_named_pointers(attrib, "QELObject", &n, &pointers), 0);
    EXPECT_EQ(Take(n, pointers), std::vector<void*>{&value});
    EXPECT_EQ(BQ_ATTRIB_ask_named_pointers(attrib, "nothing", &n, &pointers), BQ_ERROR_bad_name);
    int owner = 0, def = 0;
    BQ_ATTRIB_ask_owner(attrib, &owner);
    BQ_ATTRIB_ask_attdef(attrib, &def);
    EXPECT_EQ(owner, face);
    EXPECT_EQ(def, attdef);
    int first = 0;
    BQ_ENTITY_ask_first_attrib(face, attdef, &first);
    EXPECT_EQ(first, attrib);
}

// An attribute can only be made on an owner whose class is in the definition's owner list: a face
// is refused with bad_owner, and a group is accepted.
TEST_F(AttributesTest, OwnerClassMustBeAllowed)
{
    int attdef = Define("TEST/GROUPS_ONLY", {BQ_CLASS_group});
    int body = brennik::build::Block();
    int face = List(BQ_BODY_ask_faces, body)[0];
    int attrib = 0;
    EXPECT_EQ(BQ_ATTRIB_create_empty(face, attdef, &attrib), BQ_ERROR_bad_owner);
    int group = 0;
    BQ_GROUP_create_from_entities(body, 1000, 1, &face, &group);
    EXPECT_EQ(BQ_ATTRIB_create_empty(group, attdef, &attrib), 0);
}

// An entity's attributes come back in the order they were made, all of them or those of one
// definition, and none where it holds none of that definition.
TEST_F(AttributesTest, EntityAttributesAreListedByDefinitionInOrder)
{
    const int first = Define("TEST/FIRST", {BQ_CLASS_face});
    const int second = Define("TEST/SECOND", {BQ_CLASS_face});
    const int body = brennik::build::Block();
    const std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    int a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(BQ_ATTRIB_create_empty(faces[0], second, &a), 0);
    ASSERT_EQ(BQ_ATTRIB_create_empty(faces[0], first, &b), 0);
    ASSERT_EQ(BQ_ATTRIB_create_empty(faces[0], second, &c), 0);
    ASSERT_EQ(BQ_ATTRIB_create_empty(faces[1], first, &d), 0);
    const struct {
        int entity;
        int attdef;
        std::vector<int> expected;
    } cases[] = {
        {faces[0], 0, {a, b, c}}, {faces[0], second, {a, c}}, {faces[0], first, {b}},
        {faces[1], second, {}},   {faces[1], 0, {d}},         {faces[2], 0, {}},
    };
    for (const auto& test : cases) {
        int n = -1;
        int* attribs = nullptr;
        ASSERT_EQ(BQ_ENTITY_ask_attribs(test.entity, test.attdef, &n, &attribs), 0);
        EXPECT_EQ(attribs == nullptr, n == 0);
        EXPECT_EQ(Take(n, attribs), test.expected) << test.entity << " " << test.attdef;
    }
}

// Part-wide queries cover every owner in the body. The delete options limit removal to face
// owners, so only the attribute on edges[0] is left.
TEST_F(AttributesTest, PartAttributesAreListedAndDeletedByOwnerClass)
{
    int attdef = Define("TEST/PART", {BQ_CLASS_face, BQ_CLASS_edge});
    int body = brennik::build::Block();
    std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    std::vector<int> edges = List(BQ_BODY_ask_edges, body);
    int a = 0;
    BQ_ATTRIB_create_empty(faces[0], attdef, &a);
    BQ_ATTRIB_create_empty(faces[1], attdef, &a);
    BQ_ATTRIB_create_empty(edges[0], attdef, &a);
    int n = 0;
    int* attribs = nullptr;
    BQ_PART_ask_all_attribs(body, attdef, &n, &attribs);
    EXPECT_EQ(Take(n, attribs).size(), 3u);
    BQ_PART_delete_attribs_o_t faceOnly{1, BQ_CLASS_face};
    ASSERT_EQ(BQ_PART_delete_attribs(body, 1, &attdef, &faceOnly), 0);
    BQ_PART_ask_all_attribs(body, attdef, &n, &attribs);
    std::vector<int> left = Take(n, attribs);
    ASSERT_EQ(left.size(), 1u);
    int owner = 0;
    BQ_ATTRIB_ask_owner(left[0], &owner);
    EXPECT_EQ(owner, edges[0]);
}

// The first copy fires nothing because the flags are still off. Once they are on, the copy fires
// one 'C' event naming the original face, its attribute and the copied face. Deleting the body
// fires one 'D' event for the face, and the attribute is gone with it. Only one face holds an
// attribute, so there is one event each time.
TEST_F(AttributesTest, DeleteAndCopyFireCallbacksOnlyWhileSwitchedOn)
{
    int attdef =
        Define("ORV/QEL_REFERENCE_TRACKING", {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex});
    int body = brennik::build::Block();
    int face = List(BQ_BODY_ask_faces, body)[0];
    int attrib = 0;
    BQ_ATTRIB_create_empty(face, attdef, &attrib);
    int copy = 0;
    BQ_ENTITY_copy(body, &copy);
    EXPECT_TRUE(s_events.empty());
    Flags(attdef, true);
    int second = 0;
    BQ_ENTITY_copy(body, &second);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].kind, 'C');
    EXPECT_EQ(s_events[0].entity, face);
    EXPECT_EQ(s_events[0].attrib, attrib);
    int copiedFace = List(BQ_BODY_ask_faces, second)[0];
    EXPECT_EQ(s_events[0].other, copiedFace);
    s_events.clear();
    BQ_ENTITY_delete(1, &body);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].kind, 'D');
    EXPECT_EQ(s_events[0].entity, face);
    EXPECT_EQ(ClassOf(attrib), BQ_CLASS_null);
}

// The copied group lists the copy's faces in the same order as the original (3, then 1). The
// pointer field is copied as the same address, so it still points at the original test variable.
TEST_F(AttributesTest, CopyOfBodyCopiesGroupsAndAttributesWithPointers)
{
    int attdef = Define("ORV/QEL_REF_DEV", {BQ_CLASS_group});
    int body = brennik::build::LPrism();
    std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    int group = 0;
    int members[] = {faces[3], faces[1]};
    BQ_GROUP_create_from_entities(body, 1000, 2, members, &group);
    int attrib = 0;
    BQ_ATTRIB_create_empty(group, attdef, &attrib);
    void* pointer = &group;
    BQ_ATTRIB_set_named_pointers(attrib, "QELObject", 1, &pointer);
    int copy = 0;
    ASSERT_EQ(BQ_ENTITY_copy(body, &copy), 0);
    int n = 0;
    int* groups = nullptr;
    BQ_PART_ask_groups(copy, &n, &groups);
    std::vector<int> copied = Take(n, groups);
    ASSERT_EQ(copied.size(), 1u);
    std::vector<int> copyFaces = List(BQ_BODY_ask_faces, copy);
    EXPECT_EQ(List(BQ_GROUP_ask_entities, copied[0]),
              (std::vector<int>{copyFaces[3], copyFaces[1]}));
    int first = 0;
    BQ_ENTITY_ask_first_attrib(copied[0], attdef, &first);
    void** pointers = nullptr;
    BQ_ATTRIB_ask_named_pointers(first, "QELObject", &n, &pointers);
    EXPECT_EQ(Take(n, pointers), std::vector<void*>{&group});
}

// Members stay in the order they were added. Adding a member twice gives already_member, while
// merging skips faces[0] and appends only faces[5]. Removing a non-member, or adding a face of
// another body, gives not_in_part.
TEST_F(AttributesTest, GroupsKeepMemberOrder)
{
    int body = brennik::build::Block();
    std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    int group = 0;
    int members[] = {faces[4], faces[0]};
    ASSERT_EQ(BQ_GROUP_create_from_entities(body, 1000, 2, members, &group), 0);
    EXPECT_EQ(ClassOf(group), BQ_CLASS_group);
    ASSERT_EQ(BQ_GROUP_add_entities(group, 1, &faces[2]), 0);
    EXPECT_EQ(BQ_GROUP_add_entities(group, 1, &faces[0]), BQ_ERROR_already_member);
    int merge[] = {faces[0], faces[5]};
    ASSERT_EQ(BQ_GROUP_merge_entities(group, 2, merge), 0);
    EXPECT_EQ(List(BQ_GROUP_ask_entities, group),
              (std::vector<int>{faces[4], faces[0], faces[2], faces[5]}));
    ASSERT_EQ(BQ_GROUP_remove_entities(group, 1, &faces[0]), 0);
    EXPECT_EQ(BQ_GROUP_remove_entities(group, 1, &faces[0]), BQ_ERROR_not_in_part);
    EXPECT_EQ(List(BQ_GROUP_ask_entities, group), (std::vector<int>{faces[4], faces[2], faces[5]}));
    int part = 0;
    BQ_GROUP_ask_part(group, &part);
    EXPECT_EQ(part, body);
    int n = 0;
    int* owning = nullptr;
    BQ_ENTITY_ask_owning_groups(faces[2], &n, &owning);
    EXPECT_EQ(Take(n, owning), std::vector<int>{group});
    int other = brennik::build::Block();
    int foreign = List(BQ_BODY_ask_faces, other)[0];
    EXPECT_EQ(BQ_GROUP_add_entities(group, 1, &foreign), BQ_ERROR_not_in_part);
}

// A group's attributes go with the group, but its body remains.
TEST_F(AttributesTest, DeletingAGroupDeletesItsAttributes)
{
    int attdef = Define("TEST/ON_GROUP", {BQ_CLASS_group});
    int body = brennik::build::Block();
    int group = 0, attrib = 0;
    BQ_GROUP_create_from_entities(body, 1000, 0, nullptr, &group);
    BQ_ATTRIB_create_empty(group, attdef, &attrib);
    ASSERT_EQ(BQ_ENTITY_delete(1, &group), 0);
    EXPECT_EQ(ClassOf(attrib), BQ_CLASS_null);
    EXPECT_EQ(ClassOf(body), BQ_CLASS_body);
}

// The one call answers as the questions asked one by one would: a group of one entity that no
// other group holds gives that entity and its first attribute's first pointer; every other case
// gives no member, and a tag that names no attribute no owner either.
TEST_F(AttributesTest, SoleMembersAnswerAsTheQuestionsOneByOne)
{
    const int attdef = Define("TEST/SOLE", {BQ_CLASS_group, BQ_CLASS_face});
    const int body = brennik::build::Block();
    const std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    int a = 1, b = 2;
    void* first = &a;
    void* second = &b;
    auto group = [&](std::vector<int> members) {
        int made = 0;
        EXPECT_EQ(BQ_GROUP_create_from_entities(body, 1000, static_cast<int>(members.size()),
                                                members.data(), &made),
                  0);
        return made;
    };
    auto attribute = [&](int owner, void* pointer) {
        int made = 0;
        EXPECT_EQ(BQ_ATTRIB_create_empty(owner, attdef, &made), 0);
        if (pointer) {
            EXPECT_EQ(BQ_ATTRIB_set_named_pointers(made, "QELObject", 1, &pointer), 0);
        }
        return made;
    };
    // faces[3] sits in two groups, and gone is deleted with its attribute, so deleted names no
    // attribute. faces[5] is then free for the new group in the "no pointer yet" case.
    const int alone = group({faces[0]});
    const int pair = group({faces[1], faces[2]});
    const int shared = group({faces[3]});
    group({faces[3]});
    const int empty = group({});
    const int twice = group({faces[4]});
    int gone = group({faces[5]});
    const int deleted = attribute(gone, first);
    ASSERT_EQ(BQ_ENTITY_delete(1, &gone), 0);
    const struct {
        const char* name;
        int attribute;
        BQ_ATTRIB_sole_member_r_t answer;
    } cases[] = {
        {"group of one", attribute(alone, first), {alone, faces[0], first}},
        {"no pointer yet", attribute(group({faces[5]}), nullptr), {0, faces[5], nullptr}},
        {"two members", attribute(pair, first), {pair, 0, nullptr}},
        {"member in another group", attribute(shared, first), {shared, 0, nullptr}},
        {"empty group", attribute(empty, first), {empty, 0, nullptr}},
        {"second attribute answers the first's", attribute(twice, first), {twice, faces[4], first}},
        {"owner not a group", attribute(faces[5], second), {faces[5], 0, nullptr}},
        {"no attribute", deleted, {0, 0, nullptr}},
    };
    // Made after the cases, so twice holds two attributes and the answer must still take the first
    // attribute's pointer.
    attribute(twice, second);
    std::vector<int> attributes;
    for (const auto& c : cases)
        attributes.push_back(c.attribute);
    std::vector<BQ_ATTRIB_sole_member_r_t> answers(attributes.size());
    ASSERT_EQ(BQ_ATTRIB_ask_sole_members(static_cast<int>(attributes.size()), attributes.data(),
                                         attdef, "QELObject", answers.data()),
              0);
    // The owner from the batch call must match ask_owner in every case. The expected owner is
    // compared only where it is non-zero, because the "no pointer yet" group's tag is made inline.
    // Cases with a member are then asked again one question at a time.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const BQ_ATTRIB_sole_member_r_t& answer = answers[i];
        int owner = 0;
        BQ_ATTRIB_ask_owner(cases[i].attribute, &owner);
        EXPECT_EQ(answer.owner, owner);
        if (cases[i].answer.owner != 0) {
            EXPECT_EQ(answer.owner, cases[i].answer.owner);
        }
        EXPECT_EQ(answer.member, cases[i].answer.member);
        EXPECT_EQ(answer.first_pointer, cases[i].answer.first_pointer);
        if (answer.member == 0)
            continue;
        // The same from the questions one by one.
        EXPECT_EQ(List(BQ_GROUP_ask_entities, owner), std::vector<int>{answer.member});
        int n = 0;
        int* owning = nullptr;
        BQ_ENTITY_ask_owning_groups(answer.member, &n, &owning);
        EXPECT_EQ(Take(n, owning), std::vector<int>{owner});
        int* held = nullptr;
        BQ_ENTITY_ask_attribs(owner, attdef, &n, &held);
        const std::vector<int> onGroup = Take(n, held);
        ASSERT_FALSE(onGroup.empty());
        void** pointers = nullptr;
        BQ_ATTRIB_ask_named_pointers(onGroup.front(), "QELObject", &n, &pointers);
        EXPECT_EQ(answer.first_pointer, n > 0 ? pointers[0] : nullptr);
        BQ_MEMORY_free(pointers);
    }
    // A field that is no pointer field, or none of that name, leaves the questions to be asked
    // one by one (they would fail); so does a definition that names nothing.
    for (const char* field : {"size", "NoSuchField"}) {
        ASSERT_EQ(BQ_ATTRIB_ask_sole_members(1, &cases[0].attribute, attdef, field, answers.data()),
                  0);
        EXPECT_EQ(answers[0].member, 0) << field;
    }
    ASSERT_EQ(
        BQ_ATTRIB_ask_sole_members(1, &cases[0].attribute, deleted, "QELObject", answers.data()),
        0);
    EXPECT_EQ(answers[0].member, 0);
    // A negative count is refused with bad_count before the null arrays are looked at.
    EXPECT_EQ(BQ_ATTRIB_ask_sole_members(-1, nullptr, attdef, "QELObject", nullptr),
              BQ_ERROR_bad_count);
}

// An application item is not an entity and holds the one pointer given to it. Once deleted, asking
// for its pointer gives bad_tag. Deleting a body as an item gives wrong_class.
TEST_F(AttributesTest, ApplicationItemsHoldOnePointer)
{
    int value = 1;
    int item = 0;
    ASSERT_EQ(BQ_APPITEM_create(&value, &item), 0);
    bool is = false;
    BQ_APPITEM_is(item, &is);
    EXPECT_TRUE(is);
    bool entity = true;
    BQ_ENTITY_is(item, &entity);
    EXPECT_FALSE(entity);
    void* pointer = nullptr;
    BQ_APPITEM_ask(item, &pointer);
    EXPECT_EQ(pointer, &value);
    ASSERT_EQ(BQ_APPITEM_delete(1, &item), 0);
    BQ_APPITEM_is(item, &is);
    EXPECT_FALSE(is);
    EXPECT_EQ(BQ_APPITEM_ask(item, &pointer), BQ_ERROR_bad_tag);
    int body = brennik::build::Block();
    EXPECT_EQ(BQ_APPITEM_delete(1, &body), BQ_ERROR_wrong_class);
}

// Items of two partitions, interleaved, go in one call from whichever holds each; a list with
// a tag that is no item is refused whole.
TEST_F(AttributesTest, ApplicationItemsOfSeveralPartitionsGoInOneCall)
{
    int value = 1;
    int first = 0, second = 0;
    ASSERT_EQ(BQ_PARTITION_create_empty(&first), 0);
    ASSERT_EQ(BQ_PARTITION_create_empty(&second), 0);
    std::vector<int> items;
    // The six items alternate between the two partitions. The last one is held back to show that
    // deletion touches only the tags listed.
    for (int partition : {first, first, second, first, second, second}) {
        ASSERT_EQ(BQ_PARTITION_set_current(partition), 0);
        int item = 0;
        ASSERT_EQ(BQ_APPITEM_create(&value, &item), 0);
        items.push_back(item);
    }
    const int kept = items.back();
    items.pop_back();
    const auto isItem = [](int tag) {
        bool is = false;
        BQ_APPITEM_is(tag, &is);
        return is;
    };
    std::vector<int> refused = items;
    refused.push_back(brennik::build::Block());
    EXPECT_EQ(BQ_APPITEM_delete(static_cast<int>(refused.size()), refused.data()),
              BQ_ERROR_wrong_class);
    for (int item : items)
        EXPECT_TRUE(isItem(item));
    ASSERT_EQ(BQ_APPITEM_delete(static_cast<int>(items.size()), items.data()), 0);
    for (int item : items)
        EXPECT_FALSE(isItem(item));
    EXPECT_TRUE(isItem(kept));
}

// Items made together are those as many single calls make in turn: the same tags, each holding
// its pointer, in the partition made current, also past the growth of the partition's table and
// over the room of an item dropped before. Nothing comes of a refused call, refused as a single
// call refuses a null answer slot.
TEST_F(AttributesTest, ItemsMadeTogetherAreThoseMadeOneByOne)
{
    std::vector<int> values(40);
    std::vector<void*> pointers;
    for (int& value : values)
        pointers.push_back(&value);
    // A null pointer is allowed and must come back as null.
    pointers[3] = nullptr;
    struct Made {
        std::vector<int> items;
        int next = 0;  // the tag a single call makes after them
    };
    const auto make = [&](bool together) {
        // Restarting the session makes both runs start from the same tags. The dropped item leaves
        // a freed slot before the 40 new items.
        brennik::test::RestartSession();
        int home = 0, other = 0, kept = 0, dropped = 0;
        EXPECT_EQ(BQ_SESSION_ask_curr_partition(&home), 0);
        EXPECT_EQ(BQ_PARTITION_create_empty(&other), 0);
        EXPECT_EQ(BQ_PARTITION_set_current(other), 0);
        EXPECT_EQ(BQ_APPITEM_create(&values[0], &kept), 0);
        EXPECT_EQ(BQ_APPITEM_create(&values[0], &dropped), 0);
        EXPECT_EQ(BQ_APPITEM_delete(1, &dropped), 0);
        Made made;
        made.items.assign(pointers.size(), 0);
        if (together) {
            EXPECT_EQ(BQ_APPITEM_create_many(static_cast<int>(pointers.size()), pointers.data(),
                                             made.items.data()),
                      0);
        } else {
            for (std::size_t i = 0; i < pointers.size(); ++i)
                EXPECT_EQ(BQ_APPITEM_create(pointers[i], &made.items[i]), 0);
        }
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            // Preset to another address, so the check passes only if ask writes the item's own
            // pointer, null included.
            void* pointer = &values[1];
            EXPECT_EQ(BQ_APPITEM_ask(made.items[i], &pointer), 0);
            EXPECT_EQ(pointer, pointers[i]) << i;
        }
        // Comparing the next tag a single call makes shows that both ways leave the partition's
        // tags in the same state.
        EXPECT_EQ(BQ_APPITEM_create(nullptr, &made.next), 0);
        // They went to the partition made current, and go with it.
        BQ_PARTITION_set_current(home);
        BQ_PARTITION_delete_o_t all{1, true};
        EXPECT_EQ(BQ_PARTITION_delete(other, &all), 0);
        for (int item : made.items) {
            bool is = true;
            BQ_APPITEM_is(item, &is);
            EXPECT_FALSE(is);
        }
        return made;
    };
    const Made single = make(false);
    const Made together = make(true);
    EXPECT_EQ(together.items, single.items);
    EXPECT_EQ(together.next, single.next);

    // Refusals: the items are left as they were, and the tags made next are those made with no
    // refused call between.
    int value = 1;
    void* two[] = {&value, &value};
    // A negative count gives bad_count. A null pointer list or a null answer slot with n = 2 gives
    // null_arg. n = 0 with both null is accepted.
    const struct {
        int n;
        void* const* pointers;
        bool items;
        int code;
    } refusals[] = {{-1, two, true, BQ_ERROR_bad_count},
                    {2, nullptr, true, BQ_ERROR_null_arg},
                    {2, two, false, BQ_ERROR_null_arg},
                    {0, nullptr, false, BQ_ERROR_no_errors}};
    // Creates two items with or without refused calls between them. Equal tags show that a refused
    // call uses up no tag. The items stay at -7, showing that nothing was written.
    const auto nextTags = [&](bool refused) {
        brennik::test::RestartSession();
        std::vector<int> tags(2, 0);
        EXPECT_EQ(BQ_APPITEM_create(&value, &tags[0]), 0);
        if (refused) {
            EXPECT_EQ(BQ_APPITEM_create(&value, nullptr), BQ_ERROR_null_arg);
            for (const auto& refusal : refusals) {
                int items[] = {-7, -7};
                EXPECT_EQ(BQ_APPITEM_create_many(refusal.n, refusal.pointers,
                                                 refusal.items ? items : nullptr),
                          refusal.code);
                EXPECT_EQ(items[0], -7);
                EXPECT_EQ(items[1], -7);
            }
        }
        EXPECT_EQ(BQ_APPITEM_create(&value, &tags[1]), 0);
        return tags;
    };
    EXPECT_EQ(nextTags(true), nextTags(false));
}

// An item goes to the partition last made current, and the current one follows every change of
// it: it is the one that cannot be deleted, and a deleted partition can no longer be made current.
TEST_F(AttributesTest, ItemsAreMadeInThePartitionMadeCurrent)
{
    int home = 0, other = 0;
    ASSERT_EQ(BQ_SESSION_ask_curr_partition(&home), 0);
    ASSERT_EQ(BQ_PARTITION_create_empty(&other), 0);
    ASSERT_EQ(BQ_PARTITION_set_current(other), 0);
    int current = 0;
    BQ_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, other);
    int value = 1, item = 0;
    ASSERT_EQ(BQ_APPITEM_create(&value, &item), 0);
    BQ_PARTITION_delete_o_t keep{1, false};
    // The current partition cannot be deleted: bad_value. Once home is current, keep (false) gives
    // has_children while an item remains, and the second flag set to true deletes it with the
    // partition.
    EXPECT_EQ(BQ_PARTITION_delete(other, &keep), BQ_ERROR_bad_value);
    ASSERT_EQ(BQ_PARTITION_set_current(home), 0);
    EXPECT_EQ(BQ_PARTITION_delete(other, &keep), BQ_ERROR_has_children);
    BQ_PARTITION_delete_o_t all{1, true};
    ASSERT_EQ(BQ_PARTITION_delete(other, &all), 0);
    bool is = true;
    BQ_APPITEM_is(item, &is);
    EXPECT_FALSE(is);
    // A deleted partition is refused with bad_tag, and the current one stays home, where the next
    // item is made.
    EXPECT_EQ(BQ_PARTITION_set_current(other), BQ_ERROR_bad_tag);
    BQ_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, home);
    ASSERT_EQ(BQ_APPITEM_create(&value, &item), 0);
    BQ_APPITEM_is(item, &is);
    EXPECT_TRUE(is);
}

}  // namespace
