// Blending and joining faces beside general surfaces, which a call makes apart in a helper
// process: handed over, made there and carried back with their history, against the same step
// made in the calling process (outside a call, where nothing is made apart). Each side is run
// alternately; the median processor time of the calling thread and of the helper (the time the
// call's limit counts) is printed with the ratio.
#include "engine/CallLimit.h"
#include "engine/UnstoppableSteps.h"
#include "fixtures/EngineFixtures.h"
#include "hxr_test.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hxr::engine;

constexpr int kRuns = 7;

// Processor time of the calling thread and of the helper processes, in milliseconds.
double CallMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * (static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec) +
                  hxr::test::SecondsSpentApart());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Blends every edge of the shape's first face with radius 1.
void AddBlends(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(TopExp_Explorer(shape, TopAbs_FACE).Current(), TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        fillet.Add(1.0, TopoDS::Edge(edges(i)));
}

struct Case {
    std::string name;
    TopoDS_Shape shape;
    bool blend;
};

// The step, made as the running call (if any) makes it.
void Made(const Case& c)
{
    UnstoppableProduct made;
    Why detail;
    if (c.blend) {
        BRepFilletAPI_MakeFillet fillet(c.shape);
        AddBlends(fillet, c.shape);
        BuildBlendsWithinLimit(fillet, c.shape, made, detail);
    } else {
        UnifyWithinLimit(c.shape, made, detail);
    }
    benchmark::DoNotOptimize(made.shape);
}

// The step inside a call, made apart and carried back.
void Carried(const Case& c)
{
    const CallLimit call;
    Made(c);
}

void StepsMadeApart(benchmark::State& state)
{
    const TopoDS_Shape box = fixtures::Box(10, 20, 30);
    const TopoDS_Shape plate = fixtures::HolePlate(3, 60.0, 5.0, 3.0);
    // A B-spline block beside two plain ones sharing its planes: the faces on them come out split.
    const TopoDS_Shape spline = BRepBuilderAPI_NurbsConvert(box, true).Shape();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(spline);
    tools.Append(fixtures::Box(10, 20, 30, gp_Pnt(10, 0, 0)));
    tools.Append(fixtures::Box(10, 20, 30, gp_Pnt(-10, 0, 0)));
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    const std::vector<Case> cases = {
        {"blends of a B-spline block", spline, true},
        {"blends of a B-spline plate of 9 holes", BRepBuilderAPI_NurbsConvert(plate, true).Shape(),
         true},
        {"faces joined beside a B-spline block", fuse.Shape(), false},
    };
    // The helper is started once, as an application's first such step starts it.
    Carried(cases.front());
    for (auto _ : state) {
        for (const Case& c : cases) {
            std::vector<double> carried, here;
            for (int run = 0; run < kRuns; ++run) {
                double start = CallMilliseconds();
                Made(c);
                here.push_back(CallMilliseconds() - start);
                start = CallMilliseconds();
                Carried(c);
                carried.push_back(CallMilliseconds() - start);
            }
            const double a = Median(carried), b = Median(here);
            std::printf("%s: made apart and carried back %.1f ms, made here %.1f ms (%.2fx)\n",
                        c.name.c_str(), a, b, a / b);
        }
    }
}
BENCHMARK(StepsMadeApart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
