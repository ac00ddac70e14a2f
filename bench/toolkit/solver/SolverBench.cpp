// What the Solver costs over the solver layer: N blocks placed in a row, each block's right face
// held at a distance from its neighbour's left face, built and solved through the Solver from
// the kernel bodies, and the same planes and distances built and solved directly in the layer.
// The ratio of the two is the toolkit's overhead; the complexity fits show how each grows with N,
// and the comparison run prints the ratio at 100, 300, 1,000, 3,000 and 10,000 blocks with each
// side's exponent.
#include "TestHost.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "solver/Solver.h"

#include <brennik.h>
#include <brennik_build.h>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

constexpr double kPitch = 20.0;  // blocks 10 wide, 10 apart
constexpr double kGap = 10.5;    // every gap must open by half a unit

struct Row {
    Row(int n)
    {
        BQ_SESSION_start(nullptr);
        interaction = new QEL::Interaction(QEL::CreateTypeLive);
        for (int i = 0; i < n; ++i) {
            const int block = brennik::build::Block(10, 20, 30);
            double matrix[4][4] = {{1, 0, 0, kPitch * i}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            instances.push_back(QEL::Instance::Create(interaction, block, matrix));
            left.push_back(Face(block, -1.0));
            right.push_back(Face(block, 1.0));
        }
    }
    ~Row()
    {
        interaction->Destroy();
        BQ_SESSION_stop();
    }
    static int Face(int block, double nx)
    {
        int count = 0;
        int* faces = nullptr;
        BQ_BODY_ask_faces(block, &count, &faces);
        int found = 0;
        for (int i = 0; i < count && !found; ++i) {
            QEL::Position point;
            Dir normal;
            QEL::EvaluateFaceMidpoint(faces[i], &point, &normal);
            if (std::abs(normal.x - nx) < 1e-9)
                found = faces[i];
        }
        BQ_MEMORY_free(faces);
        return found;
    }

    QEL::Interaction* interaction;
    std::vector<QEL::Instance*> instances;
    std::vector<int> left, right;
};

// One build and solve of the row through the Solver; true when it solved.
bool SolveThroughTheSolver(const Row& row, int n)
{
    {
        QEL::Solver solver;
        QEL::Geometry* first = solver.GetOrMakeGeometry({row.left[0], row.instances[0]});
        first->AddToZMR();
        first->Fix(true);
        for (int i = 0; i + 1 < n; ++i) {
            QEL::Geometry* a = solver.GetOrMakeGeometry(
                {row.right[static_cast<size_t>(i)], row.instances[static_cast<size_t>(i)]});
            QEL::Geometry* b = solver.GetOrMakeGeometry(
                {row.left[static_cast<size_t>(i + 1)], row.instances[static_cast<size_t>(i + 1)]});
            solver.AddBond(QEL::TypedBond::CreateBinary(&solver, ZMR3_DISTANCE, a, b, kGap));
            // Each block keeps its width.
            solver.AddBond(QEL::TypedBond::CreateBinary(
                &solver, ZMR3_DISTANCE,
                solver.GetOrMakeGeometry(
                    {row.left[static_cast<size_t>(i)], row.instances[static_cast<size_t>(i)]}),
                a, 10.0));
        }
        return solver.SolveSystem() == QEL::SolveStatusSolved;
    }
}

// The same planes and distances built and solved directly in the layer.
bool SolveDirectlyInTheLayer(int n)
{
    using namespace tessik_host;
    {
        Host h;
        std::vector<Geometry*> left, right;
        for (int i = 0; i < n; ++i) {
            left.push_back(h.Plane({kPitch * i, 10, 15}, {-1, 0, 0}));
            right.push_back(h.Plane({kPitch * i + 10, 10, 15}, {1, 0, 0}));
        }
        h.System().fix(left[0]->node);
        for (int i = 0; i + 1 < n; ++i) {
            h.Dim(ZMR3_DISTANCE, right[static_cast<size_t>(i)], left[static_cast<size_t>(i + 1)],
                  kGap);
            h.Dim(ZMR3_DISTANCE, left[static_cast<size_t>(i)], right[static_cast<size_t>(i)], 10.0);
        }
        return h.Solve() == ZMR3_SOLVED;
    }
}

void ThroughTheSolver(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Row row(n);
    // Every step's status is counted rather than passed through the optimiser barrier, which
    // may keep a stale copy of a small value it is given.
    int steps = 0, solved = 0;
    for (auto _ : state) {
        solved += SolveThroughTheSolver(row, n);
        ++steps;
    }
    state.counters["solved"] = steps > 0 && solved == steps;
    state.SetComplexityN(n);
}

void DirectlyInTheLayer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int steps = 0, solved = 0;
    for (auto _ : state) {
        solved += SolveDirectlyInTheLayer(n);
        ++steps;
    }
    state.counters["solved"] = steps > 0 && solved == steps;
    state.SetComplexityN(n);
}

