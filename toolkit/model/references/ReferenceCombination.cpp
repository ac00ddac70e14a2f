/*
 * Decides whether a set of references can be constrained together. Each constructor turns its
 * input into keys through AddKey and then calls Classify once. Classify sorts the keys into
 * instanced, body-owned and free ones and caches the counts and the two flags.
 * IsValidForRelationType later reads those cached values along with the key list. Kernel questions
 * about an entity go through OwningBodyOf and IsConstrainable, which use the optional
 * EntityFactsMemo when one was given. Classify must run after the last key is added, because
 * nothing recomputes the flags.
 */
#include "model/references/ReferenceCombination.h"

#include "core/kernel/KernelFacade.h"
#include "model/references/Reference.h"
#include "model/relations/RelationEngine.h"

#include <algorithm>
#include <tuple>

namespace QEL {

namespace {

ReferenceKey KeyOf(Reference* reference)
{
    return ReferenceKey(reference->GetEntityTag(), reference->GetInstance(),
                        reference->GetBehaviour());
}

// The number of references each relation type takes; -1 for at least one.
int ReferenceCountOf(RelationType type)
{
    // Types not named here take exactly two references.
    switch (type) {
        case RelationTypeDirectedDistance:
        case RelationTypePlanarAngle:
        case RelationTypeSymmetric:
        case RelationTypeCoPlaxis:
            return 3;
        case RelationTypeHalfAngle:
        case RelationTypeRadius:
        case RelationTypeMinorRadius:
            return 1;
        case RelationTypeFixed:
        case RelationTypeRigid:
            return -1;
        default:
            return 2;
    }
}

}  // namespace

bool operator<(const ReferenceKey& a, const ReferenceKey& b)
{
    // Behaviour is compared as an int, so the enum orders by its value. std::sort and
    // adjacent_find in IsValidForRelationType rely on this order, and operator== compares the same
    // three fields.
    return std::make_tuple(a.m_entity, a.m_instance, static_cast<int>(a.m_behaviour)) <
           std::make_tuple(b.m_entity, b.m_instance, static_cast<int>(b.m_behaviour));
}

bool operator==(const ReferenceKey& a, const ReferenceKey& b)
{
    return a.m_entity == b.m_entity && a.m_instance == b.m_instance &&
           a.m_behaviour == b.m_behaviour;
}

int EntityFactsMemo::BodyOf(int entity)
{
    // operator[] inserts a default Facts for an entity not seen before, so bodyKnown starts false
    // and constrainable starts at -1.
    Facts& facts = m_facts[entity];
    // A separate flag is needed because a body of 0 is itself an answer (free geometry), so it
    // cannot mark "not asked yet".
    if (!facts.bodyKnown) {
        facts.body = GetOwningBody(entity);
        facts.bodyKnown = true;
    }
    return facts.body;
}

bool EntityFactsMemo::IsConstrainable(int entity)
{
    Facts& facts = m_facts[entity];
    if (facts.constrainable < 0) {
        int geometryClass = 0;
        int geometry = 0;
        // The class and geometry outputs are discarded; only success is kept, as 1 or 0.
        facts.constrainable =
            FindConstrainableGeomClassFromEntity(entity, geometryClass, geometry) ? 1 : 0;
    }
    return facts.constrainable == 1;
}

ReferenceCombination::ReferenceCombination(const std::vector<Reference*>& references,
                                           EntityFactsMemo* memo)
    : m_memo(memo)
{
    for (Reference* reference : references)
        AddKey(KeyOf(reference));
    // Classify runs only after every key is in, since its counts cover the whole list.
    Classify();
}

ReferenceCombination::ReferenceCombination(const std::vector<ReferenceKey>& keys,
                                           EntityFactsMemo* memo)
    : ReferenceCombination(keys.data(), static_cast<int>(keys.size()), memo)
{
}

ReferenceCombination::ReferenceCombination(const ReferenceKey* keys, int count,
                                           EntityFactsMemo* memo)
    : m_memo(memo)
{
    for (int i = 0; i < count; ++i)
        AddKey(keys[i]);
    Classify();
}

// This constructor takes no memo, so every entity question goes to the kernel; a null added
// reference is skipped.
ReferenceCombination::ReferenceCombination(const std::vector<Reference*>& selection,
                                           Reference* added)
{
    for (Reference* reference : selection)
        AddKey(KeyOf(reference));
    if (added)
        AddKey(KeyOf(added));
    Classify();
}

void ReferenceCombination::AddKey(const ReferenceKey& key)
{
    // Keys fill the fixed array until it is full. The fifth key copies the four in place into
    // m_moreKeys and appends itself, so m_keyCount becomes 5. After that every key goes to the
    // vector, so Keys() always returns one contiguous list.
    if (m_keyCount < s_keysInPlace && m_moreKeys.empty()) {
        m_keys[m_keyCount++] = key;
        return;
    }
    if (m_moreKeys.empty())
        m_moreKeys.assign(m_keys, m_keys + m_keyCount);
    m_moreKeys.push_back(key);
    ++m_keyCount;
}

int ReferenceCombination::OwningBodyOf(int entity) const
{
    return m_memo ? m_memo->BodyOf(entity) : GetOwningBody(entity);
}

bool ReferenceCombination::IsConstrainable(int entity) const
{
    if (m_memo)
        return m_memo->IsConstrainable(entity);
    int geometryClass = 0;
    int geometry = 0;
    // Without a memo the kernel is asked on every call.
    return FindConstrainableGeomClassFromEntity(entity, geometryClass, geometry);
}

namespace {

// The number of distinct values among the first count, which it reorders.
template <typename T>
int DistinctCount(T* values, int count)
{
    // Sorting brings equal values together, so std::unique's end marks the distinct prefix.
    std::sort(values, values + count);
    return static_cast<int>(std::unique(values, values + count) - values);
}

}  // namespace

void ReferenceCombination::Classify()
{
    // A relation's few references are classified for each relation a find makes: what is
    // counted is held in place, not in sets, unless the combination is longer than that.
    int bodiesInPlace[s_keysInPlace];
    Instance* instancesInPlace[s_keysInPlace];
    std::vector<int> moreBodies;
    std::vector<Instance*> moreInstances;
    // Buffers are allocated only when there are more keys than fit in place, which matches where
    // AddKey stored them.
    if (m_keyCount > s_keysInPlace) {
        moreBodies.resize(m_keyCount);
        moreInstances.resize(m_keyCount);
    }
    int* bodies = moreBodies.empty() ? bodiesInPlace : moreBodies.data();
    Instance** instances = moreInstances.empty() ? instancesInPlace : moreInstances.data();
    int bodyCount = 0, instanceCount = 0;
    m_freeCount = 0;
    m_positioningCount = 0;
    const ReferenceKey* keys = Keys();
    for (int i = 0; i < m_keyCount; ++i) {
        const ReferenceKey& key = keys[i];
        // Each key falls into exactly one of three kinds: instanced, body-owned or free. An
        // instanced key's entity is never asked for its body. Positioning behaviour is counted
        // over all keys, whatever their kind.
        if (key.m_instance)
            instances[instanceCount++] = key.m_instance;
        else if (const int body = OwningBodyOf(key.m_entity))
            bodies[bodyCount++] = body;
        else
            ++m_freeCount;
        if (key.m_behaviour == ReferenceBehaviourPositioning)
            ++m_positioningCount;
    }
    // These are counts of distinct bodies and instances; for example, keys on instances A, A and B
    // give m_instanceCount 2. Free keys are not deduplicated.
    m_bodyCount = DistinctCount(bodies, bodyCount);
    m_instanceCount = DistinctCount(instances, instanceCount);
    // A key with positioning behaviour on a body makes both flags false, as does any mix of
    // body-owned keys with instanced or free ones.
    m_singleBody =
        m_bodyCount == 1 && m_positioningCount == 0 && m_instanceCount == 0 && m_freeCount == 0;
    m_rigidPartsOnly = m_bodyCount == 0 && (m_instanceCount > 0 || m_freeCount > 0);
}

bool ReferenceCombination::IsValidForRelationType(RelationType type) const
{
    const int size = m_keyCount;
    const ReferenceKey* keys = Keys();
    // Only types within this range have their reference count checked; all others go straight to
    // the duplicate check.
    if (type >= RelationTypeDistance && type <= RelationTypeRigid) {
        const int count = ReferenceCountOf(type);
        // A negative count means at least one. For example, PlanarAngle needs exactly 3 and Fixed
        // accepts 1 or more.
        if (count < 0 ? size < 1 : size != count)
            return false;
    }
    // No key twice: a few keys are compared pair by pair, without a sorted copy.
    if (size <= 4) {
        for (int i = 0; i < size; ++i)
            for (int j = i + 1; j < size; ++j)
                if (keys[i] == keys[j])
                    return false;
    } else {
        // A copy is sorted so the stored key order is kept; after sorting, equal keys sit side by
        // side.
        std::vector<ReferenceKey> sorted(keys, keys + size);
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
    }
    // Rigid skips this test, so its references need not have constrainable geometry.
    if (type != RelationTypeRigid)
        for (int i = 0; i < size; ++i)
            if (!IsConstrainable(keys[i].m_entity))
                return false;
    if (m_singleBody)
        return true;
    if (!m_rigidPartsOnly)
        return false;
    // Parts are distinct instances plus free keys. Two or more parts always pass. A lone part
    // passes only for Fixed, so three entities on one instance give parts 1 and are valid only for
    // Fixed.
    const int parts = m_instanceCount + m_freeCount;
    if (parts > 1)
        return true;
    return type == RelationTypeFixed && parts == 1;
}

bool IsUninstancedReferenceOnBody(Reference* reference, int body)
{
    // Short-circuit order rejects a null reference or a dead entity before the kernel is asked for
    // a body.
    return reference && IsEntity(reference->GetEntityTag()) && !reference->GetInstance() &&
           GetOwningBody(reference->GetEntityTag()) == body;
}

bool IsGeometryReference(Reference* reference)
{
    if (!reference)
        return false;
    const int classCode = GetEntityClass(reference->GetEntityTag());
    return classCode == KernelClassPoint || classCode == KernelClassLine ||
           classCode == KernelClassPlane;
}

bool IsPlanarFaceReference(Reference* reference, bool requireFace)
{
    if (!reference)
        return false;
    const int entity = reference->GetEntityTag();
    if (requireFace && GetEntityClass(entity) != KernelClassFace)
        return false;
    // Every out parameter is null; only the returned geometry class is compared.
    return GetStandardGeometry(entity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr) == KernelClassPlane;
}

}  // namespace QEL
