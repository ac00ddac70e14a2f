/*
 * Keeps one feature's state: three lists of Reference pointers (main references, profile
 * references and dependents), a feature type, an optional instance, integer and double application
 * data, a procedure with its data pointer, and tags of tool bodies, mappings and procedure data.
 * Each mutator calls RecordModified before it changes state, and each add links the reference back
 * to the feature through AddDependent. UnlinkAll, PurgeReferences and Destroy undo those links,
 * and CheckValidity tests every stored pointer against the interaction. A static map shared by all
 * features turns an application identifier into a procedure.
 */
#include "model/features/Feature.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/persist/ObjectReaders.h"
#include "core/persist/XMLIO.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/FeatureProcedureData.h"
#include "model/references/Reference.h"
#include "model/transaction/MappingData.h"

#include <algorithm>

namespace QEL {

namespace {

// Identifier to procedure, for features that name their procedure by identifier.
std::map<std::string, FeatureProcedure>& AppIdentifierProcedures()
{
    // Shared by every feature: MapIdentifierToProcedure fills it and SetAppIdentifier reads it,
    // and no code here erases entries.
    static std::map<std::string, FeatureProcedure> s_appIdentifierProcedures;
    return s_appIdentifierProcedures;
}

Reference* EntryAt(const std::vector<Reference*>& list, int index)
{
    // A negative or too large index gives nullptr; for a list of two entries, index 2 gives
    // nullptr.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

bool ListHasEntity(const std::vector<Reference*>& list, int entity)
{
    // Null entries never match, so a list holding only nulls reports false.
    return std::any_of(list.begin(), list.end(), [entity](Reference* reference) {
        return reference && reference->GetEntityTag() == entity;
    });
}

}  // namespace

Feature::Feature(Interaction* interaction, FeatureType type)
    : SavedObject(interaction), m_FeatureType(type)
{
    // CheckValidity flags any feature whose type is not ObjectTypeFeature, so this must be set at
    // construction.
    SetType(ObjectTypeFeature);
}

Feature::~Feature()
{
    // Tool bodies are deleted only while the feature still has a stored interaction.
    if (GetStoredInteraction())
        DeleteToolBodies();
}

Feature* Feature::Create(Interaction* interaction, FeatureType type)
{
    Feature* feature = new Feature(interaction, type);
    // Creation is recorded before the feature joins the interaction.
    feature->RecordCreated();
    feature->AddToInteraction();
    return feature;
}

Feature* Feature::CreateFromXML(Interaction* interaction, XMLIO& xmlio)
{
    // Only reading builds a feature; a writing stream gives nullptr.
    if (!xmlio.IsReading())
        return nullptr;
    // Created as simple; DoIO then overwrites the state it reads. On failure Destroy unlinks any
    // references already read before the object goes.
    Feature* feature = Create(interaction, FeatureTypeSimple);
    if (!feature->DoIO(xmlio)) {
        feature->Destroy();
        return nullptr;
    }
    return feature;
}

Feature* Feature::TestCreateInvalid(int kind, Interaction* interaction, FeatureType type)
{
    // Unlike Create, the feature is not added to the interaction. Kind 1 gives a wrong object
    // type; kinds 2 to 4 append a null and a foreign pointer to one list; any other kind leaves
    // the feature valid.
    Feature* feature = new Feature(interaction, type);
    feature->RecordCreated();
    // An object that is no reference, where a reference is expected.
    Reference* foreign = reinterpret_cast<Reference*>(static_cast<TaggedEntity*>(interaction));
    std::vector<Reference*>* spoiled = nullptr;
    switch (kind) {
        case 1:
            feature->SetType(ObjectTypeUnknown);
            break;
        case 2:
            spoiled = &feature->m_References;
            break;
        case 3:
            spoiled = &feature->m_ProfileReferences;
            break;
        case 4:
            spoiled = &feature->m_Dependents;
            break;
        default:
            break;
    }
    if (spoiled) {
        spoiled->push_back(nullptr);
        spoiled->push_back(foreign);
    }
    return feature;
}

// Skips UnlinkAll, so RemoveDependent is not called for the list entries.
void Feature::TestDestroyInvalid(int) { TaggedEntity::Destroy(); }

// ---- Object model --------------------------------------------------------------------------

bool Feature::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                            std::vector<InvalidityType>& codes)
{
    // Base checks run first, and the result is whether badObjects is empty overall, so entries
    // added by the base or already present also make this false.
    Object::CheckValidity(badObjects, codes);
    if (GetType() != ObjectTypeFeature) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadObject);
    }
    Interaction* interaction = GetInteraction();
    for (const std::vector<Reference*>* list : {&m_References, &m_ProfileReferences, &m_Dependents})
        for (Reference* reference : *list) {
            // Test the pointer as a plain address before treating it as a reference.
            const void* address = reference;
            // The address is checked with IsKnownObject before any upcast. A null entry counts as
            // bad, and each bad entry pushes this feature once more, so one feature can appear
            // several times.
            TaggedEntity* known = reference && interaction && interaction->IsKnownObject(address)
                                      ? UpcastEntity(reference)
                                      : nullptr;
            if (!known || !DowncastEntity<Reference>(known)) {
                badObjects.push_back(this);
                codes.push_back(InvalidityTypeBadPointer);
            }
        }
    return badObjects.empty();
}

