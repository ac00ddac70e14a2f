// Destroying an interaction holding 2,500 to 20,000 marks, and deleting them one by one (newest
// first, as an application drops its undo steps), through the exported calls: a block with a
// referenced face, then the marks, each holding a kernel mark of the block's partition. Each
// size runs in a session of its own; the processor time at each size and the fitted exponent are
// printed: both should grow with the marks, not their square.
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

// Seconds to destroy an interaction of `count` marks, or to delete them one by one newest first;
// 0 when a call failed.
double MarksSeconds(int count, bool oneByOne)
{
    BQ_SESSION_start(nullptr);
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    std::set<int> faces;
    GetBodyFaces(brennik::build::Block(10.0, 20.0, 30.0), faces);
    bool ok = CreateReference(interaction, *faces.begin(), 0, &result) != 0;
    std::vector<int> marks;
    for (int i = 0; i < count && ok; ++i) {
        marks.push_back(CreateMark(interaction, &result));
        ok = marks.back() != 0 && result == ResultTypeOk;
    }
    const double start = ThreadSeconds();
    if (oneByOne)
        for (auto mark = marks.rbegin(); mark != marks.rend() && ok; ++mark) {
            DeleteMark(interaction, *mark, &result);
            ok = result == ResultTypeOk;
        }
    else
        DestroyInteraction(interaction, &result);
    const double seconds = ThreadSeconds() - start;
    ok = ok && result == ResultTypeOk && (!oneByOne || GetMarkCount(interaction, &result) == 0);
    if (oneByOne)
        DestroyInteraction(interaction, &result);
    BQ_SESSION_stop();
    return ok ? seconds : 0.0;
}

void DestroyInteractionWithMarks(benchmark::State& state)
{
    for (auto _ : state)
        SecondsBySize(state, "destroying an interaction of n marks", kMarks,
                      [](int count) { return MarksSeconds(count, false); });
}
BENCHMARK(DestroyInteractionWithMarks)->Iterations(1)->Unit(benchmark::kMillisecond);

void DeleteMarksNewestFirst(benchmark::State& state)
{
    for (auto _ : state)
        SecondsBySize(state, "deleting n marks one by one, newest first", kMarks,
                      [](int count) { return MarksSeconds(count, true); });
}
BENCHMARK(DeleteMarksNewestFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
