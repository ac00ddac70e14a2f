/*
 * Keeps one interaction's registered objects in an array sorted by tag, plus an address set for
 * testing pointers without reading them and an index by entity id that is built on first use.
 * Changes go through RegisterEntity and UnregisterEntity, which report the manager as modified
 * before they alter anything, so a snapshot holds the old state. CopyState brings back a snapshot
 * and drops the id index. A tag lookup takes the pointer the kernel's application item holds and
 * accepts it only when the entry for that tag holds that same pointer. A static registry of
 * interactions sits alongside and is searched the same way.
 */
#include "core/objects/TagManager.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"

#include <algorithm>

namespace QEL {

// Only what the kernel item holds; every caller that needs a registered object compares this
// pointer against its own entries.
void* GetObjectFromApplicationItem(int tag) { return GetApplicationItemObject(tag); }

namespace {

// The registered object whose tag is `tag`, when it is the very object the item points at.
// The set is searched by the tag value, so the item's pointer is compared, never read: a mark
// or a tracking record is not misread as a toolkit object.
template <typename Set>
typename Set::value_type FindRegisteredByTag(const Set& set, int tag, const void* pointer)
{
    // A null pointer or tag 0 never matches, so an item the kernel answers nothing for can't
    // return a registry member.
    if (!pointer || tag == 0)
        return nullptr;
    auto found = set.find(tag);
    if (found == set.end() || static_cast<const void*>(*found) != pointer)
        return nullptr;
    return *found;
}

// Fewer dropped entries than this are never compacted away: a small array is searched as fast
// with them.
constexpr size_t s_keptDropped = 64;

}  // namespace

// Reports itself created to its interaction before taking its own reference. With no interaction,
// nothing is reported.
TagManager::TagManager(Interaction* interaction) : m_interaction(interaction)
{
    if (m_interaction)
        m_interaction->ObjectCreated(this);
    AddRef();
}

TagManager::~TagManager()
{
    if (m_interaction)
        m_interaction->ObjectDeleted(this);
}

// The id index is emptied rather than copied, because it points at the objects of the state being
// replaced. The next lookup by id rebuilds it from the copied entries.
void TagManager::CopyState(const TagManager& from)
{
    m_entities = from.m_entities;
    m_count = from.m_count;
    m_addresses = from.m_addresses;
    m_byId.clear();
    m_byIdBuilt = false;
}

void TagManager::RecordModified()
{
    if (m_interaction)
        m_interaction->ObjectModified(this);
}

// A binary search over rising tags. For example, with tags 3, 5 and 9, tag 5 gives 1, tag 6 gives
// 2 and tag 10 gives 3, which equals size() and means past the end.
size_t TagManager::PositionOf(int tag) const
{
    const auto found =
        std::lower_bound(m_entities.begin(), m_entities.end(), tag,
                         [](const Entry& entry, int value) { return entry.tag < value; });
    return static_cast<size_t>(found - m_entities.begin());
}

void TagManager::Compact()
{
    // Dropped entries at the end are always trimmed, since removing them moves nothing.
    while (!m_entities.empty() && !m_entities.back().entity)
        m_entities.pop_back();
    // size() is never below m_count, because m_count counts the non-null entries, so the
    // subtraction can't wrap. For example, with 10 live entries, 60 dropped ones are kept, while
    // 70 exceed max(10, 64) and are all erased.
    if (m_entities.size() - m_count <= std::max(m_count, s_keptDropped))
        return;
    m_entities.erase(std::remove_if(m_entities.begin(), m_entities.end(),
                                    [](const Entry& entry) { return !entry.entity; }),
                     m_entities.end());
}

void TagManager::RegisterEntity(TaggedEntity* entity)
{
    RecordModified();
    // The address goes in even when another object already holds the tag's entry. Such an object
    // is then IsRegistered with no entry, which is why HoldsEntry exists.
    m_addresses.insert(entity);
    const int tag = TaggedEntityPtrLessThan::TagOf(entity);
    // Tags are handed out rising: a new object most often goes in at the end.
    if (m_entities.empty() || m_entities.back().tag < tag) {
        m_entities.push_back({tag, entity});
        ++m_count;
        IndexId(entity, entity->GetEntityId());
        return;
    }
    // Otherwise a binary search either revives a dropped entry for the same tag in place or
    // inserts a new one at its sorted position, shifting later entries.
    const size_t position = PositionOf(tag);
    if (position < m_entities.size() && m_entities[position].tag == tag) {
        // One object per tag: the one registered first keeps it.
        if (!m_entities[position].entity) {
            m_entities[position].entity = entity;
            ++m_count;
            IndexId(entity, entity->GetEntityId());
        }
        return;
    }
    m_entities.insert(m_entities.begin() + static_cast<std::ptrdiff_t>(position), {tag, entity});
    ++m_count;
    IndexId(entity, entity->GetEntityId());
}

bool TagManager::UnregisterEntity(TaggedEntity* entity)
{
    // Unknown addresses are refused before anything is reported as modified.
    if (!IsRegistered(entity))
        return false;
    RecordModified();
    const int tag = TaggedEntityPtrLessThan::TagOf(entity);
    const size_t position = PositionOf(tag);
    if (position < m_entities.size() && m_entities[position].tag == tag &&
        m_entities[position].entity) {
        // The entry's holder goes, whichever object of that tag was asked to.
        UnindexId(m_entities[position].entity, m_entities[position].entity->GetEntityId());
        m_entities[position].entity = nullptr;
        --m_count;
        // Compaction follows each drop, so dropped entries don't pile up beyond the limit in
        // Compact.
        Compact();
    }
    // The address goes even when the object had no entry of its own.
    m_addresses.erase(entity);
    return true;
}

std::vector<TaggedEntity*> TagManager::GetTaggedEntities() const
{
    std::vector<TaggedEntity*> entities;
    entities.reserve(m_count);
    for (const Entry& entry : m_entities)
        if (entry.entity)
            entities.push_back(entry.entity);
    return entities;
}

bool TagManager::IsRegistered(const TaggedEntity* entity) const
{
    return m_addresses.contains(entity);
}

bool TagManager::IsRegisteredAddress(const void* pointer) const
{
    return m_addresses.contains(pointer);
}

TaggedEntity* TagManager::FindTaggedEntityFromTag(int tag) const
{
    // The kernel is asked first. The entry at the tag must hold exactly that pointer, which is
    // compared but never read, before it is returned.
    const void* pointer = GetObjectFromApplicationItem(tag);
    if (!pointer || tag == 0)
        return nullptr;
    const size_t position = PositionOf(tag);
    if (position == m_entities.size() || m_entities[position].tag != tag ||
        static_cast<const void*>(m_entities[position].entity) != pointer)
        return nullptr;
    return m_entities[position].entity;
}

Instance* TagManager::FindInstanceFromTag(int tag) const
{
    // A dynamic cast, unlike the other finders, which go through DowncastEntity.
    return dynamic_cast<Instance*>(FindTaggedEntityFromTag(tag));
}

Reference* TagManager::FindReferenceFromTag(int tag) const
{
    return DowncastEntity<Reference>(FindTaggedEntityFromTag(tag));
}

Relation* TagManager::FindRelationFromTag(int tag) const
{
    return DowncastEntity<Relation>(FindTaggedEntityFromTag(tag));
}

Feature* TagManager::FindFeatureFromTag(int tag) const
{
    return DowncastEntity<Feature>(FindTaggedEntityFromTag(tag));
}

MappingData* TagManager::FindMappingDataFromTag(int tag) const
{
    return DowncastEntity<MappingData>(FindTaggedEntityFromTag(tag));
}

VirtualVertex* TagManager::FindVirtualVertexFromTag(int tag) const
{
    return DowncastEntity<VirtualVertex>(FindTaggedEntityFromTag(tag));
}

Rule* TagManager::FindRuleFromTag(int tag) const
{
    return DowncastEntity<Rule>(FindTaggedEntityFromTag(tag));
}

bool TagManager::HoldsEntry(const TaggedEntity* entity) const
{
    const int tag = TaggedEntityPtrLessThan::TagOf(entity);
    const size_t position = PositionOf(tag);
    return position < m_entities.size() && m_entities[position].tag == tag &&
           m_entities[position].entity == entity;
}

void TagManager::IndexId(TaggedEntity* entity, int id)
{
    // Id 0 is never indexed, matching FindTaggedEntityById's null for 0. Nothing is recorded while
    // the index is unbuilt, since a build reads all entries anyway.
    if (m_byIdBuilt && id != 0)
        m_byId[id].push_back(entity);
}

void TagManager::UnindexId(TaggedEntity* entity, int id)
{
    if (!m_byIdBuilt || id == 0)
        return;
    auto found = m_byId.find(id);
    auto held = found == m_byId.end()
                    ? std::vector<TaggedEntity*>::iterator()
                    : std::find(found->second.begin(), found->second.end(), entity);
    if (found == m_byId.end() || held == found->second.end()) {
        // Filed under another id by a change the index missed: it is dropped rather than left
        // holding an object that may be deleted next.
        m_byId.clear();
        m_byIdBuilt = false;
        return;
    }
    found->second.erase(held);
    if (found->second.empty())
        m_byId.erase(found);
}

void TagManager::BuildIdIndex() const
{
    m_byId.clear();
    m_byId.reserve(m_count);
    for (const Entry& entry : m_entities)
        if (entry.entity && entry.entity->GetEntityId() != 0)
            m_byId[entry.entity->GetEntityId()].push_back(entry.entity);
    m_byIdBuilt = true;
}

void TagManager::EntityIdChanged(TaggedEntity* entity, int from, int to)
{
    // Only objects holding an entry are in the index. An address-only object whose id changes is
    // kept out of it.
    if (!m_byIdBuilt || from == to || !HoldsEntry(entity))
        return;
    UnindexId(entity, from);
    IndexId(entity, to);
}

TaggedEntity* TagManager::FindTaggedEntityById(int id) const
{
    if (id == 0)
        return nullptr;
    if (!m_byIdBuilt)
        BuildIdIndex();
    // At most two passes. If the first finds a holder whose id no longer matches, the index is
    // rebuilt from the entries and searched once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto found = m_byId.find(id);
        if (found == m_byId.end())
            return nullptr;
        TaggedEntity* first = nullptr;
        bool current = true;
        for (TaggedEntity* entity : found->second) {
            // Every holder is registered (a removal unindexes it), so reading it is safe; one
            // whose id is not the one it is filed under means a change the index missed.
            current = current && entity->GetEntityId() == id;
            // The lowest tag wins, so among duplicate ids the answer is the one a scan in tag
            // order would meet first.
            if (!first ||
                TaggedEntityPtrLessThan::TagOf(entity) < TaggedEntityPtrLessThan::TagOf(first))
                first = entity;
        }
        if (current)
            return first;
        BuildIdIndex();
    }
    return nullptr;
}

