// Edits of a real part through the exported calls, at about 200, 800, 2,000 and 3,200 faces in
// one run: the kernel's real part (a plate of cells, each with a boss with a blended rim and a
// hole, a counterbored hole, two through holes, a pocket and a rib; blended outer edges), every
// face referenced and held by the relations a find gives. Per size, in a kernel session of its
// own: the first step of a linear drag (its start and the step that configures it) of a through
// hole, of a boss and of the plate's top; a value edit of a distance between two holes (its
// start and first value); a radius edit of a boss's rim blend; the later steps of the hole's drag
// and of the top's; and the later steps of the hole's drag once more right after the value edit,
// and then over a value of the same distance that the model has not taken (neither may make a
// later step solve more than what it reaches). The medians of the processor time per size and
// the exponents of their growth from the smallest size to the largest are printed, with the first
// edit made after the part is held, which alone pays for what the session learns of the part
// once. Goals: every first step, the value edit and the blend edit at most 300 ms at 3,200 faces
// and growing at most as N^1.1; a later step of the hole at most 10 ms at 3,200 faces, growing at
// most as N^0.2 (what it changes does not grow with the part), the same after a value edit and
// over a value not taken; a later step of the top, which every hole of the plate meets, at most
// 33 ms at 3,200 faces. For a profile, QEL_REAL_PART_CELLS names the one cell count to measure
// and QEL_REAL_PART_EDITS the edits to make (a list of hole, boss, top, value, blend), once each.
#include "BenchTiming.h"
#include "tests/toolkit/api/edits/HeldRealPart.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::HeldRealPart;
using QEL::testing::RealPartCell;

// A size is measured again while it has taken less than this, at most kRounds times.
constexpr double kSecondsPerSize = 20.0;
constexpr int kRounds = 3;
constexpr int kLaterSteps = 10;
constexpr int kColumns = 9;

// Whether the edit is among those QEL_REAL_PART_EDITS names; every edit when it is not set.
bool Makes(const char* edit)
{
    const char* edits = std::getenv("QEL_REAL_PART_EDITS");
    return !edits || std::string(edits).find(edit) != std::string::npos;
}

// The cell counts measured: QEL_REAL_PART_CELLS's one, else every size.
std::vector<int> CellCounts()
{
    if (const char* cells = std::getenv("QEL_REAL_PART_CELLS"))
        return {std::atoi(cells)};
    return QEL::testing::RealPartCellCounts();
}

struct Figures {
    std::vector<double> hole, boss, top, value, blend, later, laterTop, laterAfterValue,
        laterOverValueNotTaken;
    std::string statuses;
    // The first step of the first edit made after the part was held (the hole's drag when every
    // edit is made); the medians hide it.
    double afterLoad = 0.0;
};

// A linear drag of the faces along the direction from the point: the first step (start and
// the step by `by`) timed into `first`, then `later` steps near it, then back and ended.
void Drag(HeldRealPart& part, int tag, const std::vector<int>& faces, const Position& at,
          const Vec& along, double by, std::vector<double>& first, std::vector<double>* later,
          std::string& statuses, const char* name)
{
    ResultType result = ResultTypeOk;
    ClearSelections(tag, &result);
    for (int face : faces)
        AddSelection(tag, part.Ref(face), &result);
    double start[3] = {at.x, at.y, at.z};
    double direction[3] = {along.x, along.y, along.z};
    const auto to = [&](double distance, double out[3]) {
        out[0] = at.x + along.x * distance, out[1] = at.y + along.y * distance,
        out[2] = at.z + along.z * distance;
    };
    UpdateStatus status = UpdateUnknown;
    first.push_back(MicrosecondsPerCall(1,
                                        [&](int) {
                                            DragLinearStart(tag, start, direction, start, &result);
                                            double step[3];
                                            to(by, step);
                                            status = DragLinearStep(tag, step, &result);
                                        }) *
                    1e-3);
    if (statuses.find(name) == std::string::npos)
        statuses += std::string(" ") + name + " " + UpdateStatusToString(status) + ";";
    if (later)
        later->push_back(MicrosecondsPerCall(kLaterSteps,
                                             [&](int i) {
                                                 double step[3];
                                                 to(by + 0.01 * (1 + i % 5), step);
                                                 DragLinearStep(tag, step, &result);
                                             }) *
                         1e-3);
    DragLinearStep(tag, start, &result);
    DragLinearEnd(tag, &result);
    ClearSelections(tag, &result);
}

