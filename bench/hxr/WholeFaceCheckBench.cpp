// The full check of one planar face of many holes, as a drag step's checks meet a plate's top: the
// library's analyzer of the face whole beside the check made by groups of wires, in one run, on
// plates of 100, 400 and 1,600 holes. Printed per size: both processor times, their ratio and
// whether the verdicts agree, and the fitted exponent of each side's growth (the analyzer's face
// check grows as the holes squared; the check by groups should follow the holes).
#include "engine/WholeFaceCheck.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include "BenchTiming.h"

namespace {

const std::vector<int> kRows = {10, 20, 40};

// A plate of `rows` by `rows` holes of radius 2, 10 apart.
TopoDS_Face PlateOfHoles(int rows)
{
    const double side = 10.0 * rows;
    BRepBuilderAPI_MakeFace maker(
        gp_Pln(gp::XOY()),
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0), gp_Pnt(side, side, 0),
                                   gp_Pnt(0, side, 0), true)
            .Wire());
    for (int i = 0; i < rows * rows; ++i) {
        const gp_Circ circle(
            gp_Ax2(gp_Pnt(5 + 10 * (i % rows), 5 + 10 * (i / rows), 0), gp_Dir(0, 0, 1)), 2.0);
        const TopoDS_Wire hole =
            BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
        maker.Add(TopoDS::Wire(hole.Reversed()));
    }
    return maker.Face();
}

void WholeFaceCheckByHoles(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> holes;
        std::vector<double> library, grouped;
        for (const int rows : kRows) {
            const TopoDS_Face face = PlateOfHoles(rows);
            bool libraryValid = false, groupedValid = false;
            library.push_back(
                MicrosecondsPerCall(
                    1, [&](int) { libraryValid = BRepCheck_Analyzer(face, false).IsValid(); }) *
                1e-3);
            grouped.push_back(
                MicrosecondsPerCall(
                    1, [&](int) { groupedValid = hxr::engine::FacePassesFullCheck(face, false); }) *
                1e-3);
            holes.push_back(rows * rows);
            std::printf("holes %d: analyzer %.1f ms, by groups %.1f ms, ratio %.1f, verdicts %s\n",
                        holes.back(), library.back(), grouped.back(),
                        library.back() / grouped.back(),
                        libraryValid == groupedValid ? "agree" : "DIFFER");
            state.counters["ratio_" + std::to_string(holes.back())] =
                library.back() / grouped.back();
        }
        std::printf("exponent from %d to %d holes: analyzer %.2f, by groups %.2f\n", holes.front(),
                    holes.back(), FittedExponent(holes, library), FittedExponent(holes, grouped));
    }
}
BENCHMARK(WholeFaceCheckByHoles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
