// Stars, section planes and rigid groups of one constraint problem.
#include "solver/groups/GroupStore.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/patterns/Section.h"
#include "model/references/Reference.h"
#include "solver/groups/PatternStar.h"
#include "solver/groups/RigidGroup.h"
#include "solver/groups/Stars.h"

#include <algorithm>
#include <set>

namespace QEL {

// The geometry is offered to the star of its owning body, and if that star takes it nothing more
// is needed. Otherwise it is entered into the dimension system alone, with temporary construction
// geometry for the subtype. In both cases the face is spread into the face pattern stars.
bool GroupStore::AddReferenceGeometry(Interaction*, const GeometryKey& key,
                                      ReferenceBehaviour behaviour, RelationSubtype subtype)
{
    Geometry* geometry = GetOrMakeGeometry(key);
    if (!geometry)
        return false;
    BodyStar* star = GetBodyStar(GetOwningBody(key.first));
    if (star && star->AddReference(key, behaviour, subtype)) {
        AddToFacePatternStarMap(key.first, nullptr);
        return true;
    }
    geometry->AddToZMR();
    std::vector<GeometryBase*> construction;
    GetOrMakeTemporaryConstructionGeometry(subtype, key, construction);
    AddToFacePatternStarMap(key.first, nullptr);
    return false;
}

bool GroupStore::AddEntityGeometry(Interaction* interaction, int entity)
{
    // An entity without an owning body gets no geometry.
    if (!GetOwningBody(entity))
        return false;
    // Modelling stays the behaviour when no reference of the entity supplies one.
    ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
    Reference::FindBehaviourForEntity(interaction, entity, behaviour);
    return AddReferenceGeometry(interaction, GeometryKey(entity, nullptr), behaviour,
                                RelationSubtypeBoundary);
}

// Each star's destructor takes its constraints, nodes, spacings and proxies out of the dimension
// system.
void GroupStore::DeleteFacePatternStars()
{
    for (auto& entry : m_facePatternStars)
        delete entry.second;
    m_facePatternStars.clear();
}

void GroupStore::DeleteRigidGroups()
{
    // A group can be both kept in m_rigidGroups and entered under several keys; collecting the
    // pointers in a set deletes each exactly once.
    std::set<RigidGroup*> groups(m_rigidGroups.begin(), m_rigidGroups.end());
    for (auto& entry : m_rigidGroupMap)
        groups.insert(entry.second.begin(), entry.second.end());
    for (RigidGroup* group : groups)
        delete group;
    m_rigidGroups.clear();
    m_rigidGroupMap.clear();
}

BodyStar* GroupStore::GetBodyStar(int body) const
{
    const auto it = m_bodyStars.find(body);
    return it == m_bodyStars.end() ? nullptr : it->second;
}

RTNode* GroupStore::GetRTNode(Instance* instance) const
{
    if (!instance)
        return nullptr;
    BodyStar* star = GetBodyStar(instance->GetBodyTag());
    return star ? star->GetRTNode(instance) : nullptr;
}

// Ordinary instances go first, so in the second pass each section instance finds the star of the
// instance it cuts. Instances with the same body tag share one star, with one node each.
void GroupStore::CreateBodyStars(const std::vector<Instance*>& instances)
{
    DeleteBodyStars();
    for (Instance* instance : instances) {
        if (!instance || IsSectionInstance(instance->GetInteraction(), instance))
            continue;
        BodyStar*& star = m_bodyStars[instance->GetBodyTag()];
        if (!star)
            star = new BodyStar(this, instance->GetBodyTag());
        star->GetOrMakeRTNode(instance, nullptr);
    }
    for (Instance* instance : instances)
        if (instance && IsSectionInstance(instance->GetInteraction(), instance))
            GetOrMakeSectionRTNode(instance);
}

void GroupStore::DeleteBodyStars()
{
    for (auto& entry : m_bodyStars)
        delete entry.second;
    m_bodyStars.clear();
}

// Also usable outside CreateBodyStars; it makes the section instance's star when its body has none
// yet.
RTNode* GroupStore::GetOrMakeSectionRTNode(Instance* sectionInstance)
{
    if (!sectionInstance)
        return nullptr;
    Instance* cut = GetCutInstanceOfSectionInstance(sectionInstance);
    // Without the cut Instance's star the section instance gets a node of its own.
    BodyStar* cutStar = cut ? GetBodyStar(cut->GetBodyTag()) : nullptr;
    RTNode* cutNode = cutStar ? cutStar->GetOrMakeRTNode(cut, nullptr) : nullptr;
    BodyStar*& star = m_bodyStars[sectionInstance->GetBodyTag()];
    if (!star)
        star = new BodyStar(this, sectionInstance->GetBodyTag());
    return star->GetOrMakeRTNode(sectionInstance, cutNode);
}

namespace {

// The Sections of the Instance's Interaction, in their order, on a copy of the container.
std::vector<Section*> SectionsOf(Interaction* interaction)
{
    return interaction ? interaction->GetSections() : std::vector<Section*>();
}

// The first Section of the instance's Interaction that gives a cut instance for it; null when none
// does or for a null instance.
Section* SectionCutting(Instance* sectionInstance)
{
    if (!sectionInstance)
        return nullptr;
    for (Section* section : SectionsOf(sectionInstance->GetInteraction()))
        if (section->GetCutInstance(sectionInstance))
            return section;
    return nullptr;
}

}  // namespace

// True when any Section of the interaction counts the instance as a section instance; false for a
// null interaction.
bool GroupStore::IsSectionInstance(Interaction* interaction, Instance* instance)
{
    for (Section* section : SectionsOf(interaction))
        if (section->IsASectionInstance(instance))
            return true;
    return false;
}

bool GroupStore::IsSectionPlane(Interaction* interaction, const GeometryKey& key)
{
    for (Section* section : SectionsOf(interaction))
        if (section->IsASectionPlane(key))
            return true;
    return false;
}

Instance* GroupStore::GetCutInstanceOfSectionInstance(Instance* instance)
{
    Section* section = SectionCutting(instance);
    return section ? section->GetCutInstance(instance) : nullptr;
}

Reference* GroupStore::GetSectionPlaneOfSectionInstance(Instance* instance)
{
    Section* section = SectionCutting(instance);
    return section ? section->GetSectionPlane() : nullptr;
}

// Reads the plane's location and normal and re-expresses both in the section instance's frame. The
// new SectionPlane is kept in m_sectionPlanes until DeleteSectionPlanes. Null also for a null
// section instance.
GeometryBase* GroupStore::CreateSectionPlaneTempGeometry(const GeometryKey& planeKey,
                                                         Instance* sectionInstance)
{
    GeometryBase* plane = GetOrMakeGeometry(planeKey);
    if (!plane || !sectionInstance)
        return nullptr;
    Vec point;
    Dir normal;
    plane->GetLocation(point);
    plane->GetNormal(normal);
    // The plane already answers in world coordinates, placed by its own Instance; only the
    // section instance's placement is taken off, or a placed plane would be moved twice.
    const Xform toSection = sectionInstance->GetXform().GetInverse();
    toSection.TransformPoint(point);
    // The normal only takes the rotation; a translation would wrongly shift a direction.
    const Dir turned = RotateDir(toSection.rotation, normal);
    const double p[3] = {point.x, point.y, point.z};
    const double n[3] = {turned.x, turned.y, turned.z};
    SectionPlane* section = new SectionPlane(this, p, n, nullptr, sectionInstance);
    m_sectionPlanes.push_back(section);
    return section;
}

// Points into the map entry, which stays valid across later insertions until that key is removed
// or the map cleared.
const std::list<RigidGroup*>* GroupStore::FindRigidGroups(const GeometryKey& key) const
{
    const auto it = m_rigidGroupMap.find(key);
    return it == m_rigidGroupMap.end() ? nullptr : &it->second;
}

// Entering the same group twice under one key is ignored; the list keeps insertion order, which is
// the oldest-first order FindRigidGroups reports.
void GroupStore::RegisterRigidGroup(const GeometryKey& key, RigidGroup* group)
{
    std::list<RigidGroup*>& groups = m_rigidGroupMap[key];
    if (std::find(groups.begin(), groups.end(), group) == groups.end())
        groups.push_back(group);
}

}  // namespace QEL
