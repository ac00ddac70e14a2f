// Handles, listings, callbacks, the journal and the test controls.
#include "TestHost.h"
#include "tessik_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace tessik_host;

namespace {

TEST(Handles, ErasedNodesStayValidTombstonesAndEraseTwiceDoesNothing)
{
    Host h;
    auto a = h.Point({0, 0, 0});
    auto b = h.Point({1, 0, 0});
    auto d = h.Dim(ZMR3_DISTANCE, a, b, 1.0);
    // The first erase removes the node and answers 1; a second erase on the same handle answers 0,
    // yet the handle can still be passed to every later call.
    EXPECT_EQ(h.System().erase(a->node), 1);
    EXPECT_EQ(h.System().erase(a->node), 0);
    // Its dimension went with it; the handles still answer, as nothing.
    EXPECT_EQ(h.System().erase(d->node), 0);
    // An erased dimension's handle answers the status of a dimension never evaluated.
    EXPECT_EQ(h.System().status(d->node), ZMR3_D_STATUS_NOT_EVALUATED);
    double m[4][4];
    // An erased geometry reports no change bits, so transform answers 0.
    EXPECT_EQ(h.System().transform(a->node, m), 0);
    // No d-node is left and only b remains as a g-node: erasing a also removed the distance that
    // named it.
    EXPECT_EQ(h.System().list_d_nodes(0, nullptr, nullptr), 0);
    EXPECT_EQ(h.System().list_g_nodes(0, nullptr, nullptr), 1);
}

TEST(Handles, ErasingGeometryTakesItsBondsWhateverReferencesCameAndWentBefore)
{
    // References to a geometry are made, moved and dropped before it is erased; whatever still
    // names it when it goes must go with it, and what no longer names it must stay.
    Host h;
    auto a = h.Point({0, 0, 0});
    auto b = h.Point({1, 0, 0});
    auto c = h.Circle({5, 0, 0}, {0, 0, 1}, 2.0);
    auto set = h.Set({a});
    auto first = h.Set({});
    h.Dim(ZMR3_DISTANCE, a, b, 1.0);
    auto bc = h.Dim(ZMR3_DISTANCE, b, c, 4.0);
    h.Radius(ZMR3_RADIUS, c, 2.0);
    // b moves between sets; erasing a set it left or is in takes no bond.
    ASSERT_EQ(h.System().move_to_set(b->node, first->node), 1);
    ASSERT_EQ(h.System().move_to_set(b->node, set->node), 1);
    ASSERT_EQ(h.System().move_to_set(b->node, nullptr), 1);
    // Both sets erase with 1 while both distances survive, so erasing a set removed no bond.
    EXPECT_EQ(h.System().erase(first->node), 1);
    EXPECT_EQ(h.System().erase(set->node), 1);
    // The radius is an r-node and is not counted here, so two means both distances.
    EXPECT_EQ(h.System().list_d_nodes(0, nullptr, nullptr), 2);
    // Erasing a takes its one bond; b keeps the other.
    EXPECT_EQ(h.System().erase(a->node), 1);
    // Only the distance between a and b went; the one between b and c is still counted.
    EXPECT_EQ(h.System().list_d_nodes(0, nullptr, nullptr), 1);
    // With its last bond erased first, b goes alone; c still takes its radius.
    EXPECT_EQ(h.System().erase(bc->node), 1);
    EXPECT_EQ(h.System().erase(b->node), 1);
    EXPECT_EQ(h.System().list_r_nodes(0, nullptr, nullptr), 1);
    EXPECT_EQ(h.System().erase(c->node), 1);
    EXPECT_EQ(h.System().list_r_nodes(0, nullptr, nullptr), 0);
    EXPECT_EQ(h.System().list_d_nodes(0, nullptr, nullptr), 0);
}

TEST(Handles, AHandleSeenThroughAnotherTypeStillErasesItsNode)
{
    // A procedural feature's handle is a g-node; it may come back to erase as a d-node.
    Host h;
    auto feature = h.Feature({});
    // The g-node handle cast to d_node* still finds and removes the feature, leaving no g-node.
    EXPECT_EQ(h.System().erase(reinterpret_cast<d_node*>(feature->node)), 1);
    EXPECT_EQ(h.System().list_g_nodes(0, nullptr, nullptr), 0);
}

TEST(Handles, NodesOnNullOrErasedGeometryAreNull)
{
    Host h;
    auto a = h.Point({0, 0, 0});
    auto b = h.Point({1, 0, 0});
    // add_d and add_r answer nullptr when a geometry they need is null.
    EXPECT_EQ(h.System().add_d(nullptr, a->node, nullptr), nullptr);
    EXPECT_EQ(h.System().add_r(nullptr, nullptr), nullptr);
    h.System().erase(b->node);
    // An erased partner is refused like a null one, for both a plain dimension and a pattern.
    EXPECT_EQ(h.System().add_d(nullptr, a->node, b->node), nullptr);
    EXPECT_EQ(
        h.System().extended_dimension_system()->add_pattern(nullptr, b->node, JUN_PATTERN_LINEAR),
        nullptr);
}

TEST(Handles, FixToggles)
{
    Host h;
    auto a = h.Point({0, 0, 0});
    EXPECT_EQ(h.Status(a), ZMR3_G_STATUS_SOLVED);
    // fix flips the state: the first call fixes the point and the second frees it again.
    h.System().fix(a->node);
    EXPECT_EQ(h.Status(a), ZMR3_G_STATUS_FIXED);
    h.System().fix(a->node);
    EXPECT_EQ(h.Status(a), ZMR3_G_STATUS_SOLVED);
}

TEST(Listings, CountThenFillHandlesAndApplicationPointers)
{
    Host h;
    auto a = h.Plane({0, 0, 0}, {0, 0, 1});
    auto b = h.Plane({0, 0, 1}, {0, 0, 1});
    auto loose = h.Point({5, 5, 5});
    auto set = h.Set({a});
    auto d = h.Dim(ZMR3_DISTANCE, a, b, 1.0);
    auto r = h.Radius(ZMR3_RADIUS, h.Cylinder({0, 0, 0}, {0, 0, 1}, 1.0), 1.0);

    ZMR3_dimension_system& s = h.System();
    // With a zero count and null buffers the call only counts: two planes, the loose point, the
    // set and the cylinder make five.
    const int count = s.list_g_nodes(0, nullptr, nullptr);
    EXPECT_EQ(count, 5);
    std::vector<g_node*> nodes(static_cast<size_t>(count));
    std::vector<void*> apps(static_cast<size_t>(count));
    EXPECT_EQ(s.list_g_nodes(count, nodes.data(), apps.data()), count);
    // Listing follows creation order, and each application pointer is the Geometry the host handed
    // in.
    EXPECT_EQ(nodes[0], a->node);
    EXPECT_EQ(apps[2], loose);

    d_node* dn = nullptr;
    void* dapp = nullptr;
    EXPECT_EQ(s.list_d_nodes(1, &dn, &dapp), 1);
    EXPECT_EQ(dn, d->node);
    EXPECT_EQ(dapp, d);
    r_node* rn = nullptr;
    // A null application buffer is accepted when only handles are wanted.
    EXPECT_EQ(s.list_r_nodes(1, &rn, nullptr), 1);
    EXPECT_EQ(rn, r->rnode);
    // A zero count with null buffers counts the dimensions on b, here the single distance.
    EXPECT_EQ(s.get_d_of_g(b->node, 0, nullptr, nullptr), 1);

    g_node* owner = nullptr;
    void* ownerApp = nullptr;
    EXPECT_EQ(s.get_s_of_g(a->node, &owner, &ownerApp), 1);
    EXPECT_EQ(owner, set->node);
    EXPECT_EQ(ownerApp, set);
    // A geometry in no set answers 0.
    EXPECT_EQ(s.get_s_of_g(b->node, &owner, &ownerApp), 0);

    g_node* passive = nullptr;
    // Of the five g-nodes only the loose point, named by no bond or set, is listed as passive.
    EXPECT_EQ(s.list_passive_g_nodes(0, nullptr, nullptr), 1);
    EXPECT_EQ(s.list_passive_g_nodes(1, &passive, nullptr), 1);
    EXPECT_EQ(passive, loose->node);
}

TEST(Handles, NodeMadeHereCanBeHandedToTheApplication)
{
    Host h;
    auto a = h.Plane({0, 0, 0}, {0, 0, 1});
    auto b = h.Plane({0, 0, 3}, {0, 0, 1});
    h.System().fix(a->node);
    // Made with no application, then handed over: the callbacks reach the new owner.
    d_node* d = h.System().add_d(nullptr, a->node, b->node);
    Bond bond;
    bond.type = ZMR3_DISTANCE;
    bond.value = 4.0;
    bond.a = a;
    bond.b = b;
    // After set_application_pointer, the callbacks for this dimension read this Bond, so its value
    // of 4 is what the solve meets.
    ASSERT_EQ(h.System().set_application_pointer(d, &bond), 1);
    EXPECT_EQ(h.System().application_pointer(d), &bond);
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    // With a fixed, the whole distance of 4 is taken by b along z.
    EXPECT_NEAR(b->p[2], 4.0, 1e-8);
}

// Frustum callbacks that count every call; Type always reports a point and Location always the
// origin.
struct Counting {
    static int calls;
    static int Type(void*)
    {
        ++calls;
        return ZMR3_G_POINT;
    }
    static void Location(double out[3], void*)
    {
        ++calls;
        out[0] = out[1] = out[2] = 0.0;
    }
};
int Counting::calls = 0;

TEST(Callbacks, AreCalledOnlyInsideEvaluation)
{
    WOF_dimension_system_manager system(nullptr, 1e-8, 1000.0);
    ZMR3_frustum_functions table;
    // The table is filled with the current entries first, so only the two replaced entries differ
    // when it is registered.
    system.enquire_frustum_functions(&table);
    table.entries[ZMR3_FR_GEOM_TYPE] = ZMR3_frustum_entry(&Counting::Type);
    table.entries[ZMR3_FR_POINT_LOCATION] = ZMR3_frustum_entry(&Counting::Location);
    system.register_frustum_functions(&table);
    // Reset after registration so the count covers only the calls below.
    Counting::calls = 0;
    g_node* a = system.add_g(nullptr);
    g_node* b = system.add_g(nullptr);
    system.fix(a);
    system.move_to_set(b, nullptr);
    system.status(a);
    system.list_g_nodes(0, nullptr, nullptr);
    // Adding, fixing, moving to a set, asking a status and listing reach no callback.
    EXPECT_EQ(Counting::calls, 0);
    system.re_evaluate(0, ZMR3_EVALUATE_FULL);
    // Only evaluation reads geometry through the callbacks.
    EXPECT_GT(Counting::calls, 0);
    const int afterEvaluation = Counting::calls;
    system.erase(b);
    system.undo_evaluation(ZMR3_UNDO_TO_INITIAL);
    // Erasing and undoing after evaluation add no further calls.
    EXPECT_EQ(Counting::calls, afterEvaluation);
}

struct Captured {
    static std::string text;
    static int flushes;
    // Stands in for fwrite: appends size times count bytes to text and reports every item as
    // written.
    static size_t Write(const void* data, size_t size, size_t count, FILE*)
    {
        text.append(static_cast<const char*>(data), size * count);
        return count;
    }
    static int Flush(FILE*)
    {
        ++flushes;
        return 0;
    }
};
std::string Captured::text;
int Captured::flushes = 0;

TEST(Journal, WritesOneLinePerCallThroughTheGivenFunctions)
{
    Host h;
    Captured::text.clear();
    Captured::flushes = 0;
    ZMR3_file file;
    // A complete record answers 0; the FILE given here is only passed through to the capturing
    // functions.
    ASSERT_EQ(ZMR3_file_construct_full(&file, stdout, &Captured::Write, &Captured::Flush), 0);
    // The journal's first line records this call itself.
    h.System().journal_by_ptr(&file, ZMR3_JOURNAL_CALLS | ZMR3_JOURNAL_ANSWERS, 17);
    auto a = h.Point({0, 0, 0});
    auto b = h.Point({1, 0, 0});
    auto d = h.Dim(ZMR3_DISTANCE, a, b, 2.0);
    // Solve shows in the journal as an undo_evaluation followed by a re_evaluate.
    h.Solve();
    // Statuses are asked after every solve; with a journal attached each is a line.
    h.System().status(a->node);
    h.System().status(d->node);
    const std::string expected =
        "ZMR3::journal_by_ptr 3 17 -> 0\n"
        "ZMR3::add_g -> 1\n"
        "ZMR3::add_g -> 2\n"
        "ZMR3::add_d 1 2 0 -> 3\n"
        "ZMR3::undo_evaluation 0 -> 0\n"
        "ZMR3::re_evaluate 0 2 -> 0\n"
        "ZMR3::status 1 -> 0\n"
        "ZMR3::status 3 -> 6\n";
    EXPECT_EQ(Captured::text, expected);
    // One flush follows each of the eight lines.
    EXPECT_EQ(Captured::flushes, 8);
}

TEST(Journal, WritesToAStreamWithTheRuntimeFunctionsAndSummarisesEvaluations)
{
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        Host h;
        ZMR3_file file;
        ASSERT_EQ(ZMR3_file_construct_full(&file, stream, &std::fwrite, &std::fflush), 0);
        h.System().journal_by_ptr(&file, 7, 20);
        auto a = h.Point({0, 0, 0});
        auto b = h.Point({1, 0, 0});
        h.Dim(ZMR3_DISTANCE, a, b, 2.0);
        h.Solve();
    }
    // The stream must be rewound before reading, since writing left it at the end.
    std::rewind(stream);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr)
        text += buffer;
    std::fclose(stream);
    // With these flags the six call lines gain a seventh, the evaluation summary naming one
    // component.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    EXPECT_NE(text.find("ZMR3::evaluation components 1"), std::string::npos);
}

