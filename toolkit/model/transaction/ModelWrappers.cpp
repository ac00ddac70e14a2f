// The static wrappers: the only road by which the toolkit changes body topology. Each makes
// one Model for its one kernel or add-on call.
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/Interaction.h"
#include "core/tracking/TrackingManager.h"
#include "model/transaction/Model.h"

#include <brennik.h>
#include <hxr.h>

namespace QEL {

// One row per add-on call a wrapper makes, named after the call; the name is also its debug
// report's. Every call by which the toolkit changes the add-on's state has its row here.
struct AddOnCallRow {
    // How the references on the call's entities are followed: collected by entity before the
    // call, tagged on the bodies it changes so that their callbacks report, or not at all.
    enum class References { None, Collect, Tag };
    // Which passes turn the track records into change records. None runs no pass and records
    // no change: the call is a step of a larger change that reports its own, and its track
    // records, if any, are its caller's.
    enum class Passes { None, Copy, Paste, Change };

    // What stands around the call. Marks: a change of bodies, inside partition marks with its
    // references followed and its passes run as above. Report and Bare: a change of the add-on's
    // own objects (stored relations, features, what it keeps between an edit's steps), which
    // touches no body's topology: the call runs alone, inside its debug report (Report) or with
    // nothing around it (Bare), and answers the add-on's code.
    enum class Around { Marks, Report, Bare };

    const char* name;
    References references;
    Passes passes;
    // What a failed pass answers; the tracking result is freed with ModelErrorTrackingFailed
    // only, the sheet replacement leaves it to its caller.
    int trackingFailure;
    Around around;
};

// The row s_<call> of an add-on call that changes bodies, declared before its wrapper.
#define QEL_MODEL_ADD_ON_CALL_FAILING_WITH(Call, references, passes, trackingFailure)   \
    constexpr AddOnCallRow s_##Call = {#Call, AddOnCallRow::References::references,     \
                                       AddOnCallRow::Passes::passes, (trackingFailure), \
                                       AddOnCallRow::Around::Marks}
#define QEL_MODEL_ADD_ON_CALL(Call, references, passes) \
    QEL_MODEL_ADD_ON_CALL_FAILING_WITH(Call, references, passes, ModelErrorTrackingFailed)
// The row s_<call>_<use> of a call that a second wrapper makes for another use; its debug report
// is still the call's.
#define QEL_MODEL_ADD_ON_CALL_FOR(Call, use, references, passes)                   \
    constexpr AddOnCallRow s_##Call##_##use = {                                    \
        #Call, AddOnCallRow::References::references, AddOnCallRow::Passes::passes, \
        ModelErrorTrackingFailed, AddOnCallRow::Around::Marks}
// The row s_<call> of a call that changes only the add-on's own objects (around: Report or Bare).
#define QEL_MODEL_ADD_ON_OBJECT_CALL(Call, around)                                           \
    constexpr AddOnCallRow s_##Call = {#Call, AddOnCallRow::References::None,                \
                                       AddOnCallRow::Passes::None, ModelErrorTrackingFailed, \
                                       AddOnCallRow::Around::around}

namespace {

std::vector<int> Entities(int nFirst, const int* first, int nSecond, const int* second)
{
    std::vector<int> entities(first, first + nFirst);
    entities.insert(entities.end(), second, second + nSecond);
    return entities;
}

}  // namespace

void Model::HandOutMarks(bool succeeded, std::vector<int>* marksOut)
{
    if (m_rollBackOnError)
        return;
    if (succeeded)
        DeletePartitionMarks();
    else if (marksOut)
        marksOut->insert(marksOut->end(), m_partitionMarks.begin(), m_partitionMarks.end());
}

bool Model::RunPasses(const AddOnCallRow& row, const std::vector<int>& entities,
                      HXR_ENTITY_track_r_s* tracking)
{
    if (row.passes != AddOnCallRow::Passes::None && !RecordTrackResults(tracking))
        return false;
    switch (row.passes) {
        case AddOnCallRow::Passes::None:
            return true;
        case AddOnCallRow::Passes::Copy:
            return CollectReferenceRecordsFromTrackingData() && ApplyReferenceRecords();
        case AddOnCallRow::Passes::Paste:
            return TrackPasteChanges() && ApplyReferenceRecords() &&
                   RemovePastedReferenceGroups(entities[0], entities[1]);
        case AddOnCallRow::Passes::Change: {
            TrackingManager* manager = GetTrackingManager();
            const bool merged = manager && manager->GetMergeCallbackData();
            return CollectReferenceGroupChanges() &&
                   (merged ? ReportMergedCallbackRecords() : ReportReferenceRecords()) &&
                   RemoveTrackingAttributes() && ApplyReferenceRecords();
        }
    }
    return false;
}

