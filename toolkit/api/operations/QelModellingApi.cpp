/*
 * Wraps modelling operations as journalled API calls: reordering blends, cutting and copying faces
 * into sheets, pasting, deleting, shelling, tapering and replacing faces, rejoining bodies, and
 * handling persistent data. Each call lists argument wrappers for Call, which hands the resolved
 * values to a Run lambda. The lambda forwards them to a Do* or Model function and writes the
 * outcome into status. MakeSheetCall gives Cut and Copy their shared shape, and PersistentDataCall
 * does the same for extracting and restoring persistent data. WithBlock lets an options object
 * fill a kernel record, so add-on calls get a plain block rather than the object.
 */
#include "api/operations/QelModellingApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/frame/TagCasts.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/Model.h"
#include "model/transaction/ModellingOperations.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/ShellOptions.h"
#include "model/transaction/TaperOptions.h"

namespace QEL {
namespace {

// This flag is given to nine modelling calls here. RejoinBody and the persistent-data calls use 0
// instead, and the queries use ApiCallQuery.
constexpr unsigned s_tracked = ApiCallTracked;

// Runs an add-on call on the option object's block.
template <typename Block, typename Options, typename AddOnCall>
auto WithBlock(const Options* options, AddOnCall call)
{
    // The block lives on this stack frame, so the pointer handed to call is valid only while call
    // runs.
    KernelRecord<Block> block;
    // The options object fills the block in place before the add-on sees it.
    options->GetOptionBlock(block.Get());
    return call(&block.Get());
}

// Cut and copy differ only in their names, their option class and their body.
template <typename Options, typename Body>
int MakeSheetCall(const ApiCallProperties& call, int interaction, const Array<int>& faces,
                  int partition, int options, ResultType* result, const char* facesName,
                  const char* optionsName, Body body)
{
    // The face list must not be empty, the partition is where the sheet is made, and the options
    // are resolved to the given class.
    return Call<int>(call, interaction, result, FacesArg(faces, facesName).NotEmpty(),
                     PartitionArg(partition, "partitionToMakeSheetIn"),
                     OptionsArg<Options>(options, optionsName))
        .ReturnsTag("InstanceTag")
        .Run([&](Interaction* target, ResultType& status, const std::vector<int>& tags,
                 int partitionTag, Options* found) {
            // body reports through the status pointer, so any failing result it sets becomes the
            // call's result.
            Instance* instance = body(target, tags, partitionTag, found, &status);
            // A null instance, meaning no sheet was made, answers tag 0.
            return instance ? instance->GetTag() : 0;
        });
}

// Extracting and restoring a body's persistent data differ only in their option class and
// add-on call; stopped before the add-on runs, both answer their start value.
template <typename Options, typename Status, typename Block>
Status PersistentDataCall(const ApiCallProperties& call, int interaction, int body, int options,
                          const char* optionsName, Status (*addOn)(int, const Block*, ResultType*),
                          Status start, ResultType* result)
{
    return Call<Status>(call, interaction, result, BodyArg(body, "body"),
                        OptionsArg<Options>(options, optionsName))
        .StartsWith(start)
        .Run([addOn](Interaction*, ResultType& status, int of, Options* found) {
            // addOn is captured by value. Its answer, with status written through the pointer,
            // becomes the call's answer, replacing the start value.
            return WithBlock<Block>(found,
                                    [&](const Block* block) { return addOn(of, block, &status); });
        });
}

}  // namespace

QEL_API_REPLAYABLE_CALL(ReorderBlends, s_tracked);
void ReorderBlends(int interaction, const Array<int>& firstChain, const Array<int>& secondChain,
                   int options, ResultType* result)
{
    // Both chains are required. The options are only checked: the lambda takes them as an unused
    // auto parameter, so DoReorderBlends never sees them.
    Call(s_ReorderBlends, interaction, result,
         FacesArg(firstChain, "ReorderBlendChain1").Required(),
         FacesArg(secondChain, "ReorderBlendChain2").Required(),
         OptionsArg<ReorderBlendsOptions>(options, "ReorderBlendsOptions").CheckedOnly())
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& first,
                const std::vector<int>& second,
                auto) { status = DoReorderBlends(target, first, second); });
}

QEL_API_REPLAYABLE_CALL(Cut, s_tracked);
int Cut(int interaction, const Array<int>& faces, int partition, int options, ResultType* result)
{
    // DoCut is the body, called with the interaction, the face tags, the partition tag, the
    // options and the status pointer.
    return MakeSheetCall<CutOptions>(s_Cut, interaction, faces, partition, options, result,
                                     "facesToCut", "tagCutOptions", DoCut);
}

