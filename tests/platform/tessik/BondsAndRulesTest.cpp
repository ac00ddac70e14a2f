// Bonds and relationships into the dimension system, handed over through get_bonds; the
// desired changes and their animation bonds; autodefine answering each rule after a
// trial solve; the journal.
#include "YskHost.h"
#include "tessik_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

using namespace ysk_host;

namespace {

// Fills one end slot per given geometry, in the order given, with that geometry's node and the
// geometry itself as the application pointer. Nothing checks the count against the size of ends,
// so callers must pass no more geometries than a record holds; the tests here pass one to three.
YSK_dnode_data_s Record(std::initializer_list<Geometry*> ends)
{
    YSK_dnode_data_s r;
    int i = 0;
    for (Geometry* g : ends) {
        r.ends[i].node = g->node;
        r.ends[i].application = g;
        ++i;
    }
    return r;
}

// A relationship record for add_bonds' first list: the ends from Record plus a relation code.
// Type, value and rigid stay as Record left them.
YSK_dnode_data_s Relationship(int relation, std::initializer_list<Geometry*> ends)
{
    YSK_dnode_data_s r = Record(ends);
    r.relation = relation;
    return r;
}

// A bond record for add_bonds' second list. Value defaults to 0 for types that carry none, such as
// parallel. Rigid is stored as 1 or 0 and defaults to rigid, which is how Drag::Take tells the
// handed-in bonds from animation bonds.
YSK_dnode_data_s BondRecord(int type, std::initializer_list<Geometry*> ends, double value = 0.0,
                            bool rigid = true)
{
    YSK_dnode_data_s r = Record(ends);
    r.type = type;
    r.value = value;
    r.rigid = rigid ? 1 : 0;
    return r;
}

// Calls each list with count 0 and null outputs only for its return value, taken as the number of
// nodes of that kind. The refusal test compares this before and after a failed add_bonds to show
// that nothing was left behind.
int DNodes(Host& h)
{
    return h.System().list_d_nodes(0, nullptr, nullptr) +
           h.System().list_r_nodes(0, nullptr, nullptr);
}

TEST(YskBonds, RelationshipsBecomeBondsThatStayLiveAfterTheyAreHandedOver)
{
    YskHost h;
    Geometry* p1 = h.Plane({0, 0, 0}, {0, 0, 1});
    Geometry* p2 = h.Plane({20, 0, 0}, {0, 0, 1});
    Geometry* c1 = h.Cylinder({0, 0, 0}, {0, 0, 1}, 2.0);
    Geometry* c2 = h.Cylinder({10, 0, 0}, {0, 0, 1}, 2.0);
    const YSK_dnode_data_s relationships[] = {Relationship(YSK_RELATION_COPLANAR, {p1, p2}),
                                              Relationship(YSK_RELATION_SIMILAR, {c1, c2})};
    // Both relationships go in the first list with no bond records; the bonds only appear in
    // adoptedBonds once get_bonds hands them over.
    ASSERT_EQ(h.Manager().add_bonds(relationships, 2, nullptr, 0), YSK_RESULT_OK);
    ASSERT_EQ(h.Manager().get_bonds(nullptr), YSK_RESULT_OK);
    ASSERT_EQ(h.adoptedBonds.size(), 2u);
    // The coplanar relationship comes back as a coincident bond, and the similar cylinders come
    // back as an equal-radius bond, in the order they were added.
    EXPECT_EQ(h.adoptedBonds[0]->type, ZMR3_COINCIDENT);
    EXPECT_EQ(h.adoptedBonds[1]->type, ZMR3_EQUAL_RADIUS);
    EXPECT_EQ(h.events, 1);

    // Forgetting the changes keeps the nodes: nothing is reported again, and a solve still
    // carries the plane and the radius along.
    h.Manager().reset_changes();
    // After reset_changes a second get_bonds leaves the count at two: bonds already handed over
    // are not reported again, yet they stay in the system.
    h.Manager().get_bonds(nullptr);
    EXPECT_EQ(h.adoptedBonds.size(), 2u);
    // A fixed point at z = 5 with distance 0 to p1 pulls p1 up to z = 5. The coincident bond must
    // then carry p2 along, keeping its normal parallel and its origin on p1's plane.
    Geometry* q = h.Point({0, 0, 5});
    h.System().fix(q->node);
    h.Dim(ZMR3_DISTANCE, q, p1, 0.0);
    // Driving c1's radius from 2 to 3 must reach c2 only through the handed-over equal-radius
    // bond.
    h.Radius(ZMR3_RADIUS, c1, 3.0);
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    EXPECT_NEAR(Dot(p1->d, q->p - p1->p), 0.0, 1e-9);
    EXPECT_NEAR(Norm(Cross(p1->d, p2->d)), 0.0, 1e-9);
    EXPECT_NEAR(Dot(p1->d, p2->p - p1->p), 0.0, 1e-9);
    EXPECT_NEAR(c2->r1, 3.0, 1e-9);
    for (Bond* b : h.adoptedBonds)
        EXPECT_EQ(h.Status(b), ZMR3_D_STATUS_SATISFIED);
}

// The application's bond record cannot say "minor radius": that half of a similarity of tori
// stays with the manager and still holds.
TEST(YskBonds, SimilarToriHandOverTheirMajorRadiiAndKeepTheMinorOnesHeld)
{
    YskHost h;
    Geometry* t1 = h.Torus({0, 0, 0}, {0, 0, 1}, 10.0, 2.0);
    Geometry* t2 = h.Torus({30, 0, 0}, {0, 0, 1}, 10.0, 2.0);
    const YSK_dnode_data_s similar = Relationship(YSK_RELATION_SIMILAR, {t1, t2});
    ASSERT_EQ(h.Manager().add_bonds(&similar, 1, nullptr, 0), YSK_RESULT_OK);
    h.Manager().get_bonds(nullptr);
    ASSERT_EQ(h.adoptedBonds.size(), 1u);
    // Only the major radii (r1) are tied by the handed-over bond. Driving t1 to minor 3 and major
    // 12 must carry t2 to 12 through that bond, and to 3 through the tie the manager kept.
    EXPECT_EQ(h.adoptedBonds[0]->type, ZMR3_EQUAL_RADIUS);
    h.Radius(ZMR3_MINOR_RADIUS, t1, 3.0);
    h.Radius(ZMR3_MAJOR_RADIUS, t1, 12.0);
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    EXPECT_NEAR(t2->r1, 12.0, 1e-9);
    EXPECT_NEAR(t2->r2, 3.0, 1e-9);
}

// Similar cones open alike: the bond handed over ties their half angles, and a solve that
// changes one cone's half angle carries the other's along.
TEST(YskBonds, SimilarConesHandOverAnEqualHalfAngleThatHolds)
{
    YskHost h;
    // The cones start with different radii (2 and 5) but the same half angle of 0.4, so the
    // equal-half-angle bond holds from the start.
    Geometry* c1 = h.Cone({0, 0, 0}, {0, 0, 1}, 2.0, 0.4);
    Geometry* c2 = h.Cone({30, 0, 0}, {0, 0, 1}, 5.0, 0.4);
    const YSK_dnode_data_s similar = Relationship(YSK_RELATION_SIMILAR, {c1, c2});
    ASSERT_EQ(h.Manager().add_bonds(&similar, 1, nullptr, 0), YSK_RESULT_OK);
    h.Manager().get_bonds(nullptr);
    ASSERT_EQ(h.adoptedBonds.size(), 1u);
    EXPECT_EQ(h.adoptedBonds[0]->type, ZMR3_EQUAL_HALF_ANGLE);
    // Turning c1's half angle to 0.5 must bring c2's half angle to 0.5 within the angular
    // tolerance, while c2's radius stays at 5.
    h.Radius(ZMR3_HALF_ANGLE, c1, 0.5);
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    EXPECT_NEAR(c2->half, 0.5, 1e-11);
    EXPECT_NEAR(c2->r1, 5.0, 1e-9);
    EXPECT_EQ(h.Status(h.adoptedBonds[0]), ZMR3_D_STATUS_SATISFIED);
}

// A three-end bond is not taken over: the manager answers for it and it still solves.
TEST(YskBonds, ASymmetryLeftToTheManagerStillHolds)
{
    YskHost h;
    // Planes a and b sit at x = -5 and x = 5, both facing +x, mirrored in the fixed plane at x =
    // 0.
    Geometry* a = h.Plane({-5, 0, 0}, {1, 0, 0});
    Geometry* b = h.Plane({5, 0, 0}, {1, 0, 0});
    Geometry* mirror = h.Plane({0, 0, 0}, {1, 0, 0});
    h.System().fix(mirror->node);
    const YSK_dnode_data_s symmetric = Relationship(YSK_RELATION_SYMMETRIC, {a, b, mirror});
    ASSERT_EQ(h.Manager().add_bonds(&symmetric, 1, nullptr, 0), YSK_RESULT_OK);
    h.Manager().get_bonds(nullptr);
    // The host counts the three-end relationship as not adopted, and nothing reaches adoptedBonds.
    EXPECT_EQ(h.unadopted, 1);
    EXPECT_TRUE(h.adoptedBonds.empty());
    // The fixed point at x = -7 with distance 0 drags a to x = -7, so the kept symmetry must put b
    // at x = 7.
    Geometry* q = h.Point({-7, 0, 0});
    h.System().fix(q->node);
    h.Dim(ZMR3_DISTANCE, q, a, 0.0);
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    // With b's origin and normal on the x axis, the product is the plane's offset along its
    // normal. A value of 7 means b sits at x = 7 with its normal still facing +x.
    EXPECT_NEAR(b->p[0] * b->d[0], 7.0, 1e-9);
}

TEST(YskBonds, ARefusedRecordTakesBackTheWholeCall)
{
    YskHost h;
    Geometry* p1 = h.Plane({0, 0, 0}, {0, 0, 1});
    Geometry* p2 = h.Plane({0, 0, 3}, {0, 0, 1});
    Geometry* point = h.Point({1, 1, 1});
    struct Case {
        const char* name;
        YSK_dnode_data_s bond;
        YSK_autocon_result result;
    };
    // A parallel record that is otherwise valid, with its second end's node cleared to make it
    // bad.
    YSK_dnode_data_s noNode = BondRecord(ZMR3_PARALLEL, {p1, p2});
    noNode.ends[1].node = nullptr;
    const Case cases[] = {
        {"a type the system does not solve", BondRecord(ZMR3_CURVE_LENGTH, {p1}),
         YSK_RESULT_UNSUPPORTED},
        {"a combination it does not solve", BondRecord(ZMR3_PARALLEL, {p1, point}),
         YSK_RESULT_UNSUPPORTED},
        {"an end without node", noNode, YSK_RESULT_BAD_ARGUMENT},
    };
    // Each case sends a good distance bond followed by the bad one in a single call. The call must
    // fail with the case's result and leave the node count as it was, so the good first bond is
    // taken back as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = DNodes(h);
        const YSK_dnode_data_s bonds[] = {BondRecord(ZMR3_DISTANCE, {p1, p2}, 3.0), c.bond};
        EXPECT_EQ(h.Manager().add_bonds(nullptr, 0, bonds, 2), c.result);
        EXPECT_EQ(DNodes(h), before);
    }
    // A nonzero relationship count with a null array is refused as a bad argument rather than
    // read.
    EXPECT_EQ(h.Manager().add_bonds(nullptr, 2, nullptr, 0), YSK_RESULT_BAD_ARGUMENT);
    // A manager built with a null second argument (the system, as the next test passes it) answers
    // NO_SYSTEM even for an empty call.
    YSK_autoconstrain_manager alone(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(alone.add_bonds(nullptr, 0, nullptr, 0), YSK_RESULT_NO_SYSTEM);
}

// The system and the manager may go in either order; a manager whose system went answers
// that it has none.
TEST(YskBonds, TheSystemAndTheManagerMayGoInEitherOrder)
{
    for (bool systemFirst : {false, true}) {
        SCOPED_TRACE(systemFirst);
        auto system = std::make_unique<WOF_dimension_system_manager>(nullptr, 1e-8, 1000.0);
        auto manager =
            std::make_unique<YSK_autoconstrain_manager>(nullptr, system.get(), nullptr, 1);
        // A group node made by the system serves as the set for a desired change, so the manager
        // holds something that refers into the system.
        g_node* set = system->add_g(nullptr);
        ASSERT_EQ(manager->add_desired_general_transform(set, YSK_COMPLIANCE_EXACT), YSK_RESULT_OK);
        if (systemFirst) {
            // The system goes first here, and the manager must then report that it has none
            // instead of touching it.
            system.reset();
            EXPECT_EQ(manager->add_bonds(nullptr, 0, nullptr, 0), YSK_RESULT_NO_SYSTEM);
        }
        // In the false pass the manager goes here while the system still lives; the system goes
        // when the iteration ends.
        manager.reset();
    }
}

// The drag set holds F; its partner P is kept parallel by a bond handed in.
struct Drag {
    // Members are initialised in declaration order, so h exists before the planes and the set are
    // made from it. F sits at x = 0 and P at x = 10, both facing +x, and only F is in the set.
    YskHost h;
    Geometry* f = h.Plane({0, 0, 0}, {1, 0, 0});
    Geometry* p = h.Plane({10, 5, 0}, {1, 0, 0});
    Geometry* set = h.Set({f});
    Bond* animation = nullptr;