int Model::RunAddOnCall(const AddOnCallRow& row, Interaction* interaction, bool rollBackOnError,
                        const std::vector<int>& entities, HXR_ENTITY_track_r_s* tracking,
                        std::vector<int>* marksOut, const std::function<int()>& invoke)
{
    Model model(interaction, rollBackOnError);
    // A call that records no change reads nothing from a mark of its own: where its partition
    // stands at a mark already, a failure goes back to that one, and no mark (and no tag) is made
    // and deleted again around the call.
    const bool recordsNothing = row.passes == AddOnCallRow::Passes::None;
    bool prepared = model.MakePartitionMark(1, entities.data(), recordsNothing);
    // A change whose track records come back, with its references' records reported each on its
    // own, learns from those records which entities it touched: what the tracking attribute's
    // callbacks would name, the entities split, merged, deleted or copied, is among the records'
    // entities, and a reference on an entity the change left alone keeps its group and gives no
    // record. So no entity is tagged, and the call costs what it changes, not what the bodies
    // hold. The merged report is made from the callbacks' records themselves, which only the
    // tags give.
    TrackingManager* manager = interaction ? interaction->GetTrackingManager() : nullptr;
    const bool touchedFromRecords = row.references == AddOnCallRow::References::Tag &&
                                    row.passes == AddOnCallRow::Passes::Change && tracking &&
                                    !(manager && manager->GetMergeCallbackData());
    if (prepared && (row.references == AddOnCallRow::References::Collect || touchedFromRecords))
        prepared = model.CollectReferences();
    else if (prepared && row.references == AddOnCallRow::References::Tag)
        prepared = model.TagReferencedEntities(entities);
    if (touchedFromRecords)
        model.m_touchedBy = tracking;
    if (!prepared) {
        model.HandOutMarks(false, marksOut);
        return ModelErrorNotMarked;
    }
    StartDebugReport(row.name);
    const int error = invoke();
    StopDebugReport();
    // A paste reports the vertices it created and deleted too.
    const bool keepVertices = row.passes == AddOnCallRow::Passes::Paste;
    // A call that records no changes, and the sheet replacement, are checked as a kernel call
    // is: rolled back on failure, with no pass over the partitions' changes.
    const bool checked = row.passes == AddOnCallRow::Passes::None ||
                                 row.trackingFailure == ModelErrorSheetTrackingFailed
                             ? model.HandleKernelError(error)
                             : model.HandleError(error, keepVertices, keepVertices);
    const bool tracked = checked && model.RunPasses(row, entities, tracking);
    // The tracking attributes are scratch marks of this call: none may stay in the model,
    // whichever way the call ended (after a roll-back there are none left to find).
    model.RemoveTrackingAttributes();
    model.HandOutMarks(tracked, marksOut);
    if (!checked)
        return error;
    if (!tracked) {
        if (row.trackingFailure == ModelErrorTrackingFailed && tracking)
            HXR_ENTITY_track_r_f(tracking);
        return row.trackingFailure;
    }
    return 0;
}

int Model::GeomTransform(Interaction* interaction, int geometry, int transform,
                         BQ_GEOM_transform_o_t* options, int* results, unsigned char* resultFlags,
                         bool rollBackOnError, std::vector<int>* marksOut)
{
    Model model(interaction, rollBackOnError);
    const bool marked = model.MakePartitionMark(1, &geometry);
    const int error = BQ_GEOM_transform_2(1, &geometry, transform, options, results, resultFlags);
    const bool succeeded = marked && model.HandleKernelError(error);
    model.HandOutMarks(succeeded, marksOut);
    return error;
}

int Model::GeomTransformInPlace(Interaction* interaction, int geometry, int transform, int* results,
                                unsigned char* resultFlags, bool rollBackOnError,
                                std::vector<int>* marksOut)
{
    BQ_GEOM_transform_o_t options{1, 0.0, BQ_GEOM_transform_in_place, false, true};
    return GeomTransform(interaction, geometry, transform, &options, results, resultFlags,
                         rollBackOnError, marksOut);
}