void Feature::CopyState(const Feature& from)
{
    // Pointers are copied as they are, without AddDependent and without RecordModified; the
    // procedure and its data pointer are left unchanged.
    m_References = from.m_References;
    m_ProfileReferences = from.m_ProfileReferences;
    m_Dependents = from.m_Dependents;
    m_FeatureType = from.m_FeatureType;
    m_UpdateRequired = from.m_UpdateRequired;
    m_ProcedureMapDataTag = from.m_ProcedureMapDataTag;
    m_tProcedureToolBody = from.m_tProcedureToolBody;
    m_CutMapDataTag = from.m_CutMapDataTag;
    m_tCutToolBody = from.m_tCutToolBody;
    m_tMainBody = from.m_tMainBody;
    m_AppDataIntegers = from.m_AppDataIntegers;
    m_AppDataDoubles = from.m_AppDataDoubles;
    m_AppIdentifier = from.m_AppIdentifier;
    m_Instance = from.m_Instance;
    m_ProcedureDataTag = from.m_ProcedureDataTag;
    m_Flags = from.m_Flags;
    m_FeatureDevAttDef = from.m_FeatureDevAttDef;
}

void Feature::Destroy()
{
    // Unlinking first means no reference keeps this feature as a dependent after it is destroyed.
    UnlinkAll();
    TaggedEntity::Destroy();
}

void Feature::UnlinkAll()
{
    for (std::vector<Reference*>* list : {&m_References, &m_ProfileReferences, &m_Dependents})
        for (Reference* reference : *list)
            if (reference)
                reference->RemoveDependent(this);
}

bool Feature::Compare(TaggedEntity* other)
{
    if (!TaggedEntity::Compare(other))
        return false;
    Feature* that = dynamic_cast<Feature*>(other);
    // The instance, procedure, tool body tags and mapping tags are not part of the comparison.
    return that && m_FeatureType == that->m_FeatureType &&
           AreEntityVectorsEqual(m_ProfileReferences, that->m_ProfileReferences) &&
           AreEntityVectorsEqual(m_References, that->m_References) &&
           AreEntityVectorsEqual(m_Dependents, that->m_Dependents) &&
           m_AppIdentifier == that->m_AppIdentifier && m_UpdateRequired == that->m_UpdateRequired &&
           m_AppDataIntegers == that->m_AppDataIntegers &&
           m_AppDataDoubles == that->m_AppDataDoubles && m_Flags == that->m_Flags;
}

