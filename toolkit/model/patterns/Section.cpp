// Sections: the section body of each cut instance made by the kernel, the carry-over of the
// references on section entities, the lookups the solver asks, validity, comparison and the
// file form.
#include "model/patterns/Section.h"

#include "core/frame/Array.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/maths/Dir.h"
#include "core/maths/LinesAndPlanes.h"
#include "core/maths/Position.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/persist/ObjectReaders.h"
#include "core/persist/XMLIO.h"
#include "core/tracking/TrackingData.h"
#include "core/tracking/TrackingManager.h"
#include "model/references/Reference.h"
#include "model/transaction/Model.h"

#include <algorithm>

namespace QEL {

namespace {

Vec ToVec(const Position& p) { return Vec(p.x, p.y, p.z); }

// The vertex's oriented edges in the kernel's order; empty for a vertex without edges.
std::vector<int> VertexEdges(int vertex)
{
    std::vector<int> out;
    GetVertexOrientedEdges(vertex, &out);
    return out;
}

// A vertex stands for its first edge; a vertex without edges for nothing.
int EdgeStandingFor(int entity)
{
    // Any entity that is not a vertex, whether an edge or anything else, passes through unchanged;
    // callers then look for it among the section entities, where vertices are never matched
    // directly.
    if (GetEntityClass(entity) != KernelClassVertex)
        return entity;
    const std::vector<int> edges = VertexEdges(entity);
    return edges.empty() ? 0 : edges.front();
}

bool Contains(const std::vector<int>& list, int entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

// Appends the source at the first position holding the section entity, and the next source
// when the next position holds it too.
void AppendSourcesOf(const SectionEntityMap& map, int sectionEntity, std::vector<int>& out)
{
    // The map pairs sources (first) with section entities (second) index by index. An edge product
    // is listed once per face of its input, so one section entity can sit at two neighbouring
    // positions: with sections {7,7,9} and sources {3,4,5}, entity 7 is found at j = 0 and gives
    // 3, and position 1 holds 7 too, so 4 follows. Only that first run of at most two is read.
    const std::vector<int>& sections = map.second;
    auto at = std::find(sections.begin(), sections.end(), sectionEntity);
    if (at == sections.end())
        return;
    const size_t j = static_cast<size_t>(at - sections.begin());
    // The bound checks keep the read inside both lists even when they differ in length.
    if (j < map.first.size())
        out.push_back(map.first[j]);
    if (j + 1 < sections.size() && sections[j + 1] == sectionEntity && j + 1 < map.first.size())
        out.push_back(map.first[j + 1]);
}

// Everything a generation takes from the kernel, released on every path.
struct SectionKernelScratch {
    int transform = 0;
    int plane = 0;
    int newBody = 0;
    // Set once the new body belongs to a section instance; until then any early return deletes the
    // body along with the transform and plane.
    bool keepBody = false;

    ~SectionKernelScratch()
    {
        // Zero marks a slot never filled, and IsEntity skips a tag the kernel no longer knows, so
        // each slot is deleted at most once here.
        for (int entity : {transform, plane, keepBody ? 0 : newBody})
            if (entity != 0 && IsEntity(entity))
                DeleteEntity(entity);
    }
};

}  // namespace

// Registering as the plane reference's dependent pairs with the RemoveDependent calls in Destroy
// and RemoveReference; creation is recorded only when there is an interaction to record it in.
Section::Section(Interaction* interaction, Reference* plane)
    : SavedObject(interaction), m_plane(plane)
{
    SetType(ObjectTypeSection);
    if (interaction)
        RecordCreated();
    if (m_plane)
        m_plane->AddDependent(this);
}

// The plane dependency is not dropped here; Destroy does that before the base destruction.
Section::~Section() { m_mappings.clear(); }

QEL_INSTALL_ENTITY_CASTS(Section)
QEL_INSTALL_OBJECT_READER(Section)

Section* Section::Create(Interaction* interaction, Reference* plane)
{
    // The only difference from the constructor is that the new section is added to its
    // interaction.
    Section* section = new Section(interaction, plane);
    section->AddToInteraction();
    return section;
}

// Built without a plane because DoIO reads and resolves the plane id itself; a section whose read
// fails is destroyed and never reaches the caller.
Section* Section::CreateFromXML(Interaction* interaction, XMLIO& xmlio)
{
    Section* section = new Section(interaction, nullptr);
    section->AddToInteraction();
    if (!section->DoIO(xmlio)) {
        section->Destroy();
        return nullptr;
    }
    return section;
}

void Section::CopyState(const Section& from)
{
    m_mappings = from.m_mappings;
    m_plane = from.m_plane;
}

// Unregisters from the plane first, while m_plane is still valid, then hands over to the base
// Destroy.
void Section::Destroy()
{
    if (m_plane)
        m_plane->RemoveDependent(this);
    TaggedEntity::Destroy();
}

// Calls about any reference other than the plane are ignored. Once the plane is gone,
// GenerateSectionGeometry and every plane test return false.
void Section::RemoveReference(Reference* reference)
{
    if (!reference || reference != m_plane)
        return;
    RecordModified();
    m_plane->RemoveDependent(this);
    m_plane = nullptr;
}

// ---- Mappings ------------------------------------------------------------------------------

bool Section::AddSectionGeometry(Instance* cut, Instance* sectionInstance,
                                 const Array<int>& sources, const Array<int>& sectionEntities)
{
    // Any earlier entry for the same cut is replaced whole, and the call always reports success.
    // The two arrays become the map's parallel lists, sources first.
    RecordModified();
    m_mappings[cut] = SectionMappingEntry(
        sectionInstance,
        SectionEntityMap(GetArrayVector(sources), GetArrayVector(sectionEntities)));
    return true;
}

// With no entry for the cut this returns false and leaves all three outputs as they were.
bool Section::GetSectionMapping(Instance* cut, Instance*& sectionInstance, Array<int>& sources,
                                Array<int>& sectionEntities) const
{
    auto found = m_mappings.find(cut);
    if (found == m_mappings.end())
        return false;
    sectionInstance = found->second.first;
    GetArrayVector(sources) = found->second.second.first;
    GetArrayVector(sectionEntities) = found->second.second.second;
    return true;
}

// Leaves out untouched when the cut has no entry, so a caller that passes an empty map gets an
// empty map back.
void Section::GetSrcSectionEntityMap(Instance* cut, SectionEntityMap& out) const
{
    auto found = m_mappings.find(cut);
    if (found != m_mappings.end())
        out = found->second.second;
}

void Section::ForgetInstance(Instance* instance)
{
    // Drops an entry whether the instance is its cut or its section instance; erase hands back the
    // next iterator, so the loop goes on without skipping an entry.
    for (auto mapping = m_mappings.begin(); mapping != m_mappings.end();) {
        if (mapping->first != instance && mapping->second.first != instance) {
            ++mapping;
            continue;
        }
        RecordModified();
        mapping = m_mappings.erase(mapping);
    }
}

// Only cut instances key the map, so a section instance answers false here; an entry emptied by
// ClearMapping still counts as cut.
bool Section::IsInstanceCut(Instance* instance) const { return m_mappings.count(instance) != 0; }

Instance* Section::GetSectionInstance(Instance* cut) const
{
    auto found = m_mappings.find(cut);
    return found == m_mappings.end() ? nullptr : found->second.first;
}

bool Section::IsASectionInstance(Instance* instance) const
{
    // Found by a linear search over every mapping.
    return GetCutInstance(instance) != nullptr;
}

Instance* Section::GetCutInstance(Instance* sectionInstance) const
{
    // ClearMapping leaves entries with a null section instance, so without this guard a null
    // argument would match those entries.
    if (!sectionInstance)
        return nullptr;
    for (const auto& mapping : m_mappings)
        if (mapping.second.first == sectionInstance)
            return mapping.first;
    return nullptr;
}

Instance* Section::GetCutInstance(int entity) const
{
    // A vertex is looked up through its first edge, because section vertices are not listed in the
    // maps.
    const int edge = EdgeStandingFor(entity);
    if (edge == 0)
        return nullptr;
    for (const auto& mapping : m_mappings)
        if (Contains(mapping.second.second.second, edge))
            return mapping.first;
    return nullptr;
}

bool Section::DoesReferToSections(const std::pair<int, Instance*>& key) const
{
    // The key pairs an entity with an instance: given an instance, only the instance is tested;
    // otherwise the entity is searched for among the section entities.
    if (key.second)
        return IsASectionInstance(key.second);
    return GetCutInstance(key.first) != nullptr;
}

void Section::GetCutInstances(std::set<Instance*, TaggedEntityPtrLessThan>& out) const
{
    out.clear();
    for (const auto& mapping : m_mappings)
        out.insert(mapping.first);
}

// Follows the map's order and includes a null for every entry emptied by ClearMapping.
void Section::GetSectionInstances(std::vector<Instance*>& out) const
{
    out.clear();
    for (const auto& mapping : m_mappings)
        out.push_back(mapping.second.first);
}

void Section::GetSourceEntities(Instance* cut, int entity, std::vector<int>& out) const
{
    // Appends to out without clearing it. An edge yields its one or two sources. A vertex yields
    // the sources of each of its edges, so a face may appear more than once. Other classes add
    // nothing.
    auto found = m_mappings.find(cut);
    if (found == m_mappings.end())
        return;
    const SectionEntityMap& map = found->second.second;
    const int classCode = GetEntityClass(entity);
    if (classCode == KernelClassEdge)
        AppendSourcesOf(map, entity, out);
    else if (classCode == KernelClassVertex)
        for (int edge : VertexEdges(entity))
            AppendSourcesOf(map, edge, out);
}

void Section::ClearMapping(Instance* cut)
{
    // The key is kept, so the cut still counts as cut, but its section instance and entity lists
    // are emptied.
    auto found = m_mappings.find(cut);
    if (found != m_mappings.end())
        found->second = SectionMappingEntry(nullptr, SectionEntityMap());
}

bool Section::GenerateSectionGeometry(Instance* cut)
{
    // Order matters here: the old section instance and old map are read before ClearMapping,
    // references are carried over while both bodies exist, and only then is the old body deleted.
    Interaction* interaction = GetInteraction();
    if (!m_plane || !cut || !interaction)
        return false;
    RecordModified();
    Instance* sectionInstance = GetSectionInstance(cut);
    SectionEntityMap oldMap;
    GetSrcSectionEntityMap(cut, oldMap);

    // The plane is brought into the cut body's own frame, where the kernel sections the body.
    SectionKernelScratch scratch;
    // The inverse of the cut's placement takes the plane into the cut body's frame; the scratch
    // deletes this transform on every path.
    scratch.transform = cut->GetXform().GetInverse().CreateKernelTransf();
    std::vector<std::pair<int, int>> pairs;
    // Any failure up to ClearMapping leaves the existing mapping as it was, and the scratch
    // deletes whatever the kernel made.
    if (!Model::SectionBodyByPlane(interaction, cut->GetBodyTag(), m_plane->GetEntityTag(),
                                   scratch.transform, &scratch.plane, &scratch.newBody, &pairs))
        return false;

    // Product k pairs with input k. An edge of the cut body stands for its faces, and its
    // product is listed once per face, so the two lists stay parallel; products without an
    // input of their own pair with nothing and are left out.
    SectionEntityMap newMap;
    // Each pair is (input, product). An input edge bounded by faces 11 and 12 that produces
    // section edge 40 adds sources {11,12} and sections {40,40}.
    for (const auto& pair : pairs) {
        const int input = pair.first;
        std::vector<int> sources;
        if (GetEntityClass(input) == KernelClassEdge)
            GetEdgeFaces(input, &sources);
        else
            sources.push_back(input);
        for (int source : sources) {
            newMap.first.push_back(source);
            newMap.second.push_back(pair.second);
        }
    }
    // With no pairs there is nothing to map, so generation stops before the old mapping is
    // cleared.
    if (newMap.first.empty() || newMap.second.empty())
        return false;

    ClearMapping(cut);
    int oldBody = 0;
    if (!sectionInstance) {
        // The new section body lies in the cut body's frame, so the section instance takes the
        // cut's placement.
        double matrix[4][4];
        cut->GetXform().Get4x4(matrix);
        sectionInstance = Instance::Create(interaction, scratch.newBody, matrix);
        if (!sectionInstance)
            return false;
    } else {
        // The old body is kept until the references on its entities have been moved over, and is
        // deleted only at the end.
        oldBody = sectionInstance->GetBodyTag();
        sectionInstance->SetBodyTag(scratch.newBody);
        sectionInstance->SetXform(cut->GetXform());
        // Geometry the application hung on the old section body moves to the new one.
        std::vector<int> geometries;
        if (IsEntity(oldBody) && GetPartGeometries(oldBody, geometries) && !geometries.empty()) {
            MovePartGeometries(oldBody, scratch.newBody, geometries);
        }
    }
    // From here on the section instance owns the new body; the transform and plane are still
    // released by the scratch.
    scratch.keepBody = true;
    // The old map taken before ClearMapping is what lets references on the old section entities
    // find their replacements.
    FixUpSectionReferences(cut, sectionInstance, oldMap, newMap, oldBody, scratch.newBody);
    m_mappings[cut] = SectionMappingEntry(sectionInstance, newMap);
    // Skipped when the body did not change, so a body still in use is never deleted.
    if (oldBody != 0 && oldBody != scratch.newBody && IsEntity(oldBody))
        DeleteEntity(oldBody);
    return true;
}

// ---- Carrying references over --------------------------------------------------------------

void Section::CollectSectionReferences(int entity, Instance* sectionInstance,
                                       std::vector<Reference*>& out) const
{
    // References are gathered from two searches: those placed through the section instance and,
    // when there is one, those without an instance.
    Interaction* interaction = const_cast<Section*>(this)->GetInteraction();
    out.clear();
    std::vector<Reference*> found;
    interaction->FindReferencesOnEntity(entity, sectionInstance, found);
    out.insert(out.end(), found.begin(), found.end());
    if (sectionInstance) {
        found.clear();
        interaction->FindReferencesOnEntity(entity, nullptr, found);
        out.insert(out.end(), found.begin(), found.end());
    }
}

// For each old pair, references on the old section entity move to a new section entity from the
// same source face, or are destroyed when none is found. The used set is shared across the loop so
// that each new section entity is claimed once; the extra matches are not used here. The last two
// parameters are not read.
void Section::FixUpSectionReferences(Instance* cut, Instance* sectionInstance,
                                     const SectionEntityMap& oldMap, const SectionEntityMap& newMap,
                                     int, int)
{
    const std::vector<int>& oldSources = oldMap.first;
    const std::vector<int>& oldSections = oldMap.second;
    std::set<int> used;
    for (size_t i = 0; i < oldSections.size() && i < oldSources.size(); ++i) {
        std::vector<Reference*> references;
        CollectSectionReferences(oldSections[i], sectionInstance, references);
        if (references.empty())
            continue;
        std::set<int> extra;
        const int replacement =
            FindNewSectionEntity(oldSources[i], newMap.second, newMap.first, used, extra);
        for (Reference* reference : references) {
            if (replacement == 0)
                reference->Destroy();
            else
                reference->ReplaceEntityTag(replacement);
        }
    }
    // Vertex references are handled after the edge references, using the same two maps.
    FixUpVertexReferences(cut, sectionInstance, oldMap, newMap);
}

// Returns the first unused section entity paired with the source, and puts other distinct matches
// in extra. With sources {11,11,12}, sections {50,51,52}, entity 11 and nothing used, the result
// is 50 and extra is {51}. The result is marked used.
int Section::FindNewSectionEntity(int entity, const std::vector<int>& newSections,
                                  const std::vector<int>& newSources, std::set<int>& used,
                                  std::set<int>& extra)
{
    int result = 0;
    for (size_t i = 0; i < newSources.size() && i < newSections.size(); ++i) {
        if (newSources[i] != entity || used.count(newSections[i]))
            continue;
        if (result == 0)
            result = newSections[i];
        else if (newSections[i] != result)
            extra.insert(newSections[i]);
    }
    // A source face that is gone: follow only what the kernel says became of that very face.
    // A merge or split of some other face says nothing about it.
    Interaction* interaction = GetInteraction();
    TrackingManager* tracking = interaction ? interaction->GetTrackingManager() : nullptr;
    // Tracking records are read only while no direct match has been found, and are taken in their
    // stored order until one gives a result.
    for (size_t d = 0; result == 0 && tracking && d < tracking->GetBrennikMapData().size(); ++d) {
        TrackingData* data = tracking->GetBrennikMapData()[d];
        if (!data || !Contains(data->GetOldTags(), entity))
            continue;
        const std::vector<int>& newTags = data->GetNewTags();
        // For a merge, the face that absorbed the source stands in for it. For a split, the first
        // piece that has a section entity does.
        if (data->GetType() == TrackingDataTypeMerge && !newTags.empty()) {
            for (size_t j = 0; j < newSources.size() && j < newSections.size() && result == 0; ++j)
                if (newSources[j] == newTags.front())
                    result = newSections[j];
        } else if (data->GetType() == TrackingDataTypeSplit) {
            for (size_t t = 0; t < newTags.size() && result == 0; ++t)
                for (size_t j = 0; j < newSources.size() && j < newSections.size() && result == 0;
                     ++j)
                    if (newSources[j] == newTags[t])
                        result = newSections[j];
        }
    }
    if (result != 0)
        used.insert(result);
    return result;
}

// The cut parameter is not used. Old references on vertices are moved to the new vertex shared by
// the section entities that replace the vertex's edges.
void Section::FixUpVertexReferences(Instance* cut, Instance* sectionInstance,
                                    const SectionEntityMap& oldMap, const SectionEntityMap& newMap)
{
    (void)cut;
    const std::vector<int>& oldSources = oldMap.first;
    const std::vector<int>& oldSections = oldMap.second;
    if (oldSources.empty() || oldSections.empty())
        return;
    // The old section body is reached through the first old section entity, tried as an edge and
    // then as any topology.
    int oldBody = GetBodyOfEdge(oldSections[0]);
    if (oldBody == 0) {
        // The first section entity may be a vertex of the old body.
        oldBody = GetBodyOfTopology(oldSections[0]);
        if (oldBody == 0)
            return;
    }
    std::vector<int> vertices;
    if (!GetBodyVertexList(oldBody, &vertices))
        return;
    for (int vertex : vertices) {
        std::vector<Reference*> references;
        CollectSectionReferences(vertex, sectionInstance, references);
        if (references.empty())
            continue;
        std::vector<int> sources;
        for (int edge : VertexEdges(vertex))
            for (size_t j = 0; j < oldSections.size() && j < oldSources.size(); ++j)
                if (oldSections[j] == edge)
                    sources.push_back(oldSources[j]);
        // A fresh used set for each vertex stops two of its own sources from claiming the same
        // entity, independent of the claims made in the edge pass.
        std::set<int> used;
        std::vector<int> candidates;
        for (int source : sources) {
            std::set<int> extra;
            candidates.push_back(
                FindNewSectionEntity(source, newMap.second, newMap.first, used, extra));
            candidates.insert(candidates.end(), extra.begin(), extra.end());
        }
        // A vertex on edges from faces 11 and 12 whose new section edges are 50 and 52 goes to
        // FindCommonVertex(50, 52). With fewer than two distinct non-zero candidates the target
        // stays 0 and the references are destroyed.
        int target = 0;
        for (size_t i = 0; i < candidates.size() && target == 0; ++i)
            for (size_t j = 0; j < candidates.size() && target == 0; ++j)
                if (candidates[i] != 0 && candidates[j] != 0 && candidates[i] != candidates[j])
                    target = FindCommonVertex(candidates[i], candidates[j]);
        for (Reference* reference : references) {
            if (target == 0)
                reference->Destroy();
            else
                reference->ReplaceEntityTag(target);
        }
    }
}

// ---- Plane tests ---------------------------------------------------------------------------

bool Section::ReadPlaneAndGeometry(int entity, const Xform& placement, Vec& planePoint,
                                   Dir& planeNormal, Vec& location, Dir& axis) const
{
    // Fills the outputs only when the section has a plane. The entity's location and direction are
    // placed by the given placement; the plane is read as it stands.
    if (!m_plane)
        return false;
    const int plane = m_plane->GetEntityTag();
    planePoint = ToVec(GetPlaneLocation(plane));
    planeNormal = GetPlaneNormal(plane);
    Position at;
    Position direction;
    GetStandardGeometry(entity, nullptr, nullptr, &at, &direction, nullptr, nullptr, nullptr);
    location = ToVec(at);
    placement.TransformPoint(location);
    Vec turned = ToVec(direction);
    // The translation is zeroed so that the direction is only turned, never shifted.
    Xform rotation = placement;
    rotation.translation = Vec();
    rotation.TransformPoint(turned);
    axis = Dir(turned.x, turned.y, turned.z, true);
    return true;
}

// The entity's axis serves as the normal of its spine plane through its centre, and that plane is
// compared with the section plane.
bool Section::IsTorusSpinePlaneCoincidentToSectionPlane(int entity, const Xform& placement) const
{
    Vec planePoint, location;
    Dir planeNormal, axis;
    return ReadPlaneAndGeometry(entity, placement, planePoint, planeNormal, location, axis) &&
           ArePlanesCoincident(location, axis, planePoint, planeNormal);
}

bool Section::IsCentreOnSectionPlane(int entity, const Xform& placement) const
{
    Vec planePoint, location;
    Dir planeNormal, axis;
    return ReadPlaneAndGeometry(entity, placement, planePoint, planeNormal, location, axis) &&
           IsPointOnPlane(location, planePoint, planeNormal);
}

// The axis lies in the section plane when it is perpendicular to the plane's normal and passes
// through a point on the plane.
bool Section::IsTheAxisOnSectionPlane(int entity, const Xform& placement) const
{
    Vec planePoint, location;
    Dir planeNormal, axis;
    return ReadPlaneAndGeometry(entity, placement, planePoint, planeNormal, location, axis) &&
           ArePerpendicular(axis, planeNormal) && IsPointOnPlane(location, planePoint, planeNormal);
}

// True when the axis is parallel to the plane's normal, so the axis crosses the section plane at a
// right angle.
bool Section::IsTheAxisParallelToSectionPlane(int entity, const Xform& placement) const
{
    Vec planePoint, location;
    Dir planeNormal, axis;
    return ReadPlaneAndGeometry(entity, placement, planePoint, planeNormal, location, axis) &&
           axis.IsParallel(planeNormal);
}

bool Section::IsASectionPlane(const std::pair<int, Instance*>& key) const
{
    // Only the entity tag is compared; the key's instance is not looked at.
    return m_plane && m_plane->GetEntityTag() == key.first;
}

// ---- Validity, comparison ------------------------------------------------------------------

bool Section::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                            std::vector<InvalidityType>& codes)
{
    // Each fault pushes this section again, so one section can be listed several times. The result
    // is true only when badObjects is empty, including anything the caller put in before.
    Interaction* interaction = GetInteraction();
    auto report = [&](InvalidityType code) {
        badObjects.push_back(this);
        codes.push_back(code);
    };
    // A pointer must be known to the interaction and really be an Instance. A mapping emptied by
    // ClearMapping fails here, because its section instance is null.
    auto isKnownInstance = [interaction](Instance* instance) {
        return instance && interaction && interaction->IsKnownObject(instance) &&
               dynamic_cast<Instance*>(static_cast<TaggedEntity*>(instance));
    };
    if (GetType() != ObjectTypeSection)
        report(InvalidityTypeBadObject);
    for (const auto& mapping : m_mappings) {
        if (!isKnownInstance(mapping.first))
            report(InvalidityTypeBadPointer);
        if (!isKnownInstance(mapping.second.first))
            report(InvalidityTypeBadPointer);
    }
    TaggedEntity* plane = m_plane ? UpcastEntity(m_plane) : nullptr;
    if (!plane || !interaction || !interaction->IsKnownObject(plane) ||
        !DowncastEntity<Reference>(plane))
        report(InvalidityTypeBadPointer);
    return badObjects.empty();
}

bool Section::Compare(TaggedEntity* other)
{
    // Two sections match when their plane references match, their cut instances match by id one to
    // one, and each pair of mappings matches.
    Section* section = dynamic_cast<Section*>(other);
    if (!TaggedEntity::Compare(other) || !section)
        return false;
    if (!m_plane || !section->m_plane ||
        !UpcastEntity(m_plane)->Compare(UpcastEntity(section->m_plane)))
        return false;
    std::set<Instance*, TaggedEntityPtrLessThan> mineSet, theirsSet;
    GetCutInstances(mineSet);
    section->GetCutInstances(theirsSet);
    // Both sides are re-sorted by entity id so that the cuts line up pairwise whatever order the
    // sets keep.
    std::vector<Instance*> mine(mineSet.begin(), mineSet.end());
    std::vector<Instance*> theirs(theirsSet.begin(), theirsSet.end());
    std::sort(mine.begin(), mine.end(), TaggedEntityIdLessThan());
    std::sort(theirs.begin(), theirs.end(), TaggedEntityIdLessThan());
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i] || !theirs[i] || mine[i]->GetEntityId() != theirs[i]->GetEntityId())
            return false;
        const SectionMappingEntry& a = m_mappings.at(mine[i]);
        const SectionMappingEntry& b = section->m_mappings.at(theirs[i]);
        if (!a.first || !b.first || !a.first->Compare(b.first))
            return false;
        if (a.second.first.size() != b.second.first.size() ||
            a.second.second.size() != b.second.second.size() ||
            a.second.first.size() != a.second.second.size() ||
            b.second.first.size() != b.second.second.size())
            return false;
        // Identifiers, not tags, are compared so that equal geometry in two bodies can match;
        // sorting the pairs makes the order of entries irrelevant, but duplicates still count.
        auto identifiers = [](const SectionEntityMap& map) {
            std::vector<std::pair<int, int>> pairs;
            for (size_t k = 0; k < map.first.size(); ++k)
                pairs.emplace_back(GetEntityIdentifier(map.first[k]),
                                   GetEntityIdentifier(map.second[k]));
            std::sort(pairs.begin(), pairs.end());
            return pairs;
        };
        if (identifiers(a.second) != identifiers(b.second))
            return false;
    }
    return true;
}