struct Medians {
    double solver = 0, layer = 0;
    double solverFaults = 0, layerFaults = 0;  // page faults of one solve
    bool solved = true;
};

// Both sides on one row, interleaved so that they share the machine's load, timed by the
// processor time of the measuring thread. Each side goes first in every other round: the side
// that follows the other's teardown meets a heap it has just given back, and pays the pages
// again, which would tilt the ratio towards whichever side always came second.
Medians Measure(int n, int rounds)
{
    Row row(n);
    std::vector<double> solver, layer, solverFaults, layerFaults;
    Medians m;
    auto throughTheSolver = [&] {
        const long faults = ThreadPageFaults();
        const double start = ThreadSeconds();
        m.solved = SolveThroughTheSolver(row, n) && m.solved;
        solver.push_back(ThreadSeconds() - start);
        solverFaults.push_back(static_cast<double>(ThreadPageFaults() - faults));
    };
    auto directlyInTheLayer = [&] {
        const long faults = ThreadPageFaults();
        const double start = ThreadSeconds();
        m.solved = SolveDirectlyInTheLayer(n) && m.solved;
        layer.push_back(ThreadSeconds() - start);
        layerFaults.push_back(static_cast<double>(ThreadPageFaults() - faults));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            throughTheSolver();
            directlyInTheLayer();
        } else {
            directlyInTheLayer();
            throughTheSolver();
        }
    }
    m.solver = Median(solver);
    m.layer = Median(layer);
    m.solverFaults = Median(solverFaults);
    m.layerFaults = Median(layerFaults);
    return m;
}

// The Solver's cost over the layer's at 100, 300, 1,000, 3,000 and 10,000 blocks, and how each
// side grows from the smallest to the largest: log(t10000 / t100) / log 100.
void SolverAgainstLayer(benchmark::State& state)
{
    // Many rounds where a solve is short, so that the medians hold on a loaded machine, and at
    // least nine where it is long: with five, one round slowed by the machine's load moved the
    // ratio at 10,000 blocks by a tenth.
    const int sizes[] = {100, 300, 1000, 3000, 10000};
    const int rounds[] = {101, 41, 21, 15, 9};
    std::vector<Medians> medians;
    for (auto _ : state) {
        medians.clear();
        for (size_t i = 0; i < 5; ++i)
            medians.push_back(Measure(sizes[i], rounds[i]));
    }
    for (size_t i = 0; i < medians.size(); ++i) {
        if (!medians[i].solved)
            state.SkipWithError("a solve failed");
        const std::string n = std::to_string(sizes[i]);
        state.counters["solver_ms_" + n] = medians[i].solver * 1e3;
        state.counters["layer_ms_" + n] = medians[i].layer * 1e3;
        state.counters["ratio_" + n] = medians[i].solver / medians[i].layer;
        // Pages the heap gave back and each side took again: the larger part of the gap.
        state.counters["solver_faults_" + n] = medians[i].solverFaults;
        state.counters["layer_faults_" + n] = medians[i].layerFaults;
    }
    state.counters["solver_exponent"] =
        std::log(medians.back().solver / medians.front().solver) / std::log(100.0);
    state.counters["layer_exponent"] =
        std::log(medians.back().layer / medians.front().layer) / std::log(100.0);
}

BENCHMARK(ThroughTheSolver)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(DirectlyInTheLayer)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(SolverAgainstLayer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