void Feature::RemoveReference(Reference* reference)
{
    // A modification is recorded even when the reference is absent. Every occurrence is removed
    // from all three lists, and RemoveDependent is not called.
    RecordModified();
    for (std::vector<Reference*>* list : {&m_References, &m_ProfileReferences, &m_Dependents})
        list->erase(std::remove(list->begin(), list->end(), reference), list->end());
}

// ---- Type, flags and instance --------------------------------------------------------------

void Feature::SetFeatureType(FeatureType type)
{
    // Setting the same type is a no-op and records nothing.
    if (type == m_FeatureType)
        return;
    RecordModified();
    m_FeatureType = type;
}

void Feature::SetUpdateRequired(bool required)
{
    // Unchanged values record nothing.
    if (required == m_UpdateRequired)
        return;
    RecordModified();
    m_UpdateRequired = required;
}

bool Feature::SetInstance(Instance* instance)
{
    // A simple feature never takes an instance. Once an instance is set, passing the same one
    // returns true without a record and any other returns false.
    if (m_FeatureType == FeatureTypeSimple)
        return false;
    if (m_Instance)
        return m_Instance == instance;
    // Recorded like every other field, so that rolling back takes the instance off again.
    RecordModified();
    m_Instance = instance;
    return true;
}

void Feature::ForgetInstance(Instance* instance)
{
    // A null instance or one other than the stored instance is ignored.
    if (!instance || m_Instance != instance)
        return;
    RecordModified();
    m_Instance = nullptr;
}

bool Feature::IsTreatedAsSimple() const
{
    // SimpleRecreate counts as simple only while GetNewPFAlgorithm returns true.
    return m_FeatureType == FeatureTypeSimple ||
           (m_FeatureType == FeatureTypeSimpleRecreate && GetNewPFAlgorithm());
}

// ---- Reference lists -----------------------------------------------------------------------

void Feature::LinkReference(Reference* reference)
{
    if (reference)
        reference->AddDependent(this);
}

void Feature::AddReference(Reference* reference)
{
    RecordModified();
    // Null is stored too and still takes an index.
    m_References.push_back(reference);
    LinkReference(reference);
    if (!reference)
        return;
    if (m_References.size() == 1) {
        // The first reference sets the instance directly, bypassing the checks in SetInstance.
        if (m_FeatureType != FeatureTypeSimple)
            m_Instance = reference->GetInstance();
        return;
    }
    // All references of one body within a feature take the behaviour of the earliest of them.
    const int body = GetBodyOfTopology(reference->GetEntityTag());
    auto onBody = [body](Reference* entry) {
        return entry && GetBodyOfTopology(entry->GetEntityTag()) == body;
    };
    size_t first = 0;
    while (first < m_References.size() && m_References[first] != reference &&
           !onBody(m_References[first]))
        ++first;
    // Entries matched by onBody are never null, so this guards only an unexpected scan result.
    if (first >= m_References.size() || !m_References[first])
        return;
    const ReferenceBehaviour target = m_References[first]->GetBehaviour();
    for (size_t i = first + 1; i < m_References.size(); ++i) {
        Reference* entry = m_References[i];
        if (onBody(entry) && entry->GetBehaviour() != target)
            entry->SetBehaviour(target);
    }
}

void Feature::AddProfileReference(Reference* reference)
{
    RecordModified();
    m_ProfileReferences.push_back(reference);
    LinkReference(reference);
    // Every profile reference is forced to positioning behaviour.
    if (reference)
        reference->SetBehaviour(ReferenceBehaviourPositioning);
}

void Feature::AddDependents(Reference* reference)
{
    RecordModified();
    m_Dependents.push_back(reference);
    // Dependents keep whatever behaviour they have.
    LinkReference(reference);
}

Reference* Feature::GetReference(int index) const { return EntryAt(m_References, index); }
Reference* Feature::GetProfileReference(int index) const
{
    return EntryAt(m_ProfileReferences, index);
}
Reference* Feature::GetDependent(int index) const { return EntryAt(m_Dependents, index); }