Figures Measure(int cells, int& faces)
{
    Figures figures;
    BQ_SESSION_start(nullptr);
    {
        ResultType result = ResultTypeOk;
        const int tag = CreateInteraction(&result);
        HeldRealPart part(tag, cells);
        faces = part.faceCount;
        if (!part.Complete())
            std::printf("the real part of %d cells is not held in full\n", cells);
        const RealPartCell& mid = part.cell[cells / 2];
        Position hole, boss;
        GetStandardGeometry(mid.throughHoles[0], nullptr, nullptr, &hole, nullptr, nullptr, nullptr,
                            nullptr);
        GetStandardGeometry(mid.bossSide, nullptr, nullptr, &boss, nullptr, nullptr, nullptr,
                            nullptr);
        const double started = ThreadSeconds();
        for (int round = 0;
             round < kRounds && (round == 0 || ThreadSeconds() - started < kSecondsPerSize);
             ++round) {
            if (Makes("hole"))
                Drag(part, tag, {mid.throughHoles[0]}, Position(hole.x, hole.y, 5), Vec(1, 0, 0),
                     0.3, figures.hole, &figures.later, figures.statuses, "hole");
            if (Makes("boss"))
                Drag(part, tag, {mid.bossSide, mid.bossBlend, mid.bossTop, mid.bossHole},
                     Position(boss.x, boss.y, 16), Vec(0, 1, 0), 0.3, figures.boss, nullptr,
                     figures.statuses, "boss");
            if (Makes("top"))
                Drag(part, tag, {part.top}, Position(hole.x, hole.y, 10), Vec(0, 0, 1), 0.3,
                     figures.top, &figures.laterTop, figures.statuses, "top");
            UpdateStatus status = UpdateUnknown;
            const int distance = part.holeDistances[cells / 2];
            if (Makes("value")) {
                figures.value.push_back(
                    MicrosecondsPerCall(1,
                                        [&](int) {
                                            DragRelationValueStart(tag, distance, &result);
                                            status = DragRelationValue(tag, round % 2 ? 8.0 : 8.5,
                                                                       &result);
                                        }) *
                    1e-3);
                DragRelationValueEnd(tag, &result);
                if (round == 0)
                    figures.statuses += std::string(" value ") + UpdateStatusToString(status) + ";";
                if (Makes("hole")) {
                    std::vector<double> firsts;
                    Drag(part, tag, {mid.throughHoles[0]}, Position(hole.x, hole.y, 5),
                         Vec(1, 0, 0), 0.3, firsts, &figures.laterAfterValue, figures.statuses,
                         "hole after value");
                    // A value the model has not taken, as a value edit whose update failed
                    // leaves it: every step of the hole's drag meets it too.
                    RelationSetValue(tag, distance, (round % 2 ? 8.0 : 8.5) + 0.25, &result);
                    Drag(part, tag, {mid.throughHoles[0]}, Position(hole.x, hole.y, 5),
                         Vec(1, 0, 0), 0.3, firsts, &figures.laterOverValueNotTaken,
                         figures.statuses, "hole over a value not taken");
                }
            }
            if (!Makes("blend"))
                continue;
            Array<int> blend(1, &mid.bossBlend);
            figures.blend.push_back(MicrosecondsPerCall(1,
                                                        [&](int) {
                                                            status = EditBlendRadius(
                                                                tag, blend, round % 2 ? 2.0 : 1.5,
                                                                &result);
                                                        }) *
                                    1e-3);
            if (round == 0)
                figures.statuses += std::string(" blend ") + UpdateStatusToString(status) + ";";
        }
        for (const std::vector<double>* column :
             {&figures.hole, &figures.boss, &figures.top, &figures.value, &figures.blend})
            if (!column->empty()) {
                figures.afterLoad = column->front();
                break;
            }
        DestroyInteraction(tag, &result);
    }
    BQ_SESSION_stop();
    return figures;
}

void RealPartEditsBySize(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> faces;
        std::vector<std::vector<double>> columns(kColumns);
        const char* names[] = {"hole first",
                               "boss first",
                               "top first",
                               "value edit",
                               "blend edit",
                               "later hole step",
                               "later top step",
                               "later hole step after a value edit",
                               "later hole step over a value not taken"};
        const char* keys[] = {"hole",
                              "boss",
                              "top",
                              "value",
                              "blend",
                              "later",
                              "later_top",
                              "later_after_value",
                              "later_over_value_not_taken"};
        for (int cells : CellCounts()) {
            int count = 0;
            const Figures figures = Measure(cells, count);
            faces.push_back(count);
            const std::vector<double>* measured[] = {&figures.hole,
                                                     &figures.boss,
                                                     &figures.top,
                                                     &figures.value,
                                                     &figures.blend,
                                                     &figures.later,
                                                     &figures.laterTop,
                                                     &figures.laterAfterValue,
                                                     &figures.laterOverValueNotTaken};
            size_t rounds = 0;
            for (const std::vector<double>* column : measured)
                rounds = std::max(rounds, column->size());
            std::printf("faces %d (%zu rounds):", count, rounds);
            for (int c = 0; c < kColumns; ++c) {
                columns[c].push_back(measured[c]->empty() ? 0.0 : Median(*measured[c]));
                std::printf(" %s %.2f ms%s", names[c], columns[c].back(),
                            c + 1 < kColumns ? "," : "\n");
                state.counters[std::string(keys[c]) + "_ms_" + std::to_string(count)] =
                    columns[c].back();
            }
            std::printf("  first edit after load %.2f ms\n", figures.afterLoad);
            state.counters["after_load_ms_" + std::to_string(count)] = figures.afterLoad;
            std::printf("  statuses:%s\n", figures.statuses.c_str());
            std::fflush(stdout);
        }
        std::printf("exponent from %d to %d faces:", faces.front(), faces.back());
        for (int c = 0; c < kColumns; ++c) {
            const double exponent = FittedExponent({faces.front(), faces.back()},
                                                   {columns[c].front(), columns[c].back()});
            const double fitted = FittedExponent(faces, columns[c]);
            std::printf(" %s %.2f (fit %.2f)%s", names[c], exponent, fitted,
                        c + 1 < kColumns ? "," : "\n");
            state.counters[std::string(keys[c]) + "_exponent"] = exponent;
        }
    }
}
BENCHMARK(RealPartEditsBySize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