QEL_API_REPLAYABLE_CALL(Copy, s_tracked);
int Copy(int interaction, const Array<int>& faces, int partition, int options, ResultType* result)
{
    return MakeSheetCall<CopyOptions>(s_Copy, interaction, faces, partition, options, result,
                                      "facesToCopy", "tagCopyOptions", DoCopy);
}

QEL_API_REPLAYABLE_CALL(Paste, s_tracked);
void Paste(int interaction, int tool, int target, int options, ResultType* result)
{
    Call(s_Paste, interaction, result, InstanceArg(tool, "tool", "BodyTag"),
         InstanceArg(target, "target", "BodyTag"),
         OptionsArg<PasteOptions>(options, "tagPasteOptions"))
        .Run([](Interaction* owner, ResultType& status, Instance* toolInstance,
                Instance* targetInstance, PasteOptions* found) {
            // This gives the tool's placement relative to the target. For example, if the target
            // is moved by (10,0,0) and the tool by (12,0,0), the relative transform is a move by
            // (2,0,0).
            const Xform relative =
                MultiplyXforms(targetInstance->GetXform().GetInverse(), toolInstance->GetXform());
            // Equal placements give the identity, which is passed as 0 so no kernel transform is
            // created. Any other placement creates a kernel transform and passes its tag.
            const int transform = relative.IsIdentity() ? 0 : relative.CreateKernelTransf();
            // The kernel works on the bodies behind the two instances, with the placement
            // difference carried by transform.
            DoPaste(owner, toolInstance->GetBodyTag(), targetInstance->GetBodyTag(), transform,
                    found, &status);
        });
}

QEL_API_REPLAYABLE_CALL(DeleteFaces, s_tracked);
void DeleteFaces(int interaction, const Array<int>& faces, int options, ResultType* result)
{
    // Deleting needs at least one face. The status comes straight from DoDeleteFaces.
    Call(s_DeleteFaces, interaction, result, FacesArg(faces, "facesToDelete").NotEmpty(),
         OptionsArg<DeleteFacesOptions>(options, "DeleteFacesOptionsTag"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& tags,
                DeleteFacesOptions* found) { status = DoDeleteFaces(target, tags, found); });
}

QEL_API_REPLAYABLE_CALL(Shell, s_tracked);
void Shell(int interaction, double thickness, int body, int options, ResultType* result)
{
    // The thickness goes through the length check before DoShell gets it.
    Call(s_Shell, interaction, result, LengthArg(thickness, "ShellThickness"),
         BodyArg(body, "BodyToShell"), OptionsArg<ShellOptions>(options, "ShellOptionsTag"))
        .Run([](Interaction* target, ResultType& status, double by, int shelled,
                ShellOptions* found) { status = DoShell(target, shelled, by, found); });
}

QEL_API_REPLAYABLE_CALL(TaperFaces, s_tracked);
void TaperFaces(int interaction, const Array<int>& faces, const double* direction, double angle,
                const Array<Array<int>>& references, int options, ResultType* result)
{
    // direction is read as three doubles. references is a list of tag lists, handed on as nested
    // vectors.
    Call(s_TaperFaces, interaction, result, FacesArg(faces, "facesToTaper").NotEmpty(),
         DoublesAt(direction, 3, "taperDirection"), DoubleArg(angle, "taperAngle"),
         TagListsOf(references, "referencesArray"),
         OptionsArg<TaperOptions>(options, "TaperOptionsTag"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& tags,
                const double* along, double by, const std::vector<std::vector<int>>& lists,
                TaperOptions* found) {
            status = DoTaperFaces(target, tags, along, by, lists, found);
        });
}

QEL_API_REPLAYABLE_CALL(ReplaceFaces, s_tracked);
void ReplaceFaces(int interaction, const Array<int>& faces, const Array<int>& surfaces,
                  const Array<int>& senses, int options, ResultType* result)
{
    // Faces, replacement surfaces and senses must each be non-empty.
    Call(s_ReplaceFaces, interaction, result, FacesArg(faces, "facesToReplace").NotEmpty(),
         GeometryArg(surfaces, "ReplacementSurfaces").NotEmpty(),
         IntegersArg(senses, "NewSurfaceSenses").NotEmpty(),
         OptionsArg<ReplaceOptions>(options, "ReplaceOptionsTag"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& tags,
                const std::vector<int>& with, const std::vector<int>& signs,
                ReplaceOptions* found) {
            status = DoReplaceFaces(target, tags, with, signs, found);
        });
}

