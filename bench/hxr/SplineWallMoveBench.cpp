// Planes moved between walls that lie on B-spline surfaces, as parts from other systems hold them,
// and a block converted whole (its top a spline too): the tops of the block with spline sides and
// of the converted block moved up past the walls' ends (applied, the walls extended, the body
// valid) and the first block's down; the tops of the plate of tangent spline walls and of the
// prism of one periodic spline wall moved up past their walls' ends (refused, as the geometry
// library's own offset of that plane alone makes no valid solid of them). One run interleaves
// them, each move a fresh call on the fixture as made, and prints the processor time of each
// (median) and the ratio of the slowest refusal to the goal of 10 ms for a refusal on a part of up
// to 50 faces. QEL_SPLINE_WALL_MOVE narrows the run to the moves whose name holds it.
#include "BenchTiming.h"
#include "engine/FaceChange.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hxr::engine;

struct Move {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double lift;  // of the top face, along z
    bool applies;
};

// The planar face of the shape facing up.
TopoDS_Face Top(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (fixtures::OutwardNormal(face).Z() > 0.5)
            return face;
    }
    return TopoDS_Face();
}

void SplineWallMoves(benchmark::State& state)
{
    const std::vector<Move> all = {
        {"block_up", [] { return brennik::shapes::SplineSidedBlock(10, 20, 30); }, 0.3, true},
        {"block_down", [] { return brennik::shapes::SplineSidedBlock(10, 20, 30); }, -0.3, true},
        {"plate_up_refused", [] { return brennik::shapes::SplineWalledPlate(); }, 0.3, false},
        {"spline_block_up",
         [] { return BRepBuilderAPI_NurbsConvert(fixtures::Box(10, 20, 30)).Shape(); }, 0.3, true},
        {"prism_up_refused", [] { return brennik::shapes::SplineWalledPrism(); }, 0.1, false},
    };
    // QEL_SPLINE_WALL_MOVE narrows the run to the moves whose name holds it (for a profile).
    const char* only = std::getenv("QEL_SPLINE_WALL_MOVE");
    std::vector<Move> moves;
    for (const Move& move : all)
        if (only == nullptr || std::string(move.name).find(only) != std::string::npos)
            moves.push_back(move);
    std::vector<TopoDS_Shape> shapes;
    std::vector<TopoDS_Face> tops;
    for (const Move& move : moves) {
        shapes.push_back(move.make());
        tops.push_back(Top(shapes.back()));
    }
    std::vector<std::vector<double>> times(moves.size());
    for (auto _ : state) {
        for (size_t i = 0; i < moves.size(); ++i) {
            const double start = ThreadMilliseconds();
            const Result result = ChangeFaces(
                shapes[i], {fixtures::Move(tops[i], fixtures::Translation(0, 0, moves[i].lift))});
            times[i].push_back(ThreadMilliseconds() - start);
            if (result.ok != moves[i].applies ||
                (result.ok && !BRepCheck_Analyzer(result.shape).IsValid())) {
                state.SkipWithError(
                    (std::string(moves[i].name) + " did not end as expected: " + result.why.Text())
                        .c_str());
                return;
            }
        }
    }
    double slowestRefusal = 0.0;
    for (size_t i = 0; i < moves.size(); ++i) {
        const double median = Median(times[i]);
        state.counters[std::string(moves[i].name) + "_ms"] = median;
        if (!moves[i].applies)
            slowestRefusal = std::max(slowestRefusal, median);
    }
    state.counters["refusal_to_goal_ratio"] = slowestRefusal / 10.0;
}

BENCHMARK(SplineWallMoves)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
