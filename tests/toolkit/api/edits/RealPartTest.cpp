// The real parts held as the benchmarks hold them: every face named and referenced, every
// relation made, at one cell and at a grid with a row left unfilled, for either recipe; and what a
// drag and a value edit do to it: their statuses and which faces the solution moves, and how far;
// and what a drag's later steps solve after a value edit.
#include "HeldRealPart.h"

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/model/QelRelationApi.h"

#include <tessik_test.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

class RealPartTest : public ApiTest {
protected:
    ResultType m_result = ResultTypeOk;
};

TEST_F(RealPartTest, EveryFaceIsReferencedAndHeld)
{
    // Machined, per cell 6 radii, 4 upright holes, 4 parallel floors, 2 concentrics, 3 parallel
    // walls and 2 distances; dense, 9 radii, 2 upright holes, 3 parallel floors, 1 concentric, 4
    // parallel walls and 1 distance. Either has a coplanar pair for each cell with one above it.
    struct Case {
        RealPartRecipe recipe;
        int facesPerCell, relationsPerCell;
    };
    for (const Case& c :
         {Case{RealPartRecipe::Machined, 19, 21}, Case{RealPartRecipe::Dense, 23, 20}})
        for (int cells : {1, 5}) {
            SCOPED_TRACE(std::to_string(c.facesPerCell) + " faces a cell, " +
                         std::to_string(cells) + " cells");
            const int tag = NewInteraction();
            HeldRealPart part(tag, cells, c.recipe);
            EXPECT_TRUE(part.Complete());
            EXPECT_EQ(part.faceCount, 10 + c.facesPerCell * cells);
            const int above = cells > 3 ? cells - 3 : 0;
            const int relations = 2 + c.relationsPerCell * cells + 2 * above;
            EXPECT_EQ(static_cast<int>(part.relations.size()), relations);
            EXPECT_EQ(GetRelationCount(tag, nullptr), relations);
        }
}

// Where a face lies: a plane by its offset along its normal, a cylinder or torus by its axis's
// point in the plane z = 0 and its radius.
std::vector<double> Placement(int face)
{
    Position location, axis;
    double radius = 0.0;
    const int kind =
        GetStandardGeometry(face, nullptr, nullptr, &location, &axis, &radius, nullptr, nullptr);
    if (kind == KernelClassPlane)
        return {location.x * axis.x + location.y * axis.y + location.z * axis.z};
    const double t = std::fabs(axis.z) > 1e-9 ? -location.z / axis.z : 0.0;
    return {location.x + t * axis.x, location.y + t * axis.y, radius};
}

// Every named face of the part that an edit moved, by cell and role, with how far.
class Placements {
public:
    explicit Placements(const HeldRealPart& part) : m_part(part)
    {
        for (size_t k = 0; k < part.cell.size(); ++k)
            for (const auto& role : Roles(part.cell[k]))
                m_before.push_back(Placement(role.second));
        m_before.push_back(Placement(part.top));
    }
    std::vector<std::string> Moved() const
    {
        std::vector<std::string> moved;
        size_t i = 0;
        const auto compare = [&](const std::string& name, int face) {
            const std::vector<double> now = Placement(face), was = m_before[i++];
            std::string change;
            for (size_t c = 0; c < now.size(); ++c)
                if (std::fabs(now[c] - was[c]) > 1e-4) {
                    char text[48];
                    std::snprintf(text, sizeof(text), " %c%+.3f",
                                  "dxyr"[now.size() == 1 ? 0 : c + 1], now[c] - was[c]);
                    change += text;
                }
            if (!change.empty())
                moved.push_back(name + change);
        };
        for (size_t k = 0; k < m_part.cell.size(); ++k)
            for (const auto& role : Roles(m_part.cell[k]))
                compare(std::to_string(k) + " " + role.first, role.second);
        compare("top", m_part.top);
        return moved;
    }

private:
    static std::vector<std::pair<std::string, int>> Roles(const RealPartCell& c)
    {
        return {{"boss side", c.bossSide},
                {"boss blend", c.bossBlend},
                {"boss top", c.bossTop},
                {"boss hole", c.bossHole},
                {"counterbore", c.counterbore},
                {"counterbore floor", c.counterboreFloor},
                {"counterbored hole", c.counterboredHole},
                {"through hole 0", c.throughHoles[0]},
                {"through hole 1", c.throughHoles[1]},
                {"pocket floor", c.pocketFloor},
                {"pocket wall -x", c.pocketWalls[0]},
                {"pocket wall +x", c.pocketWalls[1]},
                {"pocket wall -y", c.pocketWalls[2]},
                {"pocket wall +y", c.pocketWalls[3]},
                {"rib top", c.ribTop},
                {"rib side -x", c.ribSides[0]},
                {"rib side +x", c.ribSides[1]},
                {"rib side -y", c.ribSides[2]},
                {"rib side +y", c.ribSides[3]}};
    }
    const HeldRealPart& m_part;
    std::vector<std::vector<double>> m_before;
};

struct EditCase {
    const char* name;
    UpdateStatus status;
    std::vector<std::string> moved;
};

