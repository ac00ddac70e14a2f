// Partitions, partition marks and the change lists of marks.
#include "ModelState.h"

#include "brennik_build.h"

#include <algorithm>
#include <map>

namespace {

class MarksTest : public KernelTest {
protected:
    int Attdef()
    {
        // The attribute may sit on faces, edges, vertices, bodies and groups. The 5 and 1 in the
        // form are the sizes of the owner and type arrays.
        const int owners[] = {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex, BQ_CLASS_body,
                              BQ_CLASS_group};
        const int types[] = {BQ_FIELD_type_int};
        const char* names[] = {"value"};
        BQ_ATTDEF_sf_t form{"TEST/MARKS", BQ_ATTDEF_class_normal, 5, owners, 1, types, names};
        int attdef = 0;
        // The return code is not checked, so attdef stays 0 if creation fails.
        BQ_ATTDEF_create_2(&form, &attdef);
        return attdef;
    }
    int Mark(int partition)
    {
        int mark = 0;
        EXPECT_EQ(BQ_PARTITION_make_pmark(partition, &mark), 0);
        return mark;
    }
    void Goto(int mark)
    {
        // Fixed options with no output lists; success is expected.
        BQ_PMARK_goto_o_t options{3, true, false, false, false};
        EXPECT_EQ(
            BQ_PMARK_goto_2(mark, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
    }
    int Tag(int owner, int attdef, int value)
    {
        int attrib = 0;
        EXPECT_EQ(BQ_ATTRIB_create_empty(owner, attdef, &attrib), 0);
        // Sets one int, at index 0, to value.
        BQ_ATTRIB_set_ints(attrib, 0, 1, &value);
        return attrib;
    }
};

TEST_F(MarksTest, RoundTripRestoresEveryStateBackwardsAndForwards)
{
    int partition = CurrentPartition();
    int attdef = Attdef();
    int block = brennik::build::BlockWithBlend();
    std::vector<int> faces = List(BQ_BODY_ask_faces, block);
    int group = 0;
    // A group of the block's first two faces.
    BQ_GROUP_create_from_entities(block, 1000, 2, faces.data(), &group);
    Tag(faces[0], attdef, 7);
    // marks[i] and states[i] pair by index, each the partition as it was at that mark.
    std::vector<int> marks{Mark(partition)};
    std::vector<std::string> states{DescribePartition(partition, attdef)};

    // Step 1: a second body, an attribute on it and a group.
    int plate = brennik::build::PlateWithHoles();
    std::vector<int> plateFaces = List(BQ_BODY_ask_faces, plate);
    int plateGroup = 0;
    // A group holding only the plate's fourth face.
    BQ_GROUP_create_from_entities(plate, 1000, 1, &plateFaces[3], &plateGroup);
    Tag(plateGroup, attdef, 11);
    marks.push_back(Mark(partition));
    states.push_back(DescribePartition(partition, attdef));

    // Step 2: move the first body, change its group and attributes, add free geometry.
    BQ_TRANSF_sf_t shift{{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    int transf = 0;
    BQ_TRANSF_create(&shift, &transf);
    EXPECT_EQ(BQ_BODY_transform_2(block, transf, 1e-8, nullptr, nullptr, nullptr), 0);
    // The group gains the block's fifth face.
    BQ_GROUP_add_entities(group, 1, &faces[4]);
    Tag(block, attdef, 3);
    brennik::build::FreePlane(0, 0, 1, 0, 0, 1);
    marks.push_back(Mark(partition));
    states.push_back(DescribePartition(partition, attdef));

    // Step 3: the plate goes, the first body's group goes.
    BQ_ENTITY_delete(1, &plate);
    BQ_ENTITY_delete(1, &group);
    marks.push_back(Mark(partition));
    states.push_back(DescribePartition(partition, attdef));

    // Each step must change the description, otherwise going to a mark could not show that the
    // right state came back.
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_NE(states[i], states[i - 1]);
    // Visits go backwards, then forwards past other marks, then back and forth again, so restores
    // in both directions are each covered.
    for (int index : {0, 3, 1, 2, 0, 3}) {
        SCOPED_TRACE(index);
        Goto(marks[index]);
        EXPECT_EQ(DescribePartition(partition, attdef), states[index]);
        int at = 0;
        bool isAt = false;
        // After a goto, the partition sits exactly at the mark visited.
        BQ_PARTITION_ask_pmark(partition, &at, &isAt);
        EXPECT_TRUE(isAt);
        EXPECT_EQ(at, marks[index]);
    }
}

TEST_F(MarksTest, ChangeAfterMarkLeavesTheMark)
{
    int partition = CurrentPartition();
    int mark = Mark(partition);
    int at = 0;
    bool isAt = false;
    BQ_PARTITION_ask_pmark(partition, &at, &isAt);
    EXPECT_TRUE(isAt);
    // Any change after the mark takes the partition off it.
    brennik::build::Block();
    BQ_PARTITION_ask_pmark(partition, &at, &isAt);
    EXPECT_FALSE(isAt);
    // When the partition is not at a mark, at reads 0.
    EXPECT_EQ(at, 0);
    // Going back restores the state and puts the partition at the mark again.
    Goto(mark);
    BQ_PARTITION_ask_pmark(partition, &at, &isAt);
    EXPECT_TRUE(isAt);
}

TEST_F(MarksTest, ApplicationItemsAreNotRolledBack)
{
    int partition = CurrentPartition();
    int mark = Mark(partition);
    int item = 0;
    int value = 5;
    BQ_APPITEM_create(&value, &item);
    Goto(mark);
    bool is = false;
    // An item made after the mark still exists after going back to it, and still holds its
    // pointer.
    BQ_APPITEM_is(item, &is);
    EXPECT_TRUE(is);
    void* pointer = nullptr;
    BQ_APPITEM_ask(item, &pointer);
    EXPECT_EQ(pointer, &value);
}

struct ChangeLists {
    std::vector<int> created, modified, deleted;
};

// Makes a mark and takes each of the three change lists into vectors, freeing the kernel's arrays.
ChangeLists MarkWithChanges(int partition, int* mark)
{
    BQ_PARTITION_make_pmark_o_t options{1, true, true, true};
    int nn = 0, nm = 0, nd = 0;
    int *created = nullptr, *modified = nullptr, *deleted = nullptr;
    EXPECT_EQ(BQ_PARTITION_make_pmark_2(partition, &options, mark, &nn, &created, &nm, &modified,
                                        &nd, &deleted),
              0);
    return ChangeLists{Take(nn, created), Take(nm, modified), Take(nd, deleted)};
}

TEST_F(MarksTest, MarkWithChangesListsCreatedModifiedAndDeleted)
{
    int partition = CurrentPartition();
    int first = 0;
    // The first mark sets the baseline, so earlier changes are not counted below.
    MarkWithChanges(partition, &first);
    int block = brennik::build::Block();
    int second = 0;
    ChangeLists made = MarkWithChanges(partition, &second);
    // The block's 6 faces, 12 edges and 8 vertices, 26 entries in all.
    EXPECT_EQ(made.created.size(), 6u + 12u + 8u);
    EXPECT_TRUE(made.modified.empty());
    EXPECT_TRUE(made.deleted.empty());
    int preceding = 0;
    BQ_PMARK_ask_preceding(second, &preceding);
    // The second mark follows the first.
    EXPECT_EQ(preceding, first);

    // A move changes the geometry of everything; the tags stay.
    BQ_TRANSF_sf_t shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 0, 1}}};
    int transf = 0;
    BQ_TRANSF_create(&shift, &transf);
    BQ_BODY_transform_2(block, transf, 1e-8, nullptr, nullptr, nullptr);
    int third = 0;
    ChangeLists moved = MarkWithChanges(partition, &third);
    EXPECT_TRUE(moved.created.empty());
    // A move changes all 26 faces, edges and vertices, but no tags are created or deleted.
    EXPECT_EQ(moved.modified.size(), 26u);
    EXPECT_TRUE(moved.deleted.empty());

    // A rebuild that leaves the geometry as it was is no modification.
    BQ_BODY_reverse_orientation(block);
    BQ_BODY_reverse_orientation(block);
    int fourth = 0;
    EXPECT_TRUE(MarkWithChanges(partition, &fourth).modified.empty());

    // The faces are listed before the delete, since the body's lists cannot be asked afterwards.
    std::vector<int> faces = List(BQ_BODY_ask_faces, block);
    BQ_ENTITY_delete(1, &block);
    int fifth = 0;
    ChangeLists gone = MarkWithChanges(partition, &fifth);
    // All 26 entries are reported deleted, every face among them.
    EXPECT_EQ(gone.deleted.size(), 26u);
    for (int face : faces)
        EXPECT_NE(std::find(gone.deleted.begin(), gone.deleted.end(), face), gone.deleted.end());
}

// Beside the created and modified lists, each entity's class as asked once the mark is made; the
// lists and refusals are those of the call without classes.
TEST_F(MarksTest, ClassesComeBesideTheCreatedAndModifiedEntities)
{
    struct Marked {
        ChangeLists lists;
        // Class arrays as handed back by the call with classes.
        std::vector<int> createdClasses, modifiedClasses;  // as handed
        std::vector<int> createdAsked, modifiedAsked;      // as asked of each entity
    };
    // Asks each tag's class right after the mark, so every tag must be live. This is why deleted
    // lists are not asked.
    const auto asked = [](const std::vector<int>& tags) {
        std::vector<int> classes;
        for (int tag : tags) {
            int cls = 0;
            EXPECT_EQ(BQ_ENTITY_ask_class(tag, &cls), 0);
            classes.push_back(cls);
        }
        return classes;
    };
    // A block made, moved, then deleted, each step marked with or without the classes.
    const auto run = [&](bool classes) {
        // Both runs restart the session and repeat the same steps. Comparing their lists across
        // runs relies on identical steps giving identical tags.
        brennik::test::RestartSession();
        const int partition = CurrentPartition();
        std::vector<Marked> steps;
        const auto mark = [&] {
            BQ_PARTITION_make_pmark_o_t options{1, true, true, true};
            int mark = 0, nn = 0, nm = 0, nd = 0;
            int *created = nullptr, *modified = nullptr, *deleted = nullptr;
            int *createdClasses = nullptr, *modifiedClasses = nullptr;
            Marked step;
            if (classes) {
                EXPECT_EQ(BQ_PARTITION_make_pmark_3(partition, &options, &mark, &nn, &created,
                                                    &createdClasses, &nm, &modified,
                                                    &modifiedClasses, &nd, &deleted),
                          0);
                // A null class array is taken as zero elements.
                step.createdClasses = Take(createdClasses ? nn : 0, createdClasses);
                step.modifiedClasses = Take(modifiedClasses ? nm : 0, modifiedClasses);
            } else {
                EXPECT_EQ(BQ_PARTITION_make_pmark_2(partition, &options, &mark, &nn, &created, &nm,
                                                    &modified, &nd, &deleted),
                          0);
            }
            step.lists = ChangeLists{Take(nn, created), Take(nm, modified), Take(nd, deleted)};
            step.createdAsked = asked(step.lists.created);
            step.modifiedAsked = asked(step.lists.modified);
            steps.push_back(step);
        };
        mark();
        int block = brennik::build::Block();
        mark();
        BQ_TRANSF_sf_t shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 0, 1}}};
        int transf = 0;
        BQ_TRANSF_create(&shift, &transf);
        BQ_BODY_transform_2(block, transf, 1e-8, nullptr, nullptr, nullptr);
        mark();
        BQ_ENTITY_delete(1, &block);
        mark();
        return steps;
    };
    const std::vector<Marked> without = run(false);
    const std::vector<Marked> with = run(true);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with[i].lists.created, without[i].lists.created);
        EXPECT_EQ(with[i].lists.modified, without[i].lists.modified);
        EXPECT_EQ(with[i].lists.deleted, without[i].lists.deleted);
        EXPECT_EQ(with[i].createdClasses, with[i].createdAsked);
        EXPECT_EQ(with[i].modifiedClasses, with[i].modifiedAsked);
    }
    // Step 1 follows the block's creation and step 2 follows its move. Each lists 6 faces, 12
    // edges and 8 vertices.
    for (const std::vector<int>* classes : {&with[1].createdClasses, &with[2].modifiedClasses}) {
        EXPECT_EQ(std::count(classes->begin(), classes->end(), BQ_CLASS_face), 6);
        EXPECT_EQ(std::count(classes->begin(), classes->end(), BQ_CLASS_edge), 12);
        EXPECT_EQ(std::count(classes->begin(), classes->end(), BQ_CLASS_vertex), 8);
    }

    // Refused as without the classes, nothing handed; a class list of an unwanted list is none.
    const int partition = CurrentPartition();
    const int block = brennik::build::Block();
    // A body given as the partition is refused with wrong_class, option version 0 with
    // bad_option_version, and a null mark pointer with null_arg.
    const struct {
        int partition;
        int version;
        bool pmark;
        int code;
    } refusals[] = {{block, 1, true, BQ_ERROR_wrong_class},
                    {partition, 0, true, BQ_ERROR_bad_option_version},
                    {partition, 1, false, BQ_ERROR_null_arg}};
    for (const auto& refusal : refusals) {
        const BQ_PARTITION_make_pmark_o_t options{refusal.version, true, true, true};
        int mark = 0, n = 0;
        int* created = nullptr;
        int* classes = nullptr;
        EXPECT_EQ(BQ_PARTITION_make_pmark_3(refusal.partition, &options,
                                            refusal.pmark ? &mark : nullptr, &n, &created, &classes,
                                            nullptr, nullptr, nullptr, nullptr, nullptr),
                  refusal.code);
        EXPECT_EQ(
            BQ_PARTITION_make_pmark_2(refusal.partition, &options, refusal.pmark ? &mark : nullptr,
                                      &n, &created, nullptr, nullptr, nullptr, nullptr),
            refusal.code);
        // After a refusal the class array is left null.
        EXPECT_EQ(classes, nullptr);
    }
    const BQ_PARTITION_make_pmark_o_t noneWanted{1, false, true, false};
    int mark = 0, n = 0;
    int* created = nullptr;
    int* classes = nullptr;
    ASSERT_EQ(BQ_PARTITION_make_pmark_3(partition, &noneWanted, &mark, &n, &created, &classes,
                                        nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    // The created list was not wanted, so neither it nor its classes come back.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(classes, nullptr);
}

TEST_F(MarksTest, ChangesAfterDeletingTheMarksAreStillAgainstTheLastState)
{
    int partition = CurrentPartition();
    // The block is made before the first mark, so that mark's state already holds it.
    brennik::build::Block();
    int first = 0, second = 0;
    MarkWithChanges(partition, &first);
    int marks[] = {first};
    int n = 0;
    int* failed = nullptr;
    // Deletes the only mark; the failure list is not inspected.
    BQ_PMARK_delete(1, marks, &n, &failed);
    brennik::build::LPrism();
    ChangeLists changes = MarkWithChanges(partition, &second);
    // 8 faces, 18 edges and 12 vertices.
    EXPECT_EQ(changes.created.size(), 8u + 18u + 12u);  // the prism only, not the block again
    EXPECT_TRUE(changes.deleted.empty());
}

TEST_F(MarksTest, DeletedMarkCannotBeVisited)
{
    int partition = CurrentPartition();
    int first = Mark(partition);
    int second = Mark(partition);
    int n = -1;
    int* failed = nullptr;
    EXPECT_EQ(BQ_PMARK_delete(1, &first, &n, &failed), 0);
    // Deleting a live mark reports no failures.
    EXPECT_EQ(n, 0);
    int preceding = -1;
    BQ_PMARK_ask_preceding(second, &preceding);
    // With first gone, second has no mark before it.
    EXPECT_EQ(preceding, 0);
    BQ_PMARK_goto_o_t options{3, false, false, false, false};
    EXPECT_EQ(
        BQ_PMARK_goto_2(first, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        BQ_ERROR_bad_tag);
    int again[] = {first, second};
    EXPECT_EQ(BQ_PMARK_delete(2, again, &n, &failed), 0);
    // Deleting both again deletes second and reports only first as failed.
    EXPECT_EQ(Take(n, failed), std::vector<int>{first});
}

// Marks a, b, c, d in a row, then e made after going back to b: deleting marks from the middle,
// the ends and the branch point, in several orders, leaves every other mark preceded by the
// nearest mark before it that is left, and a mark made next follows the last one made or visited.
TEST_F(MarksTest, DeletedMarksHandTheirPlaceToTheMarkBefore)
{
    // Indexes into marks, in the order the marks are made.
    enum { A, B, C, D, E };
    struct Case {
        std::vector<int> deleted;
        std::map<int, int> preceding;  // of every mark left (-1: none)
        int nextFollows;               // the mark the next one follows (-1: none)
    };
    // For example, deleting C leaves D preceded by B. Deleting E alone leaves the next mark
    // following B, the last one visited.
    const std::vector<Case> cases = {
        {{C}, {{A, -1}, {B, A}, {D, B}, {E, B}}, E}, {{B}, {{A, -1}, {C, A}, {D, C}, {E, A}}, E},
        {{B, A}, {{C, -1}, {D, C}, {E, -1}}, E},     {{A, B}, {{C, -1}, {D, C}, {E, -1}}, E},
        {{C, B}, {{A, -1}, {D, A}, {E, A}}, E},      {{E}, {{A, -1}, {B, A}, {C, B}, {D, C}}, B},
        {{E, B}, {{A, -1}, {C, A}, {D, C}}, A},      {{D, C, B, E}, {{A, -1}}, A},
    };
    for (const Case& c : cases) {
        // A fresh session per case, so each starts with no marks.
        brennik::test::RestartSession();
        const int partition = CurrentPartition();
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i)
            marks.push_back(Mark(partition));
        // Going back to B makes E branch from B.
        Goto(marks[B]);
        marks.push_back(Mark(partition));
        std::vector<int> gone;
        for (int i : c.deleted)
            gone.push_back(marks[i]);
        int n = -1;
        int* failed = nullptr;
        ASSERT_EQ(BQ_PMARK_delete(static_cast<int>(gone.size()), gone.data(), &n, &failed), 0);
        EXPECT_EQ(n, 0);
        for (const auto& left : c.preceding) {
            int preceding = -1;
            ASSERT_EQ(BQ_PMARK_ask_preceding(marks[left.first], &preceding), 0);
            EXPECT_EQ(preceding, left.second < 0 ? 0 : marks[left.second]) << "mark " << left.first;
        }
        int preceding = -1;
        // A newly made mark's predecessor shows where the next mark follows.
        ASSERT_EQ(BQ_PMARK_ask_preceding(Mark(partition), &preceding), 0);
        EXPECT_EQ(preceding, c.nextFollows < 0 ? 0 : marks[c.nextFollows]);
    }
}

TEST_F(MarksTest, PartitionsOwnTheirBodies)
{
    int home = CurrentPartition();
    int other = 0;
    ASSERT_EQ(BQ_PARTITION_create_empty(&other), 0);
    bool is = false;
    BQ_PARTITION_is(other, &is);
    EXPECT_TRUE(is);
    EXPECT_EQ(ClassOf(other), BQ_CLASS_partition);
    int body = brennik::build::Block();
    int attdef = Attdef();
    int face = List(BQ_BODY_ask_faces, body).front();
    int attrib = Tag(face, attdef, 1);
    int homeMark = Mark(home);
    // The body moves to the new partition, taking its faces and their attributes with it.
    ASSERT_EQ(BQ_BODY_change_partition(body, other), 0);
    int partition = 0;
    BQ_ENTITY_ask_partition(face, &partition);
    EXPECT_EQ(partition, other);
    BQ_ENTITY_ask_partition(attrib, &partition);
    EXPECT_EQ(partition, other);
    BQ_PARTITION_delete_o_t keep{1, false};
    // A partition that still holds entities cannot be deleted without its contents.
    EXPECT_EQ(BQ_PARTITION_delete(other, &keep), BQ_ERROR_has_children);
    EXPECT_EQ(BQ_PARTITION_delete(home, &keep), BQ_ERROR_bad_value);  // current
    BQ_PARTITION_delete_o_t all{1, true};
    // Deleting with contents kills the body's tag.
    EXPECT_EQ(BQ_PARTITION_delete(other, &all), 0);
    EXPECT_EQ(ClassOf(body), BQ_CLASS_null);
    // The home mark was made while the body was at home, so going to it brings the body back.
    Goto(homeMark);
    EXPECT_EQ(ClassOf(body), BQ_CLASS_body);
}

TEST_F(MarksTest, RollingBackAMoveTakesTheBodyBackWithWhatWentAlong)
{
    int home = CurrentPartition();
    int other = 0;
    ASSERT_EQ(BQ_PARTITION_create_empty(&other), 0);
    int body = brennik::build::Block();
    int attdef = Attdef();
    int face = List(BQ_BODY_ask_faces, body).front();
    int attrib = Tag(face, attdef, 1);
    int group = 0;
    BQ_GROUP_create_from_entities(body, 1000, 1, &face, &group);
    // The snapshot is taken before the mark, while the body is at home.
    const std::string homeAtMark = DescribePartition(home, attdef);
    int homeMark = Mark(home);
    ASSERT_EQ(BQ_BODY_change_partition(body, other), 0);
    // Made in the other partition, after the move.
    Tag(body, attdef, 2);  // made in the other partition after the move
    Goto(homeMark);
    // One tag, one body, one partition: the body is back home as it was at the mark, and the
    // other partition no longer lists it or anything that went or was made with it.
    EXPECT_EQ(List(BQ_PARTITION_ask_bodies, home), std::vector<int>{body});
    EXPECT_EQ(List(BQ_PARTITION_ask_bodies, other), std::vector<int>());
    EXPECT_EQ(DescribePartition(home, attdef), homeAtMark);
    EXPECT_EQ(DescribePartition(other, attdef), "");
    // Every tag that went with the body reports home again.
    for (int tag : {body, face, attrib, group}) {
        int partition = 0;
        EXPECT_EQ(BQ_ENTITY_ask_partition(tag, &partition), 0);
        EXPECT_EQ(partition, home);
    }
    // Deleting it leaves it listed nowhere.
    ASSERT_EQ(BQ_ENTITY_delete(1, &body), 0);
    EXPECT_EQ(List(BQ_PARTITION_ask_bodies, home), std::vector<int>());
    EXPECT_EQ(List(BQ_PARTITION_ask_bodies, other), std::vector<int>());
    EXPECT_EQ(ClassOf(body), BQ_CLASS_null);
}

TEST_F(MarksTest, TagsAreFoundOnlyWhereTheirEntitiesLive)
{
    // Whatever a tag named, it is found exactly while its entity lives in the state the partition
    // is in: made after a mark, gone on going back; deleted, gone, and found again on going back.
    int partition = CurrentPartition();
    int attdef = Attdef();
    std::vector<int> kept;
    // Twenty blocks of distinct heights, from 30 to 49.
    for (int i = 0; i < 20; ++i)
        kept.push_back(brennik::build::Block(10, 20, 30 + i));
    // No part has groups before any group is made.
    EXPECT_EQ(List(BQ_PART_ask_groups, kept[0]), std::vector<int>());
    int early = Mark(partition);
    int body = brennik::build::Block();
    int face = List(BQ_BODY_ask_faces, body).front();
    int edge = List(BQ_BODY_ask_edges, body).front();
    int surf = 0;
    BQ_FACE_ask_surf(face, &surf);
    int group = 0;
    BQ_GROUP_create_from_entities(body, 1000, 1, &face, &group);
    int attrib = Tag(face, attdef, 1);
    int plane = brennik::build::FreePlane(0, 0, 1, 0, 0, 1);
    int keptGroup = 0;
    // A group on kept[0] that holds kept[0] itself, made between the marks.
    BQ_GROUP_create_from_entities(kept[0], 1000, 1, &kept[0], &keptGroup);
    // kept[7] is deleted between the marks; body is deleted after the late mark.
    BQ_ENTITY_delete(1, &kept[7]);
    int late = Mark(partition);
    BQ_ENTITY_delete(1, &body);

    struct Expected {
        int tag;
        int cls;
        bool early, late, now;
    };
    const Expected table[] = {
        {body, BQ_CLASS_body, false, true, false},   {face, BQ_CLASS_face, false, true, false},
        {edge, BQ_CLASS_edge, false, true, false},   {surf, BQ_CLASS_plane, false, true, false},
        {group, BQ_CLASS_group, false, true, false}, {attrib, BQ_CLASS_attrib, false, true, false},
        {plane, BQ_CLASS_plane, false, true, true},  {kept[7], BQ_CLASS_body, true, false, false},
        {kept[8], BQ_CLASS_body, true, true, true},  {keptGroup, BQ_CLASS_group, false, true, true},
    };
    // live selects which column of the table to check.
    auto check = [&](const char* state, bool Expected::*live) {
        SCOPED_TRACE(state);
        for (const Expected& e : table) {
            SCOPED_TRACE(e.tag);
            EXPECT_EQ(ClassOf(e.tag), e.*live ? e.cls : BQ_CLASS_null);
        }
        EXPECT_EQ(ClassOf(partition), BQ_CLASS_partition);
        // A part's groups are listed from the state the partition is in, never from an earlier one.
        std::vector<int> groups;
        // The expected groups follow whether keptGroup lives in this state.
        if (ClassOf(keptGroup) != BQ_CLASS_null)
            groups.push_back(keptGroup);
        EXPECT_EQ(List(BQ_PART_ask_groups, kept[0]), groups);
    };
    check("now", &Expected::now);
    // Goes back to early, then forwards to late, so both directions are checked.
    Goto(early);
    check("early", &Expected::early);
    Goto(late);
    check("late", &Expected::late);
}

}  // namespace
