// Drags of a prismatic part held by every relation a find over it gives, through the exported
// calls: the kernel's comb (every face a plane facing along x, y or z) at about 50, 100, 200 and
// 350 faces, each in a kernel session of its own, its faces referenced, then either nothing held
// or the relations a find of parallel, coplanar and perpendicular planes from the whole part into
// itself makes held (about 20,000 at 202 faces: they grow as the square of the faces). A tooth's
// top is dragged up a hundredth of the part's depth (its start and first step, then four later
// steps). Per size, the relations held and those of them a configure solves (the rest their
// families imply), the statuses, the processor time of the first step and the
// median of the later ones, with and without the relations, their ratio, and per variant the
// exponent of the first step's growth over the faces. Goals: with every relation held, a first
// step within 200 ms and a later step within 33 ms up to 350 faces, the first step growing no
// faster than N^1.1. QEL_COMB_TEETH names the one size to measure (for a profile).
#include "BenchTiming.h"
#include "tests/toolkit/api/edits/HeldComb.h"

#include "core/calls/QelInteractionApi.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "solver/configure/RelationFamilies.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::HeldComb;

struct Figures {
    int faces = 0;
    int held = 0;
    int solved = 0;
    double firstMs = 0.0;
    double laterMs = 0.0;
    std::string statuses;
};

Figures DragATop(int teeth, bool hold)
{
    Figures figures;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        HeldComb comb(tag, teeth, hold);
        figures.faces = static_cast<int>(comb.faces.size());
        figures.held = comb.held;
        if (Interaction* interaction = TagManager::FindInteractionFromTag(tag)) {
            const std::vector<char> implied = FindImpliedRelations(interaction->GetRelations());
            figures.solved = static_cast<int>(std::count(implied.begin(), implied.end(), 0));
        }
        std::vector<double> times;
        const std::vector<UpdateStatus> statuses =
            comb.DragUp(comb.tops[comb.tops.size() / 2], {0.2, 0.25, 0.3, 0.35, 0.4},
                        &ThreadMilliseconds, &times);
        for (UpdateStatus status : statuses)
            figures.statuses += status == UpdateApplied       ? 'A'
                                : status == UpdateSolveFailed ? 'S'
                                                              : '?';
        figures.firstMs = times.front();
        figures.laterMs = Median(std::vector<double>(times.begin() + 1, times.end()));
        DestroyInteraction(tag, &result);
    }
    BQ_SESSION_stop();
    return figures;
}

std::vector<int> TeethCounts()
{
    if (const char* teeth = std::getenv("QEL_COMB_TEETH"))
        return {std::atoi(teeth)};
    return {12, 25, 50, 87};
}

void HeldCombDrag(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<double> free, held;
        for (int teeth : TeethCounts()) {
            const Figures none = DragATop(teeth, false);
            const Figures all = DragATop(teeth, true);
            faces.push_back(all.faces);
            free.push_back(none.firstMs);
            held.push_back(all.firstMs);
            std::printf(
                "%d faces: nothing held %s, first step %.1f ms, later %.2f ms; %d relations "
                "held (%d solved) %s, first step %.1f ms, later %.2f ms; held over free %.1f, "
                "%.1f\n",
                all.faces, none.statuses.c_str(), none.firstMs, none.laterMs, all.held, all.solved,
                all.statuses.c_str(), all.firstMs, all.laterMs,
                all.firstMs / std::max(1e-3, none.firstMs),
                all.laterMs / std::max(1e-3, none.laterMs));
            std::fflush(stdout);
            const std::string n = std::to_string(all.faces);
            state.counters["held_" + n] = all.held;
            state.counters["solved_" + n] = all.solved;
            state.counters["first_ms_free_" + n] = none.firstMs;
            state.counters["first_ms_held_" + n] = all.firstMs;
            state.counters["later_ms_held_" + n] = all.laterMs;
        }
        if (faces.size() >= 2) {
            const double byFacesFree = FittedExponent(faces, free);
            const double byFacesHeld = FittedExponent(faces, held);
            std::printf("first step exponent by faces: %.2f nothing held, %.2f held\n", byFacesFree,
                        byFacesHeld);
            state.counters["first_exponent_free"] = byFacesFree;
            state.counters["first_exponent_held"] = byFacesHeld;
        }
    }
}
BENCHMARK(HeldCombDrag)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
