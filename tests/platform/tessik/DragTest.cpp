// Drags: exact ones land on their target or fail; non-exact ones come as close as allowed.
#include "TestHost.h"
#include "tessik_test.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessik_host;

namespace {

const double kPi = 3.14159265358979323846;

void Fix(Host& h, Geometry* g) { h.System().fix(g->node); }

struct Matrix {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Matrix Translation(V t)
{
    Matrix x;
    for (int i = 0; i < 3; ++i)
        x.m[i][3] = t[static_cast<size_t>(i)];
    return x;
}

// A turn by angle about the axis through point along z.
Matrix TurnAboutZ(V point, double angle)
{
    Matrix x;
    const double c = std::cos(angle), s = std::sin(angle);
    x.m[0][0] = c, x.m[0][1] = -s, x.m[1][0] = s, x.m[1][1] = c;
    x.m[0][3] = point[0] - (c * point[0] - s * point[1]);
    x.m[1][3] = point[1] - (s * point[0] + c * point[1]);
    return x;
}

int Drag(Host& h, std::vector<Geometry*> nodes, Matrix target, ZMR3_drag_transformation kind,
         bool exact, ZMR3_solve_type* solved = nullptr)
{
    std::vector<g_node*> handles;
    for (Geometry* g : nodes)
        handles.push_back(g->node);
    ZMR3_drag_result result = ZMR3_DRAG_BAD_INPUT;
    h.System().undo_evaluation(ZMR3_UNDO_TO_INITIAL);
    const ZMR3_solve_type s = h.System().dynamic_evaluate(
        static_cast<int>(handles.size()), handles.data(), target.m, &result, kind,
        ZMR3_DRAG_MODE_MINIMUM_CHANGE, exact ? ZMR3_DRAG_EXACT : ZMR3_DRAG_APPROXIMATE);
    if (solved)
        *solved = s;
    return result;
}

TEST(Drag, ExactTranslationLandsOnTarget)
{
    Host h;
    auto p = h.Point({1, 2, 3});
    auto q = h.Point({4, 2, 3});
    h.Dim(ZMR3_DISTANCE, p, q, 3.0);
    ASSERT_EQ(Drag(h, {p}, Translation({0.5, -1, 2}), ZMR3_DT_TRANSLATION, true), ZMR3_DRAG_OK);
    h.Apply();
    EXPECT_NEAR(Norm(p->p - V{1.5, 1, 5}), 0.0, 1e-8);
    EXPECT_NEAR(Norm(q->p - p->p), 3.0, 1e-8);
}

TEST(Drag, ExactDragThatRigidDimensionsForbidFailsAndMovesNothing)
{
    Host h;
    auto ground = h.Plane({0, 0, 0}, {0, 0, 1});
    Fix(h, ground);
    auto p = h.Point({1, 1, 5});
    h.Dim(ZMR3_DISTANCE, p, ground, 5.0);
    ASSERT_EQ(Drag(h, {p}, Translation({1, 1, 3}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_NOT_REACHED);
    EXPECT_EQ(h.Changed(p), 0);
}

TEST(Drag, ApproximateDragComesAsCloseAsAllowed)
{
    Host h;
    auto ground = h.Plane({0, 0, 0}, {0, 0, 1});
    Fix(h, ground);
    auto p = h.Point({1, 1, 5});
    h.Dim(ZMR3_DISTANCE, p, ground, 5.0);
    ZMR3_solve_type solved;
    ASSERT_EQ(Drag(h, {p}, Translation({1, 1, 3}), ZMR3_DT_TRANSLATION, false, &solved),
              ZMR3_DRAG_OK);
    EXPECT_EQ(solved, ZMR3_SOLVED);
    h.Apply();
    EXPECT_NEAR(Norm(p->p - V{2, 2, 5}), 0.0, 1e-8);
}

TEST(Drag, AxialRotationTurnsASetAboutTheAxis)
{
    Host h;
    auto edge = h.Line({2, 0, 0}, {0, 0, 1});
    auto corner = h.Point({3, 0, 1});
    auto set = h.Set({edge, corner});
    auto axis = h.Line({0, 0, 0}, {0, 0, 1});
    Fix(h, axis);
    ASSERT_EQ(Drag(h, {set, axis}, TurnAboutZ({0, 0, 0}, kPi / 2), ZMR3_DT_AXIAL_ROTATION, true),
              ZMR3_DRAG_OK);
    h.Apply();
    EXPECT_NEAR(Norm(corner->p - V{0, 3, 1}), 0.0, 1e-8);
    EXPECT_NEAR(Norm(Cross(edge->p, V{0, 1, 0})), 0.0, 1e-8);
}

TEST(Drag, GeneralTransformMovesARelativeTransformNode)
{
    Host h;
    const Matrix start = Translation({5, 0, 0});
    auto rt = h.RelativeTransform(start.m);
    Matrix target = TurnAboutZ({1, 1, 0}, 0.3);
    target.m[2][3] = 2.0;
    ASSERT_EQ(Drag(h, {rt}, target, ZMR3_DT_GENERAL, true), ZMR3_DRAG_OK);
    double m[4][4];
    ASSERT_EQ(h.System().transform(rt->node, m), ZMR3_CHANGE_RIGID);
    // The new absolute transform is the drag after the starting placement.
    const double c = std::cos(0.3), s = std::sin(0.3);
    EXPECT_NEAR(m[0][0], c, 1e-11);
    EXPECT_NEAR(m[1][0], s, 1e-11);
    EXPECT_NEAR(m[0][3], c * 5 + target.m[0][3], 1e-8);
    EXPECT_NEAR(m[1][3], s * 5 + target.m[1][3], 1e-8);
    EXPECT_NEAR(m[2][3], 2.0, 1e-8);
}

int RadiusDrag(Host& h, Geometry* g, double radius, bool exact)
{
    g_node* nodes[1] = {g->node};
    double values[1] = {radius};
    ZMR3_drag_transformation kinds[1] = {ZMR3_DT_RADIUS};
    ZMR3_drag_result result = ZMR3_DRAG_BAD_INPUT;
    h.System().undo_evaluation(ZMR3_UNDO_TO_INITIAL);
    h.System().dynamic_evaluate(1, nodes, 0, nullptr, nullptr, values, &result, kinds,
                                ZMR3_DRAG_MODE_MINIMUM_CHANGE,
                                exact ? ZMR3_DRAG_EXACT : ZMR3_DRAG_APPROXIMATE);
    return result;
}

TEST(Drag, RadiusDragLandsExactlyAndTangentGeometryFollows)
{
    Host h;
    auto cylinder = h.Cylinder({0, 0, 2}, {1, 0, 0}, 2.0);
    auto floor = h.Plane({0, 0, 0}, {0, 0, 1});
    Fix(h, floor);
    h.Dim(ZMR3_TANGENT, floor, cylinder);
    ASSERT_EQ(RadiusDrag(h, cylinder, 3.0, true), ZMR3_DRAG_OK);
    h.Apply();
    EXPECT_NEAR(cylinder->r1, 3.0, 1e-8);
    EXPECT_NEAR(cylinder->p[2], 3.0, 1e-8);
}

// Nested round shapes on one axis or centre, a rigid distance 1 between them: the inner one
// follows the outer one's radius, driven by a non-rigid radius or dragged.
struct NestedCase {
    const char* name;
    bool spheres;
    bool drag;  // a radius drag of the outer one, else a non-rigid radius on it
};

class NestedRounds : public ::testing::TestWithParam<NestedCase> {};

TEST_P(NestedRounds, InnerFollowsTheOuterRadius)
{
    const NestedCase& c = GetParam();
    Host h;
    Geometry* outer =
        c.spheres ? h.Sphere({1, 2, 3}, 10.0) : h.Cylinder({1, 2, 3}, {0, 0, 1}, 10.0);
    Geometry* inner = c.spheres ? h.Sphere({1, 2, 3}, 9.0) : h.Cylinder({1, 2, 3}, {0, 0, 1}, 9.0);
    h.Dim(ZMR3_CONCENTRIC, outer, inner);
    h.Dim(ZMR3_DISTANCE, outer, inner, 1.0);
    if (c.drag) {
        ASSERT_EQ(RadiusDrag(h, outer, 12.0, true), ZMR3_DRAG_OK);
    } else {
        h.Radius(ZMR3_RADIUS, outer, 12.0)->rigid = false;
        ASSERT_EQ(h.Solve(), ZMR3_SOLVED);
    }
    h.Apply();
    EXPECT_NEAR(outer->r1, 12.0, 1e-8);
    EXPECT_NEAR(inner->r1, 11.0, 1e-8);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(inner->p[i] - outer->p[i], 0.0, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Drag, NestedRounds,
                         ::testing::Values(NestedCase{"cylinders_radius", false, false},
                                           NestedCase{"spheres_radius", true, false},
                                           NestedCase{"cylinders_drag", false, true},
                                           NestedCase{"spheres_drag", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a concentric bond the radial form still keeps the shapes on one axis: the distance
// holds all round, not only at the nearest point.
TEST(Drag, DistanceBetweenCoaxialCylindersKeepsThemCoaxial)
{
    Host h;
    auto outer = h.Cylinder({0, 0, 0}, {0, 0, 1}, 10.0);
    auto inner = h.Cylinder({0, 0, 0}, {0, 0, 1}, 9.0);
    h.Dim(ZMR3_DISTANCE, outer, inner, 1.0);
    ASSERT_EQ(RadiusDrag(h, outer, 12.0, true), ZMR3_DRAG_OK);
    h.Apply();
    EXPECT_NEAR(inner->r1, 11.0, 1e-8);
    EXPECT_NEAR(Norm(Cross(inner->p - outer->p, outer->d)), 0.0, 1e-8);
}

TEST(Drag, ApproximateRadiusDragAgainstARigidRadiusStays)
{
    Host h;
    auto cylinder = h.Cylinder({0, 0, 2}, {1, 0, 0}, 2.0);
    h.Radius(ZMR3_RADIUS, cylinder, 2.0);
    EXPECT_EQ(RadiusDrag(h, cylinder, 3.0, false), ZMR3_DRAG_OK);
    EXPECT_EQ(h.Changed(cylinder), 0);
    EXPECT_EQ(RadiusDrag(h, cylinder, 3.0, true), ZMR3_DRAG_NOT_REACHED);
}

TEST(Drag, BadInputIsRefused)
{
    Host h;
    auto p = h.Point({0, 0, 0});
    EXPECT_EQ(Drag(h, {}, Translation({1, 0, 0}), ZMR3_DT_TRANSLATION, true), ZMR3_DRAG_BAD_INPUT);
    Matrix sheared = Translation({1, 0, 0});
    sheared.m[0][1] = 0.5;
    EXPECT_EQ(Drag(h, {p}, sheared, ZMR3_DT_GENERAL, true), ZMR3_DRAG_BAD_INPUT);
    h.System().erase(p->node);
    EXPECT_EQ(Drag(h, {p}, Translation({1, 0, 0}), ZMR3_DT_TRANSLATION, true), ZMR3_DRAG_BAD_INPUT);
    EXPECT_EQ(RadiusDrag(h, h.Point({1, 1, 1}), 2.0, true), ZMR3_DRAG_BAD_INPUT);
}

TEST(Drag, ForcedDragResultIsReportedOnceAndMovesNothing)
{
    Host h;
    auto p = h.Point({0, 0, 0});
    tessik_test::ForceDragResult(ZMR3_DRAG_NOT_REACHED);
    EXPECT_EQ(Drag(h, {p}, Translation({1, 0, 0}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_NOT_REACHED);
    EXPECT_EQ(h.Changed(p), 0);
    EXPECT_EQ(Drag(h, {p}, Translation({1, 0, 0}), ZMR3_DT_TRANSLATION, true), ZMR3_DRAG_OK);
    EXPECT_EQ(h.Changed(p), ZMR3_CHANGE_RIGID);
}

}  // namespace

namespace {

TEST(Drag, ApproximateRotationAndGeneralTransformComeAsCloseAsAllowed)
{
    for (ZMR3_drag_transformation kind : {ZMR3_DT_AXIAL_ROTATION, ZMR3_DT_GENERAL}) {
        Host h;
        auto floor = h.Plane({0, 0, 1}, {0, 0, 1});
        Fix(h, floor);
        auto p = h.Point({1, 0, 1});
        h.Dim(ZMR3_COINCIDENT, p, floor);
        auto axis = h.Line({0, 0, 0}, {1, 0, 0});
        Fix(h, axis);
        // A quarter turn about x would take the point to (1, 1, 0); the floor keeps it at z = 1.
        Matrix turn;
        turn.m[1][1] = 0, turn.m[1][2] = 1, turn.m[2][1] = -1, turn.m[2][2] = 0;
        std::vector<Geometry*> nodes = {p};
        if (kind == ZMR3_DT_AXIAL_ROTATION)
            nodes.push_back(axis);
        ASSERT_EQ(Drag(h, nodes, turn, kind, false), ZMR3_DRAG_OK);
        h.Apply();
        EXPECT_NEAR(Norm(p->p - V{1, 1, 1}), 0.0, 1e-8);
        EXPECT_EQ(Drag(h, nodes, turn, kind, true), ZMR3_DRAG_NOT_REACHED);
    }
}

}  // namespace

namespace {

TEST(Drag, PlacedBodyDraggedThroughItsMainSetMovesItsRelativeTransformOnly)
{
    // A body placed once: the centre's frame in a fixed set, the placement's frame and
    // its positioning face in the placement's set, tied through the relative transform.
    Host h;
    const Matrix placement = TurnAboutZ({0, 0, 0}, 0.5);
    Matrix placed = placement;
    placed.m[0][3] = 4.0;
    auto rt = h.RelativeTransform(placed.m);
    auto cx = h.Line({0, 0, 0}, {1, 0, 0});
    auto cy = h.Line({0, 0, 0}, {0, 1, 0});
    Fix(h, h.Set({cx, cy}));
    const double c = std::cos(0.5), s = std::sin(0.5);
    auto ex = h.Line({4, 0, 0}, {c, s, 0});
    auto ey = h.Line({4, 0, 0}, {-s, c, 0});
    auto bodyFace = h.Plane({0, 0, 2}, {0, 0, 1});
    auto placedFace = h.Plane({4, 0, 2}, {0, 0, 1});
    auto main = h.Set({ex, ey, placedFace});
    h.RTConstraint(rt, cx, ex, true);
    h.RTConstraint(rt, cy, ey, true);
    h.RTConstraint(rt, bodyFace, placedFace, true);
    ASSERT_EQ(Drag(h, {main}, Translation({1, 2, 3}), ZMR3_DT_TRANSLATION, true), ZMR3_DRAG_OK);
    double m[4][4];
    ASSERT_EQ(h.System().transform(rt->node, m), ZMR3_CHANGE_RIGID);
    EXPECT_NEAR(m[0][3], 5.0, 1e-8);
    EXPECT_NEAR(m[1][3], 2.0, 1e-8);
    EXPECT_NEAR(m[2][3], 3.0, 1e-8);
    EXPECT_NEAR(m[1][0], s, 1e-11);
    EXPECT_EQ(h.Changed(bodyFace), 0);
    EXPECT_EQ(h.Changed(cx), 0);
    EXPECT_EQ(h.Changed(placedFace), ZMR3_CHANGE_RIGID);
}

}  // namespace

// A plate in miniature: its top parallel to the fixed bottom, every hole upright to the top, two
// holes at a distance. Later drags of a hole, each told that the answers stand, are solved from
// what the first one read; they must answer as drags that read everything anew.
struct HeldPlate {
    Host h;
    Geometry *bottom, *top, *hole, *twin, *other;
    Bond* distance;
    // distanceValue: the distance's value, 6 where the holes stand.
    explicit HeldPlate(double distanceValue = 6.0)
    {
        bottom = h.Plane({0, 0, 0}, {0, 0, 1});
        Fix(h, bottom);
        top = h.Plane({0, 0, 10}, {0, 0, 1});
        h.Dim(ZMR3_PARALLEL, top, bottom);
        hole = h.Cylinder({0, 0, 5}, {0, 0, 1}, 1);
        twin = h.Cylinder({8, 0, 5}, {0, 0, 1}, 1);
        other = h.Cylinder({20, 20, 5}, {0, 0, 1}, 2);
        for (Geometry* g : {hole, twin, other})
            h.Dim(ZMR3_PERPENDICULAR, g, top);
        distance = h.Dim(ZMR3_DISTANCE, hole, twin, distanceValue);  // between the surfaces
    }
    // The transform answered for every geometry, with its statuses and those of the bonds.
    std::vector<double> Answers()
    {
        std::vector<double> out;
        for (const auto& g : h.Geometries()) {
            double m[4][4];
            double first = 0.0;
            const int mask = h.System().transform(g->node, m, &first);
            out.push_back(mask);
            out.push_back(first);
            out.push_back(h.Status(g.get()));
            if (mask & ZMR3_CHANGE_RIGID)
                for (int i = 0; i < 3; ++i)
                    out.push_back(m[i][3]);
        }
        out.push_back(h.Status(distance));
        out.push_back(Problems<g_node>(
            &ZMR3_dimension_system::list_g_nodes, &ZMR3_dimension_system::list_problem_g_nodes,
            [](int status) {
                return status != ZMR3_G_STATUS_SOLVED && status != ZMR3_G_STATUS_FIXED;
            }));
        out.push_back(Problems<d_node>(
            &ZMR3_dimension_system::list_d_nodes, &ZMR3_dimension_system::list_problem_d_nodes,
            [](int status) {
                return status != ZMR3_D_STATUS_SATISFIED && status != ZMR3_D_STATUS_NOT_EVALUATED;
            }));
        return out;
    }
    // How many of the nodes `list` gives have a status that tells a problem; they must be the
    // nodes `problems` lists, in the same order.
    template <class Node, class Problem>
    int Problems(int (ZMR3_dimension_system::*list)(int, Node**, void**),
                 int (ZMR3_dimension_system::*problems)(int, Node**, void**), Problem problem)
    {
        std::vector<Node*> nodes(static_cast<size_t>((h.System().*list)(0, nullptr, nullptr)));
        (h.System().*list)(static_cast<int>(nodes.size()), nodes.data(), nullptr);
        std::vector<Node*> found;
        for (Node* node : nodes)
            if (problem(static_cast<int>(h.System().status(node))))
                found.push_back(node);
        std::vector<Node*> listed(static_cast<size_t>((h.System().*problems)(0, nullptr, nullptr)));
        (h.System().*problems)(static_cast<int>(listed.size()), listed.data(), nullptr);
        EXPECT_EQ(listed, found);
        return static_cast<int>(found.size());
    }
    std::vector<g_node*> Changed()
    {
        std::vector<g_node*> nodes(
            static_cast<size_t>(h.System().list_changed_g_nodes(0, nullptr, nullptr)));
        h.System().list_changed_g_nodes(static_cast<int>(nodes.size()), nodes.data(), nullptr);
        return nodes;
    }
};

TEST(Drag, LaterDragsWithStandingAnswersAnswerAsDragsThatReadAnew)
{
    HeldPlate kept, fresh;
    for (double by : {0.3, 0.31, 0.32, 0.0, 0.5}) {
        for (bool exact : {true, false}) {
            kept.h.System().answers_stand();
            ASSERT_EQ(
                Drag(kept.h, {kept.hole}, Translation({by, 0, 0}), ZMR3_DT_TRANSLATION, exact),
                Drag(fresh.h, {fresh.hole}, Translation({by, 0, 0}), ZMR3_DT_TRANSLATION, exact));
            const std::vector<double> a = kept.Answers(), b = fresh.Answers();
            ASSERT_EQ(a.size(), b.size()) << by;
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-9) << by << " answer " << i;
            // Only the two holes the distance ties move; the list names just those.
            EXPECT_EQ(kept.Changed().size(), by == 0.0 ? 0u : 2u) << by;
        }
    }
    // The other hole dragged, then the first again: each is solved for its own target.
    for (Geometry* g : {kept.other, kept.hole}) {
        kept.h.System().answers_stand();
        ASSERT_EQ(Drag(kept.h, {g}, Translation({0, 1, 0}), ZMR3_DT_TRANSLATION, true),
                  ZMR3_DRAG_OK);
        EXPECT_EQ(kept.Changed().size(), g == kept.other ? 1u : 2u);
    }
}

// A value the model does not meet where the drag starts (set by a value edit whose update
// failed) is met by every step. Later steps still solve only what they reach, the distance's
// holes with the dragged one, and answer as drags that read everything anew.
TEST(Drag, LaterDragsOverAValueNotMetAtTheStartSolveOnlyWhatTheyReach)
{
    for (const bool dragTheTiedHole : {true, false}) {
        SCOPED_TRACE(dragTheTiedHole ? "the distance's hole dragged" : "the other hole dragged");
        HeldPlate kept(6.5), fresh(6.5);
        const auto dragged = [dragTheTiedHole](HeldPlate& plate) {
            return dragTheTiedHole ? plate.hole : plate.other;
        };
        for (double by : {0.3, 0.31, 0.32, 0.0, 0.5}) {
            kept.h.System().answers_stand();
            const int wholeBefore = tessik_test::WholePartsSolvedAgain();
            ASSERT_EQ(
                Drag(kept.h, {dragged(kept)}, Translation({0, by, 0}), ZMR3_DT_TRANSLATION, true),
                ZMR3_DRAG_OK);
            EXPECT_EQ(tessik_test::WholePartsSolvedAgain(), wholeBefore) << by;
            ASSERT_EQ(
                Drag(fresh.h, {dragged(fresh)}, Translation({0, by, 0}), ZMR3_DT_TRANSLATION, true),
                ZMR3_DRAG_OK);
            const std::vector<double> a = kept.Answers(), b = fresh.Answers();
            ASSERT_EQ(a.size(), b.size()) << by;
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-9) << by << " answer " << i;
            EXPECT_EQ(kept.h.Status(kept.distance), ZMR3_D_STATUS_SATISFIED) << by;
            EXPECT_EQ(kept.Changed().size(), fresh.Changed().size()) << by;
            EXPECT_NE(kept.h.Changed(kept.twin), 0) << by;
            if (dragTheTiedHole) {
                EXPECT_EQ(kept.h.Changed(kept.other), 0) << by;
            }
        }
    }
}

// A later drag answers again only what its solve reaches; what it does not reach must still
// answer as a drag that reads anew would: a status forced over one step's answers, a step that
// fails and one that does not, an undo between steps.
TEST(Drag, LaterDragsAnswerAsFreshOnesAfterForcedStatusesFailuresAndUndo)
{
    HeldPlate kept, fresh;
    const auto compare = [&](const std::string& name) {
        const std::vector<double> a = kept.Answers(), b = fresh.Answers();
        ASSERT_EQ(a.size(), b.size()) << name;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9) << name << " answer " << i;
        EXPECT_EQ(kept.Changed().size(), fresh.Changed().size()) << name;
    };
    Matrix tilt;  // a turn about x, which the holes upright to the top cannot follow
    tilt.m[1][1] = tilt.m[2][2] = std::cos(0.1);
    tilt.m[2][1] = std::sin(0.1), tilt.m[1][2] = -std::sin(0.1);
    struct Step {
        const char* name;
        Matrix target;
        bool force;  // a status forced on the other hole and the distance
        int result;
    } steps[] = {
        {"first", Translation({0.3, 0, 0}), false, ZMR3_DRAG_OK},
        {"forced", Translation({0.31, 0, 0}), true, ZMR3_DRAG_OK},
        {"after forced", Translation({0.32, 0, 0}), false, ZMR3_DRAG_OK},
        {"failing", tilt, false, ZMR3_DRAG_NOT_REACHED},
        {"after failing", Translation({0.3, 0, 0}), false, ZMR3_DRAG_OK},
    };
    for (const Step& step : steps) {
        for (HeldPlate* plate : {&kept, &fresh}) {
            // Forced statuses are used up by the evaluation that answers them.
            if (step.force) {
                tessik_test::ForceGNodeStatus(plate->other, ZMR3_G_STATUS_NOT_CONVERGED);
                tessik_test::ForceDNodeStatus(plate->distance, ZMR3_D_STATUS_OVER_DEFINED);
            }
            if (plate == &kept)
                kept.h.System().answers_stand();
            ASSERT_EQ(Drag(plate->h, {plate->hole}, step.target, ZMR3_DT_GENERAL, true),
                      step.result)
                << step.name;
        }
        compare(step.name);
        EXPECT_EQ(kept.h.Status(kept.other),
                  step.force ? ZMR3_G_STATUS_NOT_CONVERGED : ZMR3_G_STATUS_SOLVED)
            << step.name;
        EXPECT_EQ(kept.h.Status(kept.hole),
                  step.result == ZMR3_DRAG_OK ? ZMR3_G_STATUS_SOLVED : ZMR3_G_STATUS_OVER_DEFINED)
            << step.name;
    }
    // Undone, every node answers as unevaluated; the next later drag answers in full again.
    for (HeldPlate* plate : {&kept, &fresh})
        plate->h.System().undo_evaluation(ZMR3_UNDO_TO_INITIAL);
    compare("undone");
    EXPECT_EQ(kept.h.Status(kept.distance), ZMR3_D_STATUS_NOT_EVALUATED);
    EXPECT_TRUE(kept.Changed().empty());
    kept.h.System().answers_stand();
    for (HeldPlate* plate : {&kept, &fresh})
        ASSERT_EQ(Drag(plate->h, {plate->hole}, Translation({0.33, 0, 0}), ZMR3_DT_GENERAL, true),
                  ZMR3_DRAG_OK);
    compare("after undo");
    EXPECT_EQ(kept.Changed().size(), 2u);
}

TEST(Drag, ANewNodeVoidsTheStandingAnswers)
{
    HeldPlate plate;
    ASSERT_EQ(Drag(plate.h, {plate.hole}, Translation({0.3, 0, 0}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_OK);
    // A dimension added since ties the other hole to the first: the word that the answers
    // stand no longer holds, and the drag must read the new node.
    plate.h.Dim(ZMR3_DISTANCE, plate.hole, plate.other, std::sqrt(800.0) - 3.0);
    plate.h.System().answers_stand();
    ASSERT_EQ(Drag(plate.h, {plate.hole}, Translation({0.3, 0, 0}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_OK);
    EXPECT_NE(plate.h.Changed(plate.other), 0);
}

// A drag's later steps solve again only the components they reach. What the first step's solve
// left for the others is kept for the drag and for the next drag read anew, which solves the
// same components: it is neither let go nor made again, and a long drag holds no more.
TEST(Drag, LaterDragsKeepTheMemoryOfTheComponentsTheyDoNotReach)
{
    HeldPlate plate;
    // A pair of faces apart from the plate: a component the hole's drag does not reach.
    plate.h.Dim(ZMR3_PARALLEL, plate.h.Plane({50, 0, 0}, {1, 0, 0}),
                plate.h.Plane({60, 0, 0}, {1, 0, 0}));
    const int before = tessik_test::LiveComponentMemories();
    ASSERT_EQ(Drag(plate.h, {plate.hole}, Translation({0.3, 0, 0}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_OK);
    const int afterFirst = tessik_test::LiveComponentMemories();
    ASSERT_EQ(afterFirst - before, 2);  // the plate's component and the pair's
    int steady = -1;
    for (int step = 1; step <= 6; ++step) {
        plate.h.System().answers_stand();
        ASSERT_EQ(Drag(plate.h, {plate.hole}, Translation({0.3 + 0.01 * step, 0, 0}),
                       ZMR3_DT_TRANSLATION, true),
                  ZMR3_DRAG_OK);
        const int live = tessik_test::LiveComponentMemories();
        EXPECT_GE(live, afterFirst) << step;
        if (steady < 0)
            steady = live;
        EXPECT_EQ(live, steady) << step;
    }
    ASSERT_EQ(Drag(plate.h, {plate.hole}, Translation({0.2, 0, 0}), ZMR3_DT_TRANSLATION, true),
              ZMR3_DRAG_OK);
    EXPECT_EQ(tessik_test::LiveComponentMemories(), steady);
}

// A plane may be told by any point of it, and parts designed elsewhere often tell their faces by
// points far along them. A block's faces held to one another (opposite ones parallel, the walls
// upright to the fixed bottom) take a drag of the top alike however far along each face its
// point lies and at a thousandth, one and a thousand times the size; with the walls in one set
// as well as each face alone.
TEST(Drag, PlanesToldThroughFarPointsTakeADragAsTheSamePlanesAtAnySize)
{
    for (double size : {1e-3, 1.0, 1e3})
        for (double far : {0.0, 1e5})
            for (bool walledSet : {false, true}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", points " + std::to_string(far) +
                             " sizes away" + (walledSet ? ", walls in a set" : ""));
                Host h;
                const double side = 10 * size;
                const auto face = [&](V centre, V normal) {
                    const V along = Unit(Cross(normal, Unit(V{1, 2, 3})));
                    return h.Plane(centre + (far * side) * along, normal);
                };
                const double half = side / 2;
                Geometry* bottom = face({half, half, 0}, {0, 0, -1});
                Geometry* top = face({half, half, side}, {0, 0, 1});
                Geometry* walls[4] = {
                    face({0, half, half}, {-1, 0, 0}), face({side, half, half}, {1, 0, 0}),
                    face({half, 0, half}, {0, -1, 0}), face({half, side, half}, {0, 1, 0})};
                Fix(h, bottom);
                h.Dim(ZMR3_PARALLEL, bottom, top);
                h.Dim(ZMR3_PARALLEL, walls[0], walls[1]);
                h.Dim(ZMR3_PARALLEL, walls[2], walls[3]);
                for (Geometry* wall : walls) {
                    h.Dim(ZMR3_PERPENDICULAR, bottom, wall);
                    h.Dim(ZMR3_PERPENDICULAR, top, wall);
                }
                if (walledSet)
                    h.Set({walls[0], walls[1], walls[2], walls[3]});
                const V before = top->p;
                double offsets[4];
                for (int i = 0; i < 4; ++i)
                    offsets[i] = Dot(walls[i]->p, walls[i]->d);
                ASSERT_EQ(
                    Drag(h, {top}, Translation({0, 0, 0.01 * side}), ZMR3_DT_TRANSLATION, true),
                    ZMR3_DRAG_OK);
                h.Apply();
                EXPECT_NEAR(Dot(top->p - before, {0, 0, 1}), 0.01 * side, 1e-9 * side);
                EXPECT_NEAR(Angle(top->d, {0, 0, 1}), 0.0, 1e-9);
                // Nothing asks the walls to move.
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(Dot(walls[i]->p, walls[i]->d), offsets[i], 1e-9 * side);
            }
}
