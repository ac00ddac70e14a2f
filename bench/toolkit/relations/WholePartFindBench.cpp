// A find of every relation the options can offer, at the first level, from a whole part into
// the same whole part, through the exported call, and then destroying what it made: the kernel's
// real part (a plate of cells of bosses, holes, pockets and ribs) at about 200, 500 and 1,000
// faces, and a plate of many holes at about 250, 500 and 1,000 faces. Per size, in a kernel
// session of its own, the processor time of the find, of the same find made again (which matches
// every relation the first made and makes none) and of destroying the relations found are
// printed with the number found and the time per relation found, and per kind of part the
// exponents of their growth over the relations found and of the find's over the faces. Then the
// same find in a second interaction, which is destroyed with the relations found alive, beside
// the destroy of the first, whose relations were cleared before it (the ratio of the two is
// printed). Goals: a find within 2 s at 1,000 faces, growing with the relations found;
// destroying n relations, or an interaction holding them, growing as n; the dense real part of
// 2,172 faces (about 600,000 relations found) destroyed within 2 s. A size is left out once a
// smaller one took over a minute.
#include "BenchTiming.h"
#include "tests/toolkit/api/finding/WholeBodyFind.h"

#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QEL;

constexpr double kLongestFindSeconds = 60.0;

struct Round {
    int faces = 0;
    int found = 0;
    double findMs = 0.0;
    double againMs = 0.0;
    double destroyMs = 0.0;
    double clearedInteractionMs = 0.0;  // destroying the interaction after the clear
    double aliveInteractionMs = 0.0;    // destroying an interaction holding what it found
};

// Every relation kind offered at the first level, from the whole part into itself.
void FindEverything(int tag, int part, ResultType& result)
{
    for (int relation = 0; relation < FindRelationTypeMax; ++relation)
        for (int from = 0; from < FindGeometryTypeMax; ++from)
            for (int to = 0; to < FindGeometryTypeMax; ++to)
                OptionSetFindRelationsData(tag, static_cast<FindRelationType>(relation),
                                           static_cast<FindGeometryType>(from),
                                           static_cast<FindGeometryType>(to), 1, &result);
    QEL::testing::FindWithinBody(tag, part, &result);
}

Round FindOverTheWholePart(int (*build)(int), int size)
{
    Round round;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        const int part = build(size);
        std::set<int> faces;
        GetBodyFaces(part, faces);
        round.faces = static_cast<int>(faces.size());
        round.findMs =
            MicrosecondsPerCall(1, [&](int) { FindEverything(tag, part, result); }) * 1e-3;
        round.found = GetFoundRelations(tag, nullptr, &result);
        round.againMs =
            MicrosecondsPerCall(1, [&](int) { FindEverything(tag, part, result); }) * 1e-3;
        round.destroyMs =
            MicrosecondsPerCall(1, [&](int) { ClearFoundRelations(tag, true, &result); }) * 1e-3;
        round.clearedInteractionMs =
            MicrosecondsPerCall(1, [&](int) { DestroyInteraction(tag, &result); }) * 1e-3;
        const int alive = CreateInteraction(&result);
        FindEverything(alive, part, result);
        round.aliveInteractionMs =
            MicrosecondsPerCall(1, [&](int) { DestroyInteraction(alive, &result); }) * 1e-3;
    }
    BQ_SESSION_stop();
    return round;
}

void BySize(benchmark::State& state, const char* name, int (*build)(int),
            const std::vector<int>& sizes)
{
    for (auto _ : state) {
        std::vector<Round> rounds;
        for (int size : sizes) {
            if (!rounds.empty() && rounds.back().findMs > 1e3 * kLongestFindSeconds) {
                std::printf("%s %d: left out, a smaller part took %.0f s\n", name, size,
                            rounds.back().findMs * 1e-3);
                continue;
            }
            const Round round = FindOverTheWholePart(build, size);
            rounds.push_back(round);
            const double perRelation = round.found > 0 ? 1e3 / round.found : 0.0;
            std::printf(
                "%s, %d faces: %d relations found; find %.1f ms (%.2f us a relation), "
                "again %.1f ms (%.2f us a relation), destroyed in %.1f ms (%.2f us a relation)\n",
                name, round.faces, round.found, round.findMs, round.findMs * perRelation,
                round.againMs, round.againMs * perRelation, round.destroyMs,
                round.destroyMs * perRelation);
            std::printf(
                "%s, %d faces: the interaction destroyed with its relations alive in %.1f ms "
                "(%.2f us a relation), after clearing them in %.1f ms (+ %.1f ms for the "
                "clear); alive over cleared and clear: %.2f\n",
                name, round.faces, round.aliveInteractionMs, round.aliveInteractionMs * perRelation,
                round.clearedInteractionMs, round.destroyMs,
                round.aliveInteractionMs /
                    std::max(1e-3, round.clearedInteractionMs + round.destroyMs));
            std::fflush(stdout);
            const std::string faces = std::to_string(round.faces);
            state.counters["find_ms_" + faces] = round.findMs;
            state.counters["again_ms_" + faces] = round.againMs;
            state.counters["found_" + faces] = round.found;
            state.counters["destroy_ms_" + faces] = round.destroyMs;
            state.counters["destroy_alive_interaction_ms_" + faces] = round.aliveInteractionMs;
            state.counters["find_us_per_relation_" + faces] = round.findMs * 1e3 * perRelation;
        }
        if (rounds.size() < 2)
            continue;
        std::vector<int> faces, found;
        std::vector<double> findMs, againMs, destroyMs, aliveMs;
        for (const Round& round : rounds) {
            faces.push_back(round.faces);
            found.push_back(round.found);
            findMs.push_back(round.findMs);
            againMs.push_back(round.againMs);
            destroyMs.push_back(round.destroyMs);
            aliveMs.push_back(round.aliveInteractionMs);
        }
        const double byFaces = FittedExponent(faces, findMs);
        const double byFound = FittedExponent(found, findMs);
        const double againByFound = FittedExponent(found, againMs);
        const double destroyByFound = FittedExponent(found, destroyMs);
        const double aliveByFound = FittedExponent(found, aliveMs);
        std::printf(
            "%s from %d to %d faces: find exponent %.2f by faces, %.2f by relations "
            "found; again, %.2f; destroying, %.2f by relations found; destroying the interaction "
            "holding them, %.2f\n",
            name, faces.front(), faces.back(), byFaces, byFound, againByFound, destroyByFound,
            aliveByFound);
        state.counters["destroy_alive_exponent_by_found"] = aliveByFound;
        state.counters["find_exponent_by_faces"] = byFaces;
        state.counters["find_exponent_by_found"] = byFound;
        state.counters["again_exponent_by_found"] = againByFound;
        state.counters["destroy_exponent_by_found"] = destroyByFound;
    }
}

void RealPartWholeFind(benchmark::State& state)
{
    BySize(state, "real part", &brennik::build::RealPart, {10, 26, 52});
}
BENCHMARK(RealPartWholeFind)->Iterations(1)->Unit(benchmark::kMillisecond);

void PlateOfHolesWholeFind(benchmark::State& state)
{
    BySize(state, "plate of holes", &brennik::build::PlateWithManyHoles, {244, 494, 994});
}
BENCHMARK(PlateOfHolesWholeFind)->Iterations(1)->Unit(benchmark::kMillisecond);

void DenseRealPartWholeFind(benchmark::State& state)
{
    BySize(state, "dense real part", &brennik::build::DenseRealPart, {8, 34, 94});
}
BENCHMARK(DenseRealPartWholeFind)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