TEST(Journal, RefusesAnIncompleteFileRecord)
{
    ZMR3_file file;
    // A record missing its write function, or a null record, is refused with 1.
    EXPECT_EQ(ZMR3_file_construct_full(&file, stdout, nullptr, &Captured::Flush), 1);
    EXPECT_EQ(ZMR3_file_construct_full(nullptr, stdout, &Captured::Write, &Captured::Flush), 1);
}

TEST(TestControl, CallLogListsEachCall)
{
    // Resetting first keeps calls logged by earlier tests out of the counts.
    tessik_test::ResetControls();
    tessik_test::EnableCallLog(true);
    Host h;
    auto a = h.Point({0, 0, 0});
    h.Feature({a});
    h.Solve();
    h.System().status(a->node);
    // Logging is turned off before the second status, so only one status call is counted.
    tessik_test::EnableCallLog(false);
    h.System().status(a->node);
    EXPECT_EQ(tessik_test::CallCount("ZMR3::add_g"), 1);
    EXPECT_EQ(tessik_test::CallCount("KEV::add_procedural_feature"), 1);
    EXPECT_EQ(tessik_test::CallCount("KEV::move_to_feature"), 1);
    EXPECT_EQ(tessik_test::CallCount("ZMR3::re_evaluate"), 1);
    EXPECT_EQ(tessik_test::CallCount("ZMR3::status"), 1);
    tessik_test::ResetControls();
    EXPECT_TRUE(tessik_test::CallLog().empty());
}

TEST(TestControl, ForcedStatusesLastOneEvaluation)
{
    Host h;
    auto a = h.Point({0, 0, 0});
    auto b = h.Point({1, 0, 0});
    auto d = h.Dim(ZMR3_DISTANCE, a, b, 1.0);
    // Forced statuses apply to the next evaluation only: that solve fails, and the one after
    // reports the real statuses again.
    tessik_test::ForceGNodeStatus(a, ZMR3_G_STATUS_NOT_CONVERGED);
    tessik_test::ForceDNodeStatus(d, ZMR3_D_STATUS_OVER_DEFINED);
    EXPECT_EQ(h.Solve(), ZMR3_NOT_SOLVED);
    EXPECT_EQ(h.Status(a), ZMR3_G_STATUS_NOT_CONVERGED);
    EXPECT_EQ(h.Status(d), ZMR3_D_STATUS_OVER_DEFINED);
    EXPECT_EQ(h.Solve(), ZMR3_SOLVED);
    EXPECT_EQ(h.Status(d), ZMR3_D_STATUS_SATISFIED);
}

}  // namespace
