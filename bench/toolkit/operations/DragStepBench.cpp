// One step of a drag on a part of about 200 faces held by relations, three ways in one run:
// through the exported DragLinearStep (the frame, then the interaction's update: roll back to
// the start, solve, apply to the kernel), through the interaction's operation control without
// the frame, and the solve alone. The drag is configured once by its first step; every later
// step solves and applies. The medians per step and their ratios are printed: the step stays
// interactive while it takes at most 16.7 ms (one frame at 60 Hz), and the frame should add
// under 5% to it. A second benchmark measures the first and later steps by the plate's size.
#include "BenchTiming.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelUpdateApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "solver/Solver.h"
#include "solver/operations/SolverOperation.h"
#include "update/pass/OperationControl.h"

#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QEL;

constexpr int kHoles = 194;  // with the plate's six sides, 200 faces

// A plate with a grid of holes: top and bottom parallel at their distance, every hole of a
// fixed radius, upright to the top and at its distance from the next hole of its row; the top
// selected for the drag.
struct HeldPlate {
    explicit HeldPlate(int holeCount = kHoles)
    {
        interaction = new Interaction(CreateTypeLive);
        const int plate = brennik::build::PlateWithManyHoles(holeCount);
        std::set<int> faces;
        GetBodyFaces(plate, faces);
        std::vector<Reference*> holes;
        for (int face : faces) {
            Reference* reference = Reference::Create(interaction, face, nullptr);
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(face, &point, &normal);
            if (GetGeometryClassOfTopology(face) == KernelClassCylinder)
                holes.push_back(reference);
            else if (normal.z > 0.5)
                top = reference;
            else if (normal.z < -0.5)
                bottom = reference;
        }
        relations.push_back(Relation::CreateBinary(interaction, RelationTypeParallel, top, bottom));
        relations.push_back(Relation::CreateUnary(interaction, RelationTypeFixed, bottom));
        for (size_t i = 0; i < holes.size(); ++i) {
            relations.push_back(Relation::CreateUnary(interaction, RelationTypeRadius, holes[i]));
            relations.push_back(
                Relation::CreateBinary(interaction, RelationTypePerpendicular, top, holes[i]));
            if (i + 1 < holes.size())
                relations.push_back(Relation::CreateBinary(interaction, RelationTypeDistance,
                                                           holes[i], holes[i + 1]));
        }
        interaction->AddSelectedReference(top);
        faceCount = static_cast<int>(faces.size());
    }
    ~HeldPlate() { interaction->Destroy(); }

    Interaction* interaction = nullptr;
    Reference* top = nullptr;
    Reference* bottom = nullptr;
    std::vector<Relation*> relations;
    int faceCount = 0;
};

const double kOrigin[3] = {0, 0, 0};
const double kUp[3] = {0, 0, 1};

// The height of step i: back and forth above the plate's top.
double Height(int i) { return 2.0 + 0.01 * (1 + i % 50); }

