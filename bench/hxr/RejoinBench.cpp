// Rejoining 25, 50, 100 and 200 lumps into one body: blended blocks 10 on a side laid in a
// square grid, each touching its neighbours along whole faces, each given as a body of its own.
// The processor time of the engine's rejoin (its overlap check, history and result) at each
// size and the fitted exponent are printed: the rejoin should grow with the lumps and their
// neighbours, not with every pair of lumps.
#include "engine/BodyLumps.h"
#include "fixtures/EngineFixtures.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include "BenchTiming.h"

namespace {

using namespace hxr::engine;

const std::vector<int> kLumps = {25, 50, 100, 200};

std::vector<TopoDS_Shape> GridOfLumps(int count)
{
    const TopoDS_Shape cell = fixtures::BlendedBlock(2.0);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<TopoDS_Shape> lumps;
    for (int k = 0; k < count; ++k) {
        gp_Trsf move;
        move.SetTranslation(gp_Vec(10.0 * (k % columns), 10.0 * (k / columns), 0.0));
        lumps.push_back(BRepBuilderAPI_Transform(cell, move, true).Shape());
    }
    return lumps;
}

void RejoinLumps(benchmark::State& state)
{
    for (auto _ : state) {
        int failed = 0;
        SecondsBySize(state, "rejoin of touching lumps", kLumps, [&](int count) {
            const std::vector<TopoDS_Shape> lumps = GridOfLumps(count);
            const double start = ThreadSeconds();
            const Result result = RejoinBodies(lumps);
            const double seconds = ThreadSeconds() - start;
            failed += !result.ok;
            return seconds;
        });
        std::printf("lumps not rejoined: %d\n", failed);
        state.counters["failed"] = failed;
    }
}
BENCHMARK(RejoinLumps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
