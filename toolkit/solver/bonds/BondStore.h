#pragma once
// The bonds of one constraint problem: every bond added, those waiting while adding is
// delayed, the relationships of procedural geometry, the records waiting for the
// auto-constraint manager, and the construction geometry bonded to the reference it stands for.

#include "solver/bonds/BondRecords.h"
#include "solver/bonds/Bonds.h"
#include "solver/nodes/NodeStore.h"

#include <map>
#include <set>
#include <vector>

namespace QEL {

class BondStore : public NodeStore {
public:
    std::vector<Bond*>* GetBondList() { return &m_bonds; }
    bool GetUseAddBondsForRelations() const { return m_useAddBondsForRelations; }
    void SetUseAddBondsForRelations(bool on) { m_useAddBondsForRelations = on; }
    bool GetUseAddBondsForRelationshipsOnly() const { return m_useAddBondsForRelationshipsOnly; }
    void SetUseAddBondsForRelationshipsOnly(bool on) { m_useAddBondsForRelationshipsOnly = on; }
    bool GetDelayAddDCalls() const { return m_delayAddDCalls; }
    void SetDelayAddDCalls(bool delay) { m_delayAddDCalls = delay; }
    // Adds the bond (queued while adding is delayed) and takes ownership of it.
    void AddBond(Bond* bond);
    void AddDelayedBonds();
    // Joins a bond already in the system to the list without adding it again.
    void AdoptBond(Bond* bond) { m_bonds.push_back(bond); }
    // Whether the bond is in the list or waits to be added.
    bool HoldsBond(const Bond* bond) const;
    // Takes a listed bond out of the list, the waiting bonds and the system and deletes it;
    // false, with nothing done, for a bond not in the list.
    bool DeleteBond(Bond* bond);
    void RelateProceduralGeometry(GeometryBase* procedural, GeometryBase* other) final;
    // Whether a bond of the type ties g to other alone; a bond of the type on more or fewer
    // than two geometries ends the search with false.
    bool FindBondOfGeometries(GeometryBase* g, GeometryBase* other, ZMR3_d_type type);

    // Bonds and relationships waiting for the auto-constraint manager, in the order the
    // relations made them. They stay until they are handed over.
    BondDataArray& GetPendingBonds() { return m_pendingBonds; }
    RelationshipDataArray& GetPendingRelationships() { return m_pendingRelationships; }

    // Construction geometry standing for a reference's centre or axis.
    bool MakeTemporaryConstructionGeometry(RelationSubtype subtype, const GeometryKey& key,
                                           Geometry*& base, GeometryBase*& construction,
                                           std::vector<GeometryBase*>& auxiliary);
    bool GetOrMakeTemporaryConstructionGeometry(RelationSubtype subtype, const GeometryKey& key,
                                                std::vector<GeometryBase*>& out);
    GeometryBase* GetTemporaryConstructionGeometry(const GeometryKey& key,
                                                   RelationSubtype subtype) const;
    bool MakeAxisConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                      std::vector<GeometryBase*>& auxiliary);
    bool MakeCircleCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                              std::vector<GeometryBase*>& auxiliary);
    bool MakeConeApexConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                          std::vector<GeometryBase*>& auxiliary);
    bool MakeSphereCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                              std::vector<GeometryBase*>& auxiliary);
    bool MakeTorusCentreConstructionGeometry(Geometry* base, GeometryBase*& construction,
                                             std::vector<GeometryBase*>& auxiliary);

protected:
    // Erased from the system one by one only when journalled (see NodeStore::DeleteSets).
    void DeleteBonds(bool journalled);
    void DeleteProceduralRelationships() { RemoveAndDelete(m_proceduralRelationships); }

private:
    void BondConstruction(ZMR3_d_type type, GeometryBase* first, GeometryBase* second);

    std::vector<Bond*> m_bonds;
    std::set<ProceduralRelationship*> m_proceduralRelationships;
    std::map<ConstructionKey, std::vector<GeometryBase*>, ConstructionKeyLess>
        m_temporaryConstruction;
    bool m_useAddBondsForRelations = true;
    bool m_useAddBondsForRelationshipsOnly = true;
    std::vector<Bond*> m_delayedBonds;
    bool m_delayAddDCalls = false;
    BondDataArray m_pendingBonds;
    RelationshipDataArray m_pendingRelationships;
};

}  // namespace QEL
