/*
 * Builds rigid groups from a list of references: CheckReferences vets the list first, then
 * CreateRigidGroup makes or reuses a body-level Set per Instance and, for a placed group, one
 * global Set. Sets that other groups already registered on the same geometry keys are merged in.
 * Every merge goes through MergeIntoOldest. Each Set is afterwards reached through one member
 * geometry, so later unions elsewhere do not leave the group pointing at a Set that was absorbed.
 * A positioning body's main Set is united into the global Set; otherwise LinkSets ties the
 * body-level Set to the global Set through the Instance's relative transform.
 */
#include "solver/groups/RigidGroup.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/references/ReferenceCombination.h"
#include "solver/groups/GroupStore.h"
#include "solver/nodes/SolverObjects.h"

#include <algorithm>

namespace QEL {

namespace {

// Records the behaviour for the body, or checks it against the one recorded; false on a clash.
bool AgreeBehaviour(std::map<int, ReferenceBehaviour>& behaviours, int body,
                    ReferenceBehaviour behaviour)
{
    // A body already seen decides by equality, so a second reference on body 5 with another
    // behaviour fails.
    const auto known = behaviours.find(body);
    if (known != behaviours.end())
        return known->second == behaviour;
    // Body 0 (no owning body) is never recorded, so free geometry never clashes with anything.
    if (body != 0)
        behaviours[body] = behaviour;
    return true;
}

// The geometry already rigid with the reference's geometry must not bring in another
// behaviour for a body the interaction has seen.
bool AgreeSetMembers(GroupStore* solver, Reference* reference,
                     std::map<int, ReferenceBehaviour>& behaviours)
{
    // Only a reference whose geometry already sits in a Set can bring in other members; without
    // one there is nothing to check.
    Geometry* own = solver->FindGeometry(reference);
    Set* set = own ? own->GetSet() : nullptr;
    if (!set)
        return true;
    Interaction* interaction = reference->GetInteraction();
    for (GeometryBase* member : set->GetGeometry()) {
        auto* geometry = dynamic_cast<Geometry*>(member);
        // Members on the reference's own entity are skipped; the caller checks the reference's own
        // behaviour.
        if (!geometry || geometry->GetEntity() == reference->GetEntityTag())
            continue;
        const int body = GetOwningBody(geometry->GetEntity());
        // Members off any body, or on a body the interaction has not seen, have no behaviour to
        // conflict with.
        if (!body || !interaction || !interaction->IsSeenBody(body))
            continue;
        // Modelling stands when the interaction records no behaviour for the member's entity.
        ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
        Reference::FindBehaviourForEntity(interaction, geometry->GetEntity(), behaviour);
        if (!AgreeBehaviour(behaviours, body, behaviour))
            return false;
    }
    return true;
}

StarElement* ElementOf(GroupStore* solver, int body, Instance* instance)
{
    BodyStar* star = solver->GetBodyStar(body);
    return star ? star->GetStarElement(instance) : nullptr;
}

}  // namespace

int RigidGroup::FindInstancelessBody(const std::vector<Reference*>& references)
{
    for (Reference* reference : references) {
        // Only order matters: a placed reference before any bare one on a body makes the result 0,
        // and bare references on no body are passed over.
        if (reference->GetInstance())
            return 0;
        if (const int body = GetOwningBody(reference->GetEntityTag()))
            return body;
    }
    return 0;
}

bool RigidGroup::CheckReferences(GroupStore* solver, const std::vector<Reference*>& references,
                                 int& body, std::map<int, ReferenceBehaviour>& behaviours)
{
    if (references.empty())
        return false;
    body = FindInstancelessBody(references);
    for (Reference* reference : references) {
        if (!reference || solver->IsUsingProceduralObject(reference, true, true))
            return false;
        const int owner = GetOwningBody(reference->GetEntityTag());
        if (!AgreeBehaviour(behaviours, owner, reference->GetBehaviour()) ||
            !AgreeSetMembers(solver, reference, behaviours))
            return false;
        // A placed reference is allowed only in a placed group (body 0), and a bare one must lie
        // on the bare body. With body 5, a bare reference on free geometry (owner 0) fails; with
        // body 0, a bare reference on body 7 fails.
        if (reference->GetInstance() ? body != 0 : owner != body)
            return false;
    }
    return true;
}

RigidGroup* RigidGroup::CreateRigidGroup(GroupStore* solver,
                                         const std::vector<Reference*>& references)
{
    int body = 0;
    std::map<int, ReferenceBehaviour> behaviours;
    if (!CheckReferences(solver, references, body, behaviours))
        return nullptr;
    // The behaviours gathered by the check are kept so that IsPositioning can answer per body.
    RigidGroup* group = new RigidGroup(solver, references);
    group->m_behaviours = behaviours;
    // Only a group with no bare body gets a global Set; a bare group lives in body-level Sets
    // alone.
    Set* global = body ? nullptr : group->MakeGlobalSet();
    for (Reference* reference : references) {
        const int entity = reference->GetEntityTag();
        Instance* instance = reference->GetInstance();
        // For placed references the owner is the Instance's body, so the star looked up below is
        // the one the Instance belongs to.
        const int owner = instance ? instance->GetBodyTag() : GetOwningBody(entity);
        // Free geometry on no body has no body-level Set; only the global Set holds it.
        if (!IsUninstancedReferenceOnBody(reference, 0)) {
            Set* level = group->GetBodyLevelSet(instance);
            // An existing Set for this Instance came from an earlier reference of this group and
            // already has its anchor.
            const bool made = !level;
            if (made)
                level = group->MakeBodyLevelSet(instance);
            // Without a global Set, or without a star element for the Instance, the two levels
            // stay unlinked.
            StarElement* element = global ? ElementOf(solver, owner, instance) : nullptr;
            // The body-level Set is passed as the centre side of LinkSets and the global Set as
            // the element side.
            if (element && group->IsPositioning(owner))
                global->UnionSets(element->GetMainSet());
            else if (element)
                element->LinkSets(level, global);
            // Without a star to link through or geometry to hold, the Set keeps an anchor.
            if (level->GetGeometry().empty())
                group->AddAnchorPoint(level);
            // The first member becomes the anchor, so the group keeps finding this Set after later
            // unions.
            if (made)
                group->m_bodyLevelAnchors[instance] = *level->GetGeometry().begin();
        }
        if (global) {
            // Geometry the solver has not made is skipped, but the key is registered all the same.
            if (Geometry* geometry = solver->FindGeometry(reference))
                global->UnionGeometry(geometry);
            solver->RegisterRigidGroup(GeometryKey(entity, instance), group);
        }
    }
    if (global) {
        if (global->GetGeometry().empty())
            group->AddAnchorPoint(global);
        group->m_globalAnchor = *global->GetGeometry().begin();
    }
    return group;
}

RigidGroup::~RigidGroup()
{
    // Only the anchor points are owned here; the Sets and references are left alone.
    for (GeometryBase* point : m_anchorPoints) {
        if (Set* set = point->GetSet())
            set->RemoveGeometry(point);
        point->RemoveFromZMR();
        delete point;
    }
    m_anchorPoints.clear();
    m_bodyLevelAnchors.clear();
    m_behaviours.clear();
    m_references.clear();
}

Set* RigidGroup::MakeGlobalSet()
{
    if (!HasNoInstancelessBody(m_references))
        return nullptr;
    SetCollection sets;
    for (Reference* reference : m_references) {
        Instance* instance = reference->GetInstance();
        if (!instance)
            continue;
        // Only the front group registered on a placed key contributes its global Set.
        const std::list<RigidGroup*>* groups =
            m_solver->FindRigidGroups(GeometryKey(reference->GetEntityTag(), instance));
        if (groups && !groups->empty())
            if (Set* set = groups->front()->GetGlobalSet())
                sets.insert(set);
        // A positioning Instance's main Set is unfixed before joining, so it moves with the group.
        if (reference->GetBehaviour() == ReferenceBehaviourPositioning)
            if (StarElement* element = ElementOf(m_solver, instance->GetBodyTag(), instance)) {
                Set* main = element->GetMainSet();
                main->Fix(false);
                sets.insert(main);
            }
    }
    return MergeIntoOldest(sets);
}

Set* RigidGroup::MakeBodyLevelSet(Instance* instance)
{
    // For a null Instance the body comes from the first reference, which needs a non-empty list.
    const int body =
        instance ? instance->GetBodyTag() : GetOwningBody(m_references.front()->GetEntityTag());
    SetCollection sets;
    std::vector<int> entities;
    for (Reference* reference : m_references) {
        const int entity = reference->GetEntityTag();
        const bool own = reference->GetInstance() == instance;
        if (own)
            entities.push_back(entity);
        const std::list<RigidGroup*>* groups =
            m_solver->FindRigidGroups(GeometryKey(entity, nullptr));
        if (!groups)
            continue;
        for (RigidGroup* other : *groups) {
            Set* set = nullptr;
            // For this group's own reference on this body, another group's Set for the entity is
            // reused. Within this group, any reference on the entity that already has a body-level
            // Set supplies it.
            if (own && GetOwningBody(entity) == body) {
                if (other != this)
                    set = other->GetBodyLevelSetForEnt(entity);
                else
                    for (Reference* mine : m_references)
                        if (mine->GetEntityTag() == entity &&
                            (set = GetBodyLevelSet(mine->GetInstance())))
                            break;
            } else {
                // Otherwise the other group's Set for the same Instance is merged in, so groups
                // sharing body-level geometry share a Set.
                set = other->GetBodyLevelSet(instance);
            }
            if (set)
                sets.insert(set);
        }
    }
    BodyStar* star = m_solver->GetBodyStar(body);
    // A positioning body also brings in its star centre's main Set.
    if (star && IsPositioning(body))
        sets.insert(star->GetMainSet(nullptr));
    Set* level = MergeIntoOldest(sets);
    // Only entities of references on this Instance join the Set and get registered under their
    // body-level key.
    for (int entity : entities) {
        if (Geometry* geometry = m_solver->FindGeometry(GeometryKey(entity, nullptr)))
            level->UnionGeometry(geometry);
        m_solver->RegisterRigidGroup(GeometryKey(entity, nullptr), this);
    }
    return level;
}

Set* RigidGroup::MergeIntoOldest(const SetCollection& sets)
{
    // A new Set is made only when no group or star offered one.
    if (sets.empty())
        return Set::CreateSet(m_solver);
    // NodePtrLessThan orders the collection so the oldest comes first, and the rest are united
    // into it.
    Set* oldest = *sets.begin();
    for (Set* other : sets)
        oldest->UnionSets(other);
    return oldest;
}

void RigidGroup::AddAnchorPoint(Set* set)
{
    const double origin[3] = {0.0, 0.0, 0.0};
    // The point's position plays no part; it keeps the Set non-empty and reachable through the
    // anchor.
    GPoint* point = new GPoint(m_solver, origin, nullptr, nullptr);
    point->AddToZMR();
    m_anchorPoints.push_back(point);
    set->AddGeometry(point);
}

bool RigidGroup::IsPositioning(int body) const
{
    const auto behaviour = m_behaviours.find(body);
    return behaviour != m_behaviours.end() && behaviour->second == ReferenceBehaviourPositioning;
}

Set* RigidGroup::GetGlobalSet() const
{
    return m_globalAnchor ? m_globalAnchor->GetSet() : nullptr;
}

Set* RigidGroup::GetDragSet() const
{
    if (Set* global = GetGlobalSet())
        return global;
    // The null Instance, when present, is the first entry, since InstanceLess orders it before
    // every tag.
    return m_bodyLevelAnchors.empty() ? nullptr : m_bodyLevelAnchors.begin()->second->GetSet();
}

Set* RigidGroup::GetBodyLevelSet(Instance* instance) const
{
    const auto anchor = m_bodyLevelAnchors.find(instance);
    return anchor == m_bodyLevelAnchors.end() ? nullptr : anchor->second->GetSet();
}

Set* RigidGroup::GetBodyLevelSetForEnt(int entity) const
{
    const auto first = std::find_if(
        m_references.begin(), m_references.end(),
        [entity](Reference* reference) { return reference->GetEntityTag() == entity; });
    return first == m_references.end() ? nullptr : GetBodyLevelSet((*first)->GetInstance());
}

}  // namespace QEL
