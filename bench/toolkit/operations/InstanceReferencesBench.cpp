// Setting up 250, 500 and 1,000 placed blocks with every face referenced, through the exported
// calls: an instance of each block, then a reference on each of its six faces. The blocks are
// made before the clock starts; each size runs in a session of its own. The processor time of
// each size and the fitted exponent are printed: the set-up should grow no faster than the
// references it makes.
#include "BenchTiming.h"

#include "api/model/QelInstanceApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>

#include <set>
#include <vector>

namespace {

using namespace QEL;

const std::vector<int> kInstances = {250, 500, 1000};

// Seconds to place `count` blocks and reference every face; 0 when a call failed.
double SetUpSeconds(int count)
{
    BQ_SESSION_start(nullptr);
    std::vector<int> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(brennik::build::Block(10.0, 20.0, 30.0));
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    bool ok = result == ResultTypeOk;
    const double start = ThreadSeconds();
    for (int i = 0; i < count; ++i) {
        const double matrix[4][4] = {{1, 0, 0, 20.0 * i}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const int instance = CreateInstance(interaction, blocks[i], matrix, &result);
        ok = ok && instance != 0 && result == ResultTypeOk;
        std::set<int> faces;
        GetBodyFaces(blocks[i], faces);
        for (int face : faces)
            ok = ok && CreateReference(interaction, face, instance, &result) != 0 &&
                 result == ResultTypeOk;
    }
    const double seconds = ThreadSeconds() - start;
    DestroyInteraction(interaction, &result);
    BQ_SESSION_stop();
    return ok ? seconds : 0.0;
}

void InstancesWithEveryFaceReferenced(benchmark::State& state)
{
    for (auto _ : state)
        SecondsBySize(state, "instances, 6 references each", kInstances, SetUpSeconds);
}
BENCHMARK(InstancesWithEveryFaceReferenced)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
