/*
 * Keeps the owned list of bonds and a queue of the bonds whose adding waits on the delay flag, and
 * adds, deletes and searches them in the dimension system. AddBond always calls AddToZMR; a bond
 * that honours the flag then only adds its geometries, and AddDelayedBonds later runs AddToZMR
 * again with the flag cleared. Procedural relationships are kept in their own set and are added at
 * once.
 */
#include "solver/bonds/BondStore.h"

#include <algorithm>

namespace QEL {

void BondStore::AddBond(Bond* bond)
{
    if (!bond)
        return;
    bond->AddToZMR();
    m_bonds.push_back(bond);
    // A queued bond also stays in m_bonds, which owns it; the queue only marks it for
    // AddDelayedBonds.
    if (m_delayAddDCalls)
        m_delayedBonds.push_back(bond);
}

void BondStore::AddDelayedBonds()
{
    if (m_delayedBonds.empty())
        return;
    // The flag must be off during the loop, or each AddToZMR would return early again; it is set
    // back to true afterwards, so later bonds keep being queued.
    m_delayAddDCalls = false;
    for (Bond* bond : m_delayedBonds)
        bond->AddToZMR();
    m_delayedBonds.clear();
    m_delayAddDCalls = true;
}

bool BondStore::HoldsBond(const Bond* bond) const
{
    return std::find(m_bonds.begin(), m_bonds.end(), bond) != m_bonds.end() ||
           std::find(m_delayedBonds.begin(), m_delayedBonds.end(), bond) != m_delayedBonds.end();
}

bool BondStore::DeleteBond(Bond* bond)
{
    const auto found = std::find(m_bonds.begin(), m_bonds.end(), bond);
    if (found == m_bonds.end())
        return false;
    m_bonds.erase(found);
    // A bond still waiting to be added must not be added after it is gone.
    m_delayedBonds.erase(std::remove(m_delayedBonds.begin(), m_delayedBonds.end(), bond),
                         m_delayedBonds.end());
    // The bond leaves the system while its handle is still alive; only then is it deleted.
    bond->RemoveFromZMR();
    delete bond;
    return true;
}

void BondStore::RelateProceduralGeometry(GeometryBase* procedural, GeometryBase* other)
{
    ProceduralRelationship* relationship =
        ProceduralRelationship::CreateProceduralRelationship(this, procedural, other);
    relationship->AddToZMR();
    m_proceduralRelationships.insert(relationship);
}

void BondStore::DeleteBonds(bool journalled)
{
    for (Bond* bond : m_bonds) {
        if (journalled)
            bond->RemoveFromZMR();
        delete bond;
    }
    m_bonds.clear();
}

bool BondStore::FindBondOfGeometries(GeometryBase* g, GeometryBase* other, ZMR3_d_type type)
{
    if (!g || !g->GetGNode())
        return false;
    // The first call, with no room and null arrays, only counts the bonds on g's node; the second
    // fills in their application pointers.
    const int count = GetDimensionSystem()->get_d_of_g(g->GetGNode(), 0, nullptr, nullptr);
    if (count <= 0)
        return false;
    std::vector<void*> apps(count);
    GetDimensionSystem()->get_d_of_g(g->GetGNode(), count, nullptr, apps.data());
    for (void* app : apps) {
        // Application pointers that are not bonds come out null here and are skipped.
        Bond* bond = dynamic_cast<Bond*>(static_cast<Node*>(app));
        ZMR3_d_type bondType;
        if (!bond || !bond->GetType(bondType) || bondType != type)
            continue;
        std::vector<GeometryBase*> geometries;
        bond->GetGeoms(&geometries);
        if (geometries.size() != 2)
            return false;
        // Either slot may hold other, so the order of the pair in the bond does not matter.
        if (geometries[0] == other || geometries[1] == other)
            return true;
    }
    return false;
}

}  // namespace QEL