bool Feature::HasReferenceToEntity(int entity) const { return ListHasEntity(m_References, entity); }
bool Feature::HasProfileReferenceToEntity(int entity) const
{
    return ListHasEntity(m_ProfileReferences, entity);
}
bool Feature::HasDependentOnEntity(int entity) const { return ListHasEntity(m_Dependents, entity); }

bool Feature::GetIsDangling() const
{
    // Only the main reference list decides whether the feature dangles.
    return std::any_of(m_References.begin(), m_References.end(), [](Reference* reference) {
        return reference && reference->GetIsDangling();
    });
}

void Feature::PurgeReferences(std::vector<Reference*>& list, bool tagOnly)
{
    // The index advances only on keep, because erase shifts the later entries down.
    for (size_t i = 0; i < list.size();) {
        Reference* reference = list[i];
        const int entity = reference ? reference->GetEntityTag() : 0;
        // With tagOnly any non-zero tag is kept; otherwise the entity must be live. Null entries
        // are always dropped.
        const bool keep = reference && (tagOnly ? entity != 0 : IsLiveEntity(entity));
        if (keep) {
            ++i;
            continue;
        }
        RecordModified();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        if (reference) {
            reference->RemoveDependent(this);
            // A reference is destroyed when its object count is zero after unlinking.
            if (reference->GetObjectCount() == 0)
                reference->Destroy();
        }
    }
}

void Feature::CleanUp(bool deleteToolBodies)
{
    // Profile references are not purged here.
    PurgeReferences(m_References, false);
    PurgeReferences(m_Dependents, false);
    if (deleteToolBodies)
        DeleteToolBodies();
}

void Feature::RemapReferences(const std::map<Reference*, std::set<int>>& extraEntities)
{
    Interaction* interaction = GetInteraction();
    for (std::vector<Reference*>* list : {&m_References, &m_Dependents}) {
        // Walking a copy keeps the appended references from being visited again. For an entry
        // mapped to {12, 15}, two new references with the entry's instance are appended and
        // linked.
        const std::vector<Reference*> before = *list;
        for (Reference* entry : before) {
            if (!entry)
                continue;
            auto found = extraEntities.find(entry);
            if (found == extraEntities.end())
                continue;
            for (int tag : found->second) {
                RecordModified();
                // A failed create is skipped, but the modification is already recorded.
                if (Reference* made = Reference::Create(interaction, tag, entry->GetInstance())) {
                    list->push_back(made);
                    LinkReference(made);
                }
            }
        }
    }
    // Only null entries or entries with tag 0 are dropped, so the original entries stay unless
    // their tag is 0.
    PurgeReferences(m_References, true);
    PurgeReferences(m_Dependents, true);
}

// ---- Application data and identifier -------------------------------------------------------

void Feature::SetAppDataInteger(int key, int value)
{
    RecordModified();
    // Inserts a new key or overwrites an existing one.
    m_AppDataIntegers[key] = value;
}

void Feature::SetAppDataDouble(int key, double value)
{
    RecordModified();
    m_AppDataDoubles[key] = value;
}

bool Feature::GetAppDataInteger(int key, int* value) const
{
    auto found = m_AppDataIntegers.find(key);
    if (found == m_AppDataIntegers.end())
        return false;
    // A null value pointer just tests whether the key is present.
    if (value)
        *value = found->second;
    return true;
}

bool Feature::GetAppDataDouble(int key, double* value) const
{
    auto found = m_AppDataDoubles.find(key);
    if (found == m_AppDataDoubles.end())
        return false;
    if (value)
        *value = found->second;
    return true;
}

void Feature::SetAppIdentifier(const char* identifier)
{
    RecordModified();
    // A null identifier clears the identifier but keeps the current procedure.
    if (!identifier) {
        m_AppIdentifier.clear();
        return;
    }
    m_AppIdentifier = identifier;
    // A mapped identifier replaces the procedure and clears its data pointer; an unmapped one
    // leaves both alone.
    auto found = AppIdentifierProcedures().find(m_AppIdentifier);
    if (found == AppIdentifierProcedures().end())
        return;
    RecordModified();
    m_Procedure = found->second;
    m_ProcedureAppData = nullptr;
}

