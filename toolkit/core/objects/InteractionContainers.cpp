// The interaction's typed containers, the references multimap and the selection.
#include "core/objects/Interaction.h"

#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/ReferenceQueries.h"

#include <algorithm>
#include <iterator>

namespace QEL {

// Orders keys by entity tag first and only then by instance, through TaggedEntityPtrLessThan, so
// all keys of one entity sit together: (5, any instance) sorts before (7, any instance), and two
// keys with tag 5 fall back to the instance order.
bool ReferenceMapKeyLessThan::operator()(const ReferenceMapKey& a, const ReferenceMapKey& b) const
{
    if (a.first != b.first)
        return a.first < b.first;
    return TaggedEntityPtrLessThan()(a.second, b.second);
}

// ObjectModified is called before the push, so the change is recorded while the container still
// holds its old contents. The result is always true, and nothing guards against appending an
// object that is already present.
template <typename T>
bool Interaction::AppendRecorded(std::vector<T*>& container, T* object)
{
    ObjectModified(this);
    container.push_back(object);
    return true;
}

template <typename T>
bool Interaction::EraseRecorded(std::vector<T*>& container, T* object)
{
    // Sought from the back: objects are most often destroyed newest first (a find's relations,
    // an operation's records), and then each leaves from the end, with nothing to move.
    auto found = std::find(container.rbegin(), container.rend(), object);
    // An object that is not found returns false without calling ObjectModified, so erasing an
    // unknown object records no change.
    if (found == container.rend())
        return false;
    ObjectModified(this);
    // base() of a reverse iterator points one element past the one it refers to, so
    // std::next(found).base() is the forward iterator to the found object itself.
    container.erase(std::next(found).base());
    return true;
}

// Sorts the entity into the first type whose cast succeeds, so the order of the tests decides its
// container. A null entity is ignored, and so is an entity that matches none of the casts.
void Interaction::AddEntity(TaggedEntity* entity)
{
    if (!entity)
        return;
    if (Instance* instance = DowncastEntity<Instance>(entity, ObjectTypeInstance))
        AppendRecorded(m_instances, instance);
    else if (Relation* relation = DowncastEntity<Relation>(entity, ObjectTypeRelation))
        AppendRecorded(m_relations, relation);
    else if (Feature* feature = DowncastEntity<Feature>(entity))
        AppendRecorded(m_features, feature);
    else if (Reference* reference = DowncastEntity<Reference>(entity, ObjectTypeReference)) {
        // References are kept in no vector but in the multimap keyed by entity tag and instance.
        // AddReferenceToEntityMap calls ObjectModified again only if the reference is new.
        ObjectModified(this);
        AddReferenceToEntityMap(GetReferenceEntityTag(reference), GetReferenceInstance(reference),
                                reference);
    } else if (FacePattern* pattern = DowncastEntity<FacePattern>(entity))
        AppendRecorded(m_facePatterns, pattern);
    else if (Section* section = DowncastEntity<Section>(entity))
        AppendRecorded(m_sections, section);
    else if (VirtualVertex* vertex = DowncastEntity<VirtualVertex>(entity))
        AppendRecorded(m_virtualVertices, vertex);
    else if (Rule* rule = DowncastEntity<Rule>(entity))
        AppendRecorded(m_rules, rule);
    else if (FoundData* data = DowncastEntity<FoundData>(entity))
        AppendRecorded(m_foundData, data);
}

// Tests the types in the same order as AddEntity, so an entity leaves the container it was put
// into. Relations, references and virtual vertices are also removed from the relation finder, when
// there is one.
void Interaction::RemoveEntity(TaggedEntity* entity)
{
    if (!entity)
        return;
    if (Instance* instance = DowncastEntity<Instance>(entity, ObjectTypeInstance))
        EraseRecorded(m_instances, instance);
    else if (Relation* relation = DowncastEntity<Relation>(entity, ObjectTypeRelation)) {
        EraseRecorded(m_relations, relation);
        if (m_relationFinder)
            m_relationFinder->RemoveRelation(relation);
    } else if (Feature* feature = DowncastEntity<Feature>(entity))
        EraseRecorded(m_features, feature);
    else if (Reference* reference = DowncastEntity<Reference>(entity, ObjectTypeReference)) {
        ObjectModified(this);
        // Dropping a removed reference from the selection keeps m_selectedReferences from holding
        // a reference the map no longer has.
        RemoveSelectedReference(reference);
        RemoveReferenceFromEntityMap(GetReferenceEntityTag(reference),
                                     GetReferenceInstance(reference), reference);
        if (m_relationFinder)
            m_relationFinder->RemoveReference(reference);
    } else if (FacePattern* pattern = DowncastEntity<FacePattern>(entity))
        EraseRecorded(m_facePatterns, pattern);
    else if (Section* section = DowncastEntity<Section>(entity))
        EraseRecorded(m_sections, section);
    else if (VirtualVertex* vertex = DowncastEntity<VirtualVertex>(entity)) {
        EraseRecorded(m_virtualVertices, vertex);
        if (m_relationFinder)
            m_relationFinder->RemoveVirtualVertex(vertex);
    } else if (Rule* rule = DowncastEntity<Rule>(entity))
        EraseRecorded(m_rules, rule);
    else if (FoundData* data = DowncastEntity<FoundData>(entity))
        EraseRecorded(m_foundData, data);
}

Feature* Interaction::GetFeature(int index) const
{
    // A negative index or one at or past the count gives nullptr rather than reading outside the
    // vector.
    if (index < 0 || index >= GetFeatureCount())
        return nullptr;
    return m_features[index];
}

Instance* Interaction::GetInstance(int index) const
{
    if (index < 0 || index >= GetInstanceCount())
        return nullptr;
    return m_instances[index];
}

Relation* Interaction::GetRelation(int index) const
{
    if (index < 0 || index >= GetRelationCount())
        return nullptr;
    return m_relations[index];
}

void Interaction::AddReferenceToEntityMap(int entity, Instance* instance, Reference* reference)
{
    const ReferenceMapKey key(entity, instance);
    auto range = m_references.equal_range(key);
    // The same reference under the same key is added once only: a repeat returns here, before any
    // change is recorded.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == reference)
            return;
    ObjectModified(this);
    // m_referenceMapDerived is reset on every change to the multimap, both here and in
    // RemoveReferenceFromEntityMap.
    m_referenceMapDerived.reset();
    m_references.insert(std::make_pair(key, reference));
}

void Interaction::RemoveReferenceFromEntityMap(int entity, Instance* instance, Reference* reference)
{
    auto range = m_references.equal_range(ReferenceMapKey(entity, instance));
    // Only the first entry holding this reference is erased. If the reference is not under this
    // key, nothing is changed or recorded.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == reference) {
            ObjectModified(this);
            m_referenceMapDerived.reset();
            m_references.erase(it);
            return;
        }
}

