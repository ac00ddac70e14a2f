#include "core/tracking/TrackingData.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/tracking/TrackingManager.h"

#include <algorithm>
#include <iterator>

namespace QEL {

TrackingData::TrackingData(TrackingManager* manager, TrackingDataType type)
    : m_manager(manager), m_type(type)
{
    MakeTag();
}

void TrackingData::MakeTag()
{
    if (m_manager && m_manager->GetInteraction() && !m_manager->AreTagsWaiting())
        m_tag = m_manager->GetInteraction()->CreateTag(this, m_manager->GetCurrentPartition());
}

void TrackingData::MakeTags(TrackingData* const* records, std::size_t count)
{
    TrackingManager* manager = count > 0 ? records[0]->m_manager : nullptr;
    if (!manager || !manager->GetInteraction())
        return;
    const std::vector<void*> objects(records, records + count);
    std::vector<int> tags(count, 0);
    manager->GetInteraction()->CreateTags(static_cast<int>(count), objects.data(), tags.data(),
                                          manager->GetCurrentPartition());
    for (std::size_t i = 0; i < count; ++i)
        records[i]->m_tag = tags[i];
}

TrackingData::~TrackingData()
{
    if (m_tag != 0)
        DeleteApplicationItem(m_tag);
}

// A drag step makes dozens of records a call and the next call drops them: a dropped record is
// made again in place, so that neither the record nor its lists go back to the heap each step.
TrackingData* TrackingData::Make(TrackingManager* manager, TrackingDataType type)
{
    TrackingData* data = manager->TakeClearedRecord();
    if (!data)
        return new TrackingData(manager, type);
    data->m_type = type;
    data->m_fromPartitionPass = false;
    data->MakeTag();
    return data;
}

void TrackingData::Forget()
{
    // Lists that held many tags give their room back; a record of a tag or two keeps it.
    constexpr std::size_t kKeptRoom = 16;
    for (std::vector<int>* tags : {&m_oldTags, &m_newTags}) {
        if (tags->capacity() > kKeptRoom)
            std::vector<int>().swap(*tags);
        tags->clear();
    }
}

TrackingData* TrackingData::CreateBrennikLabelData(TrackingManager* manager, TrackingDataType type)
{
    TrackingData* data = Make(manager, type);
    manager->AddBrennikLabelData(data);
    return data;
}

TrackingData* TrackingData::CreateBrennikMapData(TrackingManager* manager, TrackingDataType type)
{
    TrackingData* data = Make(manager, type);
    manager->AddBrennikMapData(data);
    return data;
}

TrackingData* TrackingData::CreateQELData(TrackingManager* manager, TrackingDataType type)
{
    TrackingData* data = Make(manager, type);
    manager->AddQELData(data);
    return data;
}

TrackingData* TrackingData::CreateQELUpdateData(TrackingManager* manager, TrackingDataType type)
{
    TrackingData* data = Make(manager, type);
    manager->AddQELUpdateData(data);
    return data;
}

void TrackingData::AddOldTag(int tag)
{
    m_oldTags.push_back(tag);
    if (m_manager)
        m_manager->RegisterOldTag(tag, this);
}

void TrackingData::MarkCreated(int tag)
{
    m_type = TrackingDataTypeCreate;
    m_newTags.push_back(tag);
}

void TrackingData::MarkModified(int tag)
{
    m_type = TrackingDataTypeModify;
    m_newTags.push_back(tag);
}

void TrackingData::MarkDeleted(int tag)
{
    m_type = TrackingDataTypeDelete;
    AddOldTag(tag);
}

void TrackingData::RegisterOldTagsFrom(std::size_t from)
{
    if (m_manager)
        for (size_t i = from; i < m_oldTags.size(); ++i)
            m_manager->RegisterOldTag(m_oldTags[i], this);
}

// A record's tags are read straight onto this data's own lists (a drag step reads thousands of
// records, each of a tag or two), its kind kept when the toolkit follows it.
void TrackingData::AddHXRTrackRecord(const AddOnTrackRecord& record)
{
    TrackingDataType type = m_type;
    const size_t oldFrom = m_oldTags.size();
    if (ReadTrackRecord(record, &type, &m_oldTags, &m_newTags))
        m_type = type;
    RegisterOldTagsFrom(oldFrom);
}

void TrackingData::AddBQTrackRecord(const KernelTrackRecord& record)
{
    TrackingDataType type = m_type;
    const size_t oldFrom = m_oldTags.size();
    if (ReadTrackRecord(record, &type, &m_oldTags, &m_newTags))
        m_type = type;
    RegisterOldTagsFrom(oldFrom);
}

void TrackingData::GetAllTags(std::vector<int>& out)
{
    std::sort(m_oldTags.begin(), m_oldTags.end());
    std::sort(m_newTags.begin(), m_newTags.end());
    std::vector<int> all;
    std::set_union(m_oldTags.begin(), m_oldTags.end(), m_newTags.begin(), m_newTags.end(),
                   std::back_inserter(all));
    // Either list may repeat a tag; the union keeps such repeats.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    out.swap(all);
}

}  // namespace QEL
