/*
 * Implements the key orderings, the store's teardown, its kernel-read records and the ways the
 * geometry table is read out. Geometry lives in m_geometries under (entity, Instance) keys, kept
 * in the order the entries were made. Where order matters, GeometriesInKeyOrder copies the entries
 * and sorts them by GeometryKeyLess. SortByClass then splits such a list into faces, edges,
 * vertices and bare geometry by the kernel class of each key's entity. AnswersStand compares the
 * current mark and answer-change count with those seen by its previous call, then records the
 * current ones.
 */
#include "solver/nodes/NodeStore.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/transaction/MappingData.h"
#include "solver/nodes/SolverObjects.h"

#include <algorithm>

namespace QEL {

namespace {

// A null Instance gives -1 through InstanceTagOf, so a body-level key sorts before every placed
// key of the same entity when tags are not negative.
int InstanceOrder(const Instance* instance) { return InstanceTagOf()(instance); }

}  // namespace

bool GeometryKeyLess::operator()(const GeometryKey& a, const GeometryKey& b) const
{
    if (a.first != b.first)
        return a.first < b.first;
    // Equal pointers answer false before any tag is read, so comparing a key with itself, or two
    // body-level keys, reads no Instance.
    if (a.second == b.second)
        return false;
    return InstanceOrder(a.second) < InstanceOrder(b.second);
}

int InstanceTagOf::operator()(const Instance* instance) const
{
    return instance ? instance->GetTag() : -1;
}

// GeometryKeyLess gives only a strict order, so the keys count as equal only when neither is less.
// Only then does the RelationSubtype decide.
bool ConstructionKeyLess::operator()(const ConstructionKey& a, const ConstructionKey& b) const
{
    const GeometryKeyLess less;
    if (less(a.first, b.first))
        return true;
    if (less(b.first, a.first))
        return false;
    return a.second < b.second;
}

NodeStore::NodeStore() : m_manager(new WOF_dimension_system_manager(nullptr, 1e-08, 1000.0)) {}

NodeStore::~NodeStore() { DeleteManager(); }

// Nulling the pointer means a second call, such as the destructor's after an earlier call, deletes
// nothing.
void NodeStore::DeleteManager()
{
    delete m_manager;
    m_manager = nullptr;
}

// With journalled false the sets are deleted without being erased from the system. Each set leaves
// the list only after it is deleted.
void NodeStore::DeleteSets(bool journalled)
{
    while (!m_sets.empty()) {
        Set* set = m_sets.front();
        if (journalled)
            set->RemoveFromZMR();
        delete set;
        m_sets.pop_front();
    }
}

// Erasing from the system follows key order, so the journal gets an order that does not depend on
// how the table was filled. Deleting then walks the table directly, and clearing it afterwards
// leaves no pointer to a deleted geometry.
void NodeStore::DeleteGeometries(bool journalled)
{
    if (journalled)
        for (auto& entry : GeometriesInKeyOrder())
            entry.second->RemoveFromZMR();
    m_geometries.ForEach([](const GeometryKey&, Geometry* geometry) { delete geometry; });
    m_geometries.clear();
}

void NodeStore::DeleteConstruction() { RemoveAndDelete(m_constructionGeometries); }

// Adds the geometry to the system before keeping it, so DeleteConstruction later erases a node
// that was added. Returns the argument unchanged.
GeometryBase* NodeStore::AddConstruction(GeometryBase* geometry)
{
    geometry->AddToZMR();
    m_constructionGeometries.push_back(geometry);
    return geometry;
}

// Erases the nodes from the system only: m_yskNodes still holds them and nothing is deleted.
// Always returns true.
bool NodeStore::RemoveYSKGeometries()
{
    for (Node* node : m_yskNodes)
        node->RemoveFromZMR();
    return true;
}

// The copy comes out in the order the entries were made and is then sorted; the table itself is
// never reordered. size() counts live entries only, so the reserve covers every copied entry.
std::vector<std::pair<GeometryKey, Geometry*>> NodeStore::GeometriesInKeyOrder() const
{
    std::vector<std::pair<GeometryKey, Geometry*>> entries;
    entries.reserve(m_geometries.size());
    m_geometries.ForEach([&entries](const GeometryKey& key, Geometry* geometry) {
        entries.emplace_back(key, geometry);
    });
    const GeometryKeyLess less;
    std::sort(entries.begin(), entries.end(),
              [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    return entries;
}

// Example: if the previous call saw the model exactly at mark 7 with 2 answer changes, and this
// call sees mark 7 and 2 changes again, the answer is true. Not being at a mark, or watching no
// Interaction, gives 0, which never stands. Both values are recorded on every call, true or false.
bool NodeStore::AnswersStand()
{
    bool atMark = false;
    const int mark = m_marks ? m_marks->GetCurrentMark(atMark) : 0;
    const int standing = atMark ? mark : 0;
    const bool stand =
        standing != 0 && standing == m_readAtMark && m_answerChanges == m_readAtChanges;
    m_readAtMark = standing;
    m_readAtChanges = m_answerChanges;
    return stand;
}

SharedKernelRead& NodeStore::GetKernelRead(int entity)
{
    // For a new entity, operator[] makes a null slot, which is the test below. The index is not
    // touched again before the assignment, so this reference stays valid even though a later
    // insertion may move the index's entries.
    SharedKernelRead*& record = m_kernelReadIndex[entity];
    if (!record) {
        // Records are carved from fixed blocks, so an address handed out never moves when more
        // records are made. Example: when the 256th record fills a block, the next new entity sees
        // the count at 256 and starts a fresh block at slot 0.
        constexpr size_t kBlock = 256;
        if (m_kernelReadBlocks.empty() || m_kernelReadsInLastBlock == kBlock) {
            m_kernelReadBlocks.push_back(std::make_unique<SharedKernelRead[]>(kBlock));
            m_kernelReadsInLastBlock = 0;
        }
        record = &m_kernelReadBlocks.back()[m_kernelReadsInLastBlock++];
    }
    return *record;
}

// A null reference answers null without touching the table.
Geometry* NodeStore::GetOrMakeGeometry(Reference* reference)
{
    if (!reference)
        return nullptr;
    return GetOrMakeGeometry(GeometryKey(reference->GetEntityTag(), reference->GetInstance()));
}

Geometry* NodeStore::FindGeometry(Reference* reference) const
{
    if (!reference)
        return nullptr;
    return FindGeometry(GeometryKey(reference->GetEntityTag(), reference->GetInstance()));
}

// found is not cleared first. Matches are appended to what it already holds, so the result is also
// true when the list held entries beforehand.
bool NodeStore::FindGeometry(Interaction* interaction, int entity,
                             std::list<Geometry*>& found) const
{
    if (Geometry* bodyLevel = FindGeometry(GeometryKey(entity, nullptr)))
        found.push_back(bodyLevel);
    if (interaction)
        for (Instance* instance : interaction->GetInstances())
            if (Geometry* placed = FindGeometry(GeometryKey(entity, instance)))
                found.push_back(placed);
    return !found.empty();
}

// Procedural geometry is skipped. So is placed geometry whose entity's body-level geometry is
// procedural, which Geometry::ToString labels a procedural copy. Classes other than the six listed
// are dropped, and so are edges or vertices when their list is null.
void NodeStore::SortByClass(const std::vector<std::pair<GeometryKey, Geometry*>>& entries,
                            std::list<Geometry*>& faces, std::list<Geometry*>* edges,
                            std::list<Geometry*>* vertices, std::list<Geometry*>& bare) const
{
    for (const auto& entry : entries) {
        Geometry* geometry = entry.second;
        if (geometry->IsProceduralGNode())
            continue;
        // Only placed keys (non-null Instance) need the body-level lookup.
        if (entry.first.second) {
            Geometry* bodyLevel = FindGeometry(GeometryKey(entry.first.first, nullptr));
            if (bodyLevel && bodyLevel->IsProceduralGNode())
                continue;
        }
        switch (GetEntityClass(entry.first.first)) {
            case KernelClassFace:
                faces.push_back(geometry);
                break;
            case KernelClassEdge:
                if (edges)
                    edges->push_back(geometry);
                break;
            case KernelClassVertex:
                if (vertices)
                    vertices->push_back(geometry);
                break;
            case KernelClassPoint:
            case KernelClassLine:
            case KernelClassPlane:
                bare.push_back(geometry);
                break;
            default:
                break;
        }
    }
}

void NodeStore::GetGeometryEntitiesByClass(std::list<Geometry*>& faces, std::list<Geometry*>& edges,
                                           std::list<Geometry*>& vertices,
                                           std::list<Geometry*>& bare) const
{
    SortByClass(GeometriesInKeyOrder(), faces, &edges, &vertices, bare);
}

void NodeStore::GetChangedGeometryEntitiesByClass(std::list<Geometry*>& faces,
                                                  std::list<Geometry*>& bare) const
{
    ZMR3_dimension_system* system = GetDimensionSystem();
    // The first call, with a zero count and null buffers, only asks how many nodes changed. The
    // second fills a buffer of that size with their application pointers.
    const int count = system->list_changed_g_nodes(0, nullptr, nullptr);
    if (count < 1)
        return;
    std::vector<void*> apps(static_cast<size_t>(count));
    system->list_changed_g_nodes(count, nullptr, apps.data());
    std::vector<std::pair<GeometryKey, Geometry*>> entries;
    for (void* app : apps) {
        // Each application pointer is taken as a Node. Only a node whose geometry is a Geometry
        // held by the table under its own key is kept, so construction geometry that moved is left
        // out.
        GeometryBase* base = static_cast<Node*>(app)->AsGeometry();
        Geometry* geometry = dynamic_cast<Geometry*>(base);
        if (!geometry)
            continue;
        const GeometryKey key(geometry->GetEntity(), geometry->GetInstance());
        // Only the model geometry of the table, as GetGeometryEntitiesByClass walks it.
        if (FindGeometry(key) == geometry)
            entries.emplace_back(key, geometry);
    }
    // Sorted with the same comparator as GeometriesInKeyOrder, so both methods hand SortByClass
    // lists in key order.
    const GeometryKeyLess less;
    std::sort(entries.begin(), entries.end(),
              [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    SortByClass(entries, faces, nullptr, nullptr, bare);
}

// Clearing needs no mapping: with clear true, the null mapping is never read.
void NodeStore::ClearGeometryAltTopols() { UpdateGeometriesWithAltTopols(nullptr, true); }

void NodeStore::UpdateGeometriesWithAltTopols(MappingData* mapping, bool clear)
{
    if (!clear && !mapping)
        return;
    // Walked in key order. A geometry whose entity the mapping does not name keeps its
    // alternative. A replacement of 0 marks the entity as removed.
    for (auto& entry : GeometriesInKeyOrder()) {
        Geometry* geometry = entry.second;
        int replacement = 0;
        if (clear)
            geometry->SetAltTopol(0);
        else if (mapping->FindEntry(geometry->GetEntity(), &replacement)) {
            // A removed entity leaves nothing for the system to place.
            if (replacement)
                geometry->SetAltTopol(replacement);
            else
                geometry->RemoveFromZMR();
        }
    }
}

}  // namespace QEL