void DragStepThroughTheExportedCall(benchmark::State& state)
{
    BQ_SESSION_start(nullptr);
    {
        HeldPlate plate;
        const int tag = plate.interaction->GetTag();
        ResultType result = ResultTypeOk;
        double start[3] = {0, 0, 2};
        double up[3] = {0, 0, 1};
        DragLinearStart(tag, start, up, start, &result);
        double first[3] = {0, 0, Height(0)};
        const UpdateStatus configured = DragLinearStep(tag, first, &result);
        constexpr int kSteps = 20;
        int applied = 0;
        for (auto _ : state) {
            std::vector<double> exported, direct, solve;
            for (int round = 0; round < 5; ++round) {
                // The frameless steps leave their change records for the next exported call to
                // drop: one untimed exported step drops them, so that each timed one drops only
                // the records of the step before it, as in a drag.
                DragLinearStep(tag, first, &result);
                exported.push_back(MicrosecondsPerCall(kSteps,
                                                       [&](int i) {
                                                           double to[3] = {0, 0, Height(i)};
                                                           applied +=
                                                               DragLinearStep(tag, to, &result) ==
                                                               UpdateApplied;
                                                       }) *
                                   1e-3);
                direct.push_back(
                    MicrosecondsPerCall(
                        kSteps,
                        [&](int i) {
                            const double to[3] = {0, 0, Height(i)};
                            ResultType status = ResultTypeOk;
                            OperationControl(plate.interaction).DragPositionStep(to, status);
                        }) *
                    1e-3);
            }
            // The solve alone: the same drag entered once into a Solver of its own.
            {
                Solver solver;
                solver.GetOrMakeGeometryToDrag(plate.top);
                SolverDragLinear drag(plate.interaction, kOrigin, kUp, start);
                for (Relation* relation : plate.relations)
                    if (relation)
                        drag.AddRelation(relation);
                drag.AddToSolver(&solver);
                for (int round = 0; round < 5; ++round)
                    solve.push_back(MicrosecondsPerCall(kSteps,
                                                        [&](int i) {
                                                            const double to[3] = {0, 0, Height(i)};
                                                            drag.SetDragPosition(to);
                                                            drag.Solve(&solver);
                                                        }) *
                                    1e-3);
            }
            // Where the last step's time went, as the update pass measures it.
            double last[3] = {0, 0, Height(7)};
            DragLinearStep(tag, last, &result);
            std::printf("last step: solve %.3f ms, apply %.3f ms, of which face changes %.3f ms\n",
                        1e3 * GetSolveTime(), 1e3 * GetApplyTime(), 1e3 * GetFaceChangeTime());
            const double exportedMs = Median(exported), directMs = Median(direct),
                         solveMs = Median(solve);
            state.counters["exported_ms"] = exportedMs;
            state.counters["direct_ms"] = directMs;
            state.counters["solve_ms"] = solveMs;
            state.counters["frame_overhead_pct"] = 100.0 * (exportedMs - directMs) / exportedMs;
            state.counters["step_per_solve"] = exportedMs / solveMs;
            std::printf(
                "faces %d, first step %s; per step: exported %.3f ms, without the frame %.3f ms, "
                "solve alone %.3f ms; frame overhead %.2f%%, step/solve %.2f\n",
                plate.faceCount,
                UpdateStatus(configured) == UpdateApplied ? "applied" : "not applied", exportedMs,
                directMs, solveMs, 100.0 * (exportedMs - directMs) / exportedMs,
                exportedMs / solveMs);
        }
        state.counters["faces"] = plate.faceCount;
        state.counters["applied"] = applied;
        DragLinearEnd(tag, &result);
    }
    BQ_SESSION_stop();
}
BENCHMARK(DragStepThroughTheExportedCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first step of a linear drag (its start and the step that configures it) and the later
// steps, through the exported calls, on held plates of 50, 200 and 800 faces, all alive at once
// and taken in turn each round. The medians per size and the exponents of their growth from 200
// to 800 faces are printed: the first step should grow near-linearly (at most 1.2, and at most
// 150 ms at 800 faces), a later step at most as 1.1.
void DragStepsByPlateSize(benchmark::State& state)
{
    BQ_SESSION_start(nullptr);
    {
        const std::vector<int> holes = {44, 194, 794};
        std::vector<std::unique_ptr<HeldPlate>> plates;
        for (int count : holes)
            plates.push_back(std::make_unique<HeldPlate>(count));
        constexpr int kLaterSteps = 10;
        int applied = 0, steps = 0;
        for (auto _ : state) {
            std::vector<std::vector<double>> first(plates.size()), later(plates.size());
            for (int round = 0; round < 3; ++round)
                for (size_t p = 0; p < plates.size(); ++p) {
                    const int tag = plates[p]->interaction->GetTag();
                    ResultType result = ResultTypeOk;
                    double start[3] = {0, 0, 2};
                    double up[3] = {0, 0, 1};
                    first[p].push_back(
                        MicrosecondsPerCall(1,
                                            [&](int) {
                                                DragLinearStart(tag, start, up, start, &result);
                                                double to[3] = {0, 0, Height(0)};
                                                applied += DragLinearStep(tag, to, &result) ==
                                                           UpdateApplied;
                                            }) *
                        1e-3);
                    later[p].push_back(MicrosecondsPerCall(kLaterSteps,
                                                           [&](int i) {
                                                               double to[3] = {0, 0, Height(i + 1)};
                                                               applied += DragLinearStep(tag, to,
                                                                                         &result) ==
                                                                          UpdateApplied;
                                                           }) *
                                       1e-3);
                    steps += 1 + kLaterSteps;
                    // Back where it started, so that every round drags the same plate.
                    double back[3] = {0, 0, 2};
                    DragLinearStep(tag, back, &result);
                    DragLinearEnd(tag, &result);
                }
            std::vector<int> faces;
            std::vector<double> firstMs, laterMs;
            for (size_t p = 0; p < plates.size(); ++p) {
                faces.push_back(plates[p]->faceCount);
                firstMs.push_back(Median(first[p]));
                laterMs.push_back(Median(later[p]));
                std::printf("faces %d: first step %.2f ms, later step %.3f ms\n", faces.back(),
                            firstMs.back(), laterMs.back());
                state.counters["first_ms_" + std::to_string(faces.back())] = firstMs.back();
                state.counters["later_ms_" + std::to_string(faces.back())] = laterMs.back();
            }
            const std::vector<int> upper(faces.begin() + 1, faces.end());
            const double firstExponent = FittedExponent(upper, {firstMs[1], firstMs[2]});
            const double laterExponent = FittedExponent(upper, {laterMs[1], laterMs[2]});
            std::printf("exponent from 200 to 800 faces: first step %.2f, later step %.2f\n",
                        firstExponent, laterExponent);
            state.counters["first_exponent"] = firstExponent;
            state.counters["later_exponent"] = laterExponent;
        }
        state.counters["applied_share"] = steps ? static_cast<double>(applied) / steps : 0.0;
    }
    BQ_SESSION_stop();
}
BENCHMARK(DragStepsByPlateSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