void Feature::MapIdentifierToProcedure(const char* identifier, FeatureProcedure procedure)
{
    // A later mapping for the same identifier replaces the earlier one; features already set keep
    // the procedure they took.
    if (identifier)
        AppIdentifierProcedures()[identifier] = procedure;
}

void Feature::SetProcedure(FeatureProcedure procedure, void* appData)
{
    RecordModified();
    m_Procedure = procedure;
    m_ProcedureAppData = appData;
}

FeatureProcedure Feature::GetProcedure(void** appData) const
{
    if (appData)
        *appData = m_ProcedureAppData;
    return m_Procedure;
}

// ---- Tool bodies, mappings, label definition -----------------------------------------------

MappingData* Feature::GetProcedureMapData()
{
    // Tag 0 means no mapping data.
    return m_ProcedureMapDataTag != 0 ? FindMappingDataFromTag(m_ProcedureMapDataTag) : nullptr;
}

MappingData* Feature::GetCutMapData()
{
    return m_CutMapDataTag != 0 ? FindMappingDataFromTag(m_CutMapDataTag) : nullptr;
}

FeatureProcedureData* Feature::GetProcedureData()
{
    return m_ProcedureDataTag != 0
               ? DowncastEntity<FeatureProcedureData>(FindTaggedEntityFromTag(m_ProcedureDataTag))
               : nullptr;
}

void Feature::DeleteToolBodies()
{
    if (!GetStoredInteraction())
        return;
    // Tags are reset to 0, so a second call deletes nothing; this change is not recorded as a
    // modification.
    for (int* body : {&m_tCutToolBody, &m_tProcedureToolBody}) {
        if (*body != 0)
            DeleteEntity(*body);
        *body = 0;
    }
}

int Feature::GetFeatureDevAttDef()
{
    // Cached after the first lookup; 0 means not yet looked up, and caching records no
    // modification.
    if (m_FeatureDevAttDef != 0)
        return m_FeatureDevAttDef;
    m_FeatureDevAttDef = FindOrCreateAttributeDefinition(
        "ORV/QEL_FEATURE_DEV", {KernelClassFace, KernelClassEdge, KernelClassVertex},
        KernelFieldInt, "QELObject");
    return m_FeatureDevAttDef;
}

// ---- Behaviour spread ----------------------------------------------------------------------

void SpreadBehaviourThroughFeatures(Reference* reference, const std::vector<Feature*>& features,
                                    ReferenceBehaviour behaviour)
{
    // For each feature naming the entity, sets the behaviour on the other entities of that list
    // that lie on the same body.
    if (!reference || features.empty())
        return;
    const int entity = reference->GetEntityTag();
    const int body = GetBodyOfTopology(entity);
    // Seeding with the source entity skips it, and each other entity is handled once across all
    // features.
    std::set<int> handled{entity};
    for (Feature* feature : features) {
        const std::vector<Reference*>* list = nullptr;
        // Only one list is used per feature, and the main references take precedence over the
        // profile references.
        if (feature->HasReferenceToEntity(entity))
            list = &feature->GetReferences();
        else if (feature->HasProfileReferenceToEntity(entity))
            list = &feature->GetProfileReferences();
        if (!list)
            continue;
        // The list may change while behaviours are set; walk a copy.
        const std::vector<Reference*> entries = *list;
        for (Reference* entry : entries) {
            if (!entry)
                continue;
            const int other = entry->GetEntityTag();
            if (handled.count(other) || GetBodyOfTopology(other) != body)
                continue;
            std::vector<Reference*> found;
            // The references that SetBehaviourOnEntity returns in found are not used here.
            entry->SetBehaviourOnEntity(behaviour, found);
            handled.insert(other);
        }
    }
}

QEL_INSTALL_ENTITY_CASTS(Feature)
QEL_INSTALL_OBJECT_READER(Feature)

}  // namespace QEL
