/*
 * Keeps each reference tied to its kernel entity. Create reuses the interaction's reference for
 * (entity, instance) or makes one. It files the reference with the interaction and its instance
 * and then writes the kernel group and pointer attribute. ReplaceEntityTag moves that group data
 * and the interaction's entity map to a new entity, and Destroy tears them down after telling
 * dependents. Compare and CheckValidity judge a reference against another, or against its own
 * kernel data. The dependent list is untyped, and the typed getters filter it by object kind
 * before casting.
 */
#include "model/references/Reference.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/ReferenceAttribute.h"
#include "core/objects/TagManager.h"
#include "model/features/Feature.h"
#include "model/patterns/FacePattern.h"
#include "model/patterns/Section.h"
#include "model/references/VirtualVertex.h"
#include "model/relations/Relation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace QEL {

namespace {

// Two entities match when their standard geometry class codes are equal and both location and axis
// agree within 1e-8 in every coordinate; x values 1.0 and 1.0 + 1e-9 match, 1.0 and 1.0 + 1e-7 do
// not.
bool HaveSameStandardForm(int entity, int other)
{
    const double tolerance = 1e-8;
    Position location, otherLocation, axis, otherAxis;
    const int classCode =
        GetStandardGeometry(entity, nullptr, nullptr, &location, &axis, nullptr, nullptr, nullptr);
    const int otherClass = GetStandardGeometry(other, nullptr, nullptr, &otherLocation, &otherAxis,
                                               nullptr, nullptr, nullptr);
    auto near = [tolerance](const Position& a, const Position& b) {
        return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
               std::fabs(a.z - b.z) < tolerance;
    };
    return classCode == otherClass && near(location, otherLocation) && near(axis, otherAxis);
}

// The group class the toolkit asks for; the kernel keeps it as given.
constexpr int s_referenceGroupClass = 1000;

// A group of the body's part holding the entity alone; 0 when the kernel made none.
int CreateGroupOf(int entity)
{
    // The group is made in the part of the entity's owning body, so the reference's kernel data
    // lives with that body.
    return CreateGroupFromEntity(GetOwningBody(entity), s_referenceGroupClass, entity);
}

// An empty reference attribute on the group; 0 when none was made.
int CreateAttributeOn(int group, int definition) { return CreateEmptyAttribute(group, definition); }

// Stores this reference's address as the one pointer of the attribute's pointer field;
// GetReferenceFromAttribute and ReadAttributePointer read it back.
void WritePointer(int attribute, Reference* reference)
{
    void* pointer = reference;
    SetNamedPointers(attribute, s_referencePointerFieldName, 1, &pointer);
}

// The attribute's pointers; false when the kernel cannot answer.
bool ReadPointers(int attribute, std::vector<void*>& pointers)
{
    return AskNamedPointers(attribute, s_referencePointerFieldName, &pointers);
}

// A zero or dead attribute tag is skipped, so a reference that never got kernel data, or lost it
// already, makes no kernel call; otherwise the attribute's owning group is deleted.
void DeleteOwnerGroup(int attribute)
{
    if (attribute == 0 || !IsEntity(attribute))
        return;
    const int group = GetAttributeOwner(attribute);
    if (group != 0)
        DeleteEntity(group);
}

}  // namespace

// Creation is recorded only with an interaction; NewSnapshot passes none, so snapshots record
// nothing.
Reference::Reference(Interaction* interaction, int entity, Instance* instance,
                     ReferenceBehaviour behaviour)
    : SavedObject(interaction), m_entity(entity), m_instance(instance), m_behaviour(behaviour)
{
    SetType(ObjectTypeReference);
    if (interaction)
        RecordCreated();
}

Reference::~Reference() = default;

QEL_INSTALL_ENTITY_CASTS(Reference)

const char* Reference::GetReferenceAttDefName() { return s_referenceAttDefName; }

const char* Reference::GetReferencePointerFieldName() { return s_referencePointerFieldName; }