// A drag of a through hole, of a boss and of the plate's top, and a value edit of the distance
// between two through holes, on a part of five cells: each edit's status and the faces it
// moves, as the whole-body shell search gave them.
TEST_F(RealPartTest, EditsGiveTheStatusesAndSolutionsOfTheShellSearch)
{
    // The hole's neighbour follows at its distance; the boss moves with its blend and its hole,
    // and the counterbored hole beside it keeps its axis 20 from the boss's (the boss moves square
    // to the line between them, so the hole closes in by 0.002); the top rises alone; the
    // distance's value (between the holes' surfaces, 5) grows to 8.5 by both holes moving apart.
    const std::vector<EditCase> cases = {
        {"hole", UpdateApplied, {"2 through hole 0 x+0.300", "2 through hole 1 x+0.300"}},
        {"boss",
         UpdateApplied,
         {"2 boss side y+0.300", "2 boss blend y+0.300", "2 boss hole y+0.300",
          "2 counterbore x-0.002", "2 counterbored hole x-0.002"}},
        {"top", UpdateApplied, {"top d+0.300"}},
        {"value", UpdateApplied, {"2 through hole 0 x-1.750", "2 through hole 1 x+1.750"}},
    };
    for (const EditCase& edit : cases) {
        const int tag = NewInteraction();
        HeldRealPart part(tag, 5);
        ASSERT_TRUE(part.Complete());
        const RealPartCell& mid = part.cell[2];
        Placements placements(part);
        UpdateStatus status = UpdateUnknown;
        const std::string name = edit.name;
        if (name == "value") {
            DragRelationValueStart(tag, part.holeDistances[2], &m_result);
            status = DragRelationValue(tag, 8.5, &m_result);
        } else {
            std::vector<int> faces = {part.top};
            Position at, axis;
            double along[3] = {0, 0, 1};
            GetStandardGeometry(mid.throughHoles[0], nullptr, nullptr, &at, &axis, nullptr, nullptr,
                                nullptr);
            if (name == "hole") {
                faces = {mid.throughHoles[0]};
                along[0] = 1, along[2] = 0;
            } else if (name == "boss") {
                faces = {mid.bossSide, mid.bossBlend, mid.bossTop, mid.bossHole};
                GetStandardGeometry(mid.bossSide, nullptr, nullptr, &at, &axis, nullptr, nullptr,
                                    nullptr);
                along[1] = 1, along[2] = 0;
            }
            for (int face : faces)
                AddSelection(tag, part.Ref(face), &m_result);
            double start[3] = {at.x, at.y, 5},
                   to[3] = {at.x + 0.3 * along[0], at.y + 0.3 * along[1], 5 + 0.3 * along[2]};
            DragLinearStart(tag, start, along, start, &m_result);
            status = DragLinearStep(tag, to, &m_result);
        }
        const std::vector<std::string> moved = placements.Moved();
        EXPECT_EQ(status, edit.status) << name;
        EXPECT_EQ(moved, edit.moved) << name;
        DestroyAllInteractions();
    }
}

// After a value edit, or after a value the model never took (set by the application alone, as a
// value edit whose update failed leaves it), a hole's later drag steps solve only what they reach,
// never the whole part, and move the faces a drag made afresh to each position moves.
TEST_F(RealPartTest, LaterStepsAfterAValueEditSolveOnlyWhatTheyReach)
{
    enum Before { ValueEdit, ValueSet };
    const struct {
        const char* name;
        Before before;
    } cases[] = {{"value edit", ValueEdit}, {"value set", ValueSet}};
    const std::vector<double> steps = {0.3, 0.31, 0.32, 0.28};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One interaction drags through every step; each of the others starts a drag of its
        // own at one step, which solves the whole part afresh.
        std::vector<std::vector<std::string>> later, fresh;
        for (size_t run = 0; run <= steps.size(); ++run) {
            const int tag = NewInteraction();
            HeldRealPart part(tag, 5);
            ASSERT_TRUE(part.Complete());
            const int distance = part.holeDistances[2];
            if (c.before == ValueSet) {
                RelationSetValue(tag, distance, 5.5, &m_result);
                ASSERT_EQ(m_result, ResultTypeOk);
            } else {
                DragRelationValueStart(tag, distance, &m_result);
                ASSERT_EQ(DragRelationValue(tag, 8.5, &m_result), UpdateApplied);
                DragRelationValueEnd(tag, &m_result);
            }
            const int hole = part.cell[2].throughHoles[0];
            Placements placements(part);
            Position at, axis;
            GetStandardGeometry(hole, nullptr, nullptr, &at, &axis, nullptr, nullptr, nullptr);
            AddSelection(tag, part.Ref(hole), &m_result);
            double start[3] = {at.x, at.y, 5}, along[3] = {1, 0, 0};
            DragLinearStart(tag, start, along, start, &m_result);
            for (size_t i = 0; i < steps.size(); ++i) {
                if (run < steps.size() && i != run)
                    continue;
                double to[3] = {at.x + steps[i], at.y, 5};
                const int wholeBefore = tessik_test::WholePartsSolvedAgain();
                EXPECT_EQ(DragLinearStep(tag, to, &m_result), UpdateApplied) << steps[i];
                if (run < steps.size()) {
                    fresh.push_back(placements.Moved());
                    continue;
                }
                later.push_back(placements.Moved());
                if (i > 0) {
                    EXPECT_EQ(tessik_test::WholePartsSolvedAgain(), wholeBefore) << steps[i];
                }
            }
            DragLinearEnd(tag, &m_result);
            DestroyAllInteractions();
        }
        EXPECT_EQ(later, fresh);
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