bool Model::SectionBodyByPlane(Interaction* interaction, int body, int plane, int transform,
                               int* planeCopy, int* section,
                               std::vector<std::pair<int, int>>* pairs)
{
    BQ_GEOM_transform_o_t transformOptions{1, 0.0, BQ_GEOM_transform_copy, true, true};
    unsigned char transformed = 1;
    if (GeomTransform(interaction, plane, transform, &transformOptions, planeCopy, &transformed,
                      true, nullptr) != 0 ||
        *planeCopy == 0 || !transformed)
        return false;
    int surface = *planeCopy;
    BQ_BODY_make_section_o_t sectionOptions{1, 1e-5, 0.0, true, true, BQ_SECTION_result_body};
    BQ_TOPOL_track_r_t tracking{};
    BQ_BODY_make_section_r_t results{};
    bool made = false;
    {
        CurrentPartitionScope partition(GetEntityPartition(body));
        made = BodyMakeSection(interaction, 1, &body, 1, &surface, &sectionOptions, &tracking,
                               &results, true, nullptr) == 0 &&
               results.n_bodies == 1 && results.bodies;
    }
    if (made) {
        *section = results.bodies[0];
        for (int r = 0; r < tracking.n_track_records; ++r) {
            const BQ_TOPOL_track_record_r_t& record = tracking.track_records[r];
            for (int k = 0; k < record.n_product_topols && k < record.n_original_topols; ++k)
                if (record.original_topols[k] != *planeCopy)
                    pairs->emplace_back(record.original_topols[k], record.product_topols[k]);
        }
    }
    BQ_TOPOL_track_r_f(&tracking);
    BQ_BODY_make_section_r_f(&results);
    return made;
}

int Model::BodyMakeSection(Interaction* interaction, int nBodies, int* bodies, int nSurfaces,
                           int* surfaces, const BQ_BODY_make_section_o_t* options,
                           BQ_TOPOL_track_r_t* tracking, BQ_BODY_make_section_r_t* results,
                           bool rollBackOnError, std::vector<int>* marksOut)
{
    Model model(interaction, rollBackOnError);
    const std::vector<int> entities = Entities(nBodies, bodies, nSurfaces, surfaces);
    if (!model.MakePartitionMark(static_cast<int>(entities.size()), entities.data()))
        return ModelErrorNotMarked;
    const int error = BQ_BODY_make_section_with_surfs(nBodies, bodies, nSurfaces, surfaces, options,
                                                      tracking, results);
    model.HandOutMarks(model.HandleKernelError(error), marksOut);
    return error;
}

QEL_MODEL_ADD_ON_CALL(HXR_FACE_cut, Collect, Copy);
int Model::FaceCut(Interaction* interaction, int nFaces, int* faces, HXR_FACE_cut_o_s* options,
                   int* result, HXR_ENTITY_track_r_s* tracking, bool rollBackOnError,
                   std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(s_HXR_FACE_cut, interaction, rollBackOnError, {faces, faces + nFaces},
                        tracking, marksOut,
                        [&] { return HXR_FACE_cut(nFaces, faces, options, result, tracking); });
}