void Interaction::FindReferencesOnEntity(int entity, Instance* instance,
                                         std::vector<Reference*>& found) const
{
    auto range = m_references.equal_range(ReferenceMapKey(entity, instance));
    // Appends to found without clearing it, so the results of several calls accumulate in one
    // vector.
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
}

bool Interaction::AddSelectedReference(Reference* reference)
{
    // The rule comes first, also for a reference selected already.
    if (!reference || !IsSelectableReferenceCombination(m_selectedReferences, reference))
        return false;
    // A reference that is already selected returns true but is not appended again and records no
    // change.
    if (IsSelectedReference(reference))
        return true;
    return AppendRecorded(m_selectedReferences, reference);
}

void Interaction::RemoveSelectedReference(Reference* reference)
{
    EraseRecorded(m_selectedReferences, reference);
}

bool Interaction::IsSelectedReference(Reference* reference) const
{
    return std::find(m_selectedReferences.begin(), m_selectedReferences.end(), reference) !=
           m_selectedReferences.end();
}

bool Interaction::IsEntitySelected(int entity) const
{
    // A linear scan over the selection that skips null entries, and is true as soon as any
    // selected reference lies on the entity.
    for (Reference* reference : m_selectedReferences)
        if (reference && GetReferenceEntityTag(reference) == entity)
            return true;
    return false;
}

void Interaction::ClearSelections()
{
    // Records a change even when the selection is already empty.
    ObjectModified(this);
    m_selectedReferences.clear();
}

}  // namespace QEL
