// Cost of converting wire models: wires (built point by point) and extrusions (two
// Delaunay caps each), at growing counts, to show how the cost grows.
#include <benchmark/benchmark.h>

#include <dovCQel.h>

namespace {
// Lays out `count` wires in rows of 100, 3 apart; for example, i = 250 starts at x = 150, y = 6.
// Each wire's path rises from the floor to height 8, runs 10 along x to height 10, then drops back
// to 0 at 30 along, so every wire has the same four-point shape.
void addWires(dovCZyn& model, long count)
{
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 100) * 3, y = static_cast<double>(i / 100) * 3;
        auto* wire = new dovCZyn_Wire(0.5, 12);
        dovCZyn_3DPolyline path;
        path.AddPoint(x, y, 0);
        path.AddPoint(x, y, 8);
        path.AddPoint(x + 10, y, 10);
        path.AddPoint(x + 30, y, 0);
        wire->Add3DPolyline(path);
        model.AddGeometry(wire);
    }
}

// Extrusions go in rows of 40, 10 apart; for example, i = 85 sits at x = 50, y = 20. Each gets an
// 8 by 8 square outline and a circle of radius 2 at the square's centre (x + 4, y + 4).
void addExtrusions(dovCZyn& model, long count)
{
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 40) * 10, y = static_cast<double>(i / 40) * 10;
        auto* extrusion = new dovCZyn_Extrusion(0, 2);
        dovCZyn_2DPolygon outline;
        for (auto [dx, dy] : {std::pair{0.0, 0.0}, {8.0, 0.0}, {8.0, 8.0}, {0.0, 8.0}})
            outline.AddPoint(x + dx, y + dy);
        extrusion->AddChild(outline);
        extrusion->AddChild(dovCZyn_2DCircle(x + 4, y + 4, 2, 24));
        model.AddGeometry(extrusion);
    }
}

// Times converting a model that `fill` gives state.range(0) objects.
void convertModel(benchmark::State& state, void (*fill)(dovCZyn&, long))
{
    // The model is filled once, before the loop, so only ImportData is timed. Each iteration
    // imports into a new dovCQel.
    dovCZyn model;
    fill(model, state.range(0));
    for (auto _ : state) {
        dovCQel qel;
        qel.ImportData(&model);
        // Using the result keeps the import from being optimized away.
        benchmark::DoNotOptimize(qel.GetPolyDataCount());
    }
    // Complexity() fits the time against this object count, and the items-processed counter
    // reports objects converted per second.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ConvertWires(benchmark::State& state) { convertModel(state, addWires); }
BENCHMARK(BM_ConvertWires)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_ConvertExtrusions(benchmark::State& state) { convertModel(state, addExtrusions); }
BENCHMARK(BM_ConvertExtrusions)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
