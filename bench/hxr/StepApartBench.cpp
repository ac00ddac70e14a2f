// Blending and joining faces beside general surfaces, which a call makes apart in a child process:
// carried back from there with their history, against made there and then made again in the calling
// process, as a trial that only answers whether the step ended has it. Each side is run
// alternately; the median processor time of the call's process and of its children (the time the
// call's limit counts) is printed with the ratio, and beside them the step made here outside a
// call, which running it apart adds to.
#include "engine/CallLimit.h"
#include "engine/TrialRun.h"
#include "engine/UnstoppableSteps.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hxr::engine;

constexpr int kRuns = 7;

// Processor time of this process and of the children it has reaped, in milliseconds.
double CallMilliseconds()
{
    double seconds = 0.0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
    return 1e3 * seconds;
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
    std::string detail;
    if (c.blend) {
        BRepFilletAPI_MakeFillet fillet(c.shape);
        AddBlends(fillet, c.shape);
        BuildBlendsWithinLimit(fillet, c.shape, made, detail);
    } else {
        ShapeUpgrade_UnifySameDomain unify(c.shape, true, true, false);
        UnifyWithinLimit(unify, c.shape, made, detail);
    }
    benchmark::DoNotOptimize(made.shape);
}

// The step made apart and carried back, as a call makes it now.
void Carried(const Case& c)
{
    const CallLimit call;
    Made(c);
}

// The step tried apart, answering only whether it ended, and made again here.
void MadeTwice(const Case& c)
{
    const CallLimit call;
    TopoDS_Shape made;
    BRepTools_History history;
    TopTools_ListOfShape arguments;
    arguments.Append(c.shape);
    if (c.blend) {
        BRepFilletAPI_MakeFillet fillet(c.shape);
        AddBlends(fillet, c.shape);
        TryApart(0.5 * SecondsLeftFor(c.shape), [&] { fillet.Build(); });
        fillet.Build();
        made = fillet.Shape();
        history = BRepTools_History(arguments, fillet);
    } else {
        ShapeUpgrade_UnifySameDomain unify(c.shape, true, true, false);
        TryApart(0.5 * SecondsLeftFor(c.shape), [&] { unify.Build(); });
        unify.Build();
        made = unify.Shape();
        history = *unify.History();
    }
    benchmark::DoNotOptimize(made);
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
    for (auto _ : state) {
        for (const Case& c : cases) {
            std::vector<double> carried, twice, here;
            for (int run = 0; run < kRuns; ++run) {
                double start = CallMilliseconds();
                Made(c);
                here.push_back(CallMilliseconds() - start);
                start = CallMilliseconds();
                Carried(c);
                carried.push_back(CallMilliseconds() - start);
                start = CallMilliseconds();
                MadeTwice(c);
                twice.push_back(CallMilliseconds() - start);
            }
            const double a = Median(twice), b = Median(carried);
            std::printf(
                "%s: made apart and again here %.1f ms, carried back %.1f ms (%.2fx); "
                "made here outside a call %.1f ms\n",
                c.name.c_str(), a, b, a / b, Median(here));
        }
    }
}
BENCHMARK(StepsMadeApart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
