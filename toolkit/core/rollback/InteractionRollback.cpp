// The interaction's rollback entry points, forwarded to its rollback manager, and the bodies
// it hands over before an operation changes them.
#include "core/objects/Interaction.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/TagManager.h"
#include "core/rollback/RollbackManager.h"

#include <algorithm>

namespace QEL {

// A manager is made only on the first enable, on the interaction's tag; repeated enables keep the
// existing manager and its marks.
void Interaction::EnableRollback()
{
    if (m_rollbackEnabled)
        return;
    m_rollbackManager = new RollbackManager(GetTag());
    m_rollbackEnabled = true;
}

// The pointer and flag are cleared before the manager is destroyed, so any forwarding call reached
// during its teardown finds no manager and does nothing.
void Interaction::DisableRollback()
{
    if (!m_rollbackEnabled)
        return;
    RollbackManager* manager = m_rollbackManager;
    m_rollbackManager = nullptr;
    m_rollbackEnabled = false;
    RollbackManager::Destroy(manager);
}

int Interaction::CreateMark() { return m_rollbackManager ? m_rollbackManager->CreateMark() : 0; }

// Passing the interaction lets the manager skip looking it up by tag while it still holds that
// tag.
int Interaction::CreateCallMark()
{
    return m_rollbackManager ? m_rollbackManager->CreateMark(this) : 0;
}

void Interaction::RollToMark(int markTag)
{
    if (m_rollbackManager)
        m_rollbackManager->RollToMark(markTag);
}

void Interaction::DeleteMark(int markTag)
{
    if (m_rollbackManager)
        m_rollbackManager->DeleteMark(markTag);
}

int Interaction::GetMarkCount() const
{
    return m_rollbackManager ? m_rollbackManager->GetMarkCount() : 0;
}

int Interaction::GetCurrentMark(bool& atMark) const
{
    atMark = false;
    return m_rollbackManager ? m_rollbackManager->GetCurrentMark(atMark) : 0;
}

RollbackState* Interaction::GetMark(int index) const
{
    return m_rollbackManager ? m_rollbackManager->GetMark(index) : nullptr;
}

RollbackState* Interaction::GetMarkByTag(int markTag) const
{
    return m_rollbackManager ? m_rollbackManager->GetMarkByTag(markTag) : nullptr;
}

void Interaction::GetChangesAfterMark(int markTag,
                                      std::map<RollableEntity*, RollbackAction*>& changes)
{
    if (m_rollbackManager)
        m_rollbackManager->GetChangesAfterMark(markTag, changes);
}

void Interaction::MarkPartitionForRollback(int partition)
{
    if (m_rollbackManager)
        m_rollbackManager->MarkPartition(partition);
}

void Interaction::ObjectCreated(RollableEntity* object)
{
    if (m_rollbackManager)
        m_rollbackManager->ObjectCreated(object);
}

// Room is made in the open state, the tag manager and the relation list together. Example: 8
// relations, capacity 10, count 5: 13 are needed, so 20 are reserved.
void Interaction::ReserveForNewRelations(size_t count)
{
    if (m_rollbackManager)
        m_rollbackManager->ReserveActions(count);
    if (m_tagManager)
        m_tagManager->Reserve(count);
    // At least doubled: many small reservations in a row must not each copy the list.
    const size_t needed = m_relations.size() + count;
    if (needed > m_relations.capacity())
        m_relations.reserve(std::max(needed, 2 * m_relations.capacity()));
}

void Interaction::ObjectModified(RollableEntity* object)
{
    if (m_rollbackManager)
        m_rollbackManager->ObjectModified(object);
}

void Interaction::ObjectDeleted(RollableEntity* object)
{
    if (m_rollbackManager)
        m_rollbackManager->ObjectDeleted(object);
}

void Interaction::AddSeenBody(int body)
{
    // The interaction is recorded as modified on every call, before the set changes, even when the
    // body is already in it.
    ObjectModified(this);
    m_seenBodies.insert(body);
}

void Interaction::GetSeenBodies(std::vector<int>& bodies, bool includeDead) const
{
    // Appends to the caller's vector without clearing it; bodies the kernel no longer knows are
    // left out unless includeDead is set.
    for (int body : m_seenBodies)
        if (includeDead || IsEntity(body))
            bodies.push_back(body);
}

void Interaction::PrepareBodyForChange(int body)
{
    // The body is recorded as seen whether rollback is on or not; its partition gets a first-touch
    // mark only the first time.
    if (m_rollbackEnabled)
        MarkPartitionForRollback(GetEntityPartition(body));
    AddSeenBody(body);
}

void Interaction::PrepareEntitiesForChange(const std::vector<int>& entities)
{
    // Unlike PrepareBodyForChange, nothing is recorded without a manager, not even seen bodies.
    if (!m_rollbackManager)
        return;
    // A set marks each partition once however many entities share it; zero entities are skipped,
    // and entities with no owning body add no seen body.
    std::set<int> partitions;
    for (int entity : entities)
        if (entity != 0)
            partitions.insert(GetEntityPartition(entity));
    for (int entity : entities) {
        const int body = GetOwningBody(entity);
        if (body != 0)
            AddSeenBody(body);
    }
    for (int partition : partitions)
        MarkPartitionForRollback(partition);
}

void Interaction::GetInstanceBodyTags(std::vector<int>& bodies) const
{
    // The set drops bodies shared by several instances and sorts the tags ascending; null
    // instances are skipped and the result is appended.
    std::set<int> distinct;
    for (const Instance* instance : m_instances)
        if (instance)
            distinct.insert(instance->GetBodyTag());
    bodies.insert(bodies.end(), distinct.begin(), distinct.end());
}

}  // namespace QEL
