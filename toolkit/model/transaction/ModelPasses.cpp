// The Model's passes after a successful call that turn the add-on's and the tracking
// attribute's records into reference records, report them to the application and apply them.
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/tracking/TrackingData.h"
#include "core/tracking/TrackingManager.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceTrackingRecord.h"
#include "model/transaction/Model.h"

#include <hxr.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace QEL {

void Model::ReportUpdateData(size_t firstRecord)
{
    TrackingManager* manager = GetTrackingManager();
    if (!manager || !manager->GetReportUpdateData())
        return;
    for (size_t i = firstRecord; i < m_referenceRecords.size(); ++i)
        m_referenceRecords[i]->CopyToTrackingData(
            *TrackingData::CreateQELUpdateData(manager, TrackingDataTypeNone));
}

bool Model::CollectReferenceRecordsFromTrackingData()
{
    TrackingManager* manager = GetTrackingManager();
    const size_t first = m_referenceRecords.size();
    // Records are made while the list is walked: walk a copy.
    const std::vector<TrackingData*> mapData =
        manager ? manager->GetBrennikMapData() : std::vector<TrackingData*>();
    for (TrackingData* data : mapData) {
        if (data->IsFromPartitionPass())
            continue;
        std::vector<int> tags;
        data->GetAllTags(tags);
        std::vector<Reference*> gathered;
        for (int tag : tags) {
            std::vector<Reference*> onTag;
            GetReferencesOfEntity(tag, onTag);
            for (Reference* reference : onTag)
                if (std::find(gathered.begin(), gathered.end(), reference) == gathered.end())
                    gathered.push_back(reference);
        }
        if (gathered.empty())
            continue;
        ReferenceTrackingRecord* record = new ReferenceTrackingRecord(this, data);
        for (Reference* reference : gathered)
            record->AddReference(reference);
        m_referenceRecords.push_back(record);
    }
    ReportUpdateData(first);
    return true;
}

