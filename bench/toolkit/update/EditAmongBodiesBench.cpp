// A value edit of one block beside 0, 10, 100 and 1,000 other blocks, each held by relations of
// its own that share nothing with the edited block, through the exported calls: the distance
// between the block's top and bottom dragged from 30 to 35 and back (start, value, end), the
// same distance set and the interaction updated, and the radius of a blended block's blend
// edited from 2 to 3 and back. Every size has its own
// interaction, all alive at once, and the rounds go through the sizes in turn, so the kernel
// holds the same bodies for each. The median edit per size and its ratio to the edit with no
// other bodies are printed: the edit should stay within twice its cost alone.
//
// The same edits beside 1,000 held blocks of another interaction in the same kernel partition,
// against the edit alone in a session of its own: the medians of both and their ratio are
// printed, within twice as well.
#include "BenchTiming.h"
#include "FaceAtPlane.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"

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

const std::vector<int> kOthers = {0, 10, 100, 1000};

int Relate(int tag, RelationType type, std::vector<int> references)
{
    ResultType result = ResultTypeOk;
    return CreateRelation(
        tag, type, Array<int>(static_cast<int>(references.size()), references.data()), &result);
}

// A block 30 high whose top is held at its distance from the fixed bottom and parallel to it.
int HeldBlock(int tag)
{
    const int block = brennik::build::Block(10.0, 20.0, 30.0);
    const int top = testing::FaceAt(block, 0, 0, 1, 30.0),
              bottom = testing::FaceAt(block, 0, 0, -1, 0.0);
    ResultType result = ResultTypeOk;
    const int topReference = CreateReference(tag, top, 0, &result);
    const int bottomReference = CreateReference(tag, bottom, 0, &result);
    Relate(tag, RelationTypeParallel, {topReference, bottomReference});
    Relate(tag, RelationTypeFixed, {bottomReference});
    return Relate(tag, RelationTypeDistance, {topReference, bottomReference});
}

// One interaction: the edited block (or blended block) and `others` held blocks beside it.
enum class Edit { DragValue, SetValueAndUpdate, BlendRadius };

const char* EditName(Edit edit)
{
    switch (edit) {
        case Edit::DragValue:
            return "distance dragged 30 <-> 35";
        case Edit::SetValueAndUpdate:
            return "distance set 30 <-> 35 and updated";
        default:
            return "blend radius 2 <-> 3";
    }
}

struct Scene {
    Scene(int others, Edit edit) : setAndUpdate(edit == Edit::SetValueAndUpdate)
    {
        const bool blended = edit == Edit::BlendRadius;
        ResultType result = ResultTypeOk;
        tag = CreateInteraction(&result);
        if (blended) {
            std::set<int> faces;
            GetBodyFaces(brennik::build::BlockWithBlend(2.0), faces);
            for (int face : faces)
                if (IdentifyBlendFace(face, 1e-6, true, nullptr))
                    blend = face;
        } else {
            distance = HeldBlock(tag);
        }
        for (int i = 0; i < others; ++i)
            HeldBlock(tag);
    }
    ~Scene()
    {
        ResultType result = ResultTypeOk;
        DestroyInteraction(tag, &result);
    }

    // One edit there or back; false when it was not applied.
    bool Edit(int i)
    {
        ResultType result = ResultTypeOk;
        if (blend) {
            Array<int> faces(1, &blend);
            return EditBlendRadius(tag, faces, i % 2 ? 2.0 : 3.0, &result) == UpdateApplied;
        }
        if (setAndUpdate) {
            RelationSetValue(tag, distance, i % 2 ? 30.0 : 35.0, &result);
            return Update(tag, &result) == UpdateApplied;
        }
        DragRelationValueStart(tag, distance, &result);
        const UpdateStatus status = DragRelationValue(tag, i % 2 ? 30.0 : 35.0, &result);
        DragRelationValueEnd(tag, &result);
        return status == UpdateApplied;
    }

    bool setAndUpdate = false;
    int tag = 0;
    int distance = 0;
    int blend = 0;
    int edits = 0;
};

