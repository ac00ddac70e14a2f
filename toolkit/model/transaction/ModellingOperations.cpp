/*
 * Runs the toolkit's modelling operations on an Interaction. Most of them prepare the entities
 * they change, fill the add-on's option block from their options object, and call one Model
 * wrapper with roll-back on error and no marks handed out. They then turn the wrapper's error into
 * a ResultType. A TrackRecord owns each call's track record until the function returns. Cut and
 * copy also wrap the new sheet in an Instance, replace and taper go through a FaceChangeBuilder,
 * and the shell-side search calls the add-on directly inside a debug report.
 */
#include "model/transaction/ModellingOperations.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/operations/ReblendChain.h"
#include "model/operations/ShellClusterData.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "model/transaction/Model.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/ShellOptions.h"
#include "model/transaction/TaperOptions.h"

#include <hxr.h>

namespace QEL {

namespace {

// The add-on's track record of one call, freed on every path: freeing an emptied record again
// does nothing, so a wrapper that freed it already is no matter.
class TrackRecord {
public:
    TrackRecord() = default;
    // Copying is barred so that two owners never free the same record's array.
    TrackRecord(const TrackRecord&) = delete;
    TrackRecord& operator=(const TrackRecord&) = delete;
    ~TrackRecord() { HXR_ENTITY_track_r_f(&m_record); }
    HXR_ENTITY_track_r_s* Get() { return &m_record; }

private:
    // The record starts with no entries, so a call that fails before filling it leaves the
    // destructor nothing to free.
    HXR_ENTITY_track_r_s m_record = {0, nullptr};
};

// Any nonzero code fails, whether it comes from the add-on or from a wrapper such as
// ModelErrorNotMarked or ModelErrorTrackingFailed.
ResultType FailedIf(int error) { return error != 0 ? ResultTypeFail : ResultTypeOk; }

// Cut and copy share every step but the wrapper they call.
template <typename Block, typename Options, typename Wrapper>
Instance* MakeSheetOfFaces(Interaction* interaction, const std::vector<int>& faces, int partition,
                           const Options* options, ResultType* result, Wrapper wrapper)
{
    *result = ResultTypeOk;
    // The faces are prepared and their partition marked before the wrapper runs, so a failed cut
    // or copy has a mark to roll back to.
    interaction->PrepareEntitiesForChange(faces);
    interaction->MarkPartitionForRollback(partition);
    Block block;
    options->GetOptionBlock(block);
    // The partition passed in overrides whatever the options object put in the block.
    block.partition = partition;
    // The wrapper takes a non-const array, so it gets a copy of the caller's faces.
    std::vector<int> list(faces);
    int sheet = 0;
    TrackRecord tracking;
    // A returned sheet of 0 counts as failure even when the wrapper answered 0.
    if (wrapper(interaction, static_cast<int>(list.size()), list.data(), &block, &sheet,
                tracking.Get(), true, nullptr) != 0 ||
        sheet == 0) {
        *result = ResultTypeFail;
        return nullptr;
    }
    // With the identity transform, the instance places the sheet exactly where the faces were.
    static const double s_identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Instance* instance = Instance::Create(interaction, sheet, s_identity);
    // If no instance is made, the sheet made by the wrapper stays in the model; only the result
    // reports failure.
    if (!instance)
        *result = ResultTypeFail;
    return instance;
}

// Replace and taper collect their changes in a builder over arrays of their own.
template <typename Collect>
ResultType ApplyCollectedChanges(Interaction* interaction, const std::vector<int>& faces,
                                 const HXR_FACE_change_o_s* block, Collect collect)
{
    interaction->PrepareEntitiesForChange(faces);
    ReblendChainArray chains;
    ShellClusterDataArray clusters;
    // The chains and clusters are declared before the builder, so they outlive it.
    FaceChangeBuilder builder(interaction, false, nullptr, &chains, &clusters, 0);
    collect(builder);
    return FailedIf(builder.Apply(block));
}

}  // namespace

Instance* DoCut(Interaction* interaction, const std::vector<int>& faces, int partition,
                const CutOptions* options, ResultType* result)
{
    // Only the block type is named; the options and wrapper types are deduced, and the static
    // wrapper is passed as a function pointer.
    return MakeSheetOfFaces<HXR_FACE_cut_o_s>(interaction, faces, partition, options, result,
                                              Model::FaceCut);
}

Instance* DoCopy(Interaction* interaction, const std::vector<int>& faces, int partition,
                 const CopyOptions* options, ResultType* result)
{
    return MakeSheetOfFaces<HXR_FACE_copy_o_s>(interaction, faces, partition, options, result,
                                               Model::FaceCopy);
}

void DoPaste(Interaction* interaction, int tool, int target, int transform,
             const PasteOptions* options, ResultType* result)
{
    *result = ResultTypeOk;
    HXR_BODY_paste_o_s block;
    options->GetOptionBlock(block);
    TrackRecord tracking;
    // The wrapper takes the target first, then the tool, which is the reverse of this function's
    // order; the transform goes in as the wrapper's extra argument.
    if (Model::BodyPaste(interaction, target, tool, transform, &block, tracking.Get(), true,
                         nullptr) != 0)
        *result = ResultTypeFail;
}

ResultType DoDeleteFaces(Interaction* interaction, const std::vector<int>& faces,
                         const DeleteFacesOptions* options)
{
    interaction->PrepareEntitiesForChange(faces);
    HXR_FACE_delete_o_s block;
    options->GetOptionBlock(block);
    std::vector<int> list(faces);
    TrackRecord tracking;
    return FailedIf(Model::FaceDelete(interaction, static_cast<int>(list.size()), list.data(),
                                      &block, tracking.Get(), true, nullptr));
}

int DoRejoinBodies(Interaction* interaction, const std::vector<int>& bodies)
{
    std::vector<int> list(bodies);
    int body = 0;
    // 0 stands for "no body": it is returned on failure, and also for an empty list, because the
    // wrapper then returns 0 without calling the add-on and body stays 0.
    if (Model::BodyRejoin(interaction, static_cast<int>(list.size()), list.data(), &body, true,
                          nullptr) != 0)
        return 0;
    return body;
}

bool DoDisjoinBody(Interaction* interaction, int body, const char* options,
                   std::vector<int>* pieces)
{
    KernelArray<int> found;
    // The add-on fills the kernel array's count and slot directly.
    if (Model::BodyDisjoin(interaction, body, options, found.Count(), found.Slot(), true,
                           nullptr) != 0)
        return false;
    // Unlike DoFindSidesOfShell, pieces is not cleared first, so the new bodies are added after
    // what it already holds.
    found.AppendTo(*pieces);
    return true;
}

ResultType DoShell(Interaction* interaction, int body, double thickness,
                   const ShellOptions* options)
{
    interaction->PrepareBodyForChange(body);
    double first = 0.0;
    double second = 0.0;
    // The thickness goes to one offset or is split between both. For example, thickness 2 gives
    // first 0, second 2 inwards; first 2, second 0 outwards; and 1 and 1 when symmetric.
    switch (options->GetType()) {
        case ShellTypeInwards:
            second = thickness;
            break;
        case ShellTypeOutwards:
            first = thickness;
            break;
        case ShellTypeSymmetric:
            first = second = thickness * 0.5;
            break;
        default:
            return ResultTypeInvalidShellTypeInput;
    }
    HXR_BODY_hollow_o_s block = options->GetOptionBlock();
    TrackRecord tracking;
    // The third offset argument is the interaction's modelling tolerance, not a thickness.
    return FailedIf(Model::BodyHollow(interaction, body, first, second,
                                      interaction->GetModellingTolerance(), &block, tracking.Get(),
                                      true, nullptr));
}

ResultType DoReorderBlends(Interaction* interaction, const std::vector<int>& firstChain,
                           const std::vector<int>& secondChain)
{
    interaction->PrepareEntitiesForChange(firstChain);
    interaction->PrepareEntitiesForChange(secondChain);
    // The block holds its version and the modelling tolerance.
    HXR_FACE_reorder_blends_o_s block = {1, interaction->GetModellingTolerance()};
    std::vector<int> first(firstChain);
    std::vector<int> second(secondChain);
    TrackRecord tracking;
    return FailedIf(Model::FaceReorderBlends(interaction, static_cast<int>(first.size()),
                                             first.data(), static_cast<int>(second.size()),
                                             second.data(), &block, tracking.Get(), true, nullptr));
}

ResultType DoReplaceFacesWithSheet(Interaction* interaction, const std::vector<int>& faces,
                                   int sheet, const ReplaceFacesWithSheetOptions* options)
{
    // The check runs before anything is prepared, so a rejected sheet leaves the faces untouched.
    if (!interaction->IsBareBody(sheet))
        return ResultTypeSheetBodyReferenced;
    interaction->PrepareEntitiesForChange(faces);
    interaction->PrepareBodyForChange(sheet);
    HXR_FACE_replace_with_sheet_o_s block;
    options->GetOptionBlock(block);
    // The interaction's tolerance overrides any tolerance in the options.
    block.tolerance = interaction->GetModellingTolerance();
    std::vector<int> list(faces);
    TrackRecord tracking;
    return FailedIf(Model::ReplaceFaceWithSheet(interaction, static_cast<int>(list.size()),
                                                list.data(), sheet, &block, tracking.Get(), true,
                                                nullptr));
}

ResultType DoReplaceFaces(Interaction* interaction, const std::vector<int>& faces,
                          const std::vector<int>& surfaces, const std::vector<int>& senses,
                          ReplaceOptions* options)
{
    // Faces, surfaces and senses are parallel arrays. With 3 faces and 2 surfaces the call returns
    // here, before any entity is prepared.
    if (surfaces.size() != faces.size() || senses.size() != faces.size())
        return ResultTypeBadArgument;
    // The change options must be built before their block is read on the next line.
    options->BuildChangeOptions();
    const HXR_FACE_change_o_s block = options->GetChangeOptionBlock();
    return ApplyCollectedChanges(interaction, faces, &block, [&](FaceChangeBuilder& builder) {
        builder.AddReplaceFacesChanges(faces, surfaces, senses, options);
    });
}

ResultType DoTaperFaces(Interaction* interaction, const std::vector<int>& faces,
                        const double direction[3], double angle,
                        const std::vector<std::vector<int>>& edgeLists, TaperOptions* options)
{
    if (edgeLists.size() != faces.size())
        return ResultTypeBadArgument;
    // Taper passes no change-option block to the builder.
    return ApplyCollectedChanges(interaction, faces, nullptr, [&](FaceChangeBuilder& builder) {
        builder.AddTaperFacesChanges(faces, direction, angle, edgeLists, options);
    });
}

ResultType DoFindSidesOfShell(int face, std::vector<int>& sameSide, std::vector<int>& oppositeSide,
                              double* thickness)
{
    // After this check the thickness is set to -1.0, so it reads -1.0 unless the add-on writes a
    // value.
    if (!thickness)
        return ResultTypeBadArgument;
    *thickness = -1.0;
    KernelArray<int> same;
    KernelArray<int> opposite;
    // No Model is made here, so no partition is marked; only the debug report surrounds the call.
    Model::StartDebugReport("HXR_FACE_find_shell_sides");
    const int error = HXR_FACE_find_shell_sides(face, same.Count(), same.Slot(), opposite.Count(),
                                                opposite.Slot(), thickness);
    Model::StopDebugReport();
    // Finding no faces on either side counts as failure. On any failure both output vectors are
    // left as they were; they are cleared and filled only on success.
    if (error != 0 || (same.Size() == 0 && opposite.Size() == 0))
        return ResultTypeFail;
    sameSide.clear();
    oppositeSide.clear();
    same.AppendTo(sameSide);
    opposite.AppendTo(oppositeSide);
    return ResultTypeOk;
}

}  // namespace QEL
