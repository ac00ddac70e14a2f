// Destroying an interaction holding 2,500 to 20,000 marks, and deleting 10,000 to 80,000 marks
// one by one, newest first and oldest first (an application drops its undo steps either way),
// through the exported calls: a block with a referenced face, then the marks, each holding a
// kernel mark of the block's partition. Each size runs in a session of its own; the processor
// time at each size and the fitted exponent are printed: all should grow with the marks, not
// their square, and the two orders of deletion cost alike (their ratio at the largest size).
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
const std::vector<int> kDeletedMarks = {10000, 20000, 40000, 80000};

enum class Removal { DestroyInteraction, NewestFirst, OldestFirst };

// Seconds to destroy an interaction of `count` marks, or to delete them one by one; 0 when a
// call failed.
double MarksSeconds(int count, Removal removal)
{
    const bool oneByOne = removal != Removal::DestroyInteraction;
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
    if (removal == Removal::OldestFirst)
        for (auto mark = marks.begin(); mark != marks.end() && ok; ++mark) {
            DeleteMark(interaction, *mark, &result);
            ok = result == ResultTypeOk;
        }
    else if (removal == Removal::NewestFirst)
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
                      [](int count) { return MarksSeconds(count, Removal::DestroyInteraction); });
}
BENCHMARK(DestroyInteractionWithMarks)->Iterations(1)->Unit(benchmark::kMillisecond);

// Both orders in one run, so that the ratio compares them under the same load.
void DeleteMarksOneByOne(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<double> newest =
            SecondsBySize(state, "deleting n marks one by one, newest first", kDeletedMarks,
                          [](int count) { return MarksSeconds(count, Removal::NewestFirst); });
        const double newestExponent = state.counters["exponent"];
        const std::vector<double> oldest =
            SecondsBySize(state, "deleting n marks one by one, oldest first", kDeletedMarks,
                          [](int count) { return MarksSeconds(count, Removal::OldestFirst); });
        state.counters["exponent_newest_first"] = newestExponent;
        state.counters["exponent_oldest_first"] = state.counters["exponent"];
        const double ratio = newest.back() > 0.0 ? oldest.back() / newest.back() : 0.0;
        std::printf("oldest first / newest first at %d marks: %.2f\n", kDeletedMarks.back(), ratio);
        state.counters["oldest_over_newest"] = ratio;
    }
}
BENCHMARK(DeleteMarksOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
