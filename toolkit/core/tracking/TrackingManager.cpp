#include "core/tracking/TrackingManager.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/objects/TaggedEntity.h"
#include "core/rollback/RollbackAction.h"
#include "core/tracking/TrackingData.h"

#include <algorithm>
#include <map>

namespace QEL {

TrackingManager* TrackingManager::Create(Interaction* interaction)
{
    return new TrackingManager(interaction);
}

TrackingManager::TrackingManager(Interaction* interaction) : m_interaction(interaction) {}

namespace {

// Records kept for reuse at most: more than a later drag step of the plate's top at 3,200 faces
// makes (some 14,000), and some 5 MB beside the 200 MB a session of that part holds.
constexpr std::size_t s_keptRecords = 1 << 15;

}  // namespace

TrackingManager::~TrackingManager()
{
    for (TrackingData* data : m_cleared)
        delete data;
}

void TrackingManager::Destroy()
{
    ClearData();
    delete this;
}

void TrackingManager::ClearData()
{
    // A drag step leaves a record for every face it moved: their application items go in one
    // kernel call, and one by one only when that call refuses one of them.
    std::vector<int> tags;
    tags.reserve(m_allData.size());
    for (TrackingData* data : m_allData) {
        if (const int tag = data->TakeTag())
            tags.push_back(tag);
        if (m_cleared.size() < s_keptRecords) {
            data->Forget();
            m_cleared.push_back(data);
        } else {
            delete data;
        }
    }
    DeleteApplicationItems(tags);
    m_allData.clear();
    m_labelData.clear();
    m_mapData.clear();
    m_qelData.clear();
    m_qelUpdateData.clear();
    m_oldTagRegistrations.clear();
    m_dataByOldTag.clear();
    m_oldTagsIndexed = 0;
}

TrackingData* TrackingManager::TakeClearedRecord()
{
    if (m_cleared.empty())
        return nullptr;
    TrackingData* data = m_cleared.back();
    m_cleared.pop_back();
    return data;
}

TrackingData* TrackingManager::FindDataByOldTag(int tag) const
{
    // Taken in in the order registered, so that the last registration of a tag stands.
    for (; m_oldTagsIndexed < m_oldTagRegistrations.size(); ++m_oldTagsIndexed) {
        const auto& registration = m_oldTagRegistrations[m_oldTagsIndexed];
        m_dataByOldTag[registration.first] = registration.second;
    }
    const auto found = m_dataByOldTag.find(tag);
    return found == m_dataByOldTag.end() ? nullptr : found->second;
}

TrackingData* TrackingManager::GetTrackingDataFromTag(int tag) const
{
    return static_cast<TrackingData*>(GetObjectFromApplicationItem(tag));
}

TrackingData* TrackingManager::FindTrackingDataFromTag(int tag) const
{
    void* pointer = GetObjectFromApplicationItem(tag);
    return IsTrackingData(pointer) ? static_cast<TrackingData*>(pointer) : nullptr;
}

bool TrackingManager::IsTrackingData(const void* pointer) const
{
    // Compared as addresses: the pointer may be no record at all.
    return pointer && std::find(m_allData.begin(), m_allData.end(), pointer) != m_allData.end();
}

void TrackingManager::BeginCall(bool clearData, bool track)
{
    // A call made from inside another call of this interaction (an application callback
    // during a drag step or a feature edit) is part of the outer call: its changes are
    // collected under the outer call's mark, and it must not drop what the outer call reports.
    if (m_callDepth > 0) {
        if (track)
            ++m_callDepth;
        return;
    }
    if (clearData)
        ClearData();
    m_trackingThisCall = track;
    m_callMark = 0;
    if (!track)
        return;
    m_callDepth = 1;
    m_callMark = m_interaction ? m_interaction->CreateCallMark() : 0;
}

void TrackingManager::EndCall()
{
    if (m_callDepth == 0 || --m_callDepth > 0)
        return;
    if (!m_trackingThisCall)
        return;
    CollectChanges();
    // The mark only served this call; deleting it folds its changes into the open state so
    // rollback still sees them.
    if (m_interaction && m_callMark != 0)
        m_interaction->DeleteMark(m_callMark);
    m_callMark = 0;
}

namespace {

// Option objects, mapping data and procedure records are scratch the application never asks
// about; taper, replace and make-feature options are reported like model objects.
bool IsReportedType(ObjectType type)
{
    switch (type) {
        case ObjectTypeUnknown:
        case ObjectTypeInteraction:
        case ObjectTypeMappingData:
        case ObjectTypeFeatureProcedureData:
            return false;
        default:
            break;
    }
    if (type >= ObjectTypeReorderBlendsOptions && type <= ObjectTypeOffsetFacesOptions)
        return false;
    if (type >= ObjectTypeReplaceFacesWithSheetOptions && type <= ObjectTypeBodyIsPasteToolOptions)
        return false;
    return true;
}

}  // namespace

void TrackingManager::CollectChanges()
{
    // Without a mark (rollback disabled) the interaction knows of no changes to report.
    if (!m_interaction || m_callMark == 0)
        return;
    std::map<RollableEntity*, RollbackAction*> changes;
    m_interaction->GetChangesAfterMark(m_callMark, changes);
    for (const auto& change : changes) {
        TaggedEntity* object = AsTaggedEntity(change.first);
        if (!object || !IsReportedType(object->GetType()))
            continue;
        const int tag = object->GetTag();
        switch (change.second->GetActionType()) {
            case ActionTypeCreated:
                TrackingData::CreateQELData(this, TrackingDataTypeCreate)->MarkCreated(tag);
                break;
            case ActionTypeModified: {
                TrackingData* data = TrackingData::CreateQELData(this, TrackingDataTypeModify);
                data->AddOldTag(tag);
                data->MarkModified(tag);
                break;
            }
            case ActionTypeDeleted:
                TrackingData::CreateQELData(this, TrackingDataTypeDelete)->MarkDeleted(tag);
                break;
        }
    }
}

TrackingManager::WaitingTags::WaitingTags(TrackingManager* manager)
    : m_manager(manager && !manager->m_tagsWait ? manager : nullptr)
{
    if (!m_manager)
        return;
    m_manager->m_tagsWait = true;
    m_manager->m_tagsWaitFrom = m_manager->m_allData.size();
}

TrackingManager::WaitingTags::~WaitingTags()
{
    if (m_manager)
        m_manager->m_tagsWait = false;
}

void TrackingManager::WaitingTags::MakeTags()
{
    if (!m_manager)
        return;
    TrackingManager& manager = *m_manager;
    m_manager = nullptr;
    manager.m_tagsWait = false;
    const std::size_t from = std::min(manager.m_tagsWaitFrom, manager.m_allData.size());
    TrackingData::MakeTags(manager.m_allData.data() + from, manager.m_allData.size() - from);
}

void TrackingManager::Add(std::vector<TrackingData*>& list, TrackingData* data)
{
    list.push_back(data);
    m_allData.push_back(data);
}

void TrackingManager::AddBrennikLabelData(TrackingData* data) { Add(m_labelData, data); }
void TrackingManager::AddBrennikMapData(TrackingData* data) { Add(m_mapData, data); }
void TrackingManager::AddQELData(TrackingData* data) { Add(m_qelData, data); }
void TrackingManager::AddQELUpdateData(TrackingData* data) { Add(m_qelUpdateData, data); }

}  // namespace QEL
