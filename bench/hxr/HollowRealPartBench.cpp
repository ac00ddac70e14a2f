// Hollowing a real part (a plate of cells with bosses, holes, pockets and ribs; about 200, 800,
// 2,000 and 3,200 faces) with a wall of 0.5, whole, local to the walls of the middle cell's
// pocket and open at the plate's bottom, at the add-on's engine: all sizes in one run, the
// processor time per size and its fitted exponent printed, and whether every hollow was made.
#include "engine/BodyHollow.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"

#include <benchmark/benchmark.h>
#include <TopExp_Explorer.hxx>

#include <cstdio>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

using namespace hxr::engine;

void HollowRealPartGrowth(benchmark::State& state)
{
    std::vector<int> cells = {10, 42, 105, 168};
    cells.resize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<double> whole, local, open;
        bool ok = true;
        for (int count : cells) {
            const TopoDS_Shape part = brennik::shapes::RealPart(count);
            int faceCount = 0;
            for (TopExp_Explorer it(part, TopAbs_FACE); it.More(); it.Next())
                ++faceCount;
            faces.push_back(faceCount);
            HollowOptions options;
            options.inward = 0.5;
            double start = ThreadMilliseconds();
            Result result = HollowBody(part, options);
            whole.push_back(ThreadMilliseconds() - start);
            ok = ok && result.ok;
            std::printf("%d faces: whole %.0f ms%s;", faceCount, whole.back(),
                        result.ok ? "" : " FAILED");
            options.localType = LocalFaces::Add;
            options.localFaces = fixtures::RealPartPocketWalls(part, count);
            start = ThreadMilliseconds();
            result = HollowBody(part, options);
            local.push_back(ThreadMilliseconds() - start);
            ok = ok && result.ok && options.localFaces.size() == 4;
            std::printf(" local %.0f ms%s;", local.back(), result.ok ? "" : " FAILED");
            HollowOptions openOptions;
            openOptions.inward = 0.5;
            openOptions.pierceFaces = {
                fixtures::PlanarFace(part, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0))};
            start = ThreadMilliseconds();
            result = HollowBody(part, openOptions);
            open.push_back(ThreadMilliseconds() - start);
            ok = ok && result.ok;
            std::printf(" open %.0f ms%s\n", open.back(), result.ok ? "" : " FAILED");
            std::fflush(stdout);
        }
        for (size_t s = 0; s < faces.size(); ++s) {
            state.counters["whole_ms_" + std::to_string(faces[s])] = whole[s];
            state.counters["local_ms_" + std::to_string(faces[s])] = local[s];
            state.counters["open_ms_" + std::to_string(faces[s])] = open[s];
        }
        if (faces.size() > 1) {
            state.counters["whole_exponent"] = FittedExponent(faces, whole);
            state.counters["local_exponent"] = FittedExponent(faces, local);
            state.counters["open_exponent"] = FittedExponent(faces, open);
        }
        state.counters["all_ok"] = ok ? 1 : 0;
    }
}
// Arg 4: 200 to 3,200 faces; Arg 2 (filter "/2/"): the two smallest, for a quick look.
BENCHMARK(HollowRealPartGrowth)->Arg(4)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