    Drag()
    {
        const YSK_dnode_data_s parallel = BondRecord(ZMR3_PARALLEL, {f, p});
        // The parallel bond is added before any desired change, so after Take it is
        // adoptedBonds[0], as the translation test relies on.
        h.Manager().add_bonds(nullptr, 0, &parallel, 1);
    }
    // Hands over the bonds and takes the last non-rigid one as the animation bond.
    void Take()
    {
        // Hands over first and then forgets the changes, so later get_bonds calls report nothing
        // new. If several bonds are non-rigid, the last one wins.
        h.Manager().get_bonds(nullptr);
        h.Manager().reset_changes();
        for (Bond* b : h.adoptedBonds)
            if (!b->rigid)
                animation = b;
    }
};

TEST(YskDesiredChange, EachDragGetsItsNonRigidAnimationBonds)
{
    struct Case {
        const char* name;
        std::function<YSK_autocon_result(YSK_autoconstrain_manager&, g_node*)> add;
        int type;
        int count;
    };
    // Expected non-rigid animation bonds for each kind of change: one distance for a translation,
    // two for a planar move, one angle for a rotation, and none for a general transform.
    const Case cases[] = {
        {"translation",
         [](auto& m, g_node* n) {
             return m.add_desired_translation(n, 1, 0, 0, YSK_COMPLIANCE_EXACT);
         },
         ZMR3_DISTANCE, 1},
        {"planar",
         [](auto& m, g_node* n) {
             return m.add_desired_planar_translate(n, 0, 0, 1, YSK_COMPLIANCE_EXACT);
         },
         ZMR3_DISTANCE, 2},
        {"rotation",
         [](auto& m, g_node* n) {
             return m.add_desired_rotation(n, 0, 0, 0, 0, 0, 1, YSK_COMPLIANCE_EXACT);
         },
         ZMR3_ANGLE, 1},
        {"general",
         [](auto& m, g_node* n) {
             return m.add_desired_general_transform(n, YSK_COMPLIANCE_EXACT);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag d;
        // Each case gets a fresh Drag, so one case's bonds cannot be counted in another.
        ASSERT_EQ(c.add(d.h.Manager(), d.set->node), YSK_RESULT_OK);
        d.Take();
        int animation = 0;
        for (Bond* b : d.h.adoptedBonds) {
            if (b->rigid)
                continue;
            ++animation;
            EXPECT_EQ(b->type, c.type);
            // Construction geometry: a fixed plane, and one the set carries.
            const Geometry* planes[2] = {b->a, b->b};
            for (const Geometry* g : planes)
                EXPECT_EQ(g->type, ZMR3_G_PLANE);
        }
        EXPECT_EQ(animation, c.count);
    }
    Drag d;
    // A null set is refused, and so is a zero direction vector.
    EXPECT_EQ(d.h.Manager().add_desired_translation(nullptr, 1, 0, 0, YSK_COMPLIANCE_EXACT),
              YSK_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(d.h.Manager().add_desired_translation(d.set->node, 0, 0, 0, YSK_COMPLIANCE_EXACT),
              YSK_RESULT_BAD_ARGUMENT);
}

TEST(YskDesiredChange, ATranslationMovesTheFaceAndItsPartnerStaysParallel)
{
    Drag d;
    // (n, n, 0) is the unit vector at 45 degrees in the xy plane.
    const double n = std::sqrt(0.5);
    ASSERT_EQ(d.h.Manager().add_desired_translation(d.set->node, n, n, 0, YSK_COMPLIANCE_EXACT),
              YSK_RESULT_OK);
    d.Take();
    ASSERT_NE(d.animation, nullptr);
    // The value is the signed distance moved along the direction: backwards too.
    for (double along : {2.0, -1.5}) {
        SCOPED_TRACE(along);
        // The value is measured from where F started, not from the last solve. After 2.0 and then
        // -1.5, F's offset along the direction is -1.5, not 0.5.
        d.animation->value = along;
        ASSERT_EQ(d.h.Solve(), ZMR3_SOLVED);
        d.h.Apply();
        EXPECT_NEAR(Dot(d.f->p, {n, n, 0}), along, 1e-9);
        EXPECT_NEAR(Norm(Cross(d.f->d, d.p->d)), 0.0, 1e-9);
        EXPECT_EQ(d.h.Status(d.h.adoptedBonds[0]), ZMR3_D_STATUS_SATISFIED);  // the parallel bond
    }
}

TEST(YskDesiredChange, ARotationTurnsTheFaceAndItsPartnerWithIt)
{
    Drag d;
    // Rotation about the z axis through the origin, which passes through F's origin.
    ASSERT_EQ(
        d.h.Manager().add_desired_rotation(d.set->node, 0, 0, 0, 0, 0, 1, YSK_COMPLIANCE_EXACT),
        YSK_RESULT_OK);
    d.Take();
    ASSERT_NE(d.animation, nullptr);
    // 0.3 radians turns F's normal off +x by 0.3. P must turn with it to stay parallel, and F's
    // origin stays at the origin.
    d.animation->value = 0.3;
    ASSERT_EQ(d.h.Solve(), ZMR3_SOLVED);
    d.h.Apply();
    EXPECT_NEAR(Angle(d.f->d, {1, 0, 0}), 0.3, 1e-9);
    EXPECT_NEAR(Norm(Cross(d.f->d, d.p->d)), 0.0, 1e-9);
    EXPECT_NEAR(Norm(d.f->p), 0.0, 1e-9) << "the face turns about the axis through it";
}

// A plane outside any set is turned itself: its angle starts at 0 like a set's.
TEST(YskDesiredChange, ALoosePlaneTurnsByTheAngleItIsGiven)
{
    YskHost h;
    const double c = std::sqrt(0.5);
    // The normal starts at 45 degrees, so the angle is measured from there: after the solve it is
    // 0.3 away from (c, c, 0).
    Geometry* f = h.Plane({0, 0, 0}, {c, c, 0});
    ASSERT_EQ(h.Manager().add_desired_rotation(f->node, 0, 0, 0, 0, 0, 1, YSK_COMPLIANCE_EXACT),
              YSK_RESULT_OK);
    h.Manager().get_bonds(nullptr);
    Bond* animation = nullptr;
    for (Bond* b : h.adoptedBonds)
        if (!b->rigid)
            animation = b;
    ASSERT_NE(animation, nullptr);
    animation->value = 0.3;
    ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    h.Apply();
    EXPECT_NEAR(Angle(f->d, {c, c, 0}), 0.3, 1e-9);
}

TEST(YskAutodefine, EachRuleIsAppliedOnlyWhenTheSystemAndTheDesiredChangeStillSolve)
{
    Drag d;
    Geometry* loose = d.h.Cylinder({30, 0, 0}, {0, 0, 1}, 2.0);
    Geometry* fixed = d.h.Point({0, 40, 0});
    d.h.System().fix(fixed->node);
    ASSERT_EQ(d.h.Manager().add_desired_translation(d.set->node, 1, 0, 0, YSK_COMPLIANCE_EXACT),
              YSK_RESULT_OK);
    d.Take();
    // Counted now so the check after autodefine can show that the rules added nothing to hand
    // over.
    const size_t handedOver = d.h.adoptedBonds.size();

    struct Case {
        const char* name;
        Geometry* g;
        int code;
        YSK_autodefine_rule_return answer;
    };
    // Expected answers. A rule that fights the desired change (holding the moved face) or that
    // does not fit the geometry (the radius of a plane, code 42) gets no answer. A fixed point,
    // and least translation under this drag, are already held.
    const Case cases[] = {
        {"the partner does not move", d.p, YSK_RULE_DO_NOT_MOVE, YSK_RULE_APPLIED},
        {"the moved face does not move", d.f, YSK_RULE_DO_NOT_MOVE, YSK_RULE_NO_ANSWER},
        {"a loose cylinder does not move", loose, YSK_RULE_DO_NOT_MOVE, YSK_RULE_APPLIED},
        {"a loose cylinder keeps its radius", loose, YSK_RULE_KEEP_RADIUS, YSK_RULE_APPLIED},
        {"the partner keeps its angle", d.p, YSK_RULE_RELATIVE_ANGLE, YSK_RULE_APPLIED},
        {"a plane has no radius", d.p, YSK_RULE_KEEP_RADIUS, YSK_RULE_NO_ANSWER},
        {"a fixed point", fixed, YSK_RULE_DO_NOT_MOVE, YSK_RULE_ALREADY_HELD},
        {"least translation", d.p, YSK_RULE_MINIMISE_TRANSLATION, YSK_RULE_ALREADY_HELD},
        {"an unknown code", d.p, 42, YSK_RULE_NO_ANSWER},
    };
    // answers is sized before any pointer into it is taken and is never resized, so each rule's
    // answer pointer stays valid through autodefine. Every answer starts as NO_ANSWER, and each
    // rule also points at its own case's code.
    std::vector<YSK_autodefine_rule> rules;
    std::vector<YSK_autodefine_rule_return> answers(std::size(cases), YSK_RULE_NO_ANSWER);
    for (size_t i = 0; i < std::size(cases); ++i) {
        YSK_autodefine_rule r;
        r.node = cases[i].g->node;
        r.node_given = 1;
        r.code = &cases[i].code;
        r.answer = &answers[i];
        // Only the first component of direction1 is set, giving +x, the drag's direction.
        r.direction1[0] = 1.0;
        rules.push_back(r);
    }
    ASSERT_EQ(d.h.Manager().autodefine(rules.data(), static_cast<int>(rules.size())),
              YSK_RESULT_OK);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers[i], cases[i].answer) << cases[i].name;
    // Rule constraints stay with the manager.
    d.h.Manager().get_bonds(nullptr);
    EXPECT_EQ(d.h.adoptedBonds.size(), handedOver);

    // The rules hold in the solve of the drag.
    d.animation->value = 1.0;
    ASSERT_EQ(d.h.Solve(), ZMR3_SOLVED);
    d.h.Apply();
    EXPECT_NEAR(d.f->p[0], 1.0, 1e-9);
    EXPECT_NEAR(loose->p[0], 30.0, 1e-9);
    EXPECT_NEAR(loose->r1, 2.0, 1e-9);
    EXPECT_NEAR(d.p->p[0], 10.0, 1e-9);
}

// A drag of a block's top face: the top in the moved set, tied to both side faces through the
// model (edges on the top and a side, or a blend tangent to the top and a side). The rules
// that hold the sides and a loose cylinder's radius are applied while the animation bond is
// in the system, and the drag they were tried against still succeeds.
TEST(YskAutodefine, RulesApplyWhileTheMovedSetIsTiedToTheModel)
{
    struct Case {
        const char* name;
        bool blend;
    };
    for (const Case c : {Case{"edges on the top and a side", false},
                         Case{"a blend on the top and a side", true}}) {
        SCOPED_TRACE(c.name);
        YskHost h;
        // A block 10 wide and 30 high: the top at z = 30, the left side at x = 0 facing -x, the
        // right at x = 10 facing +x.
        Geometry* top = h.Plane({0, 0, 30}, {0, 0, 1});
        Geometry* left = h.Plane({0, 0, 0}, {-1, 0, 0});
        Geometry* right = h.Plane({10, 0, 0}, {1, 0, 0});
        Geometry* loose = h.Cylinder({30, 0, 0}, {0, 0, 1}, 2.0);
        Geometry* set = h.Set({top});
        std::vector<YSK_dnode_data_s> bonds;
        Geometry* tie = nullptr;
        if (c.blend) {
            // A radius-2 cylinder along y, centred at (8, 0, 28), touches the top (28 + 2 = 30)
            // and the right side (8 + 2 = 10).
            tie = h.Cylinder({8, 0, 28}, {0, 1, 0}, 2.0);
            bonds.push_back(BondRecord(ZMR3_TANGENT, {top, tie}));
            bonds.push_back(BondRecord(ZMR3_TANGENT, {right, tie}));
        } else {
            // Edge lines along y through (0, 0, 30) and (10, 0, 30) lie on the top and on one side
            // each.
            tie = h.Line({0, 0, 30}, {0, 1, 0});
            Geometry* other = h.Line({10, 0, 30}, {0, 1, 0});
            bonds.push_back(BondRecord(ZMR3_COINCIDENT, {tie, top}));
            bonds.push_back(BondRecord(ZMR3_COINCIDENT, {tie, left}));
            bonds.push_back(BondRecord(ZMR3_COINCIDENT, {other, top}));
            bonds.push_back(BondRecord(ZMR3_COINCIDENT, {other, right}));
        }
        ASSERT_EQ(h.Manager().add_bonds(nullptr, 0, bonds.data(), static_cast<int>(bonds.size())),
                  YSK_RESULT_OK);
        ASSERT_EQ(h.Manager().add_desired_translation(set->node, 0, 0, 1, YSK_COMPLIANCE_EXACT),
                  YSK_RESULT_OK);
        h.Manager().get_bonds(nullptr);
        h.Manager().reset_changes();

        const int doNotMove = YSK_RULE_DO_NOT_MOVE, keepRadius = YSK_RULE_KEEP_RADIUS;
        const std::pair<Geometry*, const int*> asked[] = {
            {left, &doNotMove}, {right, &doNotMove}, {loose, &keepRadius}};
        std::vector<YSK_autodefine_rule> rules;
        std::vector<YSK_autodefine_rule_return> answers(std::size(asked), YSK_RULE_NO_ANSWER);
        for (size_t i = 0; i < std::size(asked); ++i) {
            YSK_autodefine_rule r;
            r.node = asked[i].first->node;
            r.node_given = 1;
            r.code = asked[i].second;
            r.answer = &answers[i];
            rules.push_back(r);
        }
        ASSERT_EQ(h.Manager().autodefine(rules.data(), static_cast<int>(rules.size())),
                  YSK_RESULT_OK);
        for (size_t i = 0; i < std::size(asked); ++i) {
            SCOPED_TRACE(i);
            // Either answer counts as holding, since the model's ties may already keep a side in
            // place.
            EXPECT_TRUE(answers[i] == YSK_RULE_APPLIED || answers[i] == YSK_RULE_ALREADY_HELD);
        }

        // A row-major 4x4 transform whose last column moves things by 0.1 along z.
        double up[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.1}, {0, 0, 0, 1}};
        g_node* moved[1] = {set->node};
        ZMR3_drag_result result = ZMR3_DRAG_BAD_INPUT;
        h.System().dynamic_evaluate(1, moved, up, &result, ZMR3_DT_TRANSLATION,
                                    ZMR3_DRAG_MODE_MINIMUM_CHANGE, ZMR3_DRAG_EXACT);
        // The drag must still succeed with the rules in place. The top rises to 30.1 while both
        // sides and the loose cylinder's radius stay as they were.
        ASSERT_EQ(result, ZMR3_DRAG_OK);
        h.Apply();
        EXPECT_NEAR(top->p[2], 30.1, 1e-9);
        EXPECT_NEAR(left->p[0], 0.0, 1e-9);
        EXPECT_NEAR(right->p[0], 10.0, 1e-9);
        EXPECT_NEAR(loose->r1, 2.0, 1e-9);
    }
}

TEST(YskJournal, EveryCallWritesOneLineThroughTheStream)
{
    YskHost h;
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    YSK_file file;
    // A return of 0 means the file was built over the stream; the null stream at the end gives 1.
    ASSERT_EQ(YSK_file_construct_full(&file, stream, &std::fwrite, &std::fflush), 0);
    h.Manager().journal_by_ptr(&file, YSK_JOURNAL_CALLS | YSK_JOURNAL_RESULTS, 0);
    h.Manager().add_bonds(nullptr, 0, nullptr, 0);
    h.Manager().reset_changes();
    h.Manager().journal_by_ptr(&file, 0, 0);
    h.Manager().reset_changes();  // after the journal stopped: not written
    std::rewind(stream);
    std::vector<std::string> lines;
    char line[256];
    // fgets reads at most 255 characters, so a longer journal line would split into several
    // entries and change the count.
    while (std::fgets(line, sizeof line, stream))
        lines.push_back(line);
    std::fclose(stream);
    // Four lines: lines[1] is add_bonds with both counts 0 and result 0, and lines[3] is the
    // journal_by_ptr call that stops the journal. That shows the stopping call is written, while
    // the reset after it is not.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("YSK::add_bonds 0 0 -> 0", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("YSK::journal_by_ptr", 0), 0u);
    EXPECT_EQ(YSK_file_construct_full(&file, nullptr, &std::fwrite, &std::fflush), 1);
}

}  // namespace
