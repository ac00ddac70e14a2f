// The entity sets of a find: de-duplication, the blend test, and the environment built from
// the selection, the instances and the datum entities.
#include "update/finding/RelationFinderInputData.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "model/references/Reference.h"
#include "solver/autoconstraint/AutoConstraintRecords.h"
#include "update/finding/RelationFinder.h"

#include <algorithm>
#include <map>

namespace QEL {

namespace {

// 0: nothing; 3: only bare topology (no Instance, no geometry); 4: only entries with an
// Instance or geometry; 2: both sorts.
int InputKind(const std::vector<FinderInputKey>& keys)
{
    bool bare = false, placed = false;
    for (const FinderInputKey& key : keys)
        (!key.second && !IsGeometry(key.first) ? bare : placed) = true;
    if (bare && placed)
        return 2;
    return bare ? 3 : placed ? 4 : 0;
}

bool IsSurfaceNeverABlend(int classCode)
{
    return classCode == KernelClassPlane || classCode == KernelClassCylinder ||
           classCode == KernelClassCone || classCode == 4011;
}

}  // namespace

// m_keys is the duplicate index for m_entries, so the two are always cleared together; clearing
// only one would make AddEntry drop new entries or let duplicates through.
void RelationFinderInputData::ClearData()
{
    m_entries.clear();
    m_keys.clear();
}

// An entry is appended only when its (entity, instance) pair is new in m_keys. The same entity can
// therefore appear once bare and once for each Instance, and m_entries keeps the order of first
// insertion.
void RelationFinderInputData::AddEntry(Instance* instance, int entity)
{
    if (m_keys.insert({entity, instance}).second)
        m_entries.push_back(MakeYSKPointer(entity, instance));
}

// A face is dropped only when its surface class is not on the never-blend list, an interaction
// exists, and the blend test passes with the interaction's modelling tolerance and
// mutual-dependence setting. Non-faces, and any entity when there is no interaction, are always
// added.
void RelationFinderInputData::AddEntryUnlessBlend(Instance* instance, int entity)
{
    if (IsFace(entity) && !IsSurfaceNeverABlend(GetGeometryClassOfTopology(entity)) &&
        m_interaction &&
        IdentifyBlendFace(entity, m_interaction->GetModellingTolerance(),
                          m_interaction->GetIncludeMutuallyDependentBlends(), nullptr))
        return;
    AddEntry(instance, entity);
}

// An empty list stands for the whole body, so the body itself is added bare and no sub-entities
// are added.
void RelationFinderInputData::AddBodyEntities(int body, const std::vector<int>& entities)
{
    if (entities.empty()) {
        AddEntry(nullptr, body);
        return;
    }
    for (int entity : entities)
        AddEntryUnlessBlend(nullptr, entity);
}

// A null instance adds nothing. An empty list adds the instance's body tag under that instance.
void RelationFinderInputData::AddInstanceEntities(Instance* instance,
                                                  const std::vector<int>& entities)
{
    if (!instance)
        return;
    if (entities.empty()) {
        AddEntry(instance, instance->GetBodyTag());
        return;
    }
    for (int entity : entities)
        AddEntryUnlessBlend(instance, entity);
}

// Does nothing if entries already exist or there is no interaction. Otherwise it adds each
// non-null selected reference with its own instance, and blend faces are filtered out.
ResultType RelationFinderInputData::GenerateInitialYSKVaryArray()
{
    if (!m_entries.empty() || !m_interaction)
        return ResultTypeOk;
    for (Reference* reference : m_interaction->GetSelectedReferences())
        if (reference)
            AddEntryUnlessBlend(reference->GetInstance(), reference->GetEntityTag());
    return ResultTypeOk;
}

// Unlike the selection overload, this one always adds and skips the blend test; AddEntry still
// collapses repeated keys.
ResultType RelationFinderInputData::GenerateInitialYSKVaryArray(
    const std::vector<FinderInputKey>& keys)
{
    for (const FinderInputKey& key : keys)
        AddEntry(key.second, key.first);
    return ResultTypeOk;
}

// Fills the environment only when it is empty. The InputKind of the vary keys picks what goes in.
// Placed input (4) adds every instance's body with its datum entities, plus free datum entities.
// Bare input (3) adds the owning bodies of bare keys with their datums. Mixed input (2) adds both.
// No keys (0) gives Fail.
ResultType RelationFinderInputData::GenerateInitialYSKEnvironmentArray(
    const RelationFinderInputData* vary)
{
    if (!m_entries.empty())
        return ResultTypeOk;
    if (!m_interaction)
        return ResultTypeFail;
    RelationFinder* finder = RelationFinder::Of(m_interaction);

    // Datum entities filed under their owning bodies, in the order met; free entities.
    std::vector<Reference*> datum, freeStanding;
    m_interaction->CollectDatumReferences(datum, freeStanding);
    std::map<int, std::vector<int>> datumByBody;
    for (Reference* reference : datum) {
        // Principal planes, symmetry planes and references that IsCoPlaxisReference accepts never
        // enter the environment; without a finder nothing is skipped.
        if (finder && (finder->IsPrincipalPlane(reference) || finder->IsSymmetryPlane(reference) ||
                       finder->IsCoPlaxisReference(reference)))
            continue;
        // Datum entities are grouped by owning body so each body added below picks up only its own
        // datums. For example, two datum planes on body 7 both go into datumByBody[7], in the
        // order they were collected.
        datumByBody[GetOwningBody(reference->GetEntityTag())].push_back(reference->GetEntityTag());
    }

    std::vector<FinderInputKey> varyKeys;
    // With a vary set, its entries give the keys; otherwise the interaction's selected references
    // are used.
    if (vary)
        for (const YSK_pointer_s& entry : vary->GetData())
            varyKeys.emplace_back(entry.entity, InstanceOfEntry(entry));
    else
        for (Reference* reference : m_interaction->GetSelectedReferences())
            if (reference)
                varyKeys.emplace_back(reference->GetEntityTag(), reference->GetInstance());
    std::vector<int> varyGeometry;
    // Free geometry that is already being varied is remembered, so the loop below does not also
    // put it into the environment.
    for (const FinderInputKey& key : varyKeys)
        if (!key.second && IsGeometry(key.first))
            varyGeometry.push_back(key.first);

    const int kind = InputKind(varyKeys);
    if (kind == 4 || kind == 2) {
        for (Instance* instance : m_interaction->GetInstances()) {
            AddEntry(instance, instance->GetBodyTag());
            const auto filed = datumByBody.find(instance->GetBodyTag());
            if (filed != datumByBody.end())
                for (int entity : filed->second)
                    AddEntry(instance, entity);
        }
        for (Reference* reference : freeStanding) {
            const int entity = reference->GetEntityTag();
            if (std::find(varyGeometry.begin(), varyGeometry.end(), entity) == varyGeometry.end())
                AddEntry(nullptr, entity);
        }
    }
    if (kind == 3 || kind == 2) {
        std::set<int> bodies;
        // Only bare keys contribute bodies, and an owning body of 0 is ignored. The set visits
        // each body once, in ascending order.
        for (const FinderInputKey& key : varyKeys)
            if (!key.second)
                if (const int body = GetOwningBody(key.first))
                    bodies.insert(body);
        for (int body : bodies) {
            AddEntry(nullptr, body);
            const auto filed = datumByBody.find(body);
            if (filed != datumByBody.end())
                for (int entity : filed->second)
                    AddEntry(nullptr, entity);
        }
    }
    return kind == 0 ? ResultTypeFail : ResultTypeOk;
}

// Each entry of other is added bare, without its Instance, unless its bare key is in leftOut;
// entries from several instances of one entity collapse into one.
void RelationFinderInputData::AddBodyLevelEntitiesOf(const RelationFinderInputData& other,
                                                     const FinderInputKeySet& leftOut)
{
    for (const YSK_pointer_s& entry : other.m_entries)
        if (!leftOut.count({entry.entity, nullptr}))
            AddEntry(nullptr, entry.entity);
}

void RelationFinderInputData::AddEntryWithInstancesOf(int entity,
                                                      const RelationFinderInputData& other,
                                                      const FinderInputKeySet& leftOut)
{
    if (!leftOut.count({entity, nullptr}))
        AddEntry(nullptr, entity);
    const int body = GetOwningBody(entity);
    std::set<Instance*> seen;
    for (const YSK_pointer_s& entry : other.m_entries) {
        Instance* instance = InstanceOfEntry(entry);
        if (!instance || !seen.insert(instance).second || instance->GetBodyTag() != body)
            continue;
        if (!leftOut.count({entity, instance}))
            AddEntry(instance, entity);
    }
}

// Every entry of other is added twice, once as it stands and once bare; leftOut can exclude either
// form separately.
void RelationFinderInputData::AddEntriesOf(const RelationFinderInputData& other,
                                           const FinderInputKeySet& leftOut)
{
    for (const YSK_pointer_s& entry : other.m_entries) {
        if (!leftOut.count({entry.entity, InstanceOfEntry(entry)}))
            AddEntry(InstanceOfEntry(entry), entry.entity);
        if (!leftOut.count({entry.entity, nullptr}))
            AddEntry(nullptr, entry.entity);
    }
}

// Removes each bare entry whose entity also appears under some Instance, keeping the order of the
// rest.
void RelationFinderInputData::RemoveBodyLevelDuplicates()
{
    std::set<int> placed;
    for (const YSK_pointer_s& entry : m_entries)
        if (entry.instance)
            placed.insert(entry.entity);
    std::vector<YSK_pointer_s> kept;
    // m_keys is rebuilt from the kept entries only; otherwise the keys of removed bare entries
    // would still block AddEntry.
    m_keys.clear();
    for (const YSK_pointer_s& entry : m_entries) {
        if (!entry.instance && placed.count(entry.entity))
            continue;
        kept.push_back(entry);
        m_keys.insert({entry.entity, InstanceOfEntry(entry)});
    }
    m_entries.swap(kept);
}

}  // namespace QEL
