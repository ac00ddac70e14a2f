// A find of geometric relations over a real part, through the exported call, at about 200, 800,
// 2,000 and 3,200 faces in one run: the kernel's real part (a plate of cells, each with a boss
// with a blended rim and a hole, a counterbored hole, two through holes, a pocket and a rib;
// blended outer edges), from the plate's top face into the whole part, at two levels: the planes
// parallel and coplanar with it and the holes upright to it at the first, then what is
// parallel, coplanar, upright or concentric to those at the second; and, up to 2,000 faces, with
// every relation kind offered at both levels. (A find of every face into
// every face finds each pair of the part's parallel planes: relations that grow as the square
// of the faces, whatever the finder does.) The relations found are made, as an application
// asks, and deleted after each round, so that every round does the same work. Per size, in a kernel
// session of its own, the median processor time and the relations found are printed, with the
// exponents of the time's growth over the faces and over the relations found. Goal: at most 2 s at
// 3,200 faces, growing with the relations found, not with their square. A size is left out once a
// smaller one took over two minutes.
#include "BenchTiming.h"
#include "tests/toolkit/api/edits/HeldRealPart.h"

#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "core/calls/QelInteractionApi.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QEL;

constexpr double kSecondsPerSize = 20.0;
constexpr double kLongestFindSeconds = 120.0;
constexpr int kRounds = 3;

struct Find {
    int faces = 0;
    int found = 0;
    double ms = 0.0;
};

Find FindOverThePart(int cells, bool everything)
{
    Find find;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        const int part = brennik::build::RealPart(cells);
        std::set<int> faces;
        GetBodyFaces(part, faces);
        find.faces = static_cast<int>(faces.size());
        int top = 0;
        for (int face : faces) {
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(face, &point, &normal);
            if (GetGeometryClassOfTopology(face) == KernelClassPlane && normal.z > 0.5 &&
                std::fabs(point.z - 10) < 1e-9)
                top = face;
        }
        if (everything)
            for (int relation = 0; relation < FindRelationTypeMax; ++relation)
                for (int f = 0; f < FindGeometryTypeMax; ++f)
                    for (int t = 0; t < FindGeometryTypeMax; ++t)
                        OptionSetFindRelationsData(tag, static_cast<FindRelationType>(relation),
                                                   static_cast<FindGeometryType>(f),
                                                   static_cast<FindGeometryType>(t), 2, &result);
        OptionSetFindRelationsData(tag, FindRelationTypeParallel, FindGeometryTypePlane,
                                   FindGeometryTypePlane, everything ? 2 : 1, &result);
        OptionSetFindRelationsData(tag, FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                   FindGeometryTypePlane, everything ? 2 : 1, &result);
        OptionSetFindRelationsData(tag, FindRelationTypePerpendicular, FindGeometryTypePlane,
                                   FindGeometryTypeCylinderFull, everything ? 2 : 1, &result);
        OptionSetFindRelationsData(tag, FindRelationTypeConcentric, FindGeometryTypeCylinderFull,
                                   FindGeometryTypeCylinderFull, 2, &result);
        Array<int> whole, selected;
        whole.Add(part);
        selected.Add(part);
        selected.Add(top);
        Array<Array<int>> from, to;
        from.Add(selected);
        to.Add(whole);
        std::vector<double> times;
        const double started = ThreadSeconds();
        for (int round = 0;
             round < kRounds && (round == 0 || ThreadSeconds() - started < kSecondsPerSize);
             ++round) {
            times.push_back(MicrosecondsPerCall(
                                1, [&](int) { FindGeometricRelations(tag, from, to, &result); }) *
                            1e-3);
            find.found = GetFoundRelations(tag, nullptr, &result);
            ClearFoundRelations(tag, true, &result);
        }
        find.ms = Median(times);
        DestroyInteraction(tag, &result);
    }
    BQ_SESSION_stop();
    return find;
}

void FindBySize(benchmark::State& state, bool everything)
{
    std::vector<int> sizes = QEL::testing::RealPartCellCounts();
    // Every kind offered finds about 1.5 million relations at 3,200 faces: the largest size is
    // left out.
    if (everything)
        sizes.pop_back();
    for (auto _ : state) {
        std::vector<int> faces, found;
        std::vector<double> ms;
        for (int cells : sizes) {
            if (!ms.empty() && ms.back() > 1e3 * kLongestFindSeconds) {
                std::printf("%d cells: left out, a smaller part took %.0f s\n", cells,
                            ms.back() * 1e-3);
                continue;
            }
            const Find find = FindOverThePart(cells, everything);
            faces.push_back(find.faces);
            found.push_back(find.found);
            ms.push_back(find.ms);
            std::printf("faces %d: %d relations found, find %.1f ms (%.2f us a relation)\n",
                        find.faces, find.found, find.ms,
                        find.found > 0 ? 1e3 * find.ms / find.found : 0.0);
            std::fflush(stdout);
            state.counters["find_ms_" + std::to_string(find.faces)] = find.ms;
            state.counters["found_" + std::to_string(find.faces)] = find.found;
        }
        if (faces.size() >= 2) {
            const double byFaces = FittedExponent(faces, ms);
            const double byFound = FittedExponent(found, ms);
            std::printf("exponent from %d to %d faces: %.2f by faces, %.2f by relations found\n",
                        faces.front(), faces.back(), byFaces, byFound);
            state.counters["exponent_by_faces"] = byFaces;
            state.counters["exponent_by_found"] = byFound;
        }
    }
}

void RealPartFindBySize(benchmark::State& state) { FindBySize(state, false); }
BENCHMARK(RealPartFindBySize)->Iterations(1)->Unit(benchmark::kMillisecond);

void RealPartFindEveryKindBySize(benchmark::State& state) { FindBySize(state, true); }
BENCHMARK(RealPartFindEveryKindBySize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
