// The one-shot edits on real parts of about 200, 800, 2,000 and 3,200 faces, all sizes in one
// run, through the exported calls as an application makes them on a part whose every face is
// referenced and held by relations (the edits of RealPartOneShots.h). Each edit runs on the
// part as it was made (rolled back to a mark in between, untimed); the processor time of each
// edit is printed per size with its fitted exponent, and so is whether every edit succeeded.
#include "BenchTiming.h"
#include "RealPartOneShots.h"

#include "api/model/QelMarkApi.h"
#include "core/objects/Interaction.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::HeldRealPart;
using QEL::testing::RealPartOneShots;

double Volume(int body)
{
    double volume = 0.0;
    BQ_BODY_ask_volume(body, &volume);
    return volume;
}

int FaceCount(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    return static_cast<int>(faces.size());
}

// state.range(0): how many of the sizes to run, from the smallest.
void RealPartOneShotGrowth(benchmark::State& state)
{
    std::vector<int> cells = QEL::testing::RealPartCellCounts();
    cells.resize(static_cast<size_t>(state.range(0)));
    const auto& edits = RealPartOneShots();
    BQ_SESSION_start(nullptr);
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<std::vector<double>> times(edits.size());
        bool allOk = true;
        for (int count : cells) {
            auto* interaction = new Interaction(CreateTypeLive);
            const int tag = interaction->GetTag();
            {
                const double setupStart = ThreadSeconds();
                HeldRealPart part(tag, count);
                const double setup = ThreadSeconds() - setupStart;
                faces.push_back(part.faceCount);
                std::printf("%d faces (held in %.1f s):", part.faceCount, setup);
                ResultType result = ResultTypeOk;
                const int mark = CreateMark(tag, &result);
                for (size_t e = 0; e < edits.size(); ++e) {
                    const double start = ThreadMilliseconds();
                    const ResultType status = edits[e].run(tag, part);
                    times[e].push_back(ThreadMilliseconds() - start);
                    std::printf(" %s %.0f ms%s (%d faces, volume %.1f);", edits[e].name,
                                times[e].back(), status == ResultTypeOk ? "" : " FAILED",
                                FaceCount(part.body), Volume(part.body));
                    std::fflush(stdout);
                    allOk = allOk && status == ResultTypeOk;
                    RollToMark(tag, mark, &result);
                }
                std::printf("\n");
            }
            interaction->Destroy();
        }
        for (size_t e = 0; e < edits.size(); ++e) {
            const std::string name = edits[e].name;
            for (size_t s = 0; s < faces.size(); ++s)
                state.counters[name + "_ms_" + std::to_string(faces[s])] = times[e][s];
            if (faces.size() > 1)
                state.counters[name + "_exponent"] = FittedExponent(faces, times[e]);
        }
        state.counters["all_ok"] = allOk ? 1 : 0;
    }
    BQ_SESSION_stop();
}
// Arg 4: 200 to 3,200 faces; Arg 2 (filter "/2/"): the two smallest, for a quick look.
BENCHMARK(RealPartOneShotGrowth)->Arg(4)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
