// The Model transaction: partition marks, reference collection and tagging, the debug report,
// error handling and the post-operation pass. The reference passes are in ModelPasses.cpp and
// the static wrappers in ModelWrappers.cpp.
#include "model/transaction/Model.h"

#include "core/journal/DebugJournalSwitches.h"
#include "core/journal/JournalWriter.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/Interaction.h"
#include "core/support/Environment.h"
#include "core/support/TextUtils.h"
#include "core/tracking/TrackingData.h"
#include "core/tracking/TrackingManager.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceTrackingRecord.h"

#include <brennik.h>
#include <hxr.h>

#include <algorithm>

namespace QEL {

static_assert(ModelErrorTrackingFailed == HXR_ERROR_tracking_failed &&
                  ModelErrorSheetTrackingFailed == HXR_ERROR_sheet_tracking_failed,
              "the Model's tracking errors are the add-on's codes");

namespace {

Model* s_currentModel = nullptr;
bool s_reportRunning = false;

const char* const s_trackingAttDefName = "ORV/QEL_REFERENCE_TRACKING";

void SetTrackingCallbacks(int definition, bool on)
{
    const BQ_ATTDEF_callback_flags_t flags{on, on, on, on, false, false};
    BQ_ATTDEF_set_callback_flags(definition, &flags);
}

void AppendCallbackRecord(int kind, std::initializer_list<int> before,
                          std::initializer_list<int> after)
{
    if (!s_currentModel)
        return;
    ReferenceTrackingRecord* record = new ReferenceTrackingRecord(s_currentModel, kind);
    for (int tag : before)
        record->AddBeforeTag(tag);
    for (int tag : after)
        record->AddAfterTag(tag);
    s_currentModel->AddCallbackRecord(record);
}

}  // namespace

Model::Model(Interaction* interaction, bool rollBackOnError)
    : m_interaction(interaction), m_rollBackOnError(rollBackOnError)
{
    s_currentModel = this;
}

Model::~Model()
{
    for (ReferenceTrackingRecord* record : m_callbackRecords)
        delete record;
    for (ReferenceTrackingRecord* record : m_referenceRecords)
        delete record;
    s_currentModel = nullptr;
    if (m_trackingAttDef != 0)
        SetTrackingCallbacks(m_trackingAttDef, false);
}

Model* Model::GetCurrent() { return s_currentModel; }

TrackingManager* Model::GetTrackingManager() const
{
    return m_interaction ? m_interaction->GetTrackingManager() : nullptr;
}

bool Model::MakePartitionMark(int n, const int* entities, bool standingMarkServes)
{
    std::set<int> partitions;
    for (int i = 0; i < n; ++i) {
        const int partition = GetEntityPartition(entities[i]);
        if (partition == 0)
            return false;
        partitions.insert(partition);
    }
    for (int partition : partitions) {
        int mark = 0;
        bool atMark = false;
        if (standingMarkServes &&
            BQ_PARTITION_ask_pmark(partition, &mark, &atMark) == BQ_ERROR_no_errors && atMark &&
            mark != 0) {
            m_standingMarks.push_back(mark);
            continue;
        }
        m_markedPartitions.push_back(partition);
        mark = 0;
        if (BQ_PARTITION_make_pmark(partition, &mark) != BQ_ERROR_no_errors) {
            DeletePartitionMarks();
            m_markedPartitions.clear();
            m_standingMarks.clear();
            return false;
        }
        if (mark != 0)
            m_partitionMarks.push_back(mark);
    }
    return true;
}

bool Model::RollBackToMark()
{
    bool rolled = true;
    std::vector<int> marks(m_partitionMarks);
    marks.insert(marks.end(), m_standingMarks.begin(), m_standingMarks.end());
    for (int mark : marks) {
        const BQ_PMARK_goto_o_t options{3, false, false, false, false};
        KernelArray<int> created;
        KernelArray<int> modified;
        KernelArray<int> deleted;
        if (BQ_PMARK_goto_2(mark, &options, created.Count(), created.Slot(), modified.Count(),
                            modified.Slot(), deleted.Count(), deleted.Slot()) != BQ_ERROR_no_errors)
            rolled = false;
    }
    return rolled;
}

bool Model::DeletePartitionMarks()
{
    if (m_partitionMarks.empty())
        return true;
    KernelArray<int> failed;
    const int error = BQ_PMARK_delete(static_cast<int>(m_partitionMarks.size()),
                                      m_partitionMarks.data(), failed.Count(), failed.Slot());
    m_partitionMarks.clear();
    return error == BQ_ERROR_no_errors && failed.Size() == 0;
}

bool Model::CollectReferences()
{
    if (!m_interaction)
        return true;
    // Every reference once, by entity and in tag order: derived from the interaction's map
    // once, and kept with it until the map changes.
    using Collected = std::vector<EntityReference>;
    auto collected =
        std::static_pointer_cast<const Collected>(m_interaction->GetReferenceMapDerived());
    if (!collected) {
        std::vector<Reference*> references;
        references.reserve(m_interaction->GetReferenceMap().size());
        for (const auto& entry : m_interaction->GetReferenceMap())
            references.push_back(entry.second);
        const TaggedEntityPtrLessThan less;
        std::stable_sort(references.begin(), references.end(), less);
        references.erase(std::unique(references.begin(), references.end(),
                                     [&](Reference* a, Reference* b) { return !less(a, b); }),
                         references.end());
        auto made = std::make_shared<Collected>();
        made->reserve(references.size());
        for (Reference* reference : references)
            made->emplace_back(reference->GetEntityTag(), reference);
        std::stable_sort(
            made->begin(), made->end(),
            [](const EntityReference& a, const EntityReference& b) { return a.first < b.first; });
        m_interaction->SetReferenceMapDerived(made);
        collected = std::move(made);
    }
    if (!m_referencesByEntity || m_referencesByEntity->empty()) {
        m_referencesByEntity = std::move(collected);
        return true;
    }
    // Stable: each entity's references stay in tag order, after any collected before.
    auto merged = std::make_shared<Collected>(*m_referencesByEntity);
    merged->insert(merged->end(), collected->begin(), collected->end());
    std::stable_sort(
        merged->begin(), merged->end(),
        [](const EntityReference& a, const EntityReference& b) { return a.first < b.first; });
    m_referencesByEntity = std::move(merged);
    return true;
}

const std::vector<Model::EntityReference>& Model::CollectedReferences() const
{
    static const std::vector<EntityReference> s_none;
    return m_referencesByEntity ? *m_referencesByEntity : s_none;
}

Model::ReferenceRange Model::ReferencesOn(int tag) const
{
    return ReferencesOn(tag, CollectedReferences().begin());
}

Model::ReferenceRange Model::ReferencesOn(int tag, ReferenceIterator from) const
{
    const auto end = CollectedReferences().end();
    // A few entries stepped over before a search: the next entity's references are mostly near.
    for (int step = 0; step < 8 && from != end && from->first < tag; ++step)
        ++from;
    if (from != end && from->first < tag)
        from = std::lower_bound(
            from, end, EntityReference(tag, nullptr),
            [](const EntityReference& a, const EntityReference& b) { return a.first < b.first; });
    auto to = from;
    while (to != end && to->first == tag)
        ++to;
    return {from, to};
}

bool Model::TagReferencedEntities(const std::vector<int>& changed)
{
    const bool collected = CollectReferences();
    const int definition = DefineTrackingAttribute();
    std::set<int> changedBodies;
    for (int entity : changed) {
        const int body = GetOwningBody(entity);
        changedBodies.insert(body != 0 ? body : entity);
    }
    // The referenced topology to tag, in tag order. With the changed bodies known, only their
    // faces, edges and vertices can be owned by them: looked up from the bodies rather than
    // asking the owner of every referenced entity of the interaction.
    // (A changed tag of 0 stands for the topology owned by no body, which only the walk finds.)
    std::vector<int> entities;
    if (changedBodies.empty() || changedBodies.count(0)) {
        static const std::vector<EntityReference> s_none;
        const std::vector<EntityReference>& byEntity =
            m_referencesByEntity ? *m_referencesByEntity : s_none;
        for (auto entry = byEntity.cbegin(); entry != byEntity.cend();
             entry = ReferencesOn(entry->first).second) {
            bool isTopology = false;
            if (IsEntity(entry->first) &&
                (changedBodies.empty() || changedBodies.count(GetOwningBody(entry->first))) &&
                BQ_ENTITY_is_topol(entry->first, &isTopology) == BQ_ERROR_no_errors && isTopology)
                entities.push_back(entry->first);
        }
        for (int entity : entities) {
            int attribute = 0;
            BQ_ATTRIB_create_empty(entity, definition, &attribute);
            m_taggedBodies.insert(GetOwningBody(attribute));
        }
        return collected;
    }
    // Each body's own topology, with the body: the owner of every attribute put on it is known,
    // not asked of each.
    std::vector<std::pair<int, int>> owned;  // (entity, body)
    for (int body : changedBodies) {
        if (GetEntityClass(body) != KernelClassBody)
            continue;
        for (auto ask : {BQ_BODY_ask_faces, BQ_BODY_ask_edges, BQ_BODY_ask_vertices}) {
            KernelArray<int> found;
            if (ask(body, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
                continue;
            std::vector<int> tags;
            found.AppendTo(tags);
            for (int entity : tags) {
                const auto on = ReferencesOn(entity);
                if (on.first != on.second)
                    owned.emplace_back(entity, body);
            }
        }
    }
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                owned.end());
    for (const auto& [entity, body] : owned) {
        int attribute = 0;
        if (BQ_ATTRIB_create_empty(entity, definition, &attribute) == BQ_ERROR_no_errors)
            m_taggedBodies.insert(body);
    }
    return collected;
}

bool Model::RemoveTrackingAttributes()
{
    for (int body : m_taggedBodies) {
        std::vector<int> attributes;
        GetPartAttributes(body, m_trackingAttDef, &attributes);
        DeleteEntities(attributes);
    }
    // Once taken off, none is left to look for: a second removal at the call's end (the pass
    // removes them before applying its records) asks no body again.
    m_taggedBodies.clear();
    return true;
}

int Model::DefineTrackingAttribute()
{
    if (m_trackingAttDef == 0) {
        int definition = 0;
        if (BQ_ATTDEF_find(s_trackingAttDefName, &definition) != BQ_ERROR_no_errors)
            definition = 0;
        if (definition == 0) {
            static const int ownerTypes[] = {KernelClassFace, KernelClassEdge, KernelClassVertex};
            const BQ_ATTDEF_sf_t form = {
                s_trackingAttDefName, BQ_ATTDEF_class_normal, 3, ownerTypes, 0, nullptr, nullptr};
            if (BQ_ATTDEF_create_2(&form, &definition) != BQ_ERROR_no_errors)
                definition = 0;
        }
        m_trackingAttDef = definition;
        const BQ_ATTDEF_callback_fns_t callbacks{
            &Model::OnTrackingAttribSplit, &Model::OnTrackingAttribMerge,
            &Model::OnTrackingAttribDelete, &Model::OnTrackingAttribCopy};
        BQ_ATTDEF_register_cb(m_trackingAttDef, &callbacks);
    }
    SetTrackingCallbacks(m_trackingAttDef, true);
    return m_trackingAttDef;
}

void Model::OnTrackingAttribSplit(int entity, int, int, int other)
{
    AppendCallbackRecord(TrackingDataTypeSplit, {entity}, {other});
}

void Model::OnTrackingAttribMerge(int entity, int, int, int other)
{
    AppendCallbackRecord(TrackingDataTypeMerge, {other, entity}, {entity});
}

void Model::OnTrackingAttribDelete(int entity, int, int, int)
{
    AppendCallbackRecord(TrackingDataTypeDelete, {entity}, {});
}

void Model::OnTrackingAttribCopy(int entity, int, int, int other)
{
    AppendCallbackRecord(TrackingDataTypeCreate, {entity}, {other});
}

bool Model::GetReferencesOfEntity(int tag, std::vector<Reference*>& out) const
{
    const auto on = ReferencesOn(tag);
    if (on.first == on.second)
        return false;
    out.clear();
    for (auto entry = on.first; entry != on.second; ++entry)
        out.push_back(entry->second);
    return true;
}

void Model::StartDebugReport(const char* operationName)
{
    DebugJournalSwitch& reportSwitch = GetAddOnReportSwitch();
    if (!reportSwitch.IsOn())
        return;
    std::string fileName = FormatString("%s%s_%04d.xml", reportSwitch.GetPrefix(), operationName,
                                        reportSwitch.TakeNumber());
    if (!IsJournalOpen())
        fileName = MakeTempFilePath(fileName);
    StartAddOnDebugReport(fileName.c_str());
    s_reportRunning = true;
}

void Model::StopDebugReport()
{
    if (!s_reportRunning)
        return;
    StopAddOnDebugReport();
    s_reportRunning = false;
}

bool Model::HandleError(int error, bool keepCreatedVertices, bool keepDeletedVertices)
{
    if (error != 0) {
        if (m_rollBackOnError) {
            RollBackToMark();
            DeletePartitionMarks();
        }
        return false;
    }
    const bool recorded = RecordPartitionChanges(keepCreatedVertices, keepDeletedVertices);
    if (m_rollBackOnError)
        DeletePartitionMarks();
    return recorded;
}

bool Model::HandleKernelError(int error)
{
    if (m_rollBackOnError && error != 0)
        RollBackToMark();
    // Without roll-back the marks of a failed call go to the caller, who may still want them.
    if (m_rollBackOnError || error == 0)
        DeletePartitionMarks();
    return error == 0;
}

bool Model::RecordPartitionChanges(bool keepCreated, bool keepDeleted)
{
    TrackingManager* manager = GetTrackingManager();
    // The pass's records are change tracking, there for the application to read: with tracking
    // switched off nobody reads them, and only the vertex lists of a paste are still wanted.
    if ((!manager || !manager->GetTrackChanges()) && !keepCreated && !keepDeleted)
        return true;
    // The records' tags are made in the interaction's partition: made current once for all of
    // them (going to a mark leaves the current partition as it was).
    const CurrentPartitionScope scope(manager && m_interaction ? m_interaction->GetQELPartition()
                                                               : 0);
    const TrackingManager::InCurrentPartition made(manager, scope.Current());
    auto report = [&](int tag, void (TrackingData::*mark)(int)) {
        if (!manager)
            return;
        TrackingData* data = TrackingData::CreateBrennikMapData(manager, TrackingDataTypeNone);
        (data->*mark)(tag);
        data->SetFromPartitionPass(true);
    };
    auto isFaceOrEdge = [](int cls) { return cls == KernelClassFace || cls == KernelClassEdge; };
    // A created or modified tag the new mark names is a live face, edge or vertex whose class
    // comes with the lists (a drag step of a face that meets many others classifies thousands).
    // A deleted tag lives only if going back before the call succeeded, so it is tested first.
    // The records of each list get their tags together, each the one it would have got alone.
    for (int partition : m_markedPartitions) {
        std::vector<int> created;
        std::vector<int> createdClasses;
        std::vector<int> modified;
        std::vector<int> modifiedClasses;
        std::vector<int> deleted;
        const int mark = MakePartitionMarkWithChanges(partition, &created, &modified, &deleted,
                                                      &createdClasses, &modifiedClasses);
        if (mark == 0)
            continue;
        TrackingManager::TagTogether(manager, [&] {
            for (std::size_t i = 0; i < created.size(); ++i) {
                const int cls = createdClasses[i];
                if (isFaceOrEdge(cls))
                    report(created[i], &TrackingData::MarkCreated);
                else if (cls == KernelClassVertex && keepCreated)
                    m_createdVertices.push_back(created[i]);
            }
            for (std::size_t i = 0; i < modified.size(); ++i)
                if (isFaceOrEdge(modifiedClasses[i]))
                    report(modified[i], &TrackingData::MarkModified);
        });
        // Back to the state before the call, where the deleted entities can still be classified;
        // with none deleted the model stays where it is.
        if (!deleted.empty()) {
            GoToPartitionMark(GetPrecedingPartitionMark(mark));
            TrackingManager::TagTogether(manager, [&] {
                for (int tag : deleted) {
                    const int cls = GetEntityClass(tag);
                    if (isFaceOrEdge(cls))
                        report(tag, &TrackingData::MarkDeleted);
                    else if (cls == KernelClassVertex && keepDeleted)
                        m_deletedVertices.push_back(tag);
                }
            });
            GoToPartitionMark(mark);
        }
        DeletePartitionMark(mark);
    }
    return true;
}

bool Model::RecordTrackResults(const HXR_ENTITY_track_r_s* tracking)
{
    TrackingManager* manager = GetTrackingManager();
    if (!manager || !manager->GetTrackChanges() || !tracking)
        return true;
    // Each record's tag is made in the interaction's partition: made current once for all of
    // them rather than once for each.
    const CurrentPartitionScope scope(
        tracking->n_track_records > 1 && m_interaction ? m_interaction->GetQELPartition() : 0);
    const TrackingManager::InCurrentPartition made(manager, scope.Current());
    TrackingManager::TagTogether(manager, [&] {
        for (int i = 0; i < tracking->n_track_records; ++i) {
            const HXR_ENTITY_track_record_r_s& record = tracking->track_records[i];
            TrackingData* data = nullptr;
            if (record.form == HXR_TRACK_FORM_label)
                data = TrackingData::CreateBrennikLabelData(manager, TrackingDataTypeNone);
            else if (record.form == HXR_TRACK_FORM_map)
                data = TrackingData::CreateBrennikMapData(manager, TrackingDataTypeNone);
            if (data)
                data->AddHXRTrackRecord(record);
        }
    });
    return true;
}

int Model::TestCreatePMarks(int n, int* entities)
{
    MakePartitionMark(n, entities);
    return static_cast<int>(m_partitionMarks.size());
}

void Model::TestRollPartitions() { RollBackToMark(); }

void Model::TestRemovePMarks() { DeletePartitionMarks(); }

bool Model::TestHandleBQError(int error) { return HandleKernelError(error); }

bool Model::TestHandleHXRError(int error) { return HandleError(error, false, false); }

}  // namespace QEL