// Ids are taken in tag order, and id 0 counts like any other. For example, ids 1, 3, 3, 7 give the
// second 3 the id 8 and return 8. With no objects it returns 0. SetEntityId tells this manager of
// the change, so the id index follows.
int TagManager::RenumberDuplicateIds()
{
    std::set<int> ids;
    std::vector<TaggedEntity*> duplicates;
    for (TaggedEntity* entity : GetTaggedEntities()) {
        if (!ids.insert(entity->GetEntityId()).second)
            duplicates.push_back(entity);
    }
    int max = ids.empty() ? 0 : *ids.rbegin();
    for (TaggedEntity* entity : duplicates)
        entity->SetEntityId(++max);
    return max;
}

// The registry of interactions, with the same address set as the tag manager's.
namespace {

struct InteractionRegistry {
    std::set<Interaction*, TaggedEntityPtrLessThan> interactions;
};

InteractionRegistry& GetRegistry()
{
    // A function-local static, made on first use and kept for the process.
    static InteractionRegistry s_registry;
    return s_registry;
}

}  // namespace

void TagManager::RegisterInteraction(Interaction* interaction)
{
    if (interaction)
        GetRegistry().interactions.insert(interaction);
}

bool TagManager::UnregisterInteraction(Interaction* interaction)
{
    auto& interactions = GetRegistry().interactions;
    // Matches by pointer, one by one, instead of through the set's ordering, so the interaction is
    // found by its address alone.
    for (auto it = interactions.begin(); it != interactions.end(); ++it)
        if (*it == interaction) {
            interactions.erase(it);
            return true;
        }
    return false;
}

int TagManager::GetInteractionCount()
{
    return static_cast<int>(GetRegistry().interactions.size());
}

Interaction* TagManager::FindInteractionFromTag(int tag)
{
    // Answers only when the item's pointer is itself a registered interaction.
    return FindRegisteredByTag(GetRegistry().interactions, tag, GetObjectFromApplicationItem(tag));
}

void TagManager::GetInteractions(std::vector<Interaction*>& interactions)
{
    const auto& registered = GetRegistry().interactions;
    // Appends in the set's order without clearing what the caller already had.
    interactions.insert(interactions.end(), registered.begin(), registered.end());
}

void TagManager::ClearInteractions() { GetRegistry().interactions.clear(); }

}  // namespace QEL