// Checks run in order: the instance must belong to this interaction and to the entity's body, and
// the entity must be alive.
Reference* Reference::Create(Interaction* interaction, int entity, Instance* instance)
{
    if (!interaction)
        return nullptr;
    const int body = GetOwningBody(entity);
    if (instance && (instance->GetInteraction() != interaction || instance->GetBodyTag() != body))
        return nullptr;
    if (!IsEntity(entity))
        return nullptr;
    std::vector<Reference*> existing;
    // An entity on no body is free geometry: it may not be seen through an instance and gets no
    // group or attribute, which is what CheckValidity expects of it.
    if (body == 0) {
        if (instance)
            return nullptr;
        interaction->FindReferencesOnEntity(entity, nullptr, existing);
        if (!existing.empty())
            return existing.front();
        Reference* reference = new Reference(interaction, entity, nullptr);
        reference->AddToInteraction();
        return reference;
    }
    // The body is recorded as seen before the lookup; an existing reference on (entity, instance)
    // is returned as is.
    interaction->AddSeenBody(body);
    interaction->FindReferencesOnEntity(entity, instance, existing);
    if (!existing.empty())
        return existing.front();
    // Behaviour is one per entity, so a new reference takes the behaviour of an existing reference
    // of the same entity, and modelling only when there is none.
    ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
    FindBehaviourForEntity(interaction, entity, behaviour);
    Reference* reference = new Reference(interaction, entity, instance, behaviour);
    reference->AddToInteraction();
    if (instance)
        instance->AddReference(reference);
    // Kernel data is written last, after the reference is filed with the interaction and its
    // instance.
    reference->WriteBrennikData();
    return reference;
}

// Skips every check and the lookup, so a second reference on the same (entity, instance) can be
// made, which CheckValidity reports as a duplicate.
Reference* Reference::TestCreate(Interaction* interaction, int entity, Instance* instance)
{
    if (interaction)
        interaction->AddSeenBody(GetOwningBody(entity));
    Reference* reference = new Reference(interaction, entity, instance);
    reference->AddToInteraction();
    if (instance)
        instance->AddReference(reference);
    reference->WriteBrennikData();
    return reference;
}

// The reference is never added to the interaction. Kinds 2 and 3 point it away from its group's
// member, 5 adds a null dependent, 7 nulls the attribute pointer, 8 empties the group and 9 adds a
// second member. Kind 4 and unknown kinds change nothing.
Reference* Reference::TestCreateInvalid(int kind, Interaction* interaction, int entity, int other,
                                        Instance* instance)
{
    Reference* reference = new Reference(interaction, entity, instance);
    reference->WriteBrennikData();
    switch (kind) {
        case 1:
            reference->SetType(ObjectTypeUnknown);
            break;
        case 2:
        case 3:
            reference->m_entity = other;
            break;
        case 5:
            reference->m_dependents.push_back(nullptr);
            break;
        case 6:
            reference->m_dependents.push_back(reinterpret_cast<Object*>(interaction));
            break;
        case 7: {
            void* none = nullptr;
            SetNamedPointers(reference->m_attribute, s_referencePointerFieldName, 1, &none);
            break;
        }
        case 8:
            EmptyGroup(reference->GetGroup());
            break;
        case 9:
            AddGroupEntity(reference->GetGroup(), other);
            break;
        case 10:
            if (interaction)
                reference->SetEntityId(interaction->GetEntityIdCounter() + 1);
            break;
        default:
            break;
    }
    return reference;
}

// Kinds 1 to 9 delete the group; dependents and the instance are not told, and the base Destroy is
// called directly.
void Reference::TestDestroyInvalid(int kind)
{
    if (kind >= 1 && kind <= 9) {
        DeleteOwnerGroup(m_attribute);
        RecordModified();
        m_attribute = 0;
    }
    TaggedEntity::Destroy();
}

// RecordModified comes before the attribute changes, so the recorded state holds the old tag.
// Without an interaction the attribute stays 0.
void Reference::WriteBrennikData()
{
    RecordModified();
    const int group = CreateGroupOf(m_entity);
    Interaction* interaction = GetInteraction();
    m_attribute = interaction ? CreateAttributeOn(group, interaction->GetReferenceAttDefTag()) : 0;
    if (m_attribute != 0)
        WritePointer(m_attribute, this);
}

// The group is never stored; it is read each time as the owner of the attribute.
int Reference::GetGroup() const { return m_attribute != 0 ? GetAttributeOwner(m_attribute) : 0; }

bool Reference::GetIsDangling() const { return !IsEntity(m_entity); }

