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

void AppendKeys(const std::vector<Reference*>& references, std::vector<ReferenceKey>& keys)
{
    keys.reserve(keys.size() + references.size() + 1);
    for (Reference* reference : references)
        keys.push_back(KeyOf(reference));
}

// The number of references each relation type takes; -1 for at least one.
int ReferenceCountOf(RelationType type)
{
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
    Facts& facts = m_facts[entity];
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
        facts.constrainable =
            FindConstrainableGeomClassFromEntity(entity, geometryClass, geometry) ? 1 : 0;
    }
    return facts.constrainable == 1;
}

ReferenceCombination::ReferenceCombination(const std::vector<Reference*>& references,
                                           EntityFactsMemo* memo)
    : m_memo(memo)
{
    AppendKeys(references, m_keys);
    Classify();
}

ReferenceCombination::ReferenceCombination(const std::vector<ReferenceKey>& keys,
                                           EntityFactsMemo* memo)
    : m_keys(keys), m_memo(memo)
{
    Classify();
}

ReferenceCombination::ReferenceCombination(const std::vector<Reference*>& selection,
                                           Reference* added)
{
    AppendKeys(selection, m_keys);
    if (added)
        m_keys.push_back(KeyOf(added));
    Classify();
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
    return FindConstrainableGeomClassFromEntity(entity, geometryClass, geometry);
}

namespace {

// The number of distinct values.
template <typename T>
int DistinctCount(std::vector<T>& values)
{
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

}  // namespace

void ReferenceCombination::Classify()
{
    // A relation's few references are classified for each relation a find makes: small vectors,
    // not sets, hold what is counted.
    std::vector<int> bodies;
    std::vector<Instance*> instances;
    bodies.reserve(m_keys.size());
    instances.reserve(m_keys.size());
    m_freeCount = 0;
    m_positioningCount = 0;
    for (const ReferenceKey& key : m_keys) {
        if (key.m_instance)
            instances.push_back(key.m_instance);
        else if (const int body = OwningBodyOf(key.m_entity))
            bodies.push_back(body);
        else
            ++m_freeCount;
        if (key.m_behaviour == ReferenceBehaviourPositioning)
            ++m_positioningCount;
    }
    m_bodyCount = DistinctCount(bodies);
    m_instanceCount = DistinctCount(instances);
    m_singleBody =
        m_bodyCount == 1 && m_positioningCount == 0 && m_instanceCount == 0 && m_freeCount == 0;
    m_rigidPartsOnly = m_bodyCount == 0 && (m_instanceCount > 0 || m_freeCount > 0);
}

bool ReferenceCombination::IsValidForRelationType(RelationType type) const
{
    const int size = static_cast<int>(m_keys.size());
    if (type >= RelationTypeDistance && type <= RelationTypeRigid) {
        const int count = ReferenceCountOf(type);
        if (count < 0 ? size < 1 : size != count)
            return false;
    }
    // No key twice: a few keys are compared pair by pair, without a sorted copy.
    if (size <= 4) {
        for (int i = 0; i < size; ++i)
            for (int j = i + 1; j < size; ++j)
                if (m_keys[i] == m_keys[j])
                    return false;
    } else {
        std::vector<ReferenceKey> sorted = m_keys;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
    }
    if (type != RelationTypeRigid)
        for (const ReferenceKey& key : m_keys)
            if (!IsConstrainable(key.m_entity))
                return false;
    if (m_singleBody)
        return true;
    if (!m_rigidPartsOnly)
        return false;
    const int parts = m_instanceCount + m_freeCount;
    if (parts > 1)
        return true;
    return type == RelationTypeFixed && parts == 1;
}

bool IsUninstancedReferenceOnBody(Reference* reference, int body)
{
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
    return GetStandardGeometry(entity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr) == KernelClassPlane;
}

}  // namespace QEL
