// What a long session keeps: the live heap over 40,000 steps of one linear drag, and over
// 40,000 cycles of changing the model and rolling back to one mark, each through the exported
// calls on a block whose top is held to its bottom by a distance and a parallel relation.
// Both runs print the heap after the first 1,000 steps and after the last, their difference
// and the bytes each later step added: a session's memory should follow its model, not its
// history.
#include "FaceAtPlane.h"
#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>

#include <malloc.h>

#include <cstdio>

namespace {

using namespace QEL;

constexpr int kWarmSteps = 1000;
constexpr int kSteps = 40000;

// The bytes the process's allocator has handed out and not been given back.
double LiveHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A kernel session with an interaction holding a block's top 30 above its bottom.
struct HeldBlock {
    HeldBlock()
    {
        BQ_SESSION_start(nullptr);
        interaction = CreateInteraction(&result);
        const int block = brennik::build::Block(10.0, 20.0, 30.0);
        const int top =
            CreateReference(interaction, QEL::testing::FaceAt(block, 0, 0, 1, 30.0), 0, &result);
        const int bottom =
            CreateReference(interaction, QEL::testing::FaceAt(block, 0, 0, -1, 0.0), 0, &result);
        int pair[2] = {top, bottom};
        distance = CreateRelation(interaction, RelationTypeDistance, Array<int>(2, pair), &result);
        CreateRelation(interaction, RelationTypeParallel, Array<int>(2, pair), &result);
        AddSelection(interaction, top, &result);
    }
    ~HeldBlock()
    {
        DestroyInteraction(interaction, &result);
        BQ_SESSION_stop();
    }
    ResultType result = ResultTypeOk;
    int interaction = 0;
    int distance = 0;
};

// Runs the steps, reading the heap after the warm-up and at the end; false when a step failed.
template <typename Step>
bool MeasureGrowth(benchmark::State& state, const char* what, Step step)
{
    double warm = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (!step(i)) {
            state.SkipWithError("a step failed");
            return false;
        }
        if (i + 1 == kWarmSteps)
            warm = LiveHeapBytes();
    }
    const double end = LiveHeapBytes();
    const double perStep = (end - warm) / (kSteps - kWarmSteps);
    state.counters["heap_MB_after_1000"] = warm / 1e6;
    state.counters["heap_MB_after_40000"] = end / 1e6;
    state.counters["growth_MB"] = (end - warm) / 1e6;
    state.counters["bytes_per_step"] = perStep;
    std::printf(
        "%s: live heap %.2f MB after %d steps, %.2f MB after %d; growth %.3f MB, %.1f bytes a "
        "step\n",
        what, warm / 1e6, kWarmSteps, end / 1e6, kSteps, (end - warm) / 1e6, perStep);
    return true;
}

void HeapOverLinearDragSteps(benchmark::State& state)
{
    for (auto _ : state) {
        HeldBlock block;
        double start[3] = {5.0, 10.0, 30.0};
        double up[3] = {0.0, 0.0, 1.0};
        DragLinearStart(block.interaction, start, up, start, &block.result);
        MeasureGrowth(state, "drag steps", [&](int i) {
            double to[3] = {5.0, 10.0, 31.0 + 0.01 * (i % 100)};
            return DragLinearStep(block.interaction, to, &block.result) == UpdateApplied;
        });
        DragLinearEnd(block.interaction, &block.result);
    }
}

void HeapOverMarkChangeRollBackCycles(benchmark::State& state)
{
    for (auto _ : state) {
        HeldBlock block;
        const int mark = CreateMark(block.interaction, &block.result);
        MeasureGrowth(state, "mark, change, roll back", [&](int i) {
            ResultType result = ResultTypeOk;
            DragRelationValueStart(block.interaction, block.distance, &result);
            const bool applied = DragRelationValue(block.interaction, 31.0 + 0.01 * (i % 100),
                                                   &result) == UpdateApplied;
            DragRelationValueEnd(block.interaction, &result);
            RollToMark(block.interaction, mark, &result);
            return applied && result == ResultTypeOk;
        });
    }
}

BENCHMARK(HeapOverLinearDragSteps)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(HeapOverMarkChangeRollBackCycles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