// The old entity is kept for the entity-map update at the end.
void Reference::ReplaceEntityTag(int newEntity)
{
    RecordModified();
    const int oldEntity = m_entity;
    m_entity = newEntity;
    // Within one body the group and attribute stay, and only the member changes. The old entity is
    // removed only while alive, and a zero new entity is not merged.
    if (GetOwningBody(oldEntity) == GetOwningBody(newEntity)) {
        const int group = GetGroup();
        if (group != 0) {
            if (IsEntity(oldEntity))
                RemoveGroupEntity(group, oldEntity);
            if (newEntity != 0)
                MergeGroupEntity(group, newEntity);
        }
    } else {
        // Across bodies the pointer is copied out of the old attribute before its group is
        // deleted, because MoveAttributePointer reads the old attribute.
        const int oldAttribute = m_attribute;
        Interaction* interaction = GetInteraction();
        m_attribute = interaction ? CreateAttributeOn(CreateGroupOf(newEntity),
                                                      interaction->GetReferenceAttDefTag())
                                  : 0;
        // A reference on free geometry had no attribute to copy from: the pointer is this one.
        if (m_attribute != 0 && !MoveAttributePointer(oldAttribute, m_attribute))
            WritePointer(m_attribute, this);
        DeleteOwnerGroup(oldAttribute);
    }
    // The map is rekeyed from the old entity to the new one under the same instance, so
    // FindReferencesOnEntity finds the reference by its new entity.
    if (Interaction* interaction = GetInteraction()) {
        interaction->RemoveReferenceFromEntityMap(oldEntity, m_instance, this);
        interaction->AddReferenceToEntityMap(newEntity, m_instance, this);
    }
}

// An attribute of another definition yields null. Unlike ReadAttributePointer, the first pointer
// is taken even when there are several.
Reference* Reference::GetReferenceFromAttribute(Interaction* interaction, int attribute)
{
    if (!interaction || GetAttributeDefinition(attribute) != interaction->GetReferenceAttDefTag())
        return nullptr;
    std::vector<void*> pointers;
    if (!ReadPointers(attribute, pointers) || pointers.empty())
        return nullptr;
    return static_cast<Reference*>(pointers.front());
}

Reference* Reference::ReadAttributePointer() const
{
    std::vector<void*> pointers;
    if (!ReadPointers(m_attribute, pointers) || pointers.size() != 1)
        return nullptr;
    return static_cast<Reference*>(pointers.front());
}

// Only the pointer is copied; the first attribute keeps its own.
bool Reference::MoveAttributePointer(int fromAttribute, int toAttribute)
{
    std::vector<void*> pointers;
    if (!ReadPointers(fromAttribute, pointers) || pointers.size() != 1)
        return false;
    return SetNamedPointers(toAttribute, s_referencePointerFieldName, 1, pointers.data());
}

// Loops over a copy, so a dependent whose RemoveReference changes this list does not disturb the
// loop. Dependents go first, then the instance, then the kernel group, and the attribute is
// cleared before leaving the interaction.
void Reference::Destroy()
{
    const std::vector<Object*> dependents = m_dependents;
    for (Object* dependent : dependents)
        if (dependent)
            dependent->RemoveReference(this);
    if (m_instance)
        m_instance->RemoveReference(this);
    DeleteOwnerGroup(m_attribute);
    RecordModified();
    m_attribute = 0;
    TaggedEntity::Destroy();
}

// Each test can only reject, until a match on free geometry, the identifier, the standard form or
// the features accepts.
bool Reference::Compare(TaggedEntity* other)
{
    if (!TaggedEntity::Compare(other))
        return false;
    Reference* reference = dynamic_cast<Reference*>(other);
    if (!reference || m_behaviour != reference->m_behaviour)
        return false;
    // An instanced reference never matches an uninstanced one, and two instanced ones must also
    // have matching instances.
    if ((m_instance == nullptr) != (reference->m_instance == nullptr))
        return false;
    if (m_instance && !m_instance->Compare(reference->m_instance))
        return false;
    if (GetEntityClass(m_entity) != GetEntityClass(reference->m_entity))
        return false;
    // Free geometry carries no kernel identifier; the interaction comparison pairs it by its
    // standard form instead.
    if (GetOwningBody(m_entity) == 0 && GetOwningBody(reference->m_entity) == 0 &&
        IsPointLineOrPlane(m_entity))
        return true;
    // Failing to read either identifier rejects the match instead of going on to the feature test.
    int identifier = 0;
    int otherIdentifier = 0;
    if (!AskEntityIdentifier(m_entity, &identifier) ||
        !AskEntityIdentifier(reference->m_entity, &otherIdentifier))
        return false;
    if (identifier == otherIdentifier)
        return true;
    // A point, line or plane a call added to a part (a virtual vertex's point) gets the kernel's
    // next identifier, which another run of the same calls need not give it: such geometry is
    // the same when it lies in the same place.
    if (IsPointLineOrPlane(m_entity) && IsPointLineOrPlane(reference->m_entity))
        return HaveSameStandardForm(m_entity, reference->m_entity);
    // Identifiers differ between bodies rebuilt by the add-on; its features still name the
    // entity's role.
    std::vector<int> features;
    // The feature lists must be non-empty, equal in length and pairwise equal in feature
    // identifier, in order; two entities with no add-on features do not match.
    std::vector<int> otherFeatures;
    GetTopologyFeatures(m_entity, &features);
    GetTopologyFeatures(reference->m_entity, &otherFeatures);
    if (features.empty() || features.size() != otherFeatures.size())
        return false;
    for (size_t i = 0; i < features.size(); ++i)
        if (GetFeatureIdentifier(features[i]) != GetFeatureIdentifier(otherFeatures[i]))
            return false;
    return true;
}

