// find_relationships over the faces of a plate with a grid of holes (1,000 faces at the
// largest size), every face against the whole plate, every relationship offered but
// similar (equal holes are all similar: a quadratic answer whatever the method), and a
// mirror plane across the plate. Against it: the same faces read the same way (one reader,
// asking each face only what the offer needs), every pair tested. The ratio counter of the
// naive run is its time over the binned find's. By size (250, 500 and 1,000 faces), the binned
// find's relationships, its time and its time per relationship are printed, with the exponent of
// the time's growth over the relationships reported.
#include "BenchTiming.h"
#include "RelationshipFinder.h"
#include "brennik.h"
#include "brennik_build.h"
#include "brennik_test.h"
#include "ysk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the plate once and holds its faces, the body and a separate mirror plane. The "faces"
// counter reports however many faces BQ_BODY_ask_faces returns, not the requested faceCount.
struct Plate {
    std::vector<YSK_pointer_s> faces;
    YSK_pointer_s body, mirror;
    explicit Plate(int faceCount)
    {
        // The session is restarted before any entity is made, so each Plate is built in a fresh
        // session.
        brennik::test::RestartSession();
        body.entity = brennik::build::PlateWithManyHoles(faceCount - 6);
        int n = 0;
        int* array = nullptr;
        // The returned array is copied into `faces` and then released with BQ_MEMORY_free.
        BQ_BODY_ask_faces(body.entity, &n, &array);
        for (int i = 0; i < n; ++i) {
            YSK_pointer_s p;
            p.entity = array[i];
            faces.push_back(p);
        }
        BQ_MEMORY_free(array);
        mirror.entity = brennik::build::FreePlane(40, 0, 0, 1, 0, 0);
    }
};

// Every relation except similar is offered. SetUp and NaiveOnce both call this, so both sides
// receive the same offer.
bool Offered(int relation) { return relation != YSK_OPTION_SIMILAR; }

// Does nothing, so the time covers the find alone and not any work done on its results.
void Found(YSK_dnode_data_s*) {}

