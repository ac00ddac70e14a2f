// A wall that cannot fit is refused before any offset: hollowing plates 2 thick with 10 x 10,
// 17 x 17 and 44 x 44 through holes (106, 295 and 1,942 faces) with an inward wall of 1e6,
// against an ordinary closed hollow (wall 0.5) of the smallest plate. One run takes every
// size, interleaved, and prints the refusal's medians, its fitted exponent over the face
// counts and the ratio of the ordinary hollow to the refusal on the smallest plate.
#include "engine/BodyHollow.h"
#include "fixtures/EngineFixtures.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

using namespace hxr::engine;

// The plate with `perSide` x `perSide` holes of radius 1 on a 5 grid; its faces are its six
// sides and one per hole.
const TopoDS_Shape& PlateOf(int perSide)
{
    static std::map<int, TopoDS_Shape> plates;
    auto found = plates.find(perSide);
    if (found != plates.end())
        return found->second;
    return plates.emplace(perSide, fixtures::HolePlate(perSide, 5.0 * perSide, 2.0, 1.0))
        .first->second;
}

int FacesOf(int perSide) { return perSide * perSide + 6; }

// Whether the closed hollow of the plate with the wall ended as expected: refused for a wall
// that cannot fit, made for one that can.
bool Hollow(int perSide, double wall, bool made)
{
    HollowOptions options;
    options.inward = wall;
    const Result result = HollowBody(PlateOf(perSide), options);
    benchmark::DoNotOptimize(result.shape);
    return result.ok == made;
}

void HollowRefusalGrowth(benchmark::State& state)
{
    const std::vector<int> sides = {10, 17, 44};
    for (int perSide : sides)
        PlateOf(perSide);
    std::map<int, std::vector<double>> refused;
    std::vector<double> ordinary;
    bool ok = true;
    for (auto _ : state) {
        for (int perSide : sides) {
            refused[perSide].push_back(
                WallMilliseconds([&] { ok = Hollow(perSide, 1e6, false) && ok; }));
        }
        ordinary.push_back(WallMilliseconds([&] { ok = Hollow(sides.front(), 0.5, true) && ok; }));
        if (!ok) {
            state.SkipWithError("a hollow did not end as expected");
            return;
        }
    }
    std::vector<int> faces;
    std::vector<double> medians;
    for (int perSide : sides) {
        faces.push_back(FacesOf(perSide));
        medians.push_back(Median(refused[perSide]));
        state.counters["refused_ms_" + std::to_string(faces.back())] = medians.back();
    }
    state.counters["ordinary_ms_" + std::to_string(faces.front())] = Median(ordinary);
    state.counters["refused_exponent"] = FittedExponent(faces, medians);
    state.counters["ratio_" + std::to_string(faces.front())] = Median(ordinary) / medians.front();
}

BENCHMARK(HollowRefusalGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