QEL_API_REPLAYABLE_CALL(ReplaceFacesWithSheet, s_tracked);
void ReplaceFacesWithSheet(int interaction, const Array<int>& faces, int sheet, int options,
                           ResultType* result)
{
    // The sheet is passed as a body tag and checked as one.
    Call(s_ReplaceFacesWithSheet, interaction, result, FacesArg(faces, "FacesToReplace").NotEmpty(),
         BodyArg(sheet, "SheetBody", "Tag"),
         OptionsArg<ReplaceFacesWithSheetOptions>(options, "ReplaceFacesWithSheetOptions"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& tags,
                int sheetBody, ReplaceFacesWithSheetOptions* found) {
            status = DoReplaceFacesWithSheet(target, tags, sheetBody, found);
        });
}

QEL_API_REPLAYABLE_CALL(RejoinBody, 0);
int RejoinBody(int interaction, const Array<int>& bodies, ResultType* result)
{
    return Call<int>(s_RejoinBody, interaction, result,
                     TagListArg(bodies, "disjointBodies").Required())
        .ReturnsTag("EntityTag")
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& tags) {
            // The first body's partition is the one every other body must share. For example,
            // bodies in partitions 5, 5 and 7 fail on the third.
            const int partition = GetEntityPartition(tags[0]);
            for (size_t i = 0; i < tags.size(); ++i) {
                // Each tag must be a bare body. The first tag that fails stops the call with
                // BadArgument and answer 0, before anything is rejoined.
                if (!target->IsBareBody(tags[i]) ||
                    (i > 0 && GetEntityPartition(tags[i]) != partition)) {
                    status = ResultTypeBadArgument;
                    return 0;
                }
            }
            const int body = DoRejoinBodies(target, tags);
            // A 0 from DoRejoinBodies is also reported as a bad argument.
            if (body == 0)
                status = ResultTypeBadArgument;
            return body;
        });
}

QEL_API_REPLAYABLE_CALL_STARTING_AT(ExtractBodyPersistentData, 0, ExtractBodyPersistentDataStored);
ExtractBodyPersistentDataStatus ExtractBodyPersistentData(int interaction, int body, int options,
                                                          ResultType* result)
{
    // If the call stops before the add-on runs, the answer is s_ExtractBodyPersistentDataStart.
    return PersistentDataCall<ExtractBodyPersistentDataOptions>(
        s_ExtractBodyPersistentData, interaction, body, options, "ExtractBodyPersistentDataOptions",
        Model::ExtractBodyRelations, s_ExtractBodyPersistentDataStart, result);
}

QEL_API_REPLAYABLE_CALL_STARTING_AT(RestoreBodyPersistentData, 0,
                                    RestoreBodyPersistentDataRestored);
RestoreBodyPersistentDataStatus RestoreBodyPersistentData(int interaction, int body, int options,
                                                          ResultType* result)
{
    // If the call stops before the add-on runs, the answer is s_RestoreBodyPersistentDataStart.
    return PersistentDataCall<RestoreBodyPersistentDataOptions>(
        s_RestoreBodyPersistentData, interaction, body, options, "RestoreBodyPersistentDataOptions",
        Model::RestoreBodyRelations, s_RestoreBodyPersistentDataStart, result);
}

QEL_API_REPLAYABLE_CALL(RemoveFaceShellPersistentData, 0);
void RemoveFaceShellPersistentData(int interaction, int face, int options, ResultType* result)
{
    Call(s_RemoveFaceShellPersistentData, interaction, result, EntityArg(face, "face"),
         OptionsArg<RemoveFaceShellPersistentDataOptions>(options,
                                                          "RemoveFaceShellPersistentDataOptions"))
        .Run([](Interaction*, ResultType& status, int from,
                RemoveFaceShellPersistentDataOptions* found) {
            // A false answer from RemoveFaceShellRelations becomes BadArgument; on success status
            // is left as Call set it.
            if (!WithBlock<RemoveShellRelationsBlock>(
                    found, [&](const RemoveShellRelationsBlock* block) {
                        return Model::RemoveFaceShellRelations(from, block);
                    }))
                status = ResultTypeBadArgument;
        });
}

QEL_API_REPLAYABLE_CALL(BodyIsPasteTool, ApiCallQuery);
bool BodyIsPasteTool(int interaction, int body, int options, ResultType* result)
{
    return Call<bool>(s_BodyIsPasteTool, interaction, result, BodyArg(body, "Body"),
                      OptionsArg<BodyIsPasteToolOptions>(options, "BodyIsPasteToolOptions"))
        .Run([](Interaction*, ResultType&, int tool, BodyIsPasteToolOptions* found) {
            // The debug report is started just before and stopped just after IsBodyPasteTool, so
            // it covers only that test.
            return WithBlock<IsPasteToolBlock>(found, [&](const IsPasteToolBlock* block) {
                Model::StartDebugReport(Model::s_isPasteToolReport);
                const bool isTool = IsBodyPasteTool(tool, block);
                Model::StopDebugReport();
                return isTool;
            });
        });
}

}  // namespace QEL