// ---- File form -----------------------------------------------------------------------------

bool Section::DoIO(XMLIO& xmlio)
{
    // One routine both writes and reads: id, mappingCount and planeReference, then one Mapping
    // element per entry holding cutInstance, sectionInstance, entryCount and its MapEntry
    // elements.
    if (!xmlio.BeginElement(s_className))
        return false;
    Interaction* interaction = GetInteraction();
    const bool reading = xmlio.IsReading();
    int mappingCount = static_cast<int>(m_mappings.size());
    // When reading, this value is overwritten by the file's.
    int planeId = m_plane ? UpcastEntity(m_plane)->GetEntityId() : 0;
    bool done = DoIOID(xmlio) && xmlio.DoIO("mappingCount", mappingCount) &&
                xmlio.DoIOIDReference("planeReference", planeId);
    // A section is made on a plane: a file without one (id 0) is refused.
    if (done && reading && planeId == 0) {
        xmlio.AddError(GetEntityId(), XMLErrorCodeBadObjectId);
        done = false;
    }
    // The plane id must resolve to a Reference in the interaction; the section then registers as
    // its dependent as the constructor does.
    if (done && reading) {
        TaggedEntity* found = interaction ? interaction->FindTaggedEntityById(planeId) : nullptr;
        m_plane = found ? DowncastEntity<Reference>(found) : nullptr;
        done = m_plane != nullptr;
        if (m_plane)
            m_plane->AddDependent(this);
    }
    // The declared count may not exceed the Mapping elements actually present, so reading never
    // looks for elements that are not there.
    done = done && (!reading ||
                    (mappingCount >= 0 && mappingCount <= xmlio.GetChildElementCount("Mapping")));

    // When writing, this is a copy of the mappings; when reading, it is replaced by mappingCount
    // empty entries to be filled in.
    std::vector<std::pair<Instance*, SectionMappingEntry>> mappings(m_mappings.begin(),
                                                                    m_mappings.end());
    if (reading)
        mappings.assign(done ? mappingCount : 0, {});
    for (auto& mapping : mappings) {
        if (!done)
            break;
        done = xmlio.BeginElement("Mapping");
        Instance*& cut = mapping.first;
        Instance*& sectionInstance = mapping.second.first;
        SectionEntityMap& map = mapping.second.second;
        int entryCount = static_cast<int>(map.first.size());
        done =
            done && DoIOInstancePtr(xmlio, "cutInstance", cut, interaction) && cut &&
            DoIOInstancePtr(xmlio, "sectionInstance", sectionInstance, interaction) &&
            sectionInstance && xmlio.DoIO("entryCount", entryCount) &&
            (!reading || (entryCount >= 0 && entryCount <= xmlio.GetChildElementCount("MapEntry")));
        for (int k = 0; done && k < entryCount; ++k) {
            done = xmlio.BeginElement("MapEntry");
            // Entities are written as identifiers within their bodies and resolved back to tags on
            // reading.
            int source = reading ? 0 : GetEntityIdentifier(map.first[k]);
            int sectionEntity = reading ? 0 : GetEntityIdentifier(map.second[k]);
            done = done && xmlio.DoIO("sourceEntity", source) &&
                   xmlio.DoIO("sectionEntity", sectionEntity);
            if (done && reading) {
                int face = 0;
                int found = 0;
                // The source is found as a face of the cut body and the section entity as an edge
                // of the section body, or failing that as a vertex.
                done = FindPartEntity(cut->GetBodyTag(), KernelClassFace, source, &face) &&
                       FindPartEntity(sectionInstance->GetBodyTag(), KernelClassEdge, sectionEntity,
                                      &found);
                // Section vertices are listed like edges; one that no edge carries is a vertex.
                if (done && found == 0)
                    done = FindPartEntity(sectionInstance->GetBodyTag(), KernelClassVertex,
                                          sectionEntity, &found);
                map.first.push_back(face);
                map.second.push_back(found);
            }
            // Each element is closed even after a failure, so the open and close calls stay
            // balanced.
            xmlio.EndElement(true);
        }
        xmlio.EndElement(true);
    }
    // Mappings are stored only after the whole read has succeeded; a cut listed twice keeps its
    // last entry, because AddSectionGeometry replaces by cut.
    if (done && reading)
        for (auto& mapping : mappings)
            AddSectionGeometry(mapping.first, mapping.second.first,
                               Array<int>(static_cast<int>(mapping.second.second.first.size()),
                                          mapping.second.second.first.data()),
                               Array<int>(static_cast<int>(mapping.second.second.second.size()),
                                          mapping.second.second.second.data()));
    xmlio.EndElement(true);
    return done;
}

}  // namespace QEL