QEL_MODEL_ADD_ON_CALL_FOR(HXR_FACE_cut, procedure, None, None);
int Model::FaceCutForProcedure(Interaction* interaction, int nFaces, int* faces,
                               HXR_FACE_cut_o_s* options, int* result,
                               HXR_ENTITY_track_r_s* tracking, bool rollBackOnError,
                               std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(s_HXR_FACE_cut_procedure, interaction, rollBackOnError,
                        {faces, faces + nFaces}, tracking, marksOut,
                        [&] { return HXR_FACE_cut(nFaces, faces, options, result, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_FACE_copy, Collect, Copy);
int Model::FaceCopy(Interaction* interaction, int nFaces, int* faces, HXR_FACE_copy_o_s* options,
                    int* result, HXR_ENTITY_track_r_s* tracking, bool rollBackOnError,
                    std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(s_HXR_FACE_copy, interaction, rollBackOnError, {faces, faces + nFaces},
                        tracking, marksOut,
                        [&] { return HXR_FACE_copy(nFaces, faces, options, result, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_BODY_paste, Collect, Paste);
int Model::BodyPaste(Interaction* interaction, int target, int tool, int extra,
                     HXR_BODY_paste_o_s* options, HXR_ENTITY_track_r_s* tracking,
                     bool rollBackOnError, std::vector<int>* marksOut)
{
    return RunAddOnCall(s_HXR_BODY_paste, interaction, rollBackOnError, {target, tool}, tracking,
                        marksOut,
                        [&] { return HXR_BODY_paste(target, tool, extra, options, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_FACE_change, Tag, Change);
int Model::FaceChange(Interaction* interaction, int nFaces, int* faces, int* changeIndices,
                      int nChanges, HXR_FACE_change_s* changes, double tolerance,
                      HXR_FACE_change_o_s* options, HXR_ENTITY_track_r_s* tracking,
                      bool rollBackOnError, std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(s_HXR_FACE_change, interaction, rollBackOnError, {faces, faces + nFaces},
                        tracking, marksOut, [&] {
                            return HXR_FACE_change(nFaces, faces, changeIndices, nChanges, changes,
                                                   tolerance, options, tracking);
                        });
}

QEL_MODEL_ADD_ON_CALL(HXR_FACE_delete, Tag, Change);
int Model::FaceDelete(Interaction* interaction, int nFaces, int* faces,
                      HXR_FACE_delete_o_s* options, HXR_ENTITY_track_r_s* tracking,
                      bool rollBackOnError, std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(s_HXR_FACE_delete, interaction, rollBackOnError, {faces, faces + nFaces},
                        tracking, marksOut,
                        [&] { return HXR_FACE_delete(nFaces, faces, options, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_FACE_reorder_blends, Tag, Change);
int Model::FaceReorderBlends(Interaction* interaction, int nFaces, int* faces, int nOthers,
                             int* others, HXR_FACE_reorder_blends_o_s* options,
                             HXR_ENTITY_track_r_s* tracking, bool rollBackOnError,
                             std::vector<int>* marksOut)
{
    if (nFaces == 0 || nOthers == 0)
        return 0;
    return RunAddOnCall(
        s_HXR_FACE_reorder_blends, interaction, rollBackOnError,
        Entities(nFaces, faces, nOthers, others), tracking, marksOut,
        [&] { return HXR_FACE_reorder_blends(nFaces, faces, nOthers, others, options, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_BODY_hollow, Tag, Change);
int Model::BodyHollow(Interaction* interaction, int body, double first, double second, double third,
                      HXR_BODY_hollow_o_s* options, HXR_ENTITY_track_r_s* tracking,
                      bool rollBackOnError, std::vector<int>* marksOut)
{
    return RunAddOnCall(
        s_HXR_BODY_hollow, interaction, rollBackOnError, {body}, tracking, marksOut,
        [&] { return HXR_BODY_hollow(body, first, second, third, options, tracking); });
}

QEL_MODEL_ADD_ON_CALL_FAILING_WITH(HXR_FACE_replace_with_sheet, None, Change,
                                   ModelErrorSheetTrackingFailed);
int Model::ReplaceFaceWithSheet(Interaction* interaction, int nFaces, int* faces, int sheet,
                                const HXR_FACE_replace_with_sheet_o_s* options,
                                HXR_ENTITY_track_r_s* tracking, bool rollBackOnError,
                                std::vector<int>* marksOut)
{
    if (nFaces == 0)
        return 0;
    return RunAddOnCall(
        s_HXR_FACE_replace_with_sheet, interaction, rollBackOnError, {faces, faces + nFaces},
        tracking, marksOut,
        [&] { return HXR_FACE_replace_with_sheet(nFaces, faces, sheet, options, tracking); });
}

QEL_MODEL_ADD_ON_CALL(HXR_BODY_rejoin, None, None);
int Model::BodyRejoin(Interaction* interaction, int nBodies, int* bodies, int* body,
                      bool rollBackOnError, std::vector<int>* marksOut)
{
    if (nBodies == 0)
        return 0;
    return RunAddOnCall(s_HXR_BODY_rejoin, interaction, rollBackOnError, {bodies, bodies + nBodies},
                        nullptr, marksOut, [&] { return HXR_BODY_rejoin(nBodies, bodies, body); });
}

QEL_MODEL_ADD_ON_CALL(HXR_BODY_disjoin, None, None);
int Model::BodyDisjoin(Interaction* interaction, int body, const char* options, int* nBodies,
                       int** bodies, bool rollBackOnError, std::vector<int>* marksOut)
{
    return RunAddOnCall(s_HXR_BODY_disjoin, interaction, rollBackOnError, {body}, nullptr, marksOut,
                        [&] { return HXR_BODY_disjoin(body, options, nBodies, bodies); });
}

// A change of the add-on's own objects touches no body's topology: it makes no Model, so it
// never takes the place of the current one, and marks no partition.

int Model::RunAddOnObjectCall(const AddOnCallRow& row, const std::function<int()>& invoke)
{
    const bool reported = row.around == AddOnCallRow::Around::Report;
    if (reported)
        StartDebugReport(row.name);
    const int error = invoke();
    if (reported)
        StopDebugReport();
    return error;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_BODY_extract_relations, Report);
ExtractBodyPersistentDataStatus Model::ExtractBodyRelations(int body,
                                                            const ExtractRelationsBlock* options,
                                                            ResultType* result)
{
    if (result)
        *result = ResultTypeOk;
    const int error = RunAddOnObjectCall(s_HXR_BODY_extract_relations,
                                         [&] { return HXR_BODY_extract_relations(body, options); });
    const bool store = options && options->store;
    if (store && error == 0)
        return ExtractBodyPersistentDataStored;
    if (store && error == AddOnStatusNothingToDo)
        return ExtractBodyPersistentDataAlreadyStored;
    if (!store && error == 0)
        return ExtractBodyPersistentDataRemoved;
    if (result)
        *result = ResultTypeFail;
    return ExtractBodyPersistentDataStored;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_BODY_restore_relations, Report);
RestoreBodyPersistentDataStatus Model::RestoreBodyRelations(int body,
                                                            const RestoreRelationsBlock* options,
                                                            ResultType* result)
{
    if (result)
        *result = ResultTypeOk;
    const int error = RunAddOnObjectCall(s_HXR_BODY_restore_relations,
                                         [&] { return HXR_BODY_restore_relations(body, options); });
    if (error == 0)
        return RestoreBodyPersistentDataRestored;
    if (error == AddOnStatusNothingToDo)
        return RestoreBodyPersistentDataNothingToRestore;
    if (result)
        *result = ResultTypeFail;
    return RestoreBodyPersistentDataRestored;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_FACE_remove_shell_relns, Report);
bool Model::RemoveFaceShellRelations(int face, const RemoveShellRelationsBlock* options)
{
    return RunAddOnObjectCall(s_HXR_FACE_remove_shell_relns,
                              [&] { return HXR_FACE_remove_shell_relns(face, options); }) == 0;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_TOPOL_make_feat, Bare);
int Model::MakeFeature(int nTopologies, const int* topologies, const int* labels, int canonical,
                       int identifier, const MakeFeatureBlock* options, int* feature)
{
    return RunAddOnObjectCall(s_HXR_TOPOL_make_feat, [&] {
        return HXR_TOPOL_make_feat(nTopologies, topologies, labels, canonical, identifier, options,
                                   feature);
    });
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_FEAT_set_identifier, Bare);
bool Model::SetFeatureIdentifier(int feature, int identifier)
{
    const HXR_FEAT_set_identifier_o_s options{1};
    return RunAddOnObjectCall(s_HXR_FEAT_set_identifier, [&] {
               return HXR_FEAT_set_identifier(feature, identifier, &options);
           }) == 0;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_FEAT_set_dormant, Bare);
bool Model::SetFeatureDormant(int feature, bool dormant)
{
    return RunAddOnObjectCall(s_HXR_FEAT_set_dormant,
                              [&] { return HXR_FEAT_set_dormant(feature, dormant); }) == 0;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_FEAT_delete, Bare);
bool Model::DeleteFeature(int feature)
{
    return RunAddOnObjectCall(s_HXR_FEAT_delete, [&] { return HXR_FEAT_delete(feature); }) == 0;
}

QEL_MODEL_ADD_ON_OBJECT_CALL(HXR_SESSION_end_steps, Bare);
void Model::EndAddOnSteps()
{
    RunAddOnObjectCall(s_HXR_SESSION_end_steps, [] { return HXR_SESSION_end_steps(); });
}

}  // namespace QEL
