/*
 * Gives each toolkit object its kernel tag, its entity id and its entry in the interaction's tag
 * manager, and takes them back when the object goes. The constructor makes the application item
 * through the interaction, takes the next id and registers the object. ReleaseTag deletes the item
 * and unregisters. Destroy also removes the object from the interaction before releasing it. Every
 * id change passes through ChangeEntityId so the manager's index by id follows it. The finders by
 * tag ask the interaction's tag manager and answer null without one.
 */
#include "core/objects/TaggedEntity.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"

namespace QEL {

TaggedEntity::TaggedEntity(Interaction* interaction) : m_interaction(interaction)
{
    if (m_interaction) {
        // A tag of 0 (no partition could be made) leaves the object unregistered, though it still
        // consumes an entity id.
        m_tag = m_interaction->CreateTag(this);
        m_entityId = m_interaction->NextEntityId();
        if (m_tag != 0 && m_interaction->GetTagManager())
            m_interaction->GetTagManager()->RegisterEntity(this);
    }
    AddRef();
}

TaggedEntity::~TaggedEntity() { ReleaseTag(); }

void TaggedEntity::ReleaseTag()
{
    if (m_tag == 0)
        return;
    // m_tag is cleared at the end, so a second call, as from the destructor after an earlier
    // release, does nothing.
    DeleteApplicationItem(m_tag);
    if (m_interaction && m_interaction->GetTagManager())
        m_interaction->GetTagManager()->UnregisterEntity(this);
    m_tag = 0;
}

void TaggedEntity::SetTag(int tag)
{
    // Only an untagged object takes a tag, and taking it registers nothing.
    if (m_tag == 0)
        m_tag = tag;
}

bool TaggedEntity::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                                 std::vector<InvalidityType>& codes)
{
    // Results are appended to the lists. The return value reflects any entries already in them, so
    // a list that came in non-empty gives false.
    RollableEntity::CheckValidity(badObjects, codes);
    if (m_tag == 0 || !IsApplicationItem(m_tag)) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadObject);
    }
    switch (m_type) {
        case ObjectTypeInstance:
        case ObjectTypeReference:
        case ObjectTypeRelation:
        case ObjectTypeFeature:
        case ObjectTypeSection:
            // For these types, an id must be non-zero and no larger than the interaction's
            // counter.
            if (m_entityId == 0 ||
                (m_interaction && m_entityId > m_interaction->GetEntityIdCounter())) {
                badObjects.push_back(this);
                codes.push_back(InvalidityTypeBadObject);
            }
            break;
        default:
            break;
    }
    // The owner must know itself: a registered interaction whose own pointer it is.
    Interaction* owner = GetInteraction();
    if (!owner || !owner->IsKnownObject(owner) || !dynamic_cast<Interaction*>(owner)) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadPointer);
    }
    return badObjects.empty();
}

void TaggedEntity::CopyTo(RollableEntity* destination)
{
    TaggedEntity* target = QEL::AsTaggedEntity(destination);
    if (!target)
        return;
    // Clearing the target's tag and interaction first makes the ChangeEntityId in CopyState tell
    // no manager, so a snapshot never enters the id index.
    target->m_tag = 0;
    target->m_interaction = nullptr;
    target->CopyState(*this);
}

void TaggedEntity::CopyFrom(RollableEntity* source)
{
    // Brings a live object's type and id back from a snapshot. The id change reaches the tag
    // manager through ChangeEntityId.
    if (TaggedEntity* from = QEL::AsTaggedEntity(source))
        CopyState(*from);
}

void TaggedEntity::CopyState(const TaggedEntity& from)
{
    m_type = from.m_type;
    ChangeEntityId(from.m_entityId);
}

void TaggedEntity::SetEntityId(int id) { ChangeEntityId(id); }

void TaggedEntity::ChangeEntityId(int id)
{
    const int previous = m_entityId;
    m_entityId = id;
    // The manager is told only for a tagged object with an interaction that has a tag manager, and
    // only when the id really changes.
    if (previous != id && m_tag != 0 && m_interaction && m_interaction->GetTagManager())
        m_interaction->GetTagManager()->EntityIdChanged(this, previous, id);
}

void TaggedEntity::Destroy()
{
    Interaction* interaction = GetInteraction();
    if (interaction) {
        // The deletion is reported before the object leaves its interaction and the manager. An
        // interaction destroying itself skips RemoveEntity. Release comes last.
        interaction->ObjectDeleted(this);
        if (interaction != this)
            interaction->RemoveEntity(this);
        if (interaction->GetTagManager())
            interaction->GetTagManager()->UnregisterEntity(this);
    }
    Release();
}

Interaction* TaggedEntity::GetInteraction() { return m_interaction; }

bool TaggedEntity::Compare(TaggedEntity* other)
{
    // Compares by type and entity id, never by tag, so a snapshot without a tag can equal its live
    // object.
    return other && m_type == other->m_type && m_entityId == other->m_entityId;
}

void TaggedEntity::RecordCreated()
{
    if (Interaction* interaction = GetInteraction())
        interaction->ObjectCreated(this);
}

void TaggedEntity::RecordModified()
{
    if (Interaction* interaction = GetInteraction())
        interaction->ObjectModified(this);
}

void TaggedEntity::AddToInteraction()
{
    if (Interaction* interaction = GetInteraction())
        interaction->AddEntity(this);
}

namespace {

TagManager* TagManagerOf(TaggedEntity* entity)
{
    Interaction* interaction = entity->GetInteraction();
    return interaction ? interaction->GetTagManager() : nullptr;
}

}  // namespace

TaggedEntity* TaggedEntity::FindTaggedEntityFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindTaggedEntityFromTag(tag) : nullptr;
}

Instance* TaggedEntity::FindInstanceFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindInstanceFromTag(tag) : nullptr;
}

Reference* TaggedEntity::FindReferenceFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindReferenceFromTag(tag) : nullptr;
}

Relation* TaggedEntity::FindRelationFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindRelationFromTag(tag) : nullptr;
}

Feature* TaggedEntity::FindFeatureFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindFeatureFromTag(tag) : nullptr;
}

MappingData* TaggedEntity::FindMappingDataFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindMappingDataFromTag(tag) : nullptr;
}

VirtualVertex* TaggedEntity::FindVirtualVertexFromTag(int tag)
{
    TagManager* manager = TagManagerOf(this);
    return manager ? manager->FindVirtualVertexFromTag(tag) : nullptr;
}

void* TaggedEntity::GetObjectFromTag(int tag)
{
    // Needs a tag manager to exist but doesn't check the pointer against it.
    return TagManagerOf(this) ? GetObjectFromApplicationItem(tag) : nullptr;
}

}  // namespace QEL