// Each failure appends a pair, and a bad pointer is reported once for each bad dependent. The
// result is false when badObjects already held entries from the caller or from
// Object::CheckValidity.
bool Reference::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                              std::vector<InvalidityType>& codes)
{
    auto report = [&](InvalidityType code) {
        badObjects.push_back(this);
        codes.push_back(code);
    };
    Object::CheckValidity(badObjects, codes);
    if (GetType() != ObjectTypeReference)
        report(InvalidityTypeBadObject);
    if (!IsEntity(m_entity) || (!IsFaceEdgeOrVertex(m_entity) && !IsPointLineOrPlane(m_entity)))
        report(InvalidityTypeBadBrennikEntity);
    Interaction* interaction = GetInteraction();
    // The instance must be known to the interaction and truly an Instance.
    if (m_instance && (!interaction || !interaction->IsKnownObject(m_instance) ||
                       !dynamic_cast<Instance*>(static_cast<TaggedEntity*>(m_instance))))
        report(InvalidityTypeBadPointer);
    for (Object* dependent : m_dependents)
        if (!dependent || !interaction || !interaction->IsKnownObject(dependent) ||
            !dynamic_cast<Object*>(static_cast<Entity*>(dependent)))
            report(InvalidityTypeBadPointer);
    // More than one reference on the same (entity, instance) is a duplicate.
    if (interaction) {
        std::vector<Reference*> same;
        interaction->FindReferencesOnEntity(m_entity, m_instance, same);
        if (same.size() > 1)
            report(InvalidityTypeDuplicateObject);
    }
    // Free geometry without an instance was made with no kernel data, so an attribute on it counts
    // as bad.
    const bool bodyless =
        !m_instance && IsPointLineOrPlane(m_entity) && GetOwningBody(m_entity) == 0;
    if (!CheckAttribute(bodyless))
        report(InvalidityTypeBadAttribute);
    if (!CheckGroup(bodyless))
        report(InvalidityTypeBadGroup);
    return badObjects.empty();
}

// The attribute must be a kernel attribute of the interaction's definition whose one pointer is
// this reference.
bool Reference::CheckAttribute(bool bodyless) const
{
    if (bodyless)
        return m_attribute == 0;
    Interaction* interaction = const_cast<Reference*>(this)->GetInteraction();
    return IsEntityOfClass(m_attribute, KernelClassAttribute) && interaction &&
           GetAttributeDefinition(m_attribute) == interaction->GetReferenceAttDefTag() &&
           ReadAttributePointer() == this;
}

// The group must hold the entity alone, no other reference's group may hold it, and the group must
// carry exactly one reference attribute.
bool Reference::CheckGroup(bool bodyless)
{
    if (bodyless)
        return m_attribute == 0;
    const int group = GetGroup();
    if (group == 0)
        return false;
    std::vector<int> members;
    GetGroupEntities(group, &members);
    if (members.size() != 1 || members.front() != m_entity)
        return false;
    std::set<int> entities;
    std::vector<int> groups;
    GatherEntityGroups(group, m_entity, entities, groups);
    if (groups.size() != 1)
        return false;
    Interaction* interaction = GetInteraction();
    std::vector<int> attributes;
    GetEntityAttributes(group, interaction ? interaction->GetReferenceAttDefTag() : 0, &attributes);
    return attributes.size() == 1;
}

// Only the attribute tag is copied, and no kernel data is touched.
void Reference::CopyState(const Reference& from)
{
    m_entity = from.m_entity;
    m_attribute = from.m_attribute;
    m_instance = from.m_instance;
    m_dependents = from.m_dependents;
    m_behaviour = from.m_behaviour;
}

// Repeats are kept, so adding the same object twice needs two removals.
void Reference::AddDependent(Object* object)
{
    RecordModified();
    m_dependents.push_back(object);
}

// Going by the code, the occurrence removed is the last one: with A, B, A, removing A leaves A, B.
void Reference::RemoveDependent(Object* object)
{
    // Sought from the back: dependents most often go newest first, each then from the end.
    auto found = std::find(m_dependents.rbegin(), m_dependents.rend(), object);
    if (found == m_dependents.rend())
        return;
    RecordModified();
    // std::next(found).base() is the forward iterator of the element the reverse iterator found.
    m_dependents.erase(std::next(found).base());
}

