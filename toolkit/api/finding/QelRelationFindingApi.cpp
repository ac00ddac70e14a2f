/*
 * Runs geometric relation finding through each interaction's RelationFinder and reads its results
 * back. FindGeometricRelations turns two lists of tag groups into a varying and an environment
 * RelationFinderInputData, then asks the finder to find relations between them; the finder keeps
 * what it found. GetFoundRelations, GetFoundRelationLevel and ClearFoundRelations then work on
 * that stored set, each getting the finder through FinderOf. The found tags are journalled after a
 * find, and a replay output remaker registered under the call's name rebuilds the same list for
 * comparison. A process-wide helper solves for the point shared by three faces from a seed point.
 */
#include "api/finding/QelRelationFindingApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/maths/Vec.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"
#include "replay/ReplayRegistry.h"
#include "update/finding/RelationFinder.h"
#include "update/finding/RelationFinderInputData.h"

#include <algorithm>
#include <vector>

namespace QEL {

namespace {

// A missing finder sets ResultTypeFail and returns null; every caller must stop on null before
// touching the finder.
RelationFinder* FinderOf(Interaction* interaction, ResultType& status)
{
    RelationFinder* finder = RelationFinder::Of(interaction);
    if (!finder)
        status = ResultTypeFail;
    return finder;
}

// The groups into a find input: an instance of the interaction with its entities, else a body
// (or 0 for free geometry) with its entities. False for an empty group, which names no owner.
bool AddGeometryGroupsToFindInput(Interaction* interaction,
                                  const std::vector<std::vector<int>>& groups,
                                  RelationFinderInputData& input)
{
    // Each group is laid out as owner tag first, entity tags after; example {7, 12, 13} adds
    // entities {12, 13} to owner 7.
    for (const std::vector<int>& group : groups) {
        // Groups before the empty one have already been added; the caller throws the whole input
        // away on false.
        if (group.empty())
            return false;
        const std::vector<int> entities(group.begin() + 1, group.end());
        // Tag 7 naming an instance gives AddInstanceEntities; any other value, 0 included, is
        // taken as a body tag.
        if (Instance* instance = interaction->FindInstanceFromTag(group.front()))
            input.AddInstanceEntities(instance, entities);
        else
            input.AddBodyEntities(group.front(), entities);
    }
    // A group holding only its owner tag, such as {7}, is accepted with an empty entity list.
    return true;
}

// The finder's found relations by tag, in increasing order.
std::vector<int> FoundRelationTags(RelationFinder* finder)
{
    // The finder gives them in tag order.
    std::vector<int> tags;
    // With no finder the list is empty rather than a failure, so journalling after a failed find
    // still writes a value.
    if (finder)
        for (const auto& found : finder->GetFoundRelations())
            tags.push_back(found.first->GetTag());
    return tags;
}

// A replayed find remakes the found relations it journals, for comparison with the record.
void RemakeFoundRelations(int interaction, std::vector<ReplayValue>& outputs)
{
    // Converted to Array<int> because the replay value takes that type.
    Array<int> tags;
    for (int tag :
         FoundRelationTags(RelationFinder::Of(TagManager::FindInteractionFromTag(interaction))))
        tags.Add(tag);
    // Index 0 is the single output registered for this call below.
    outputs[0].SetTagArray(tags);
}

// Registered once during static initialisation; the bool exists only to make that call run.
[[maybe_unused]] const bool s_findOutputsRegistered =
    RegisterReplayRecordedOutputs("FindGeometricRelations", 1, &RemakeFoundRelations);

}  // namespace

QEL_API_REPLAYABLE_CALL(FindGeometricRelations, 0);
void FindGeometricRelations(int interaction, Array<Array<int>>& fromData, Array<Array<int>>& toData,
                            ResultType* result)
{
    // TagListsOf hands the lambda std::vector<std::vector<int>> copies of the two arrays.
    Call(s_FindGeometricRelations, interaction, result, TagListsOf(fromData, "fromData"),
         TagListsOf(toData, "toData"))
        .Checks([&](Interaction* target) {
            // Both lists are checked and the first failure is returned, so a bad fromData is
            // reported ahead of a bad toData.
            return FirstFailure(
                {CheckArgGeometryGroups(fromData, target), CheckArgGeometryGroups(toData, target)});
        })
        // The relations found are journalled, so a replay compares them and later records
        // that name them reach the ones it made.
        .Outputs([interaction](JournalArguments& journal) {
            // Looks the interaction up again from its tag and uses the same FoundRelationTags as
            // RemakeFoundRelations, so recorded and remade lists match element for element.
            journal.WriteJournalArgTagArray(FoundRelationTags(RelationFinder::Of(
                                                TagManager::FindInteractionFromTag(interaction))),
                                            "foundRelations");
        })
        .Run([](Interaction* target, ResultType& status, const std::vector<std::vector<int>>& from,
                const std::vector<std::vector<int>>& to) {
            RelationFinder* finder = FinderOf(target, status);
            if (!finder)
                return;
            // from feeds the varying set and to feeds the environment, in that order in the finder
            // call.
            RelationFinderInputData vary(target), environment(target);
            if (!AddGeometryGroupsToFindInput(target, from, vary) ||
                !AddGeometryGroupsToFindInput(target, to, environment)) {
                // An empty group in either list gives ResultTypeBadArgument and the finder is not
                // run.
                status = ResultTypeBadArgument;
                return;
            }
            // The finder's own result becomes the call's status.
            status = finder->FindGeometricRelations(&vary, &environment);
        });
}

QEL_API_REPLAYABLE_CALL(GetFoundRelations, ApiCallQuery);
int GetFoundRelations(int interaction, Array<int>* relations, ResultType* result)
{
    // The output array may be null, in which case only the count is returned.
    return Call<int>(s_GetFoundRelations, interaction, result,
                     TagListOutput(relations, "relations"))
        .Run([](Interaction* target, ResultType& status, Array<int>* out) {
            RelationFinder* finder = FinderOf(target, status);
            if (!finder)
                return 0;
            const std::vector<int> tags = FoundRelationTags(finder);
            if (out) {
                // Appends after any existing entries; example with 2 entries held and 3 found, it
                // reserves 5 and ends holding 5.
                out->Reserve(out->GetSize() + static_cast<int>(tags.size()));
                for (int tag : tags)
                    out->Add(tag);
            }
            // The count of found relations, which is not the array's final size when it already
            // held entries.
            return static_cast<int>(tags.size());
        });
}

QEL_API_REPLAYABLE_CALL(GetFoundRelationLevel, ApiCallQuery);
int GetFoundRelationLevel(int interaction, int relation, ResultType* result)
{
    return Call<int>(s_GetFoundRelationLevel, interaction, result,
                     RelationArg(relation, "relation"))
        .Run([](Interaction* target, ResultType& status, Relation* found) {
            RelationFinder* finder = FinderOf(target, status);
            // 0 when the interaction has no finder, with status set to ResultTypeFail.
            return finder ? finder->GetFoundRelationLevel(found) : 0;
        });
}

QEL_API_REPLAYABLE_CALL(ClearFoundRelations, 0);
void ClearFoundRelations(int interaction, bool deleteRelations, ResultType* result)
{
    Call(s_ClearFoundRelations, interaction, result, BoolArg(deleteRelations, "deleteRelations"))
        .Run([](Interaction* target, ResultType& status, bool destroy) {
            if (RelationFinder* finder = FinderOf(target, status))
                finder->ClearFoundRelations(destroy);
        });
}

QEL_API_REPLAYABLE_CALL(GeomUtilsGetIntersectionPointOf3Faces, ApiCallProcessWide);
// A process-wide call: the faces are taken as tags without any interaction.
bool GeomUtilsGetIntersectionPointOf3Faces(Array<int>& faces, double* initialPoint,
                                           double* intersectionPoint, ResultType* result)
{
    // The point found is written after the call, so the record holds the answer.
    return ProcessCall<bool>(s_GeomUtilsGetIntersectionPointOf3Faces, result,
                             TagListArg(faces, "faces"), DoublesAt(initialPoint, 3, "initialPoint"))
        .Requires([intersectionPoint, &faces](Interaction*) {
            // Exactly three face tags and a place to write the answer are required, so the lambda
            // can index seed[0..2] and write three doubles.
            return RefusedUnless(intersectionPoint != nullptr && faces.GetSize() == 3);
        })
        .Outputs([intersectionPoint](JournalArguments& journal) {
            journal.WriteJournalArgDoubleBuffer(intersectionPoint, 3, "intersectionPoint");
        })
        .Run([intersectionPoint](Interaction*, ResultType& status, const std::vector<int>& tags,
                                 const double* seed) {
            // The seed is the starting point that the virtual vertex maker works from.
            Vec point(seed[0], seed[1], seed[2]);
            PivotVertexData pivot;
            if (VirtualVertexFoundation::s_makeVirtualVertexData(tags, point, &pivot)) {
                // On success the three coordinates of the pivot point are written to the output.
                std::copy(pivot.m_point, pivot.m_point + 3, intersectionPoint);
                return true;
            }
            // On failure the seed is copied out, so the journalled output after the call still
            // holds three defined values.
            std::copy(seed, seed + 3, intersectionPoint);
            status = ResultTypeFail;
            return false;
        });
}

}  // namespace QEL
