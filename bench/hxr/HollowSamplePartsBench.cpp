// The add-on's hollow of the geometry library's sample parts beside the library's own thick
// solid on the same shape: closed, and open at the largest planar face, walls 2% of the part's
// smallest box side. One line per part and kind (made, valid, volume, processor time of each
// side) and, over the cases where the library makes a valid solid, the share the add-on makes
// with the same volume and the median ratio of its time to the library's.
#include "fixtures/ThickSolidReference.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <hxr.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

using hxr::engine::fixtures::HollowBeside;

// Volumes within this share of the library's are the same.
constexpr double kSameVolume = 1e-6;

bool SameVolume(const HollowBeside& beside)
{
    return std::abs(beside.volume - beside.library.volume) <=
           kSameVolume * std::abs(beside.library.volume);
}

void HollowSampleParts(benchmark::State& state)
{
    BQ_SESSION_start(nullptr);
    for (auto _ : state) {
        for (const bool open : {false, true}) {
            const char* kind = open ? "open" : "closed";
            int cases = 0, libraryMade = 0, made = 0, madeSame = 0, madeAlone = 0;
            std::vector<double> ratios;
            double libraryTotal = 0.0, ownTotal = 0.0;
            std::printf("%-34s %6s %5s | %-13s %9s | %-13s %9s | %s\n", kind, "faces", "wall",
                        "library", "ms", "add-on", "ms", "volume");
            for (const auto& part : brennik::testing::SampleParts()) {
                const int body = brennik::testing::LoadSamplePart(part);
                const HollowBeside beside = hxr::engine::fixtures::HollowBesideLibrary(body, open);
                if (!beside.applicable)
                    continue;
                ++cases;
                const bool libraryOk = beside.library.valid;
                const bool ownOk = beside.code == HXR_ERROR_none && beside.valid;
                libraryMade += libraryOk;
                made += ownOk;
                libraryTotal += beside.library.milliseconds;
                ownTotal += beside.milliseconds;
                if (libraryOk && ownOk && SameVolume(beside))
                    ++madeSame;
                if (!libraryOk && ownOk)
                    ++madeAlone;
                if (libraryOk && ownOk)
                    ratios.push_back(beside.milliseconds /
                                     std::max(beside.library.milliseconds, 1e-3));
                char own[32];
                std::snprintf(own, sizeof own, "%s",
                              beside.code == HXR_ERROR_none
                                  ? (beside.valid ? "made" : "INVALID")
                                  : ("refused " + std::to_string(beside.code)).c_str());
                char volume[32] = "-";
                if (libraryOk && ownOk)
                    std::snprintf(volume, sizeof volume, "%s %.1e",
                                  SameVolume(beside) ? "same" : "DIFFERENT",
                                  (beside.volume - beside.library.volume) / beside.library.volume);
                std::printf("%-34s %6d %5.2f | %-13s %9.1f | %-13s %9.1f | %s\n",
                            brennik::testing::SamplePartName(part).c_str(), part.faces, beside.wall,
                            libraryOk ? "made" : (beside.library.made ? "invalid" : "failed"),
                            beside.library.milliseconds, own, beside.milliseconds, volume);
                std::fflush(stdout);
            }
            const std::string prefix = kind;
            state.counters[prefix + "_cases"] = cases;
            state.counters[prefix + "_library_made"] = libraryMade;
            state.counters[prefix + "_made"] = made;
            state.counters[prefix + "_made_where_library_made"] = madeSame;
            state.counters[prefix + "_made_alone"] = madeAlone;
            state.counters[prefix + "_share"] =
                libraryMade > 0 ? double(madeSame) / libraryMade : 0.0;
            state.counters[prefix + "_median_time_ratio"] = ratios.empty() ? 0.0 : Median(ratios);
            state.counters[prefix + "_total_time_ratio"] = ownTotal / std::max(libraryTotal, 1e-3);
            std::printf(
                "%s: %d cases, library made %d, add-on made %d (%d of the library's with the "
                "same volume, %d the library did not), median time ratio %.2f, total %.0f ms "
                "against %.0f ms\n\n",
                kind, cases, libraryMade, made, madeSame, madeAlone,
                ratios.empty() ? 0.0 : Median(ratios), ownTotal, libraryTotal);
            std::fflush(stdout);
        }
    }
    BQ_SESSION_stop();
}
BENCHMARK(HollowSampleParts)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