// Only the find_relationships call is timed; building the options happens before the clock starts.
// Of the three counts it fills, only the third is reported.
double FindOnce(YSK_autoconstrain_manager& manager, const Plate& plate, int& reported)
{
    YSK_fr_option_s options;
    options.symmetry_planes = &plate.mirror;
    options.symmetry_plane_count = 1;
    int counts[3] = {0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    manager.find_relationships(1e-8, 1e-11, &options, plate.faces.data(),
                               static_cast<int>(plate.faces.size()), &plate.body, 1, nullptr, 0,
                               &counts[0], &counts[1], &counts[2]);
    reported = counts[2];
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Unlike FindOnce, the clock starts before the reader, so the naive time includes reading the
// mirror, faces and body as well as the pair tests.
double NaiveOnce(const Plate& plate, int& reported)
{
    using namespace tessik;
    static bool offered[YSK_OPTION_RELATION_COUNT][YSK_OPTION_GEOM_COUNT][YSK_OPTION_GEOM_COUNT];
    for (int r = 0; r < YSK_OPTION_RELATION_COUNT; ++r)
        for (int f = 0; f < YSK_OPTION_GEOM_COUNT; ++f)
            for (int t = 0; t < YSK_OPTION_GEOM_COUNT; ++t)
                offered[r][f][t] = Offered(r);
    const auto start = std::chrono::steady_clock::now();
    // Every item is given a rigid placement.
    InstancePlacement place = [](const YSK_pointer_s&) { return Rigid(); };
    FindSettings settings;
    settings.offered = offered;
    std::vector<FindItem> from, to;
    ItemReader reader(settings, place);
    // The mirror becomes the settings' symmetry plane, the faces become `from` and the body
    // becomes `to`, matching the faces-against-body arguments of FindOnce.
    reader.Read(&plate.mirror, 1, settings.symmetryPlanes);
    reader.Read(plate.faces.data(), static_cast<int>(plate.faces.size()), from);
    reader.Read(&plate.body, 1, to);
    FindCounts counts;
    FindRelationships(
        settings, from, to, {}, PairChoice::AllPairs, [](const FoundRelationship&) {}, counts);
    reported = counts.reported;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the manager's current table and replaces only the found-relationship entry, so the other
// entries keep their values. It then sets each relation and geometry-pair option to the same offer
// NaiveOnce uses.
void SetUp(YSK_autoconstrain_manager& manager)
{
    YSK_frustum_functions table;
    manager.enquire_frustum_functions(&table);
    table.entries[YSK_FR_RELATIONSHIP_FOUND] = YSK_frustum_entry(&Found);
    manager.register_frustum_functions(&table);
    for (int r = 0; r < YSK_OPTION_RELATION_COUNT; ++r)
        for (int f = 0; f < YSK_OPTION_GEOM_COUNT; ++f)
            for (int t = 0; t < YSK_OPTION_GEOM_COUNT; ++t)
                manager.set_fr_option(static_cast<YSK_option_relation_type>(r),
                                      static_cast<YSK_option_geom_type>(f),
                                      static_cast<YSK_option_geom_type>(t), Offered(r));
}

// The timed iterations measure the binned find only. After the loop, one naive run and one more
// binned run supply the counters. "speedup" is the ratio of those two single runs, and
// "same_as_naive" compares only the counts of relationships reported.
void Binned(benchmark::State& state)
{
    Plate plate(static_cast<int>(state.range(0)));
    YSK_autoconstrain_manager manager(nullptr, nullptr, nullptr, 1);
    SetUp(manager);
    int reported = 0;
    for (auto _ : state)
        state.SetIterationTime(FindOnce(manager, plate, reported));
    int naiveReported = 0;
    const double naive = NaiveOnce(plate, naiveReported);
    const double binned = FindOnce(manager, plate, reported);
    state.counters["faces"] = static_cast<double>(plate.faces.size());
    state.counters["relationships"] = reported;
    state.counters["same_as_naive"] = reported == naiveReported;
    state.counters["speedup"] = naive / binned;
}

void Naive(benchmark::State& state)
{
    Plate plate(static_cast<int>(state.range(0)));
    int reported = 0;
    for (auto _ : state)
        state.SetIterationTime(NaiveOnce(plate, reported));
    state.counters["faces"] = static_cast<double>(plate.faces.size());
    state.counters["relationships"] = reported;
}

// For each size, a new plate and manager are built and the median of three finds is taken. The
// exponent is fitted against the relationships reported rather than the faces, because the number
// of similar-hole answers grows quadratically whatever the method.
void BinnedBySize(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> reported;
        std::vector<double> seconds;
        for (int faces : {250, 500, 1000}) {
            Plate plate(faces);
            YSK_autoconstrain_manager manager(nullptr, nullptr, nullptr, 1);
            SetUp(manager);
            int count = 0;
            std::vector<double> rounds;
            for (int round = 0; round < 3; ++round)
                rounds.push_back(FindOnce(manager, plate, count));
            reported.push_back(count);
            seconds.push_back(Median(rounds));
            std::printf("%zu faces: %d relationships, find %.1f ms (%.3f us a relationship)\n",
                        plate.faces.size(), count, 1e3 * seconds.back(),
                        count > 0 ? 1e6 * seconds.back() / count : 0.0);
            state.counters["ms_" + std::to_string(plate.faces.size())] = 1e3 * seconds.back();
            state.counters["found_" + std::to_string(plate.faces.size())] = count;
        }
        const double exponent = FittedExponent(reported, seconds);
        std::printf("exponent by relationships reported: %.2f\n", exponent);
        state.counters["exponent_by_found"] = exponent;
    }
}

}  // namespace

BENCHMARK(BinnedBySize)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Binned)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Naive)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
