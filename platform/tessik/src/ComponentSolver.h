// Gauss-Newton with minimum weighted-norm steps for one connected component.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <functional>
#include <memory>
#include <vector>

namespace tessik {

// One group of residual components, evaluated from the whole unknown vector.
struct EquationBlock {
    bool soft = false;      // met as closely as the hard blocks allow
    std::vector<int> dofs;  // indices (into the unknown vector) it depends on
    std::function<void(std::vector<double>&, std::vector<char>&)>
        evaluate;  // values, angular flags
};

class StartState;

struct ComponentProblem {
    std::vector<int> dofs;              // the unknowns of the component
    std::vector<double> steps;          // finite-difference step per unknown (same order)
    Eigen::SparseMatrix<double> scale;  // x = scale * z; z is measured by the plain norm
    std::vector<const EquationBlock*> blocks;
    double lengthTolerance = 1e-10;
    double angleTolerance = 1e-12;
    // What each block is judged by once the solve ends (ComponentOutcome::blockMet); zero
    // judges by the solve's own tolerances.
    double judgedLength = 0.0;
    double judgedAngle = 0.0;
    int maxIterations = 60;
    // Room for each unknown's column in the component, one entry per unknown of the whole
    // vector, every entry -1; the solve fills the component's entries and sets them back to -1
    // before it returns. Shared by the components of one evaluation, so that none of them
    // costs the size of the whole vector; without it the solve uses room of its own.
    std::vector<int>* columns = nullptr;
    // Kept by whoever keeps the blocks, beside this problem: its first keptBlocks blocks stay the
    // same, reading nothing but the unknowns, for as long as it lives. A solve that starts where
    // the last one started takes their values and slopes from there. Null: all are taken anew.
    StartState* start = nullptr;
    size_t keptBlocks = 0;
};

struct ComponentOutcome {
    bool metAtStart = false;  // every block held before any step: nothing moved
    bool hardMet = false;
    bool softMet = false;
    bool stalled = false;  // stopped at a least-squares minimum
    int iterations = 0;
    std::vector<bool> blockMet;  // per block, after the solve, by the judged tolerances
};

// What a component's solve keeps for the next solve of the same component: its buffers, and
// the analysis of its Jacobian's pattern while the pattern stays. It changes no result.
class ComponentMemory {
public:
    ComponentMemory();
    ~ComponentMemory();
    ComponentMemory(const ComponentMemory&) = delete;
    ComponentMemory& operator=(const ComponentMemory&) = delete;

    struct Parts;

private:
    friend ComponentOutcome SolveComponent(const ComponentProblem&, Eigen::VectorXd&,
                                           ComponentMemory&);
    std::unique_ptr<Parts> m_parts;
};

// What a problem's leading blocks give where a solve of it last started: their values and their
// slopes. A drag's later steps start every solve of the same blocks from the same point and differ
// only in the targets that follow those blocks: what the blocks gave there stands, bit for bit,
// for as long as they do. It changes no result.
class StartState {
public:
    StartState();
    ~StartState();
    StartState(StartState&&) noexcept;
    StartState& operator=(StartState&&) noexcept;

    struct Parts;

private:
    friend ComponentOutcome SolveComponent(const ComponentProblem&, Eigen::VectorXd&,
                                           ComponentMemory&);
    std::unique_ptr<Parts> m_parts;
};

// Solves in place on x (only the component's unknowns change), with what the last solve of the
// same component left in memory.
ComponentOutcome SolveComponent(const ComponentProblem& problem, Eigen::VectorXd& x,
                                ComponentMemory& memory);

// Room a block's residuals are evaluated into; kept by the caller from block to block so that
// judging many blocks allocates once rather than twice a block.
struct BlockValues {
    std::vector<double> values;
    std::vector<char> angular;
};

// Whether a block's components are within the tolerances.
bool BlockMet(const EquationBlock& block, double lengthTolerance, double angleTolerance,
              BlockValues& room);

}  // namespace tessik
