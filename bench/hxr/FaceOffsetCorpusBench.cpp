// The add-on's face offset against the geometry library's offset of the one face, over every
// analytic face of every solid of the library's sample data, by +1% and -1% of the part's
// smallest side. Per part: how many offsets the add-on applied, how many the library made valid,
// how many both (and of those, how many with agreeing volumes), the add-on's refusals where the
// library succeeded, and the ratio of the library's processor time to the add-on's. Each part is
// its own benchmark (filter by its name); QEL_CORPUS_VERBOSE=1 prints every case where the two
// disagree (=2: every case).
#include "tests/platform/hxr/wired/FaceOffsetCorpus.h"

#include "brennik_test.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include "BenchTiming.h"

namespace {

using brennik::testing::SamplePart;
using hxr::testing::CorpusPart;
using hxr::testing::OffsetCase;

struct Totals {
    int cases = 0, ours = 0, library = 0, both = 0, agree = 0, faults = 0, invalid = 0;
    double oursMs = 0.0, libraryMs = 0.0;
};
Totals s_all;

void Corpus(benchmark::State& state, SamplePart part)
{
    const char* level = std::getenv("QEL_CORPUS_VERBOSE");
    const bool verbose = level != nullptr, all = verbose && std::string(level) == "2";
    for (auto _ : state) {
        brennik::test::RestartSession();
        hxr::testing::CorpusOptions options;
        options.clock = &ThreadMilliseconds;
        const CorpusPart run = hxr::testing::RunOffsetCorpus(
            part, options, "/tmp/qel-face-offset-corpus-" + std::to_string(getpid()) + ".xml");
        Totals t;
        std::map<std::string, int> refusals;
        for (const OffsetCase& c : run.cases) {
            ++t.cases;
            t.ours += c.Applied();
            t.library += c.libraryValid;
            t.both += c.Applied() && c.libraryValid;
            t.agree += c.Applied() && c.libraryValid && c.valid && c.VolumesAgree(run.volume);
            t.faults += c.fault;
            t.invalid += c.Applied() && !c.valid;
            t.oursMs += c.oursMs;
            t.libraryMs += c.libraryMs;
            if (c.libraryValid && !c.Applied())
                ++refusals[c.reason];
            const bool disagree = c.libraryValid != c.Applied() ||
                                  (c.Applied() && (!c.valid || !c.VolumesAgree(run.volume)));
            if (all || (verbose && disagree))
                std::printf("  %s\n", hxr::testing::Describe(run, c).c_str());
        }
        std::printf("%-36s volume %.6g step %.4g%s\n", "", run.volume, run.step,
                    run.valid ? "" : " (the part fails the library's check)");
        std::printf(
            "%-36s faces %3d cases %3d ours %3d library %3d both %3d agree %3d faults %d "
            "invalid %d ratio %.2f\n",
            brennik::testing::SamplePartName(part).c_str(), run.faces, t.cases, t.ours, t.library,
            t.both, t.agree, t.faults, t.invalid, t.oursMs > 0.0 ? t.libraryMs / t.oursMs : 0.0);
        for (const auto& [reason, count] : refusals)
            std::printf("    refused %d where the library succeeds: %s\n", count, reason.c_str());
        std::fflush(stdout);
        state.counters["cases"] = t.cases;
        state.counters["ours"] = t.ours;
        state.counters["library"] = t.library;
        state.counters["both"] = t.both;
        state.counters["agree"] = t.agree;
        state.counters["faults"] = t.faults;
        state.counters["ratio"] = t.oursMs > 0.0 ? t.libraryMs / t.oursMs : 0.0;
        s_all.cases += t.cases;
        s_all.ours += t.ours;
        s_all.library += t.library;
        s_all.both += t.both;
        s_all.agree += t.agree;
        s_all.faults += t.faults;
        s_all.invalid += t.invalid;
        s_all.oursMs += t.oursMs;
        s_all.libraryMs += t.libraryMs;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const SamplePart& part : brennik::testing::SampleParts()) {
        benchmark::RegisterBenchmark(
            ("FaceOffsetCorpus/" + brennik::testing::SamplePartName(part)).c_str(), Corpus, part)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "all parts: cases %d ours %d library %d both %d agree %d faults %d invalid %d; "
        "applied where the library succeeds %.1f%%; time ratio library/ours %.2f\n",
        s_all.cases, s_all.ours, s_all.library, s_all.both, s_all.agree, s_all.faults,
        s_all.invalid, s_all.library > 0 ? 100.0 * s_all.both / s_all.library : 0.0,
        s_all.oursMs > 0.0 ? s_all.libraryMs / s_all.oursMs : 0.0);
    return 0;
}
