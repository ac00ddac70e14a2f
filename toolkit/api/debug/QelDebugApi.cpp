/*
 * Exports debug, save and load, validity-check and preview calls. Each function builds a Call, or
 * a ProcessCall when it works process-wide, from its argument descriptors. Run then receives the
 * target interaction, a writable status and the checked argument values in the order the
 * descriptors were given. Requires refuses a call before Run, and Outputs journals results after
 * it. The preview queries all read a copy of the interaction's cached solution change data, and
 * treat a missing copy or an empty one as a bad argument. Rows made with QEL_API_REPLAYABLE_CALL
 * also register a replay adapter under the function's name.
 */
#include "api/debug/QelDebugApi.h"

#include "api/ApiCallRows.h"
#include "api/ApiTagLists.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Interaction.h"
#include "core/objects/SolutionChangeData.h"
#include "core/objects/TagManager.h"
#include "core/persist/PersistenceUtilities.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "model/transaction/ModellingOperations.h"

#include <set>
#include <vector>

namespace QEL {
namespace {

// Whether one of the interaction's references names an entity that is gone.
bool HoldsLostReference(Interaction* interaction)
{
    // The set is ordered by TaggedEntityPtrLessThan, and the loop returns at the first dangling
    // reference it meets in that order.
    std::set<Reference*, TaggedEntityPtrLessThan> references;
    interaction->GetAllReferences(references);
    for (Reference* reference : references)
        if (reference->GetIsDangling())
            return true;
    return false;
}

// The record of the last solve for the entity (all flags false when it has none); false, with
// BadArgument, when the interaction holds no solution to look at.
bool FindPreviewChange(Interaction* interaction, int entity, EntitySolutionChange& change,
                       ResultType& status)
{
    SolutionChangeData data;
    // A failed copy and a copy that holds no changes are treated the same, so a solve that changed
    // nothing also gives BadArgument.
    if (!interaction->GetCopyOfCachedSolutionChangeData(data) || data.IsEmpty()) {
        status = ResultTypeBadArgument;
        return false;
    }
    // An entity without a record leaves change default-built. The function still returns true, so
    // the caller answers "not changed" rather than failing.
    if (const EntitySolutionChange* found = data.FindEntityChange(entity))
        change = *found;
    return true;
}

TagArg PreviewEntityArg(int entity)
{
    // The reference-entity tag check runs on the argument before any Run lambda receives the tag.
    return EntityArg(entity, "entity", CheckArgReferenceEntityTag);
}

// The one-value preview queries: the value and the flag that says whether it changed.
bool PreviewValue(const ApiCallProperties& call, int interaction, int entity, double* value,
                  const char* name, bool (EntitySolutionChange::*has)() const,
                  double (EntitySolutionChange::*get)() const, ResultType* result)
{
    // written becomes true only once a record has been found. PointerOutput can then tell an
    // output that was filled from one left untouched after BadArgument.
    bool written = false;
    return Call<bool>(call, interaction, result, PreviewEntityArg(entity),
                      PointerOutput(value, name, written))
        .Run([&](Interaction* target, ResultType& status, int of, double* place) {
            EntitySolutionChange change;
            if (!FindPreviewChange(target, of, change, status))
                return false;
            // The value is stored even when the has flag is false. For a reblend query with no
            // reblend, *newRadius gets whatever GetReblend returns and the call returns false.
            written = true;
            *place = (change.*get)();
            return (change.*has)();
        });
}

// The two shell checks differ only in the entity they are given and the check they run on it.
bool ShellCheckCall(const ApiCallProperties& call, int interaction, int entity, const char* name,
                    bool (*check)(Interaction*, int), ResultType* result)
{
    // The check gets the interaction and the entity tag, and its answer is the call's answer. The
    // status is left as Call set it.
    return Call<bool>(call, interaction, result, EntityArg(entity, name))
        .Run([check](Interaction* target, ResultType&, int of) { return check(target, of); });
}

}  // namespace

// Not replayed before: replay sees the record and has the function to call it again.
QEL_API_CALL(DebugSaveBodiesWithoutQELAttributes, ApiCallProcessWide);
// This call is process-wide, so the interaction parameter of Run is ignored. A save that returns
// false maps to BadArgument.
void DebugSaveBodiesWithoutQELAttributes(const Array<int>& bodies, const char* filename,
                                         ResultType* result)
{
    ProcessCall(s_DebugSaveBodiesWithoutQELAttributes, result, TagListArg(bodies, "bodies"),
                TextArg(filename, "filename"))
        .Run([&](Interaction*, ResultType& status, auto&&, const char* name) {
            if (!SaveBodiesWithoutQELAttributes(bodies, name))
                status = ResultTypeBadArgument;
        });
}

QEL_API_CALL(DebugSaveInteraction, 0);
void DebugSaveInteraction(int interaction, const char* filename, ResultType* result)
{
    Call(s_DebugSaveInteraction, interaction, result, TextArg(filename, "filename"))
        .Run([](Interaction* target, ResultType& status, const char* name) {
            // A file that cannot be written is reported as BadArgument, not Fail.
            if (!target->SaveToFile(name))
                status = ResultTypeBadArgument;
        });
}

QEL_API_CALL(DebugLoadInteraction, ApiCallProcessWide);
int DebugLoadInteraction(const char* filename, ResultType* result)
{
    return ProcessCall<int>(s_DebugLoadInteraction, result, TextArg(filename, "filename"))
        .ReturnsTag("InteractionTag")
        .Run([](Interaction*, ResultType& status, const char* name) {
            // When a new interaction is not allowed, the call returns tag 0 with the status from
            // that check and reads no file.
            status = Interaction::CheckNewInteractionAllowed();
            if (status != ResultTypeOk)
                return 0;
            // The interaction created from the file is handed to TagOrFail together with the
            // status. The call's return is the tag it gives.
            return TagOrFail(Interaction::CreateFromFile(name), status);
        });
}

QEL_API_CALL(DebugCheckValidity, ApiCallDuringUpdate);
bool DebugCheckValidity(int interaction, int object, Array<int>* problemObjectTags,
                        Array<InvalidityType>* problems, ResultType* result)
{
    return Call<bool>(s_DebugCheckValidity, interaction, result,
                      ObjectTagArg(object, "object", CheckArgObjectTag),
                      TagListOutput(problemObjectTags, "problemObjectTags"))
        .Outputs([&](JournalArguments& journal) {
            // A null problems array is passed on as a null pointer, so the journal records it as
            // absent.
            journal.WriteJournalArgInvalidityTypeArrayPointer(
                problems ? &GetArrayVector(*problems) : nullptr, "problems");
        })
        .Run([&](Interaction* target, ResultType& status, int tag, Array<int>* problemTags) {
            // The interaction answers its own tag; any other tag must name one of its objects,
            // checks on or off.
            TaggedEntity* checked =
                tag == target->GetTag() ? target : target->FindTaggedEntityFromTag(tag);
            // A tag that is neither the interaction's own tag nor one of its objects gives
            // BadArgument and false.
            if (!checked) {
                status = ResultTypeBadArgument;
                return false;
            }
            std::vector<TaggedEntity*> badObjects;
            std::vector<InvalidityType> codes;
            const bool valid = checked->CheckValidity(badObjects, codes);
            // The two lists pair by index, so lengths that differ give Fail. The validity result
            // is still returned, and no output is filled.
            if (badObjects.size() != codes.size()) {
                status = ResultTypeFail;
                return valid;
            }
            if (problemTags) {
                // Tags are appended after any the caller's array already holds. A null bad object
                // is written as tag 0, so the index pairing with the problem codes stays intact.
                problemTags->Reserve(problemTags->GetSize() + static_cast<int>(badObjects.size()));
                for (TaggedEntity* bad : badObjects)
                    problemTags->Add(bad ? bad->GetTag() : 0);
            }
            // The codes are appended in the same order as the tags, so problems[i] describes
            // problemObjectTags[i] when both arrays started empty.
            if (problems)
                for (InvalidityType code : codes)
                    problems->Add(code);
            return valid;
        });
}

QEL_API_REPLAYABLE_CALL(DebugCheckInteractionRelations, ApiCallDuringUpdate);
bool DebugCheckInteractionRelations(int interaction, ResultType* result)
{
    return Call<bool>(s_DebugCheckInteractionRelations, interaction, result)
        .Run([](Interaction* target, ResultType& status) {
            // A relation on an entity that is gone holds nowhere: it is not taken for one that
            // cannot be measured.
            for (Relation* relation : target->GetRelations())
                if (relation && relation->GetIsDangling()) {
                    // Every relation is checked for dangling before any geometric test, so one
                    // dangling relation gives BadReference even when an earlier relation is also
                    // unsatisfied.
                    status = ResultTypeBadReference;
                    return false;
                }
            // An unsatisfied relation returns false with the status left unchanged. Only a
            // dangling relation changes the status.
            for (Relation* relation : target->GetRelations())
                if (relation && !relation->IsGeometricallySatisfied())
                    return false;
            return true;
        });
}

QEL_API_CALL(DebugCheckShelledFace, ApiCallDuringUpdate);
bool DebugCheckShelledFace(int interaction, int face, ResultType* result)
{
    return ShellCheckCall(s_DebugCheckShelledFace, interaction, face, "FaceToCheck",
                          &CheckShelledFace, result);
}

QEL_API_REPLAYABLE_CALL(DebugCheckShelledBody, ApiCallDuringUpdate);
bool DebugCheckShelledBody(int interaction, int body, ResultType* result)
{
    return ShellCheckCall(s_DebugCheckShelledBody, interaction, body, "BodyToCheck",
                          &CheckShelledBody, result);
}

QEL_API_CALL(DebugJournalCheckpoint, 0);
void DebugJournalCheckpoint(int interaction, const char* checkpointName, bool bodyCompareOnly,
                            ResultType* result)
{
    // JournalRecord fills journalled, and Run receives that value as recorded.
    bool journalled;
    Call(s_DebugJournalCheckpoint, interaction, result, TextArg(checkpointName, "checkpointName"),
         BoolArg(bodyCompareOnly, "bodyCompareOnly"), JournalRecord(journalled))
        .Run([](Interaction* target, ResultType& status, const char*, bool, bool recorded) {
            // Without a journal there is no record to hold the snapshot: the call fails. A
            // reference whose entity is gone (rolled back with a partition another interaction
            // shares) has nothing to be written as: the record carries no snapshot and says so.
            JournalArguments journal(target->GetTag());
            // The checks run in a fixed order: an unrecorded call fails first, then a lost
            // reference gives BadReference. Only when both pass is the checkpoint written.
            if (!recorded)
                status = ResultTypeFail;
            else if (HoldsLostReference(target))
                status = ResultTypeBadReference;
            else
                status = static_cast<ResultType>(journal.WriteJournalCheckpoint(target->GetTag()));
        });
}

QEL_API_CALL(DebugJournalFailurePoint, ApiCallProcessWide);
void DebugJournalFailurePoint(ResultType* result)
{
    bool journalled;
    ProcessCall(s_DebugJournalFailurePoint, result, JournalRecord(journalled, true))
        .Run([](Interaction*, ResultType& status, bool recorded) {
            // A failure point whose record was not made gives BadArgument.
            if (!recorded)
                status = ResultTypeBadArgument;
        });
}

QEL_API_REPLAYABLE_CALL(OptionSetPreviewMode, 0);
void OptionSetPreviewMode(int interaction, PreviewMode previewMode, ResultType* result)
{
    Call(s_OptionSetPreviewMode, interaction, result,
         EnumArg<PreviewMode>(previewMode, "previewMode"))
        .Run([](Interaction* target, ResultType&, PreviewMode mode) {
            // The mode is stored on the interaction. OptionGetPreviewMode reads it back unchanged.
            target->SetPreviewMode(mode);
        });
}

QEL_API_REPLAYABLE_CALL(OptionGetPreviewMode, ApiCallQuery);
PreviewMode OptionGetPreviewMode(int interaction, ResultType* result)
{
    return Call<PreviewMode>(s_OptionGetPreviewMode, interaction, result)
        .Run([](Interaction* target, ResultType&) { return target->GetPreviewMode(); });
}

QEL_API_REPLAYABLE_CALL(DebugGetPreviewEntities, ApiCallQuery);
bool DebugGetPreviewEntities(int interaction, Array<int>* entities, ResultType* result)
{
    // Requires refuses the call before Run when entities is null, so Run can append to list
    // without checking it.
    return Call<bool>(s_DebugGetPreviewEntities, interaction, result,
                      TagListOutput(entities, "entities"))
        .Requires([&](Interaction*) { return RefusedUnless(entities != nullptr); })
        .Run([](Interaction* target, ResultType& status, Array<int>* list) {
            SolutionChangeData data;
            if (!target->GetCopyOfCachedSolutionChangeData(data) || data.IsEmpty()) {
                status = ResultTypeBadArgument;
                return false;
            }
            // Each entry's key is appended in the order GetChanges yields, after anything the
            // array already held.
            for (const auto& change : data.GetChanges())
                list->Add(change.first);
            return true;
        });
}

QEL_API_REPLAYABLE_CALL(DebugGetEntityPreviewTransform, ApiCallQuery);
bool DebugGetEntityPreviewTransform(int interaction, int entity, double transform[4][4],
                                    ResultType* result)
{
    // The matrix is journalled only when the query wrote it.
    bool moved = false;
    // Requires refuses a null transform, so the Get4x4 write below always has a matrix to fill.
    return Call<bool>(s_DebugGetEntityPreviewTransform, interaction, result,
                      PreviewEntityArg(entity))
        .Requires([&](Interaction*) { return RefusedUnless(transform != nullptr); })
        .Outputs([&](JournalArguments& journal) {
            if (moved)
                journal.WriteJournalArgTransform(transform, "transform");
        })
        .Run([&](Interaction* target, ResultType& status, int of) {
            EntitySolutionChange change;
            if (!FindPreviewChange(target, of, change, status))
                return false;
            // moved decides both the return value and whether Outputs journals the matrix. With no
            // transform change, the caller's matrix is left untouched.
            moved = change.HasTransform();
            if (moved)
                change.GetTransform().Get4x4(transform);
            return moved;
        });
}

QEL_API_REPLAYABLE_CALL(DebugGetEntityPreviewRadius, ApiCallQuery);
bool DebugGetEntityPreviewRadius(int interaction, int entity, bool* majorRadiusChanged,
                                 double* majorRadiusNewValue, bool* minorRadiusChanged,
                                 double* minorRadiusNewValue, ResultType* result)
{
    // The four outputs share one written flag, because Run fills all of them at once or none.
    bool written = false;
    return Call<bool>(s_DebugGetEntityPreviewRadius, interaction, result, PreviewEntityArg(entity),
                      PointerOutput(majorRadiusChanged, "majorRadiusChanged", written),
                      PointerOutput(majorRadiusNewValue, "majorRadiusNewValue", written),
                      PointerOutput(minorRadiusChanged, "minorRadiusChanged", written),
                      PointerOutput(minorRadiusNewValue, "minorRadiusNewValue", written))
        .Run([&](Interaction* target, ResultType& status, int of, bool* majorChanged, double* major,
                 bool* minorChanged, double* minor) {
            EntitySolutionChange change;
            if (!FindPreviewChange(target, of, change, status))
                return false;
            // Both values are written along with their flags. Each value is meaningful only where
            // its flag is true.
            written = true;
            *majorChanged = change.HasRadius();
            *major = change.GetRadius();
            *minorChanged = change.HasMinorRadius();
            *minor = change.GetMinorRadius();
            // The call returns true if either radius changed. For example, a minor-radius-only
            // change gives true with *majorRadiusChanged false.
            return change.HasRadius() || change.HasMinorRadius();
        });
}

QEL_API_REPLAYABLE_CALL(DebugGetEntityPreviewReblend, ApiCallQuery);
bool DebugGetEntityPreviewReblend(int interaction, int entity, double* newRadius,
                                  ResultType* result)
{
    // The reblend value goes to newRadius. The return is HasReblend, so false means the entity's
    // blend radius did not change.
    return PreviewValue(s_DebugGetEntityPreviewReblend, interaction, entity, newRadius, "newRadius",
                        &EntitySolutionChange::HasReblend, &EntitySolutionChange::GetReblend,
                        result);
}

QEL_API_REPLAYABLE_CALL(DebugGetEntityPreviewHalfAngle, ApiCallQuery);
bool DebugGetEntityPreviewHalfAngle(int interaction, int entity, double* newHalfAngle,
                                    ResultType* result)
{
    return PreviewValue(s_DebugGetEntityPreviewHalfAngle, interaction, entity, newHalfAngle,
                        "newHalfAngle", &EntitySolutionChange::HasHalfAngle,
                        &EntitySolutionChange::GetHalfAngle, result);
}

}  // namespace QEL
