#pragma once
// The registered objects of one interaction, and the process-wide registry of interactions.
// A tag is never trusted alone: a lookup accepts the pointer an application item holds only
// when that very pointer is registered.

#include "core/objects/EntityComparison.h"
#include "core/rollback/SavedState.h"
#include "core/support/AddressSet.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace QEL {

class Rule;

using TaggedEntitySet = std::set<TaggedEntity*, TaggedEntityPtrLessThan>;

// The pointer an application item holds; null when the tag is no application item or the
// kernel answers none. No registry check.
void* GetObjectFromApplicationItem(int tag);

class QEL_API TagManager : public SavedObject<TagManager, RollableEntity> {
public:
    explicit TagManager(Interaction* interaction);
    ~TagManager() override;

    void RegisterEntity(TaggedEntity* entity);
    // Whether it was registered.
    bool UnregisterEntity(TaggedEntity* entity);
    bool IsRegistered(const TaggedEntity* entity) const;
    // Room for count more objects without the address set growing.
    void Reserve(size_t count) { m_addresses.reserve(m_addresses.size() + count); }
    // Membership by address alone, for pointers that may not be toolkit objects at all.
    bool IsRegisteredAddress(const void* pointer) const;
    int GetNumTaggedEnts() const { return static_cast<int>(m_count); }
    // The registered objects in tag order.
    std::vector<TaggedEntity*> GetTaggedEntities() const;

    TaggedEntity* FindTaggedEntityFromTag(int tag) const;
    Instance* FindInstanceFromTag(int tag) const;
    Reference* FindReferenceFromTag(int tag) const;
    Relation* FindRelationFromTag(int tag) const;
    Feature* FindFeatureFromTag(int tag) const;
    MappingData* FindMappingDataFromTag(int tag) const;
    VirtualVertex* FindVirtualVertexFromTag(int tag) const;
    Rule* FindRuleFromTag(int tag) const;
    // The first registered object in tag order with that id; null for 0.
    TaggedEntity* FindTaggedEntityById(int id) const;
    // Gives every object whose id an earlier object (in tag order) holds a new id above the
    // largest; returns the largest id afterwards.
    int RenumberDuplicateIds();
    // Told by a registered object whose id changes, so that lookups by id follow it.
    void EntityIdChanged(TaggedEntity* entity, int from, int to);

    // The process-wide registry of live interactions. It holds pointers only.
    static void RegisterInteraction(Interaction* interaction);
    static bool UnregisterInteraction(Interaction* interaction);
    static int GetInteractionCount();
    // The interaction the application item holds, only when that interaction is registered.
    static Interaction* FindInteractionFromTag(int tag);
    static void GetInteractions(std::vector<Interaction*>& interactions);
    // Empties the registry without destroying any interaction.
    static void ClearInteractions();

private:
    // The registered objects; the owning interaction is not part of a snapshot.
    void CopyState(const TagManager& from);
    void RecordModified();
    // The entry of the tag, else where it would go.
    size_t PositionOf(int tag) const;
    // Drops the entries of unregistered objects once they are as many as the registered ones.
    void Compact();
    // Whether the object holds an entry (an address may be registered without one when its tag
    // was already taken).
    bool HoldsEntry(const TaggedEntity* entity) const;
    void IndexId(TaggedEntity* entity, int id);
    void UnindexId(TaggedEntity* entity, int id);
    // The index built afresh from the entries.
    void BuildIdIndex() const;

    struct Entry {
        int tag;
        // Null once the object is unregistered: the entry stays, so an erase moves nothing.
        TaggedEntity* entity;
    };

    Interaction* m_interaction;
    // The registered objects by rising tag, one entry per tag, in one array rather than a node
    // apiece: a find registers each of its hundreds of thousands of relations (at the end, as
    // tags are handed out rising), and a snapshot, taken the first time each call registers or
    // drops an object, copies the array in one piece.
    std::vector<Entry> m_entities;
    // The registered objects among the entries.
    size_t m_count = 0;
    // The same objects by address, so that an unknown pointer is never read to test it.
    AddressSet m_addresses;
    // The objects holding an entry by entity id, so that a load, which looks up every
    // reference by id, does not read every object per lookup. Built on first use, kept up to
    // date as objects come, go or change id, and dropped when a rollback replaces the entries.
    // Ids are not unique (a load may bring duplicates): each id holds all its objects, and a
    // lookup answers the one of lowest tag, as a scan in tag order would.
    mutable std::unordered_map<int, std::vector<TaggedEntity*>> m_byId;
    mutable bool m_byIdBuilt = false;

    friend class SavedState<TagManager, RollableEntity>;
};

}  // namespace QEL
