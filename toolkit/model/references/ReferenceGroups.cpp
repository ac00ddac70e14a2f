// What a reference does through its kernel group: finding references by entity or body,
// keeping one behaviour per entity, and classifying what a kernel operation did to its group.
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "model/features/Feature.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceTrackingRecord.h"

#include <algorithm>

namespace QEL {

namespace {

// The reference named by the first reference attribute on the kernel entity; null when none.
// The attributes are asked by the reference definition, so the first one's pointer is read
// without asking its definition again: a drag step asks this of every group it touches. The
// answers are read into the lists given.
Reference* FirstReferenceOn(int definition, int entity, std::vector<int>& attributes,
                            std::vector<void*>& pointers)
{
    // A definition of 0 is treated as none, and the lists are left untouched.
    if (definition == 0)
        return nullptr;
    // Only the first attribute and its first pointer are read; any others on the entity are
    // ignored.
    GetEntityAttributes(entity, definition, &attributes);
    if (attributes.empty() ||
        !AskNamedPointers(attributes.front(), Reference::GetReferencePointerFieldName(),
                          &pointers) ||
        pointers.empty())
        return nullptr;
    return static_cast<Reference*>(pointers.front());
}

Reference* FirstReferenceOn(Reference::GroupPass& pass, int entity)
{
    // Uses the pass's cached definition and its lists, so one pass asks the interaction for the
    // definition at most once.
    return FirstReferenceOn(pass.Definition(), entity, pass.Attributes(), pass.Pointers());
}

Reference* FirstReferenceOn(Interaction* interaction, int entity)
{
    std::vector<int> attributes;
    std::vector<void*> pointers;
    // A null interaction gives definition 0, so the result is null.
    return FirstReferenceOn(interaction ? interaction->GetReferenceAttDefTag() : 0, entity,
                            attributes, pointers);
}

// The pointers of the reference attributes in the body's part that hold exactly one.
std::vector<std::pair<int, Reference*>> ReferenceAttributesOfBody(Interaction* interaction,
                                                                  int body)
{
    std::vector<std::pair<int, Reference*>> found;
    const int definition = interaction ? interaction->GetReferenceAttDefTag() : 0;
    if (definition == 0)
        return found;
    std::vector<int> attributes;
    GetPartAttributes(body, definition, &attributes);
    for (int attribute : attributes) {
        std::vector<void*> pointers;
        GetNamedPointers(attribute, Reference::GetReferencePointerFieldName(), &pointers);
        // Attributes holding no pointer or several pointers are skipped.
        if (pointers.size() == 1)
            found.emplace_back(attribute, static_cast<Reference*>(pointers.front()));
    }
    return found;
}

}  // namespace

void Reference::FindInteractionReferences(Interaction* interaction, int entity,
                                          std::vector<Reference*>& out, bool firstOnly)
{
    // The output is cleared first, so an empty result also means nothing was found.
    out.clear();
    if (!interaction || !IsEntity(entity))
        return;
    std::vector<int> groups;
    GetOwningGroups(entity, &groups);
    for (int group : groups) {
        Reference* reference = FirstReferenceOn(interaction, group);
        // A group's reference may belong to another interaction; those are passed over.
        if (!reference || reference->GetInteraction() != interaction)
            continue;
        out.push_back(reference);
        // firstOnly stops at the first match, which is all FindBehaviourForEntity needs.
        if (firstOnly)
            return;
    }
}

bool Reference::FindBehaviourForEntity(Interaction* interaction, int entity,
                                       ReferenceBehaviour& out)
{
    std::vector<Reference*> found;
    FindInteractionReferences(interaction, entity, found, true);
    if (found.empty())
        return false;
    // Only the first reference's behaviour is read, even if the entity carries several.
    out = found.front()->GetBehaviour();
    return true;
}

void Reference::FindInteractionReferencesGroupsForBody(Interaction* interaction, int body,
                                                       std::vector<int>& groups)
{
    const int definition = interaction ? interaction->GetReferenceAttDefTag() : 0;
    if (definition == 0)
        return;
    std::vector<int> attributes;
    GetPartAttributes(body, definition, &attributes);
    // Unlike the lookups that read pointers, this appends to groups without clearing it, and adds
    // every attribute's owner whatever its pointer count.
    for (int attribute : attributes)
        groups.push_back(GetAttributeOwner(attribute));
}

void Reference::FindInteractionReferencesForBody(Interaction* interaction, int body,
                                                 std::vector<Reference*>& out)
{
    // Appends to out without clearing it.
    for (const auto& entry : ReferenceAttributesOfBody(interaction, body))
        out.push_back(entry.second);
}

void Reference::FindReferenceAttributesOnBody(Reference* reference, int body,
                                              std::vector<int>& attributes)
{
    if (!reference)
        return;
    for (const auto& entry : ReferenceAttributesOfBody(reference->GetInteraction(), body))
        if (entry.second == reference)
            attributes.push_back(entry.first);
}

bool Reference::IsReferenceGroup(Interaction* interaction, int tag)
{
    const int definition = interaction ? interaction->GetReferenceAttDefTag() : 0;
    if (definition == 0)
        return false;
    std::vector<int> attributes;
    GetEntityAttributes(tag, definition, &attributes);
    // Any attribute of the definition makes the tag a reference group, whether or not a pointer
    // can be read from it.
    return !attributes.empty();
}

Reference* Reference::GetReferenceFromGroup(Interaction* interaction, int group)
{
    return FirstReferenceOn(interaction, group);
}

void Reference::FindSameEntityReferences(bool alsoUninstanced, std::vector<Reference*>& out) const
{
    // GetInteraction is reached through a non-const pointer from this const method.
    Interaction* interaction = const_cast<Reference*>(this)->GetInteraction();
    if (!interaction)
        return;
    interaction->FindReferencesOnEntity(m_entity, m_instance, out);
    // When instanced and alsoUninstanced, the references on the same entity with no instance are
    // appended after the instanced ones in the same list.
    if (alsoUninstanced && m_instance)
        interaction->FindReferencesOnEntity(m_entity, nullptr, out);
}

int Reference::ResetGroup()
{
    const int group = GetGroup();
    // The group is emptied and left holding only this reference's entity; the result is whatever
    // AddGroupEntity returns.
    EmptyGroup(group);
    return AddGroupEntity(group, m_entity);
}

void Reference::SetBehaviour(ReferenceBehaviour behaviour)
{
    std::vector<Reference*> found;
    SetBehaviourOnEntity(behaviour, found);
    Interaction* interaction = GetInteraction();
    // Every reference on the entity in this interaction has already changed; features are visited
    // only when the interaction has any.
    if (!interaction || interaction->GetFeatures().empty())
        return;
    std::vector<Feature*> features;
    // Each feature that uses any of the changed references is listed once, and
    // SpreadBehaviourThroughFeatures is given the lot.
    for (Reference* reference : found) {
        std::vector<Feature*> used;
        reference->GetFeatures(used);
        for (Feature* feature : used)
            if (std::find(features.begin(), features.end(), feature) == features.end())
                features.push_back(feature);
    }
    SpreadBehaviourThroughFeatures(this, features, behaviour);
}

void Reference::SetBehaviourOnEntity(ReferenceBehaviour behaviour, std::vector<Reference*>& found)
{
    FindInteractionReferences(GetInteraction(), m_entity, found, false);
    for (Reference* reference : found) {
        reference->RecordModified();
        reference->m_behaviour = behaviour;
    }
}

int Reference::GroupPass::Definition()
{
    // The definition is asked once per pass and cached, even when it is 0.
    if (!m_asked) {
        m_definition = m_interaction ? m_interaction->GetReferenceAttDefTag() : 0;
        m_asked = true;
    }
    return m_definition;
}

int Reference::GroupPass::KnownDefinition()
{
    if (!m_asked) {
        const int known = m_interaction ? m_interaction->GetKnownReferenceAttDefTag() : 0;
        // A known definition of 0 is not cached, so a later Definition call can still ask the
        // interaction; once one is cached, both methods return it.
        if (known == 0)
            return 0;
        m_definition = known;
        m_asked = true;
    }
    return m_definition;
}

std::vector<std::vector<int>>& Reference::GroupPass::MemberGroups(std::size_t n)
{
    // Each list is cleared but kept, so its capacity is reused across the members of one pass.
    m_memberGroups.resize(n);
    for (std::vector<int>& groups : m_memberGroups)
        groups.clear();
    return m_memberGroups;
}

bool Reference::GatherEntityGroups(int group, int entity, std::set<int>& entities,
                                   std::vector<int>& groups)
{
    // A fresh pass is made on each call. The set removes duplicate entities, and the result is
    // always true.
    GroupPass pass(GetInteraction());
    std::vector<int> gathered;
    GatherGroups(group, entity, pass, gathered, groups);
    entities.insert(gathered.begin(), gathered.end());
    return true;
}

void Reference::GatherGroups(int group, int entity, GroupPass& pass, std::vector<int>& entities,
                             std::vector<int>& groups) const
{
    std::vector<int>& owners = pass.Owners();
    GetOwningGroups(entity, &owners);
    // An entity belongs to a group or two: the entities seen are few, and scanned.
    std::vector<int>& seen = pass.Seen();
    // seen is the pass's list and is not cleared here. In TrackGroupChanges, an entity gathered
    // for one member is therefore skipped for the later members. This reference's own entity is
    // added to entities once per call.
    seen.push_back(m_entity);
    groups.push_back(group);
    entities.push_back(m_entity);
    for (int owner : owners) {
        // Owning groups with no readable reference, or whose first reference is on an entity
        // already seen, add nothing.
        Reference* reference = FirstReferenceOn(pass, owner);
        if (!reference ||
            std::find(seen.begin(), seen.end(), reference->GetEntityTag()) != seen.end())
            continue;
        groups.push_back(owner);
        seen.push_back(reference->GetEntityTag());
        entities.push_back(reference->GetEntityTag());
    }
}

bool Reference::KeepsSoleGroup(const SoleGroupMember& answer, GroupPass& pass)
{
    // TrackGroupChanges reads the same: the group as the attribute's owner, its one member, the
    // member's one group, whose first reference is passed over when it is on an entity seen.
    if (!pass.IsOf(GetInteraction()) || m_attribute == 0 || answer.member == 0 ||
        answer.member != m_entity)
        return false;
    // True only when the answer's member is this reference's entity and the first reference found
    // is absent or on that same entity. A pass of another interaction, or a reference without an
    // attribute, gives false.
    const auto* first = static_cast<const Reference*>(answer.firstPointer);
    return first == nullptr || first->GetEntityTag() == m_entity;
}

bool Reference::TrackGroupChanges(ReferenceTrackingRecord& record)
{
    GroupPass pass(GetInteraction());
    return TrackGroupChanges(record, pass);
}

bool Reference::TrackGroupChanges(ReferenceTrackingRecord& record, GroupPass& pass)
{
    // A pass made for another interaction is not used; a fresh one is made for this reference's
    // interaction.
    if (!pass.IsOf(GetInteraction()))
        return TrackGroupChanges(record);
    const int group = GetGroup();
    std::vector<int>& members = pass.Members();
    // members are the entities in this reference's group now. For each member, memberGroups[i]
    // starts with this group and collects the other referenced groups owning it, while entities
    // gathers the entities of their references.
    GetGroupEntities(group, &members);
    std::vector<int>& entities = pass.Entities();
    std::vector<std::vector<int>>& memberGroups = pass.MemberGroups(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        GatherGroups(group, members[i], pass, entities, memberGroups[i]);

    // The reference's own group was just read: its members answer without asking again.
    auto holdsOneEntity = [&](int g) {
        if (g == group)
            return members.size() == 1;
        std::vector<int> held;
        GetGroupEntities(g, &held);
        return held.size() == 1;
    };
    auto allHoldOne = [&](const std::vector<int>& list) {
        return std::all_of(list.begin(), list.end(), holdsOneEntity);
    };
    const bool ownAmongMembers =
        std::find(members.begin(), members.end(), m_entity) != members.end();

    // The group still holds only this entity, and no other referenced group owns it.
    if (members.size() == 1 && members.front() == m_entity && memberGroups.front().size() == 1 &&
        memberGroups.front().front() == group)
        return true;  // unchanged: the record stays kind 0
    // An empty group means the entity is gone.
    if (members.empty()) {
        record.SetKind(TrackingDataTypeDelete);
        record.AddBeforeTag(m_entity);
        return true;
    }
    // This entity is still a member among two or more, and no member lies in another referenced
    // group. For example, members {5, 8, 9} with entity 5 give before 5 and after 8 and 9.
    if (members.size() >= 2 && ownAmongMembers &&
        std::all_of(memberGroups.begin(), memberGroups.end(),
                    [](const std::vector<int>& list) { return list.size() == 1; })) {
        record.SetKind(TrackingDataTypeSplit);
        record.AddBeforeTag(m_entity);
        for (int member : members)
            if (member != m_entity)
                record.AddAfterTag(member);
        return true;
    }
    // The sole member is a new entity, and every group owning it holds one entity. Before lists
    // that member and this entity; after lists the member.
    if (members.size() == 1 && members.front() != m_entity && allHoldOne(memberGroups.front())) {
        record.SetKind(TrackingDataTypeMerge);
        record.AddBeforeTag(members.front());
        record.AddBeforeTag(m_entity);
        record.AddAfterTag(members.front());
        return true;
    }
    // This entity remains, but other referenced groups own it too. The entities of their first
    // references, deduplicated by the set, become before, and this entity becomes after.
    if (members.size() == 1 && members.front() == m_entity && memberGroups.front().size() > 1 &&
        allHoldOne(memberGroups.front())) {
        std::set<int> merged;
        for (int g : memberGroups.front())
            if (Reference* reference = FirstReferenceOn(pass, g))
                merged.insert(reference->GetEntityTag());
        record.SetKind(TrackingDataTypeMerge);
        for (int tag : merged)
            record.AddBeforeTag(tag);
        record.AddAfterTag(m_entity);
        return true;
    }
    // Anything else is a derive. Before is every gathered entity once and after is the current
    // members. Tags shared by both are dropped, then this entity is appended to before.
    record.SetKind(TrackingDataTypeDerive);
    std::vector<int>& before = record.GetBefore();
    std::vector<int>& after = record.GetAfter();
    // Sorting reorders the pass's entities list in place so that unique can drop repeats.
    std::sort(entities.begin(), entities.end());
    before.assign(entities.begin(), std::unique(entities.begin(), entities.end()));
    after = members;
    ReferenceTrackingRecord::RemoveCommonTags(before, after);
    before.push_back(m_entity);
    record.RemoveDeadEntities();
    return true;
}

}  // namespace QEL
