// What the frame costs an exported call: an option getter made through the frame, without and
// with a journal open, against reading the option directly; and the frame's share of a drag step
// on the real part of 200 faces, the exported step against the same step made without the frame,
// each after a settling step. Each benchmark prints both sides, the frame's own cost per call and
// the ratio. Goal: the frame under 1% of the drag step.
#include "BenchSession.h"
#include "BenchTiming.h"
#include "core/calls/QelInteractionApi.h"
#include "core/frame/ApiCallGuard.h"
#include "core/journal/JournalWriter.h"
#include "tests/toolkit/api/edits/HeldRealPart.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "update/pass/OperationControl.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rounds of direct reads and of reads through the frame in a row; the medians of the rounds.
void FrameAgainstDirectCall(benchmark::State& state, bool journalled)
{
    BenchSession session;
    QEL::Interaction* interaction = session.interaction;
    const int tag = interaction->GetTag();
    const std::string path = "/tmp/api_call_bench_" + std::to_string(getpid()) + ".xml";
    if (journalled)
        QEL::OpenJournal(path.c_str());
    QEL::ResultType result = QEL::ResultTypeOk;
    for (auto _ : state) {
        std::vector<double> direct, frame;
        for (int round = 0; round < 9; ++round) {
            direct.push_back(MicrosecondsPerCall(1000000, [&](int) {
                benchmark::DoNotOptimize(interaction->GetAdaptiveLiftMode());
                benchmark::ClobberMemory();
            }));
            frame.push_back(MicrosecondsPerCall(5000, [&](int) {
                benchmark::DoNotOptimize(QEL::OptionGetAdaptiveLiftMode(tag, &result));
            }));
        }
        state.counters["direct_us"] = Median(direct);
        state.counters["frame_us"] = Median(frame);
        state.counters["frame_cost_us"] = Median(frame) - Median(direct);
        state.counters["ratio"] = Median(frame) / Median(direct);
    }
    if (journalled) {
        QEL::CloseJournal();
        std::remove(path.c_str());
    }
}

void OptionReadThroughTheFrame(benchmark::State& state) { FrameAgainstDirectCall(state, false); }
BENCHMARK(OptionReadThroughTheFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void JournalledOptionReadThroughTheFrame(benchmark::State& state)
{
    FrameAgainstDirectCall(state, true);
}
BENCHMARK(JournalledOptionReadThroughTheFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pairs of steps of a drag of a through hole on the real part of 10 cells (200 faces), held by
// relations: each pair is an exported step and the same step made through the interaction's
// operation control without the frame, each after an exported settling step back to where the
// drag was, so that both solve and apply the same change from the same state and the exported
// step drops only the settling step's records, as in a drag. The sides alternate which goes
// first. The medians of each side and of the pairs' differences are printed, and the frame's
// share of the step.
void FrameShareOfADragStep(benchmark::State& state)
{
    using namespace QEL;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        Interaction* interaction = FindInteraction(tag);
        testing::HeldRealPart part(tag, 10);
        const testing::RealPartCell& mid = part.cell[5];
        Position hole;
        GetStandardGeometry(mid.throughHoles[0], nullptr, nullptr, &hole, nullptr, nullptr, nullptr,
                            nullptr);
        AddSelection(tag, part.Ref(mid.throughHoles[0]), &result);
        double start[3] = {hole.x, hole.y, 5}, along[3] = {1, 0, 0};
        DragLinearStart(tag, start, along, start, &result);
        double settled[3] = {hole.x + 0.2, hole.y, 5}, moved[3] = {hole.x + 0.3, hole.y, 5};
        const UpdateStatus configured = DragLinearStep(tag, settled, &result);
        constexpr int kPairs = 500;
        int applied = 0;
        for (auto _ : state) {
            std::vector<double> exported, direct, difference;
            const auto exportedStep = [&] {
                DragLinearStep(tag, settled, &result);
                return MicrosecondsPerCall(1, [&](int) {
                    applied += DragLinearStep(tag, moved, &result) == UpdateApplied;
                });
            };
            const auto directStep = [&] {
                DragLinearStep(tag, settled, &result);
                return MicrosecondsPerCall(1, [&](int) {
                    ResultType status = ResultTypeOk;
                    applied += OperationControl(interaction).DragPositionStep(moved, status) ==
                               UpdateApplied;
                });
            };
            for (int pair = 0; pair < kPairs; ++pair) {
                const double first = pair % 2 ? directStep() : exportedStep();
                const double second = pair % 2 ? exportedStep() : directStep();
                exported.push_back(pair % 2 ? second : first);
                direct.push_back(pair % 2 ? first : second);
                difference.push_back(exported.back() - direct.back());
            }
            const double exportedUs = Median(exported), directUs = Median(direct),
                         frameUs = Median(difference);
            state.counters["exported_us"] = exportedUs;
            state.counters["direct_us"] = directUs;
            state.counters["frame_us"] = frameUs;
            state.counters["frame_share_pct"] = 100.0 * frameUs / exportedUs;
            state.counters["ratio"] = exportedUs / directUs;
            std::printf(
                "faces %d, first step %s: exported step %.1f us, without the frame %.1f "
                "us, frame %.1f us (median of pairs), share %.2f%%, ratio %.4f\n",
                part.faceCount, configured == UpdateApplied ? "applied" : "not applied", exportedUs,
                directUs, frameUs, 100.0 * frameUs / exportedUs, exportedUs / directUs);
        }
        state.counters["applied_share"] = static_cast<double>(applied) / (2.0 * kPairs);
        DragLinearEnd(tag, &result);
        DestroyInteraction(tag, &result);
    }
    BQ_SESSION_stop();
}
BENCHMARK(FrameShareOfADragStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
