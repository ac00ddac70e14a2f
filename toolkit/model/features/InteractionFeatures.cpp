// The interaction's side of feature procedures: following a mapping from old to new kernel
// entities, and putting a tool body built for an add-on feature back into the model.
#include "model/features/InteractionFeatures.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Xform.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/features/Feature.h"
#include "model/features/FeatureSolverServices.h"
#include "model/references/Reference.h"
#include "model/transaction/FeatureFaceChanges.h"
#include "model/transaction/MakeFeatureOptions.h"
#include "model/transaction/MappingData.h"

#include <algorithm>

namespace QEL {

namespace {

// True when any non-null feature answers true to the given member check for the entity; null
// entries are passed over and an empty list gives false.
bool AnyFeature(const std::vector<Feature*>& features, bool (Feature::*uses)(int) const, int entity)
{
    return std::any_of(features.begin(), features.end(),
                       [&](Feature* feature) { return feature && (feature->*uses)(entity); });
}

}  // namespace

bool IsUsedByFeatureReference(const Interaction& interaction, int entity)
{
    return AnyFeature(interaction.GetFeatures(), &Feature::HasReferenceToEntity, entity);
}

bool IsUsedByFeatureProfileReference(const Interaction& interaction, int entity)
{
    return AnyFeature(interaction.GetFeatures(), &Feature::HasProfileReferenceToEntity, entity);
}

bool IsUsedByFeatureParentReference(const Interaction& interaction, int entity)
{
    return AnyFeature(interaction.GetFeatures(), &Feature::HasDependentOnEntity, entity);
}

bool IsFeatureProcedureMappingOneToOne(Interaction& interaction, int mappingDataTag)
{
    return IsMappingOneToOne(interaction.FindMappingDataFromTag(mappingDataTag));
}

void ApplyMappingData(Interaction& interaction, MappingData* mapping)
{
    if (!mapping)
        return;
    // Each instance whose body the mapping sends to a non-zero tag moves to it; an instance with
    // no entry, or an entry of 0, keeps its body.
    for (Instance* instance : interaction.GetInstances()) {
        int newBody = 0;
        if (instance && mapping->FindEntry(instance->GetBodyTag(), &newBody) && newBody != 0)
            instance->SetBodyTag(newBody);
    }
    std::set<Reference*, TaggedEntityPtrLessThan> references;
    interaction.GetAllReferences(references);
    std::map<Reference*, std::set<int>> extraEntities;
    // A reference with no entry is left alone; with entries but none live it is destroyed;
    // otherwise it takes the lowest live tag, as the set is ordered, and the remaining tags, live
    // or not, go to the features. For old entity 7 mapped to live 12 and 15, the reference moves
    // to 12 and extraEntities records 15 for it.
    for (Reference* reference : references) {
        std::set<int> newTags;
        mapping->FindEntries(reference->GetEntityTag(), newTags);
        if (newTags.empty())
            continue;
        auto live = std::find_if(newTags.begin(), newTags.end(), IsLiveEntity);
        if (live == newTags.end()) {
            reference->Destroy();
            continue;
        }
        const int chosen = *live;
        reference->ReplaceEntityTag(chosen);
        newTags.erase(chosen);
        if (!newTags.empty())
            extraEntities[reference] = newTags;
    }
    // Features are asked to remap only when some reference became more than one entity.
    if (extraEntities.empty())
        return;
    // A feature may destroy references while it remaps: walk a copy of the list.
    const std::vector<Feature*> features = interaction.GetFeatures();
    for (Feature* feature : features)
        feature->RemapReferences(extraEntities);
}

ResultType Reintegrate(Interaction& interaction, int addOnFeature, int toolBody, Xform& transform,
                       int mappingData)
{
    // No tool body means nothing to put back, which counts as success.
    if (toolBody == 0)
        return ResultTypeOk;
    std::vector<int> faces;
    // If the feature's topologies cannot be read the tool body is deleted and the call fails; a
    // feature with no faces, or with any topology that is not a face, also drops the body but
    // returns ResultTypeOk.
    if (!GetFeatureTopologies(addOnFeature, &faces, nullptr)) {
        DeleteEntity(toolBody);
        return ResultTypeFail;
    }
    if (faces.empty() || !std::all_of(faces.begin(), faces.end(), IsFace)) {
        DeleteEntity(toolBody);
        return ResultTypeOk;
    }
    TransformToolBody(toolBody, transform);
    MappingData* mapping = interaction.FindMappingDataFromTag(mappingData);
    AddOnTracking tracking;
    // When the mapping is not one-to-one the reversed tool body replaces the faces as a sheet and,
    // on success, is not deleted here; the tracking then retargets the mapping, which is applied
    // to instances and references and handed to the solver as alternative topologies.
    if (!IsFeatureProcedureMappingOneToOne(interaction, mappingData)) {
        ReverseBodyOrientation(toolBody);
        // On failure the body is deleted only if IsEntity still finds it.
        if (ReplaceFacesWithSheetBody(&interaction, faces, toolBody, tracking.Get()) != 0) {
            tracking.Free();
            if (IsEntity(toolBody))
                DeleteEntity(toolBody);
            return ResultTypeReplaceWithSheetFailed;
        }
        RetargetMappingThroughTracking(mapping, *tracking.Get());
        ApplyMappingData(interaction, mapping);
        UpdateInteractionSolverWithAltTopols(&interaction, mapping);
        tracking.Free();
        return ResultTypeOk;
    }
    // In the one-to-one case the faces are changed to their mapped faces and the tool body is
    // deleted whatever the result; the mapping is retargeted through the tracking but, unlike the
    // sheet path, not applied to instances and references here.
    const int result = ChangeFacesToMappedFaces(&interaction, faces, mapping, tracking.Get());
    DeleteEntity(toolBody);
    if (result != 0) {
        tracking.Free();
        return ResultTypeReplaceWithSurfaceFailed;
    }
    RetargetMappingThroughTracking(mapping, *tracking.Get());
    tracking.Free();
    return ResultTypeOk;
}

int MakeAddOnFeature(const std::vector<int>& topols, const std::vector<int>& labels, int canonical,
                     int identifier, const MakeFeatureOptions* options, ResultType& status)
{
    // Without options the status fails and 0 is returned; on success the status is left as the
    // caller set it.
    if (!options) {
        status = ResultTypeFail;
        return 0;
    }
    int feature = 0;
    if (options->MakeAddOnFeature(topols, labels, canonical, identifier, &feature) != 0)
        status = ResultTypeFail;
    return feature;
}

ResultType EditFeatureThroughProcedure(Interaction& interaction, int featureTag)
{
    FeatureProcedureCallback procedure = interaction.GetFeatureProcedureCallback();
    if (!procedure)
        return ResultTypeFail;
    MappingData* mapping = new MappingData(&interaction);
    // A mapping whose tag is 0 is destroyed at once and the edit fails before the procedure runs.
    if (mapping->GetTag() == 0) {
        mapping->Destroy();
        return ResultTypeFail;
    }
    // madeTag holds the tag of the mapping made here apart from mappingTag, which goes through the
    // procedure and is what Reintegrate and the remake callback use; the destroy at the end looks
    // up madeTag.
    const int madeTag = mapping->GetTag();
    int mappingTag = madeTag;
    int body = 0;
    ResultType outcome = ResultTypeOk;
    ResultType status = ResultTypeOk;
    procedure(interaction.GetTag(), featureTag, interaction.GetQELPartition(), body, mappingTag,
              outcome);
    if (outcome != ResultTypeOk) {
        status = ResultTypeFail;
    } else {
        // The built body is moved into the partition of the body that owns the feature, then
        // reintegrated with an identity transform.
        ChangeBodyPartition(body, GetEntityPartition(GetOwningBody(featureTag)));
        Xform identity;
        identity.SetIdentity();
        status = Reintegrate(interaction, featureTag, body, identity, mappingTag);
    }
    // The remake callback runs only after a successful reintegration, and only if the interaction
    // has one.
    if (status == ResultTypeOk)
        if (FeatureRemakeCallback remake = interaction.GetFeatureRemakeCallback()) {
            int newFeature = 0;
            ResultType remade = ResultTypeOk;
            remake(interaction.GetTag(), featureTag, body, mappingTag, newFeature, remade);
            // The same tag back keeps the data where it is: moving it onto itself would erase
            // it.
            if (newFeature != 0 && newFeature != featureTag)
                interaction.ReplaceAppFeature(featureTag, newFeature);
        }
    // The callbacks may have destroyed the mapping data themselves.
    if (MappingData* made = interaction.FindMappingDataFromTag(madeTag))
        made->Destroy();
    return status;
}

}  // namespace QEL
