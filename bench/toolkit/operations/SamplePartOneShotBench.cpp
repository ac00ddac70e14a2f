// The one-shot deletions and blend edits on every sample part of the geometry library beside
// the library's own algorithm on the same shape (the table of SamplePartOneShots.h): per part
// and operation, how often each side succeeded, how often the exported call made a valid solid
// of the library's volume, and the processor time of both; then, per operation, the share made
// where the library makes a valid solid and the median ratio of the times (ours over the
// library's). QEL_SAMPLE_PART=<text> keeps the parts whose printed name holds the text.
// QEL_SAMPLE_SETS and QEL_SAMPLE_VARIANTS choose the corpus (as the imported-part edit benchmark's
// QEL_IMPORTED_SETS and QEL_IMPORTED_VARIANTS do: the sample parts as received unless set); with
// more than that, the totals are given per set and variant too.
#include "tests/toolkit/api/edits/CorpusParts.h"
#include "tests/toolkit/api/operations/SamplePartOneShots.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace QEL;
using QEL::testing::SamplePartEdit;

struct Totals {
    int cases = 0, libraryMade = 0, madeToo = 0, made = 0, equal = 0, unasked = 0;
    std::vector<double> ratios;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// state.range(0): blends and holes per part and operation.
void SamplePartOneShots(benchmark::State& state)
{
    const size_t perOperation = static_cast<size_t>(state.range(0));
    BQ_SESSION_start(nullptr);
    for (auto _ : state) {
        std::map<std::string, Totals> totals;
        std::printf("%-34s %-13s %5s %8s %6s %6s %6s %9s %9s\n", "part", "operation", "cases",
                    "library", "made", "valid", "equal", "lib ms", "ours ms");
        const char* only = std::getenv("QEL_SAMPLE_PART");
        const char* sets = std::getenv("QEL_SAMPLE_SETS");
        const char* variants = std::getenv("QEL_SAMPLE_VARIANTS");
        const bool bySet = sets || variants;
        for (const QEL::testing::CorpusPart& part :
             QEL::testing::CorpusParts(sets ? sets : "sample", variants ? variants : "received")) {
            const std::string name = bySet ? part.Name() : part.part;
            if (only && name.find(only) == std::string::npos)
                continue;
            const int body = QEL::testing::LoadCorpusPart(part);
            if (body == 0) {
                std::printf("%s: not made\n", name.c_str());
                continue;
            }
            auto* interaction = new Interaction(CreateTypeLive);
            const std::vector<SamplePartEdit> edits =
                QEL::testing::CompareSamplePartEdits(interaction->GetTag(), body, perOperation);
            interaction->Destroy();
            std::map<std::string, Totals> rows;
            std::map<std::string, std::pair<double, double>> times;
            const std::string setName = part.set + " " + part.variant.name + " ";
            for (const SamplePartEdit& edit : edits) {
                std::vector<Totals*> kept = {&rows[edit.operation], &totals[edit.operation]};
                if (bySet)
                    kept.push_back(&totals[setName + edit.operation]);
                for (Totals* t : kept) {
                    ++t->cases;
                    t->libraryMade += edit.library.valid;
                    t->madeToo += edit.library.valid && edit.applied;
                    t->made += edit.applied && edit.valid;
                    t->equal += edit.applied && edit.library.valid && edit.VolumesEqual();
                    t->unasked += edit.applied && !edit.changed;
                    if (edit.library.valid && edit.applied && edit.library.seconds > 0.0)
                        t->ratios.push_back(edit.seconds / edit.library.seconds);
                }
                times[edit.operation].first += edit.library.seconds;
                times[edit.operation].second += edit.seconds;
            }
            for (const auto& [operation, t] : rows) {
                std::printf("%-34s %-13s %5d %8d %6d %6d %6d %9.1f %9.1f%s\n", name.c_str(),
                            operation.c_str(), t.cases, t.libraryMade, t.madeToo, t.made, t.equal,
                            1e3 * times[operation].first, 1e3 * times[operation].second,
                            t.unasked ? "  SUCCESS WITHOUT CHANGE" : "");
            }
            std::fflush(stdout);
            BQ_ENTITY_delete(1, &body);
        }
        for (const auto& [operation, t] : totals) {
            const double share = t.libraryMade ? double(t.madeToo) / t.libraryMade : 1.0;
            std::printf(
                "%s: %d cases, library valid %d, made there %d (%.1f%%), volumes equal "
                "%d, success without change %d, median time ratio %.2f\n",
                operation.c_str(), t.cases, t.libraryMade, t.madeToo, 100.0 * share, t.equal,
                t.unasked, Median(t.ratios));
            if (operation.find(' ') != std::string::npos)
                continue;
            state.counters[operation + "_share"] = share;
            state.counters[operation + "_time_ratio"] = Median(t.ratios);
        }
    }
    BQ_SESSION_stop();
}
// Arg 6: six blends and holes per part and operation; Arg 2, the test's choice.
BENCHMARK(SamplePartOneShots)->Arg(6)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
