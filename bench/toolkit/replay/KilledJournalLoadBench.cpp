// Starting the replay of a journal whose process was killed, against the same journal closed
// as usual, for journals of 25 to 200 rounds of a short session (a block as an instance, a
// reference to each face, a relation, its value read, a mark). The killed journal ends in the
// zero bytes its writer had set aside and has no end tag; the replay reads it up to its last
// whole record. The goal: the time grows with the rounds as the closed journal's does, about
// linearly (a growth exponent near 1 on both sides).
#include "api/model/QelInstanceApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/calls/QelSystemApi.h"
#include "core/journal/JournalWriter.h"
#include "core/kernel/KernelFacade.h"
#include "replay/JournalReplay.h"

#include <brennik.h>
#include <brennik_build.h>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BenchTiming.h"

namespace {

using namespace QEL;

const int s_rounds[] = {25, 50, 100, 200};

void JournalRounds(int rounds)
{
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    for (int round = 0; round < rounds; ++round) {
        const int block = brennik::build::Block(10, 20, 30 + round);
        const int instance = CreateInstance(interaction, block, nullptr, &result);
        std::set<int> faces;
        GetBodyFaces(block, faces);
        Array<int> references;
        for (int face : faces)
            references.Add(CreateReference(interaction, face, instance, &result));
        Array<int> pair;
        pair.Add(references[0]);
        pair.Add(references[1]);
        const int relation = CreateRelation(interaction, RelationTypeDistance, pair, &result);
        RelationGetValue(interaction, relation, &result);
        CreateMark(interaction, &result);
    }
}

// Writes the journal of the rounds at path in a process of its own, which either closes it or
// ends without closing it, as a killed one does.
bool WriteJournal(const std::string& path, int rounds, bool killed)
{
    const pid_t writer = fork();
    if (writer < 0)
        return false;
    if (writer == 0) {
        BQ_SESSION_start(nullptr);
        if (OpenJournal(path.c_str()) != 0)
            _exit(1);
        JournalRounds(rounds);
        if (!killed)
            CloseJournal();
        _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The median processor time of starting a replay of the journal, in milliseconds; negative
// when the start failed.
double StartMilliseconds(const std::string& path, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        BQ_SESSION_start(nullptr);
        const double start = ThreadMilliseconds();
        ResultType started = ResultTypeFail;
        int count = 0;
        {
            JournalReplay replay;
            started = replay.Start(path.c_str(), &count);
        }
        times.push_back(ThreadMilliseconds() - start);
        ResultType result = ResultTypeOk;
        Reset(&result);
        BQ_SESSION_stop();
        if (started != ResultTypeOk || count == 0)
            return -1.0;
    }
    return Median(times);
}

// The exponent of t = c * rounds^k between the first and the last number of rounds.
double GrowthExponent(const std::vector<double>& times)
{
    const double first = s_rounds[0], last = s_rounds[std::size(s_rounds) - 1];
    return std::log(times.back() / times.front()) / std::log(last / first);
}

void KilledAgainstClosedJournalStart(benchmark::State& state)
{
    const std::string base = "/tmp/qel_killed_journal_bench_" + std::to_string(::getpid());
    std::vector<double> killed, closed;
    bool ok = true;
    for (auto _ : state) {
        for (int rounds : s_rounds) {
            for (bool kill : {true, false}) {
                const std::string path = base + (kill ? "_killed.xml" : "_closed.xml");
                ok = ok && WriteJournal(path, rounds, kill);
                const double time = ok ? StartMilliseconds(path, 3) : -1.0;
                ok = ok && time > 0;
                (kill ? killed : closed).push_back(time);
                std::remove(path.c_str());
            }
            if (ok)
                std::printf("%3d rounds: killed journal %8.1f ms, closed journal %8.1f ms\n",
                            rounds, killed.back(), closed.back());
        }
    }
    if (!ok) {
        state.SkipWithError("a journal could not be written or its replay not started");
        return;
    }
    const double killedGrowth = GrowthExponent(killed), closedGrowth = GrowthExponent(closed);
    state.counters["killed_exponent"] = killedGrowth;
    state.counters["closed_exponent"] = closedGrowth;
    state.counters["killed_over_closed_at_200"] = killed.back() / closed.back();
    std::printf(
        "growth exponent: killed journal %.2f, closed journal %.2f (goal: about 1); at %d "
        "rounds the killed journal takes %.2f times the closed one's time\n",
        killedGrowth, closedGrowth, s_rounds[std::size(s_rounds) - 1],
        killed.back() / closed.back());
}

BENCHMARK(KilledAgainstClosedJournalStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