void EditBesideOtherBodies(benchmark::State& state, Edit edit)
{
    BQ_SESSION_start(nullptr);
    Interaction::SetAllowMultipleInteractions(true);
    {
        std::vector<std::unique_ptr<Scene>> scenes;
        for (int others : kOthers)
            scenes.push_back(std::make_unique<Scene>(others, edit));
        for (auto _ : state) {
            std::vector<std::vector<double>> times(scenes.size());
            int failed = 0;
            for (int round = 0; round < 5; ++round)
                for (size_t s = 0; s < scenes.size(); ++s) {
                    Scene& scene = *scenes[s];
                    // An even count of edits, so that every round starts from the same model.
                    const int edits = kOthers[s] >= 1000 ? 2 : 10;
                    times[s].push_back(
                        MicrosecondsPerCall(edits, [&](int i) { failed += !scene.Edit(i); }) *
                        1e-3);
                }
            const double alone = Median(times[0]);
            std::printf("%s:", EditName(edit));
            for (size_t s = 0; s < scenes.size(); ++s) {
                const double ms = Median(times[s]);
                std::printf("  %d others %.3f ms (x%.2f)", kOthers[s], ms, ms / alone);
                state.counters["ms_" + std::to_string(kOthers[s])] = ms;
            }
            std::printf("; not applied %d\n", failed);
            state.counters["ratio_1000"] = Median(times.back()) / alone;
            state.counters["not_applied"] = failed;
        }
    }
    Interaction::SetAllowMultipleInteractions(false);
    BQ_SESSION_stop();
}

// The median of rounds of edits of one scene in a session of its own, with `others` held blocks
// of another interaction beside it; `failed` counts the edits not applied.
double MedianEditInOwnSession(Edit edit, int others, int* failed)
{
    BQ_SESSION_start(nullptr);
    Interaction::SetAllowMultipleInteractions(true);
    std::vector<double> times;
    {
        ResultType result = ResultTypeOk;
        const int other = others > 0 ? CreateInteraction(&result) : 0;
        for (int i = 0; i < others; ++i)
            HeldBlock(other);
        {
            Scene scene(0, edit);
            for (int round = 0; round < 9; ++round)
                times.push_back(MicrosecondsPerCall(4, [&](int i) { *failed += !scene.Edit(i); }) *
                                1e-3);
        }
        if (other)
            DestroyInteraction(other, &result);
    }
    Interaction::SetAllowMultipleInteractions(false);
    BQ_SESSION_stop();
    return Median(times);
}

void EditBesideOtherInteractions(benchmark::State& state, Edit edit)
{
    for (auto _ : state) {
        int failed = 0;
        const double alone = MedianEditInOwnSession(edit, 0, &failed);
        const double beside = MedianEditInOwnSession(edit, 1000, &failed);
        std::printf(
            "%s: alone %.3f ms, beside another interaction's 1000 blocks %.3f ms (x%.2f)"
            "; not applied %d\n",
            EditName(edit), alone, beside, beside / alone, failed);
        state.counters["ms_alone"] = alone;
        state.counters["ms_beside"] = beside;
        state.counters["ratio"] = beside / alone;
        state.counters["not_applied"] = failed;
    }
}

void DistanceEditBesideOtherBodies(benchmark::State& state)
{
    EditBesideOtherBodies(state, Edit::DragValue);
}
BENCHMARK(DistanceEditBesideOtherBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

void DistanceSetAndUpdateBesideOtherBodies(benchmark::State& state)
{
    EditBesideOtherBodies(state, Edit::SetValueAndUpdate);
}
BENCHMARK(DistanceSetAndUpdateBesideOtherBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

void BlendEditBesideOtherBodies(benchmark::State& state)
{
    EditBesideOtherBodies(state, Edit::BlendRadius);
}
BENCHMARK(BlendEditBesideOtherBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

void DistanceEditBesideOtherInteractions(benchmark::State& state)
{
    EditBesideOtherInteractions(state, Edit::DragValue);
}
BENCHMARK(DistanceEditBesideOtherInteractions)->Iterations(1)->Unit(benchmark::kMillisecond);

void BlendEditBesideOtherInteractions(benchmark::State& state)
{
    EditBesideOtherInteractions(state, Edit::BlendRadius);
}
BENCHMARK(BlendEditBesideOtherInteractions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
