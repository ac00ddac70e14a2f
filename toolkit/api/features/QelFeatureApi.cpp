/*
 * Exports calls on the features an interaction keeps: adding references as dependents, making an
 * add-on feature from labelled topologies, editing a feature through its procedure, the test
 * application's feature list and per-feature application data, and setting unders on make-feature
 * options. Each call goes through the frame's Call, which checks, journals and converts its
 * arguments before the lambda runs, with extra rules given through Requires or Checks. Application
 * data is keyed by feature and an application id, which AppIdArg carries.
 */
#include "api/features/QelFeatureApi.h"

#include "api/ApiCallRows.h"
#include "api/ApiTagLists.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/frame/TagCasts.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Xform.h"
#include "core/objects/Interaction.h"
#include "model/features/Feature.h"
#include "model/features/InteractionFeatures.h"
#include "model/references/Reference.h"
#include "model/transaction/MakeFeatureOptions.h"
#include "model/transaction/MappingData.h"

namespace QEL {
namespace {

// An application identifier: the effect reads it, so a null one is refused whether checks are
// on or not; an empty one is journalled as null.
struct AppIdArg : ValueArg<const char*> {
    // The base gets the string journal writer and no check function; the null rule lives in
    // Require instead.
    explicit AppIdArg(const char* id)
        : ValueArg<const char*>{{"appId"}, id, &JournalArguments::WriteJournalArgString, nullptr}
    {
    }
    void Journal(JournalArguments& journal) const
    {
        journal.WriteJournalArgString(value && *value ? value : nullptr, name);
    }
    // Only null is refused; an empty id passes and reaches the effect.
    ResultType Require(Interaction*) const { return RefusedUnless(value != nullptr); }
};

}  // namespace

QEL_API_REPLAYABLE_CALL(FeatureAddDependents, 0);
void FeatureAddDependents(int interaction, int featureTag, const Array<int>& referenceTags,
                          ResultType* result)
{
    TagsArg references = TagListArg(referenceTags, "referenceTags");
    // The reference list is set to the TagPointer form before it is handed to Call.
    references.form = TagsArg::Form::TagPointer;
    Call(s_FeatureAddDependents, interaction, result, FeatureArg(featureTag, "featureTag"),
         references)
        .Requires(
            [&](Interaction* target) { return CheckArgTagsAreReferences(referenceTags, target); })
        .Run([](Interaction* target, ResultType&, Feature* feature, const std::vector<int>& tags) {
            // Each tag is turned back into its reference in the interaction; the Requires step
            // refuses the call unless every tag is a reference, which this lookup relies on.
            for (int tag : tags)
                feature->AddDependents(target->FindReferenceFromTag(tag));
        });
}

QEL_API_REPLAYABLE_CALL(MakeFeature, ApiCallTracked);
int MakeFeature(int interaction, const Array<int>& featureTopols,
                const Array<int>& featureTopolLabels, int canonicalNumberOfTopols,
                int featureIdentifier, int makeFeatureOptionsTag, ResultType* result)
{
    // The labels must not be empty, and the options are checked only when checks are on.
    return Call<int>(s_MakeFeature, interaction, result,
                     TopologyArg(featureTopols, "featureTopols"),
                     IntegersArg(featureTopolLabels, "featureTopolLabels").NotEmpty(),
                     IntArg(canonicalNumberOfTopols, "canonicalNumberOfTopols"),
                     IntArg(featureIdentifier, "featureIdentifier"),
                     OptionsArg<MakeFeatureOptions>(makeFeatureOptionsTag, "makeFeatureOptionsTag")
                         .CheckedOnly())
        .ReturnsTag("EntityTag")
        // The add-on reads one label per entity: fewer labels than entities would be read past.
        .Requires([&](Interaction*) {
            // Example: three entities with two labels are refused; three with four pass, and the
            // extra label is handed on.
            return RefusedUnless(featureTopolLabels.GetSize() >= featureTopols.GetSize());
        })
        .Run([](Interaction*, ResultType& status, const std::vector<int>& topols,
                const std::vector<int>& labels, int canonical, int identifier,
                MakeFeatureOptions* options) {
            // MakeAddOnFeature writes the status itself and answers the new feature's tag,
            // journalled as an EntityTag.
            return MakeAddOnFeature(topols, labels, canonical, identifier, options, status);
        });
}

QEL_API_REPLAYABLE_CALL(EditFeature, ApiCallTracked);
void EditFeature(int interaction, int featureTag, ResultType* result)
{
    Call(s_EditFeature, interaction, result, EntityArg(featureTag, "featureTag"))
        .Run([](Interaction* target, ResultType& status, int featureTag) {
            // The call's status is whatever the procedure-driven edit reports, replacing the
            // frame's.
            status = EditFeatureThroughProcedure(*target, featureTag);
        });
}

QEL_API_REPLAYABLE_CALL(GetTestAppFeatures, ApiCallQuery);
void GetTestAppFeatures(int interaction, Array<int>& appFeatures, ResultType* result)
{
    // With checks on, the output array must start empty.
    Call(s_GetTestAppFeatures, interaction, result, TagListOutput(&appFeatures, "appFeatures"))
        .Checks([&](Interaction*) { return RefusedUnless(IsArrayEmpty(appFeatures)); })
        .Run([](Interaction* target, ResultType&, Array<int>* list) {
            // The interaction writes its application features into the caller's array through the
            // converted pointer.
            target->GetAppFeatures(*list);
        });
}

QEL_API_REPLAYABLE_CALL(GetFeatureAppData, ApiCallQuery);
double GetFeatureAppData(int interaction, int feature, const char* appId, ResultType* result)
{
    return Call<double>(s_GetFeatureAppData, interaction, result, EntityArg(feature, "feature"),
                        AppIdArg(appId))
        .Run([](Interaction* target, ResultType& status, int of, const char* id) {
            double value = 0.0;
            // When GetAppData reports false the call answers 0.0 with a bad argument.
            if (!target->GetAppData(of, id, value))
                status = ResultTypeBadArgument;
            return value;
        });
}

QEL_API_REPLAYABLE_CALL(SetFeatureAppData, 0);
void SetFeatureAppData(int interaction, int feature, const char* appId, double appValue,
                       ResultType* result)
{
    Call(s_SetFeatureAppData, interaction, result, EntityArg(feature, "feature"), AppIdArg(appId),
         AppDoubleArg(appValue, "appValue"))
        .Run([](Interaction* target, ResultType&, int of, const char* id, double value) {
            // The setter reports nothing back, so the call's status stays the one the frame set.
            target->SetAppData(of, id, value);
        });
}

QEL_API_REPLAYABLE_CALL(RemoveTestAppFeature, 0);
void RemoveTestAppFeature(int interaction, int feature, ResultType* result)
{
    // Removal sets no status of its own; the frame's result stands.
    Call(s_RemoveTestAppFeature, interaction, result, EntityArg(feature, "feature"))
        .Run([](Interaction* target, ResultType&, int of) { target->RemoveAppFeature(of); });
}

// The options are looked for by the effect alone: one that is missing makes the call fail.
QEL_API_REPLAYABLE_CALL(MakeFeatureOptionsSetUnders, ApiCallTracked);
void MakeFeatureOptionsSetUnders(int interaction, int makeFeatureOptionsTag,
                                 const Array<int>& featureUnders,
                                 const Array<int>& featureUnderLabels, int canonicalNumberOfUnders,
                                 ResultType* result)
{
    Call(s_MakeFeatureOptionsSetUnders, interaction, result,
         AnyTagArg(makeFeatureOptionsTag, "makeFeatureOptionsTag", "MakeFeatureOptionsTag"),
         TagListArg(featureUnders, "featureUnders"),
         IntegersArg(featureUnderLabels, "featureUnderLabels"),
         IntArg(canonicalNumberOfUnders, "canonicalNumberOfUnders"))
        .Run([](Interaction* target, ResultType& status, int tag, const std::vector<int>& unders,
                const std::vector<int>& labels, int canonical) {
            // The tag is resolved only here: a tag that is not make-feature options, or a
            // SetUnders that answers false, fails the call.
            MakeFeatureOptions* options = CastTagTo<MakeFeatureOptions>(target, tag);
            if (!options || !options->SetUnders(unders, labels, canonical))
                status = ResultTypeFail;
        });
}

}  // namespace QEL