bool Model::CollectReferenceGroupChanges()
{
    // Gathered, then sorted and made unique once: a step's records name thousands of entities.
    std::vector<int> touched;
    std::vector<int> tags;
    for (ReferenceTrackingRecord* record : m_callbackRecords) {
        record->GetAllTags(tags);
        touched.insert(touched.end(), tags.begin(), tags.end());
    }
    if (m_touchedBy) {
        const HXR_ENTITY_track_record_r_s* records = m_touchedBy->track_records;
        const int n = m_touchedBy->n_track_records;
        std::size_t count = touched.size();
        for (int i = 0; i < n; ++i)
            count += static_cast<std::size_t>(records[i].n_originals + records[i].n_products);
        // Counted first and appended tag by tag: each record holds a tag or two, and a product
        // that is the original beside it (a modified entity) is left to the original.
        touched.reserve(count);
        for (int i = 0; i < n; ++i) {
            const HXR_ENTITY_track_record_r_s& record = records[i];
            for (int j = 0; j < record.n_originals; ++j)
                touched.push_back(record.originals[j]);
            for (int j = 0; j < record.n_products; ++j)
                if (j >= record.n_originals || record.products[j] != record.originals[j])
                    touched.push_back(record.products[j]);
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    const size_t first = m_referenceRecords.size();
    // The touched entities in tag order, each with the references on it: both lists are in tag
    // order, so the references are met walking forward from the last entity's. Most references
    // are found unchanged: each is judged into one record kept for the pass, and only a change
    // becomes a record of its own.
    Reference::GroupPass pass(m_interaction);
    std::vector<ReferenceRange> judging;
    ReferenceIterator from = CollectedReferences().begin();
    for (int tag : touched) {
        const ReferenceRange on = ReferencesOn(tag, from);
        from = on.second;
        if (on.first != on.second)
            judging.push_back(on);
    }
    // Nearly every reference's group holds its entity alone, in no other group: the kernel
    // answers that for all of them in one call (nothing the pass does changes a group or an
    // attribute), and only the others are judged question by question.
    std::vector<SoleGroupMember> sole;
    const int definition = judging.empty() ? 0 : pass.KnownDefinition();
    if (definition != 0) {
        std::vector<int> attributes;
        attributes.reserve(judging.size());
        for (const ReferenceRange& on : judging)
            attributes.push_back(on.first->second->GetAttribute());
        if (!AskSoleGroupMembers(attributes, definition, Reference::GetReferencePointerFieldName(),
                                 &sole))
            sole.clear();
    }
    ReferenceTrackingRecord judged(this, TrackingDataTypeNone);
    for (std::size_t i = 0; i < judging.size(); ++i) {
        const ReferenceRange& on = judging[i];
        if (i < sole.size() && on.first->second->KeepsSoleGroup(sole[i], pass))
            continue;
        if (!on.first->second->TrackGroupChanges(judged, pass))
            return false;
        if (judged.GetKind() != TrackingDataTypeNone) {
            ReferenceTrackingRecord* record = new ReferenceTrackingRecord(std::move(judged));
            for (auto entry = on.first; entry != on.second; ++entry)
                record->AddReference(entry->second);
            m_referenceRecords.push_back(record);
        }
        // Begun anew for the next reference: nothing a judgement left belongs to it.
        judged = ReferenceTrackingRecord(this, TrackingDataTypeNone);
    }
    ReportUpdateData(first);
    return true;
}

bool Model::ReportMergedCallbackRecords()
{
    TrackingManager* manager = GetTrackingManager();
    if (!manager || !manager->GetTrackChanges())
        return true;
    std::map<int, ReferenceTrackingRecord*> byTag;
    for (ReferenceTrackingRecord* record : m_callbackRecords)
        if (!ReferenceTrackingRecord::MergeIntoTagMap(record, byTag))
            return false;
    std::set<ReferenceTrackingRecord*> reported;
    for (const auto& entry : byTag) {
        ReferenceTrackingRecord* record = entry.second;
        if (!reported.insert(record).second)
            continue;
        if (ReferenceTrackingRecord::NeedsReport(this, *record))
            record->SetTrackingData(
                *TrackingData::CreateBrennikMapData(manager, TrackingDataTypeNone));
    }
    return true;
}

bool Model::ReportReferenceRecords()
{
    TrackingManager* manager = GetTrackingManager();
    if (!manager || !manager->GetTrackChanges())
        return true;
    for (ReferenceTrackingRecord* record : m_referenceRecords) {
        ReferenceTrackingRecord copy(*record);
        if (ReferenceTrackingRecord::NeedsReport(this, copy))
            record->SetTrackingData(
                *TrackingData::CreateBrennikMapData(manager, TrackingDataTypeNone));
    }
    return true;
}

bool Model::ApplyReferenceRecords()
{
    ReferenceDestroySet toDestroy;
    bool applied = true;
    for (ReferenceTrackingRecord* record : m_referenceRecords) {
        applied = record->Apply(toDestroy);
        if (!applied)
            break;
    }
    for (Reference* reference : toDestroy)
        reference->Destroy();
    return applied;
}

bool Model::TrackPasteChanges()
{
    const bool collected = CollectReferenceRecordsFromTrackingData();
    std::vector<int> created = m_createdVertices;
    std::vector<int> deleted = m_deletedVertices;
    if (TrackingManager* manager = GetTrackingManager())
        for (TrackingData* data : manager->GetBrennikMapData()) {
            if (!data->IsFromPartitionPass())
                continue;
            if (data->GetType() == TrackingDataTypeCreate)
                created.insert(created.end(), data->GetNewTags().begin(), data->GetNewTags().end());
            else if (data->GetType() == TrackingDataTypeDelete)
                deleted.insert(deleted.end(), data->GetOldTags().begin(), data->GetOldTags().end());
        }
    const size_t first = m_referenceRecords.size();
    for (int tag : created) {
        ReferenceTrackingRecord* record = new ReferenceTrackingRecord(this, TrackingDataTypeCreate);
        record->AddAfterTag(tag);
        m_referenceRecords.push_back(record);
    }
    for (int tag : deleted) {
        std::vector<Reference*> onTag;
        if (!GetReferencesOfEntity(tag, onTag))
            continue;
        ReferenceTrackingRecord* record = new ReferenceTrackingRecord(this, TrackingDataTypeDelete);
        record->AddBeforeTag(tag);
        for (Reference* reference : onTag)
            record->AddReference(reference);
        m_referenceRecords.push_back(record);
    }
    ReportUpdateData(first);
    return collected;
}

bool Model::RemovePastedReferenceGroups(int target, int tool)
{
    std::vector<Reference*> onTool;
    Reference::FindInteractionReferencesForBody(m_interaction, tool, onTool);
    std::vector<int> groups;
    for (Reference* reference : onTool) {
        std::vector<int> attributes;
        Reference::FindReferenceAttributesOnBody(reference, target, attributes);
        for (int attribute : attributes)
            groups.push_back(GetAttributeOwner(attribute));
    }
    DeleteEntities(groups);
    return true;
}

}  // namespace QEL
