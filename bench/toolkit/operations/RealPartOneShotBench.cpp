// The one-shot edits on real parts of about 200, 800, 2,000 and 3,200 faces, all sizes in one
// run, through the exported calls as an application makes them on a part whose every face is
// referenced and held by relations (the edits of RealPartOneShots.h). Each edit runs on the
// part as it was made (rolled back to a mark in between, untimed); the processor time of each
// edit is printed per size with its fitted exponent, and so is whether every edit succeeded; then,
// on the part shelled open at its bottom, the time to find the top's sides across the wall and to
// check every face's wall. For a profile, QEL_REAL_PART_CELLS names the one cell count to measure
// and QEL_REAL_PART_EDITS the edits to make (a list of their names); the queries on the part
// shelled open are made either way.
#include "BenchTiming.h"
#include "RealPartOneShots.h"

#include "api/debug/QelDebugApi.h"
#include "api/model/QelMarkApi.h"
#include "api/operations/QelShellApi.h"
#include "core/objects/Interaction.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::HeldRealPart;
using QEL::testing::RealPartOneShots;
using QEL::testing::ShellInwards;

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

// Whether the edit is among those QEL_REAL_PART_EDITS names; every edit when it is not set.
bool Makes(const char* edit)
{
    const char* edits = std::getenv("QEL_REAL_PART_EDITS");
    return !edits || std::string(edits).find(edit) != std::string::npos;
}

// state.range(0): how many of the sizes to run, from the smallest; QEL_REAL_PART_CELLS's one
// alone when it is set.
void RealPartOneShotGrowth(benchmark::State& state)
{
    std::vector<int> cells = QEL::testing::RealPartCellCounts();
    cells.resize(static_cast<size_t>(state.range(0)));
    if (const char* only = std::getenv("QEL_REAL_PART_CELLS"))
        cells = {std::atoi(only)};
    std::vector<QEL::testing::RealPartOneShot> edits;
    for (const auto& edit : RealPartOneShots())
        if (Makes(edit.name))
            edits.push_back(edit);
    BQ_SESSION_start(nullptr);
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<std::vector<double>> times(edits.size());
        std::vector<double> sides, check;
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
                // The queries on the part shelled open: a face's sides across the wall and the
                // check of every face's wall.
                if (ShellInwards(tag, part, {}, {part.bottom}) == ResultTypeOk) {
                    Array<int> same, opposite;
                    double wall = 0.0;
                    double start = ThreadMilliseconds();
                    FindSidesOfShell(tag, part.top, same, opposite, &wall, &result);
                    sides.push_back(ThreadMilliseconds() - start);
                    const bool found = result == ResultTypeOk && opposite.GetSize() == 1;
                    start = ThreadMilliseconds();
                    const bool checked = DebugCheckShelledBody(tag, part.body, &result);
                    check.push_back(ThreadMilliseconds() - start);
                    std::printf(" find_sides %.1f ms%s; check_shelled %.1f ms%s;", sides.back(),
                                found ? "" : " FAILED", check.back(), checked ? "" : " FAILED");
                    allOk = allOk && found && checked;
                    RollToMark(tag, mark, &result);
                } else {
                    sides.push_back(0.0);
                    check.push_back(0.0);
                    allOk = false;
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
        for (size_t s = 0; s < faces.size(); ++s) {
            state.counters["find_sides_ms_" + std::to_string(faces[s])] = sides[s];
            state.counters["check_shelled_ms_" + std::to_string(faces[s])] = check[s];
        }
        if (faces.size() > 1) {
            state.counters["find_sides_exponent"] = FittedExponent(faces, sides);
            state.counters["check_shelled_exponent"] = FittedExponent(faces, check);
        }
        state.counters["all_ok"] = allOk ? 1 : 0;
    }
    BQ_SESSION_stop();
}
// Arg 4: 200 to 3,200 faces; Arg 2 (filter "/2/"): the two smallest, for a quick look.
BENCHMARK(RealPartOneShotGrowth)->Arg(4)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
