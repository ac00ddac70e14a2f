// A wall that cannot fit is refused before any offset: hollowing plates of 100, 300 and 2,000
// faces (2 thick, with through holes) with an inward wall of 1e6, against an ordinary closed
// hollow (wall 0.5) of the 100-face plate. One run takes every size, interleaved, and prints
// the refusal's medians, its fitted exponent over the face counts and the ratio of the
// ordinary hollow to the refusal on the 100-face plate.
#include "engine/BodyHollow.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

using namespace hxr::engine;

// A plate 2 thick with holes of radius 1 on a 5 grid, as square as the count allows, of
// `faces` faces (its six sides and one face per hole).
const TopoDS_Shape& PlateOf(int faces) {
  static std::map<int, TopoDS_Shape> plates;
  auto found = plates.find(faces);
  if (found != plates.end()) return found->second;
  const int count = faces - 6;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rows = (count + columns - 1) / columns;
  BRep_Builder builder;
  TopoDS_Compound tools;
  builder.MakeCompound(tools);
  for (int k = 0; k < count; ++k) {
    const gp_Ax2 axis(gp_Pnt(2.5 + 5.0 * (k % columns), 2.5 + 5.0 * (k / columns), -1.0), gp_Dir(0, 0, 1));
    builder.Add(tools, BRepPrimAPI_MakeCylinder(axis, 1.0, 4.0).Shape());
  }
  return plates.emplace(faces, BRepAlgoAPI_Cut(fixtures::Box(5.0 * columns, 5.0 * rows, 2.0), tools).Shape())
      .first->second;
}

// Whether the closed hollow of the plate with the wall ended as expected: refused for a wall
// that cannot fit, made for one that can.
bool Hollow(int faces, double wall, bool made) {
  HollowOptions options;
  options.inward = wall;
  const Result result = HollowBody(PlateOf(faces), options);
  benchmark::DoNotOptimize(result.shape);
  return result.ok == made;
}

void HollowRefusalGrowth(benchmark::State& state) {
  const std::vector<int> sizes = {100, 300, 2000};
  for (int faces : sizes) PlateOf(faces);
  std::map<int, std::vector<double>> refused;
  std::vector<double> ordinary;
  bool ok = true;
  for (auto _ : state) {
    for (int faces : sizes) refused[faces].push_back(WallMilliseconds([&] { ok = Hollow(faces, 1e6, false) && ok; }));
    ordinary.push_back(WallMilliseconds([&] { ok = Hollow(100, 0.5, true) && ok; }));
    if (!ok) {
      state.SkipWithError("a hollow did not end as expected");
      return;
    }
  }
  std::vector<double> medians;
  for (int faces : sizes) {
    medians.push_back(Median(refused[faces]));
    state.counters["refused_ms_" + std::to_string(faces)] = medians.back();
  }
  state.counters["ordinary_ms_100"] = Median(ordinary);
  state.counters["refused_exponent"] = FittedExponent(sizes, medians);
  state.counters["ratio_100"] = Median(ordinary) / medians.front();
}

BENCHMARK(HollowRefusalGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
