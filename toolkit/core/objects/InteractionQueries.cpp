// Queries over the interaction's references that the core answers through the reference key.
#include "core/objects/Interaction.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/ReferenceAttribute.h"
#include "core/objects/ReferenceQueries.h"
#include "core/support/InstalledSeam.h"

#include <algorithm>

namespace QEL {

namespace {

// Every filed reference, in tag order.
std::vector<Reference*> ReferencesByTag(const ReferenceMultimap& references)
{
    // The multimap is ordered by key; copying its values and re-sorting them by tag gives every
    // caller the same tag order.
    std::vector<Reference*> ordered;
    for (const auto& entry : references)
        ordered.push_back(entry.second);
    std::sort(ordered.begin(), ordered.end(), [](Reference* a, Reference* b) {
        return TaggedEntityPtrLessThan()(UpcastEntity(a), UpcastEntity(b));
    });
    return ordered;
}

// Datum references: free-standing ones (a live entity without instance or owning body), and
// the others whose entity is a point, line or plane.
template <typename T, typename Take>
int CollectDatums(const ReferenceMultimap& references, std::vector<T>& geometry,
                  std::vector<T>& freeStanding, Take take)
{
    // The free-standing test comes first, so a free-standing point or plane goes to that list
    // only. Both lists are appended to, not cleared.
    for (Reference* reference : ReferencesByTag(references)) {
        const int entity = GetReferenceEntityTag(reference);
        if (IsEntity(entity) && !GetReferenceInstance(reference) && GetOwningBody(entity) == 0)
            freeStanding.push_back(take(reference, entity));
        else if (IsPointLineOrPlane(entity))
            geometry.push_back(take(reference, entity));
    }
    // The count includes anything the lists already held when called.
    return static_cast<int>(geometry.size() + freeStanding.size());
}

}  // namespace

int Interaction::GetKnownReferenceAttDefTag()
{
    // A cached definition is trusted only while the kernel still reports it as an entity. An unset
    // or stale one gives 0.
    return m_referenceAttDef != 0 && IsEntity(m_referenceAttDef) ? m_referenceAttDef : 0;
}

int Interaction::GetReferenceAttDefTag()
{
    if (const int known = GetKnownReferenceAttDefTag())
        return known;
    // Found or made by name, class group and pointer field, then cached. A deleted definition is
    // remade on the next call.
    const int definition = FindOrCreateAttributeDefinition(
        s_referenceAttDefName, {KernelClassGroup}, KernelFieldPointer, s_referencePointerFieldName);
    m_referenceAttDef = definition;
    return definition;
}

// The set is added to, not cleared. Without installed queries it is left unchanged.
void Interaction::GetAllReferences(std::set<Reference*, TaggedEntityPtrLessThan>& references) const
{
    // References exist only once the model has installed its answers, which order them.
    if (ReferenceQueries* queries = InstalledSeam<ReferenceQueries>::Get())
        for (const auto& entry : m_references)
            queries->InsertInTagOrder(entry.second, references);
}

int Interaction::CollectDatumReferences(std::vector<Reference*>& geometry,
                                        std::vector<Reference*>& freeStanding) const
{
    // Same walk as CollectDatumEntities, keeping the reference rather than its entity tag.
    return CollectDatums(m_references, geometry, freeStanding,
                         [](Reference* reference, int) { return reference; });
}

int Interaction::CollectDatumEntities(std::vector<int>& geometry,
                                      std::vector<int>& freeStanding) const
{
    return CollectDatums(m_references, geometry, freeStanding,
                         [](Reference*, int entity) { return entity; });
}

// A body is bare when no instance holds it and no filed reference's entity is the body or lies on
// it. Null instances are skipped.
bool Interaction::IsBareBody(int body) const
{
    for (const Instance* instance : m_instances)
        if (instance && instance->GetBodyTag() == body)
            return false;
    for (const auto& entry : m_references) {
        // The first part of the key is the entity tag the reference is filed under.
        const int entity = entry.first.first;
        if (entity == body || GetOwningBody(entity) == body)
            return false;
    }
    return true;
}

}  // namespace QEL