// Appends to out without clearing it.
void Reference::GetDependents(std::vector<Object*>& out) const
{
    out.insert(out.end(), m_dependents.begin(), m_dependents.end());
}

namespace {

// The object kinds each class of dependent is made with. The walks ask a reference's dependents
// for one class after another, and a cast that fails costs as much as one that succeeds, so a
// dependent made as another of these classes is passed over by its kind alone; one of any other
// kind (none set) is cast as it always was.
template <typename T>
bool IsKindOf(ObjectType kind)
{
    // Resolved at compile time; asking for a class without kinds here fails to compile through the
    // static_assert.
    if constexpr (std::is_same_v<T, Relation>)
        return kind == ObjectTypeRelation;
    else if constexpr (std::is_same_v<T, Feature>)
        return kind == ObjectTypeFeature;
    else if constexpr (std::is_same_v<T, FacePattern>)
        return kind == ObjectTypeUserDefinedFacePattern ||
               kind == ObjectTypeRectangularFacePattern || kind == ObjectTypeCircularFacePattern;
    else if constexpr (std::is_same_v<T, VirtualVertex>)
        return kind == ObjectTypeVirtualVertex;
    else {
        static_assert(std::is_same_v<T, Section>, "a class of dependent without its kinds");
        return kind == ObjectTypeSection;
    }
}

// With T Relation, a dependent of kind ObjectTypeFeature is skipped without a cast, while a
// dependent of a kind none of the five classes use is still cast.
template <typename T>
bool MayBeOf(ObjectType kind)
{
    const bool dependentKind = IsKindOf<Relation>(kind) || IsKindOf<Feature>(kind) ||
                               IsKindOf<FacePattern>(kind) || IsKindOf<VirtualVertex>(kind) ||
                               IsKindOf<Section>(kind);
    return !dependentKind || IsKindOf<T>(kind);
}

// The dependents of one class, in list order.
template <typename T>
void CollectDependents(const std::vector<Object*>& dependents, std::vector<T*>& out)
{
    // Null dependents are skipped, and a dependent listed twice is appended twice.
    for (Object* dependent : dependents)
        if (dependent && MayBeOf<T>(dependent->GetType()))
            if (T* typed = DowncastEntity<T>(dependent))
                out.push_back(typed);
}

// Repeats are counted, so one relation added twice counts 2.
template <typename T>
int CountDependents(const std::vector<Object*>& dependents)
{
    std::vector<T*> found;
    CollectDependents(dependents, found);
    return static_cast<int>(found.size());
}

}  // namespace

// Like the other typed getters, appends without clearing out.
void Reference::GetRelations(std::vector<Relation*>& out) const
{
    CollectDependents(m_dependents, out);
}
void Reference::GetFeatures(std::vector<Feature*>& out) const
{
    CollectDependents(m_dependents, out);
}
void Reference::GetFacePatterns(std::vector<FacePattern*>& out) const
{
    CollectDependents(m_dependents, out);
}
void Reference::GetVirtualVertices(std::vector<VirtualVertex*>& out) const
{
    CollectDependents(m_dependents, out);
}
void Reference::GetSections(std::vector<Section*>& out) const
{
    CollectDependents(m_dependents, out);
}
int Reference::GetRelationCount() const { return CountDependents<Relation>(m_dependents); }
int Reference::GetFeatureCount() const { return CountDependents<Feature>(m_dependents); }
int Reference::GetFacePatternCount() const { return CountDependents<FacePattern>(m_dependents); }

// Looks through every reference whose group holds the entity; free geometry has no group, so it
// always yields false.
bool Reference::IsEntityInFacePattern(Interaction* interaction, int entity)
{
    std::vector<Reference*> references;
    FindInteractionReferences(interaction, entity, references, false);
    for (Reference* reference : references)
        if (reference->GetFacePatternCount() > 0)
            return true;
    return false;
}

// Stops at the first feature of a type other than simple, over all references of the entity.
bool Reference::IsEntityUsedByNonSimpleFeature(Interaction* interaction, int entity)
{
    std::vector<Reference*> references;
    FindInteractionReferences(interaction, entity, references, false);
    for (Reference* reference : references) {
        std::vector<Feature*> features;
        reference->GetFeatures(features);
        for (Feature* feature : features)
            if (feature->GetFeatureType() != FeatureTypeSimple)
                return true;
    }
    return false;
}

}  // namespace QEL
