// Edits of the dense real part through the exported calls, at 194, 792 and 2,172 faces in one
// run: the kernel's denser real part (per cell a boss with a blended rim and a hole, a slot, a
// through hole, a pocket with rounded corners and a rib; 9 cylinders a cell, 850 at the largest
// size), every face referenced and held by relations as an application holds it. Per size, in a
// kernel session of its own and on the cell in the middle of the part: the first step of a
// linear drag of the boss (its start and the step that configures it), a radius edit of the
// boss's rim blend and an offset of the pocket's floor 1 deeper, each edit rolled back to the
// part as it was made (untimed). The medians of the processor time per size, each edit's status
// and result, and the exponents of their growth from the smallest size to the largest are
// printed. Goals: the boss's first step and the blend edit at most 300 ms at 2,172 faces; the
// offset applied.
#include "BenchTiming.h"
#include "tests/toolkit/api/edits/HeldRealPart.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelMarkApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::HeldRealPart;
using QEL::testing::RealPartCell;
using QEL::testing::RealPartRecipe;

// A size is measured again while it has taken less than this, at most kRounds times.
constexpr double kSecondsPerSize = 20.0;
constexpr int kRounds = 3;
constexpr int kEdits = 3;
const char* const kNames[kEdits] = {"boss first", "blend edit", "pocket offset"};
const char* const kKeys[kEdits] = {"boss", "blend", "offset"};

struct Figures {
    std::vector<double> times[kEdits];
    std::string outcomes[kEdits];
};

// The edit timed into its column; its outcome kept from the first round.
template <typename Edit>
void Time(Figures& figures, int column, Edit edit)
{
    UpdateStatus status = UpdateUnknown;
    ResultType result = ResultTypeOk;
    figures.times[column].push_back(MicrosecondsPerCall(1, [&](int) { status = edit(result); }) *
                                    1e-3);
    if (figures.outcomes[column].empty())
        figures.outcomes[column] =
            std::string(UpdateStatusToString(status)) + " (result " + std::to_string(result) + ")";
}

Figures Measure(int cells, int& faces)
{
    Figures figures;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        HeldRealPart part(tag, cells, RealPartRecipe::Dense);
        faces = part.faceCount;
        if (!part.Complete())
            std::printf("the dense real part of %d cells is not held in full\n", cells);
        const RealPartCell& mid = part.cell[cells / 2];
        Position boss;
        GetStandardGeometry(mid.bossSide, nullptr, nullptr, &boss, nullptr, nullptr, nullptr,
                            nullptr);
        const int mark = CreateMark(tag, &result);
        const double started = ThreadSeconds();
        for (int round = 0;
             round < kRounds && (round == 0 || ThreadSeconds() - started < kSecondsPerSize);
             ++round) {
            for (int face : {mid.bossSide, mid.bossBlend, mid.bossTop, mid.bossHole})
                AddSelection(tag, part.Ref(face), &result);
            double at[3] = {boss.x, boss.y, 16}, along[3] = {0, 1, 0};
            Time(figures, 0, [&](ResultType& status) {
                DragLinearStart(tag, at, along, at, &status);
                double step[3] = {at[0], at[1] + 0.3, at[2]};
                return DragLinearStep(tag, step, &status);
            });
            DragLinearEnd(tag, &result);
            ClearSelections(tag, &result);
            RollToMark(tag, mark, &result);

            Time(figures, 1, [&](ResultType& status) {
                return EditBlendRadius(tag, Array<int>(1, &mid.bossBlend), 1.5, &status);
            });
            RollToMark(tag, mark, &result);

            Time(figures, 2, [&](ResultType& status) {
                const int options = CreateOffsetFacesOptions(tag, &status);
                Array<double> offsets;
                offsets.Add(-1.0);
                return OffsetFaces(tag, Array<int>(1, &mid.pocketFloor), offsets, options, &status);
            });
            RollToMark(tag, mark, &result);
        }
        DestroyInteraction(tag, &result);
    }
    BQ_SESSION_stop();
    return figures;
}

void DenseRealPartEditsBySize(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<double> columns[kEdits];
        for (int cells : QEL::testing::DenseRealPartCellCounts()) {
            int count = 0;
            const Figures figures = Measure(cells, count);
            faces.push_back(count);
            std::printf("faces %d (%zu rounds):", count, figures.times[0].size());
            for (int c = 0; c < kEdits; ++c) {
                columns[c].push_back(Median(figures.times[c]));
                std::printf(" %s %.2f ms%s", kNames[c], columns[c].back(),
                            c + 1 < kEdits ? "," : "\n");
                state.counters[std::string(kKeys[c]) + "_ms_" + std::to_string(count)] =
                    columns[c].back();
            }
            std::printf("  outcomes:");
            for (int c = 0; c < kEdits; ++c)
                std::printf(" %s %s;", kKeys[c], figures.outcomes[c].c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
        std::printf("exponent from %d to %d faces:", faces.front(), faces.back());
        for (int c = 0; c < kEdits; ++c) {
            const double exponent = FittedExponent({faces.front(), faces.back()},
                                                   {columns[c].front(), columns[c].back()});
            std::printf(" %s %.2f (fit %.2f)%s", kNames[c], exponent,
                        FittedExponent(faces, columns[c]), c + 1 < kEdits ? "," : "\n");
            state.counters[std::string(kKeys[c]) + "_exponent"] = exponent;
        }
    }
}
BENCHMARK(DenseRealPartEditsBySize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
