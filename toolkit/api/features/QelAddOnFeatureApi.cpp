/*
 * Exports calls that read and change add-on features: their topologies and unders with labels,
 * identifier, dormancy, completeness and pristine state, the features found on a topology, entity
 * or body, and deletion. Each call is a frame Call whose lambda ignores the interaction and works
 * through functions keyed by the feature's tag. Three helpers turn those functions' answers into
 * the call's ResultType: FailUnless for a bool success, AskAddOn for an error code with a bool
 * out-value, and AppendFound for a found list copied into the caller's array. The dormancy change
 * and deletion carry ApiCallTracked.
 */
#include "api/features/QelAddOnFeatureApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "model/transaction/Model.h"

namespace QEL {
namespace {

// The result is written straight into the status by each caller, so it replaces whatever the frame
// had set there.
ResultType FailUnless(bool done) { return done ? ResultTypeOk : ResultTypeFail; }

// The add-on's answer to a yes-or-no question; its failure is the call's.
template <typename Ask>
bool AskAddOn(ResultType& status, Ask ask)
{
    // Starts false, so a failed ask answers false even when the add-on never wrote the answer.
    bool answer = false;
    // Only zero counts as success; any nonzero code fails the call.
    if (ask(&answer) != 0) {
        status = ResultTypeFail;
        return false;
    }
    return answer;
}

// A list the add-on appends to the caller's array.
template <typename Find>
void AppendFound(ResultType& status, Array<int>& out, Find find)
{
    // The found items are appended before the status is set, so a failed search still hands back
    // whatever it found.
    std::vector<int> found;
    const bool done = find(&found);
    // The caller's array is not emptied first: found tags are added after its earlier contents.
    for (int tag : found)
        out.Add(tag);
    status = FailUnless(done);
}

}  // namespace

QEL_API_REPLAYABLE_CALL(FeatureGetTopols, ApiCallQuery);
void FeatureGetTopols(int interaction, int featureTag, Array<int>& featureTopols,
                      Array<int>& featureTopolLabels, ResultType* result)
{
    Call(s_FeatureGetTopols, interaction, result, EntityArg(featureTag, "featureTag"),
         TagsOutput(featureTopols, "featureTopols"),
         IntegersOutput(featureTopolLabels, "featureTopolLabels"))
        .Run([](Interaction*, ResultType& status, int feature, Array<int>& topols,
                Array<int>& labels) {
            std::vector<int> found, foundLabels;
            // The status is set before the copy, so a failed lookup still returns whatever
            // topologies and labels were found.
            status = FailUnless(GetFeatureTopologies(feature, &found, &foundLabels));
            // Unlike FeatureGetUnders, both outputs are emptied first, so they hold only this
            // feature's topologies and labels.
            topols.RemoveAll();
            labels.RemoveAll();
            for (int tag : found)
                topols.Add(tag);
            for (int label : foundLabels)
                labels.Add(label);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetUnders, ApiCallQuery);
void FeatureGetUnders(int interaction, int featureTag, Array<int>& featureUnders,
                      Array<int>& featureUnderLabels, ResultType* result)
{
    Call(s_FeatureGetUnders, interaction, result, EntityArg(featureTag, "featureTag"),
         TagsOutput(featureUnders, "featureUnders"),
         IntegersOutput(featureUnderLabels, "featureUnderLabels"))
        .Run([](Interaction*, ResultType& status, int feature, Array<int>& unders,
                Array<int>& labels) {
            std::vector<int> found, foundLabels;
            // No RemoveAll here: the unders and labels are appended after whatever the caller's
            // arrays already held.
            status = FailUnless(GetFeatureUnders(feature, &found, &foundLabels));
            for (int tag : found)
                unders.Add(tag);
            for (int label : foundLabels)
                labels.Add(label);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetIdentifier, ApiCallQuery);
int FeatureGetIdentifier(int interaction, int featureTag, ResultType* result)
{
    return Call<int>(s_FeatureGetIdentifier, interaction, result,
                     EntityArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType& status, int feature) {
            int identifier = 0;
            // On a nonzero code the call fails and answers 0, not a partly written identifier.
            if (AskFeatureIdentifier(feature, &identifier) != 0) {
                status = ResultTypeFail;
                return 0;
            }
            return identifier;
        });
}

// A change of the add-on feature: journalled as one even in a minimised journal.
QEL_API_REPLAYABLE_CALL(FeatureSetIdentifier, 0);
void FeatureSetIdentifier(int interaction, int featureTag, int featureIdentifier,
                          ResultType* result)
{
    Call(s_FeatureSetIdentifier, interaction, result, EntityArg(featureTag, "featureTag"),
         IntArg(featureIdentifier, "featureIdentifier"))
        .Run([](Interaction*, ResultType& status, int feature, int identifier) {
            // Model answers a bool; false becomes ResultTypeFail.
            status = FailUnless(Model::SetFeatureIdentifier(feature, identifier));
        });
}

QEL_API_REPLAYABLE_CALL(FeatureIsDormant, ApiCallQuery);
bool FeatureIsDormant(int interaction, int featureTag, ResultType* result)
{
    return Call<bool>(s_FeatureIsDormant, interaction, result, EntityArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType& status, int feature) {
            // The dormancy answer comes from the add-on; an error code makes the call fail and
            // answer false.
            return AskAddOn(status,
                            [feature](bool* answer) { return AskFeatureDormant(feature, answer); });
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetDormant, ApiCallTracked);
void FeatureSetDormant(int interaction, int featureTag, bool isDormant, ResultType* result)
{
    Call(s_FeatureSetDormant, interaction, result, EntityArg(featureTag, "featureTag"),
         BoolArg(isDormant, "isDormant"))
        .Run([](Interaction*, ResultType& status, int feature, bool dormant) {
            // Unlike the identifier setter, this change carries ApiCallTracked, so the entities it
            // changes come back as tracking data.
            status = FailUnless(Model::SetFeatureDormant(feature, dormant));
        });
}

QEL_API_REPLAYABLE_CALL(FeatureIsComplete, ApiCallQuery);
bool FeatureIsComplete(int interaction, int featureTag, ResultType* result)
{
    return Call<bool>(s_FeatureIsComplete, interaction, result, EntityArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType& status, int feature) {
            return AskAddOn(
                status, [feature](bool* answer) { return AskFeatureComplete(feature, answer); });
        });
}

QEL_API_REPLAYABLE_CALL(FeatureIsPristine, ApiCallQuery);
bool FeatureIsPristine(int interaction, int featureTag, Array<int>& nonPristineEdges,
                       ResultType* result)
{
    return Call<bool>(s_FeatureIsPristine, interaction, result, EntityArg(featureTag, "featureTag"),
                      TagsOutput(nonPristineEdges, "nonPristineEdges"))
        .Run([](Interaction*, ResultType& status, int feature, Array<int>& edges) {
            // The pristine ask also fills a list, so the lambda captures the output array by
            // reference besides the answer pointer.
            return AskAddOn(status, [feature, &edges](bool* answer) {
                std::vector<int> found;
                const int error = AskFeaturePristine(feature, answer, &found);
                // Edges are appended before the code is returned, so they reach the caller even
                // when the ask fails.
                for (int edge : found)
                    edges.Add(edge);
                return error;
            });
        });
}

QEL_API_REPLAYABLE_CALL(TopolGetFeatures, ApiCallQuery);
void TopolGetFeatures(int interaction, int topol, Array<int>& features, ResultType* result)
{
    Call(s_TopolGetFeatures, interaction, result, EntityArg(topol, "topol"),
         TagsOutput(features, "features"))
        .Run([](Interaction*, ResultType& status, int of, Array<int>& out) {
            // The topology tag is captured by value; AppendFound decides the status from the
            // finder's bool.
            AppendFound(status, out,
                        [of](std::vector<int>* found) { return GetTopologyFeatures(of, found); });
        });
}

QEL_API_REPLAYABLE_CALL(EntityGetDependentFeatures, ApiCallQuery);
void EntityGetDependentFeatures(int interaction, int entity, Array<int>& dependentFeatures,
                                ResultType* result)
{
    Call(s_EntityGetDependentFeatures, interaction, result, EntityArg(entity, "entity"),
         TagsOutput(dependentFeatures, "dependentFeatures"))
        .Run([](Interaction*, ResultType& status, int of, Array<int>& out) {
            AppendFound(status, out,
                        [of](std::vector<int>* found) { return GetDependentFeatures(of, found); });
        });
}

QEL_API_REPLAYABLE_CALL(BodyFindFeatures, ApiCallQuery);
void BodyFindFeatures(int interaction, int body, int featureIdentifier, Array<int>& features,
                      ResultType* result)
{
    Call(s_BodyFindFeatures, interaction, result, EntityArg(body, "body"),
         IntArg(featureIdentifier, "featureIdentifier"), TagsOutput(features, "features"))
        .Run([](Interaction*, ResultType& status, int of, int identifier, Array<int>& out) {
            // Both the body and the identifier are handed to the finder; its found tags are
            // appended to the caller's array.
            AppendFound(status, out, [of, identifier](std::vector<int>* found) {
                return FindPartFeatures(of, identifier, found);
            });
        });
}

QEL_API_REPLAYABLE_CALL(FeatureDelete, ApiCallTracked);
void FeatureDelete(int interaction, int featureTag, ResultType* result)
{
    Call(s_FeatureDelete, interaction, result, EntityArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType& status, int feature) {
            // Deletion carries ApiCallTracked, so what it changes comes back as tracking data; a
            // false from Model fails the call.
            status = FailUnless(Model::DeleteFeature(feature));
        });
}

}  // namespace QEL
