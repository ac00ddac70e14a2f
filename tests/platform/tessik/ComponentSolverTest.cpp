// One component's solve with what its leading blocks gave where it last started: taken from there
// only where the solve starts at the very same values of what those blocks read, and then giving
// the solve that takes every value and slope anew, bit for bit. Likewise the factorisation a
// large component's last step left: used again only for the very same Jacobian and scale.
#include "ComponentSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using tessik::ComponentMemory;
using tessik::ComponentProblem;
using tessik::EquationBlock;
using tessik::StartState;

// A chain of unknowns, each link bent by a term that also reads one unknown outside the problem
// (as a bond reads a unit whose turns are held) with the weight `curve`, its first unknown dragged
// to a target. Straight links (no weight) are solved in one step, as a drag's later steps are.
struct Chain {
    Chain(int length, double curve)
        : x(Eigen::VectorXd::Zero(length + 1)), outside(length), curve(curve)
    {
        for (int i = 0; i + 1 < length; ++i) {
            auto link = std::make_unique<EquationBlock>();
            link->dofs = {i, i + 1, outside};
            link->evaluate = [this, i](std::vector<double>& v, std::vector<char>& a) {
                v.push_back(x[i + 1] - x[i] - this->curve * std::sin(x[i] - x[i + 1] + x[outside]));
                a.push_back(0);
            };
            links.push_back(std::move(link));
        }
        drag.dofs = {0};
        drag.evaluate = [this](std::vector<double>& v, std::vector<char>& a) {
            v.push_back(x[0] - target);
            a.push_back(0);
        };
        std::vector<Eigen::Triplet<double>> unit;
        for (int i = 0; i < length; ++i) {
            problem.dofs.push_back(i);
            problem.steps.push_back(1e-7);
            unit.emplace_back(i, i, 1.0);
        }
        problem.scale.resize(length, length);
        problem.scale.setFromTriplets(unit.begin(), unit.end());
    }

    // Solves from start (the outside unknown at `bend`, every unknown scaled by `scale`) for the
    // target, the first `lead` links leading and keeping what they give at the start in `kept`,
    // or none, and what the solve leaves for the next in `memory`, or none; where it ends.
    Eigen::VectorXd Solve(const Eigen::VectorXd& start, double bend, double scale, double to,
                          size_t lead, StartState* kept, ComponentMemory* memory)
    {
        std::fill(problem.scale.valuePtr(), problem.scale.valuePtr() + problem.scale.nonZeros(),
                  scale);
        x = start;
        x[outside] = bend;
        target = to;
        problem.blocks.clear();
        for (size_t i = 0; i < lead; ++i)
            problem.blocks.push_back(links[i].get());
        problem.blocks.push_back(&drag);
        for (size_t i = lead; i < links.size(); ++i)
            problem.blocks.push_back(links[i].get());
        problem.keptBlocks = lead;
        problem.start = kept;
        ComponentMemory none;
        const tessik::ComponentOutcome out =
            tessik::SolveComponent(problem, x, memory ? *memory : none);
        EXPECT_TRUE(out.hardMet);
        return x;
    }

    Eigen::VectorXd x;
    int outside;
    double curve;
    double target = 0.0;
    std::vector<std::unique_ptr<EquationBlock>> links;
    EquationBlock drag;
    ComponentProblem problem;
};

// Every solve of a drag's steps, in turn with the same kept start and memory, against the same
// solve with neither: a change of the start, of the unknown read outside the problem, of the
// scale or of how many blocks lead must each take the values, slopes and factors anew.
TEST(ComponentSolve, AKeptStartGivesTheSolveThatTakesAllAnew)
{
    struct Step {
        const char* name;
        double rise;  // the start of unknown i is i times this
        double bend;  // the unknown read outside the problem
        double scale;
        double target;
        int lessKept;  // links left out of the kept ones
    };
    const Step steps[] = {
        {"first", 0.0, 0.2, 1.0, 0.5, 0},           {"later", 0.0, 0.2, 1.0, 0.7, 0},
        {"later again", 0.0, 0.2, 1.0, 0.9, 0},     {"same target", 0.0, 0.2, 1.0, 0.9, 0},
        {"other scale", 0.0, 0.2, 2.0, 0.9, 0},     {"other start", 0.01, 0.2, 2.0, 0.9, 0},
        {"other outside", 0.01, 0.25, 2.0, 0.9, 0}, {"fewer kept", 0.01, 0.25, 2.0, 0.9, 1},
    };
    // Dense and sparse steps, of bent and straight chains.
    for (auto [length, curve] : {std::pair(20, 0.3), std::pair(200, 0.3), std::pair(200, 0.0)}) {
        Chain kept(length, curve), fresh(length, curve);
        StartState atStart;
        ComponentMemory memory;
        for (const Step& step : steps) {
            const Eigen::VectorXd from =
                Eigen::VectorXd::LinSpaced(length + 1, 0.0, step.rise * length);
            const size_t lead = kept.links.size() - static_cast<size_t>(step.lessKept);
            const Eigen::VectorXd a =
                kept.Solve(from, step.bend, step.scale, step.target, lead, &atStart, &memory);
            const Eigen::VectorXd b =
                fresh.Solve(from, step.bend, step.scale, step.target, lead, nullptr, nullptr);
            for (int i = 0; i < length; ++i)
                ASSERT_EQ(a[i], b[i])
                    << length << " " << curve << " " << step.name << " unknown " << i;
        }
    }
}

}  // namespace
