// Destroying an interaction holding 2,500 to 20,000 marks, through the exported calls: a block
// with a referenced face, then the marks, each holding a kernel mark of the block's partition.
// Each size runs in a session of its own; the processor time of the destroy at each size and
// the fitted exponent are printed: the destroy should grow with the marks, not their square.
#include "BenchTiming.h"

#include "api/model/QelMarkApi.h"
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

const std::vector<int> kMarks = {2500, 5000, 10000, 20000};

// Seconds to destroy an interaction of `count` marks; 0 when a call failed.
double DestroySeconds(int count)
{
    BQ_SESSION_start(nullptr);
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    std::set<int> faces;
    GetBodyFaces(brennik::build::Block(10.0, 20.0, 30.0), faces);
    bool ok = CreateReference(interaction, *faces.begin(), 0, &result) != 0;
    for (int i = 0; i < count; ++i)
        ok = ok && CreateMark(interaction, &result) != 0 && result == ResultTypeOk;
    const double start = ThreadSeconds();
    DestroyInteraction(interaction, &result);
    const double seconds = ThreadSeconds() - start;
    ok = ok && result == ResultTypeOk;
    BQ_SESSION_stop();
    return ok ? seconds : 0.0;
}

void DestroyInteractionWithMarks(benchmark::State& state)
{
    for (auto _ : state)
        SecondsBySize(state, "destroying an interaction of n marks", kMarks, DestroySeconds);
}
BENCHMARK(DestroyInteractionWithMarks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
