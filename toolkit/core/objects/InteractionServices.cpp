// The interaction's kernel services, application feature data, cached solution data and ids.
#include "core/objects/Interaction.h"

#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/SolutionChangeData.h"
#include "core/objects/TagManager.h"
#include "core/rollback/RollbackManager.h"
#include "core/tracking/TrackingManager.h"

#include <algorithm>

namespace QEL {

int Interaction::GetQELPartition()
{
    // Made on the first call and kept. If the kernel returns 0, the next call tries again.
    if (m_partition == 0)
        m_partition = CreateEmptyPartition();
    return m_partition;
}

int Interaction::CreateTag(void* object, int current)
{
    int tag = 0;
    CreateTags(1, &object, &tag, current);
    return tag;
}

void Interaction::CreateTags(int count, void* const* objects, int* tags, int current)
{
    // For a count of 0 or less, no partition is made and no tag is written. With no partition,
    // every tag is set to 0, which TaggedEntity treats as untagged.
    const int partition = count > 0 ? GetQELPartition() : 0;
    if (partition == 0) {
        std::fill(tags, tags + std::max(count, 0), 0);
        return;
    }
    // Callers making thousands of tags make the partition current once for all of them, and say
    // so: then making an item changes no partition, and there is nothing to ask or put back.
    if (current == partition || GetCurrentPartition() == partition) {
        CreateApplicationItems(count, objects, tags);
        return;
    }
    // The scope holds the partition current only while these items are made.
    const CurrentPartitionScope scope(partition);
    CreateApplicationItems(count, objects, tags);
}

void Interaction::SetAppData(int feature, const std::string& name, double value)
{
    // Reported before the write, so a snapshot taken on the report holds the old value. Missing
    // feature and name entries are created.
    ObjectModified(this);
    m_appFeatureData[feature][name] = value;
}

bool Interaction::GetAppData(int feature, const char* name, double& value) const
{
    auto entry = m_appFeatureData.find(feature);
    // Returns false for an unknown feature, a null name or an unknown name, and leaves value
    // untouched.
    if (entry == m_appFeatureData.end() || !name)
        return false;
    auto named = entry->second.find(name);
    if (named == entry->second.end())
        return false;
    value = named->second;
    return true;
}

void Interaction::GetAppFeatures(Array<int>& features) const
{
    // Appends features in rising order, the map's own order, without clearing the array.
    for (const auto& entry : m_appFeatureData)
        features.Add(entry.first);
}

void Interaction::RemoveAppFeature(int feature)
{
    // Reported modified even when the feature was absent.
    ObjectModified(this);
    m_appFeatureData.erase(feature);
}

void Interaction::ReplaceAppFeature(int oldFeature, int newFeature)
{
    // Reported even when oldFeature is absent and nothing changes.
    ObjectModified(this);
    auto old = m_appFeatureData.find(oldFeature);
    if (old == m_appFeatureData.end())
        return;
    // Copied before the erase, which invalidates old. If oldFeature equals newFeature, the copy
    // keeps the data alive. Any data newFeature already had is replaced whole.
    std::map<std::string, double> data = old->second;
    m_appFeatureData.erase(old);
    m_appFeatureData[newFeature] = data;
}

const SolutionChangeData& Interaction::GetCachedSolutionChangeData() const
{
    // A function-local default, so the returned reference stays valid when no holder exists.
    static const SolutionChangeData s_none;
    return m_solutionChangeData ? m_solutionChangeData->Get() : s_none;
}

void Interaction::SetCachedSolutionChangeData(const SolutionChangeData& data)
{
    // Without a holder, the data is dropped.
    if (m_solutionChangeData)
        m_solutionChangeData->Set(data);
}

bool Interaction::GetCopyOfCachedSolutionChangeData(SolutionChangeData& data) const
{
    // Lets a caller tell no holder apart from an empty cached value.
    if (!m_solutionChangeData)
        return false;
    data = m_solutionChangeData->Get();
    return true;
}

TaggedEntity* Interaction::FindTaggedEntityById(int id) const
{
    return m_tagManager ? m_tagManager->FindTaggedEntityById(id) : nullptr;
}

int Interaction::FixEntityIdsAfterLoad(int fileLastEntityId)
{
    // The largest id after renumbering, or 0 without a tag manager. The counter takes the larger
    // of that and the file's last id. For example, a file last id of 40 and a renumbered largest
    // of 37 set the counter to 40.
    const int renumbered = m_tagManager ? m_tagManager->RenumberDuplicateIds() : 0;
    m_entityIdCounter = renumbered > fileLastEntityId ? renumbered : fileLastEntityId;
    return renumbered;
}

bool Interaction::IsKnownObject(const void* pointer) const
{
    // Each test is by address only, so a pointer that is no toolkit object is never read.
    if (!pointer)
        return false;
    if (pointer == static_cast<const void*>(this))
        return true;
    if (m_tagManager && m_tagManager->IsRegisteredAddress(pointer))
        return true;
    if (m_rollbackManager && m_rollbackManager->IsMarkState(pointer))
        return true;
    return m_trackingManager && m_trackingManager->IsTrackingData(pointer);
}

}  // namespace QEL
