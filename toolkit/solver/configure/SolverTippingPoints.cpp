// Tipping points in the Solver: a point entity held on a face, and taking such points out again
// when the configure lets them go.
#include "solver/configure/ConfigureStore.h"

#include "solver/configure/TippingPointData.h"

#include <algorithm>

namespace QEL {

void ConfigureStore::AddTippingPoint(TippingPointData& record, Interaction* interaction)
{
    const GeometryKey pointKey(record.GetPoint(), nullptr);
    Geometry* point = nullptr;
    if (record.GetMakeGeometry()) {
        point = GetOrMakeGeometry(pointKey);
        record.SetGeometry(point);
    } else {
        AddEntityGeometry(interaction, record.GetPoint());
        point = FindGeometry(pointKey);
    }
    AddEntityGeometry(interaction, record.GetFace());
    Geometry* face = FindGeometry(GeometryKey(record.GetFace(), nullptr));
    if (!point || !face)
        return;
    TypedBond* bond =
        TypedBond::CreateTypedBond(this, ZMR3_COINCIDENT, {point, face}, 0.0, nullptr);
    if (!bond)
        return;
    bond->SetDebugName("tipping bond");
    AddBond(bond);
    if (record.GetMakeGeometry())
        record.SetBond(bond);
}

bool ConfigureStore::RemoveTippingPoints(std::vector<TippingPointData*>& records)
{
    if (records.empty() || !records.front())
        return false;
    GeometryBase* shared = records.front()->GetGeometry();
    for (TippingPointData* record : records)
        if (!shared || !record || record->GetGeometry() != shared)
            return false;
    for (TippingPointData* record : records) {
        Bond* bond = record->GetBond();
        if (!bond || !DeleteBond(bond))
            return false;
        record->SetBond(nullptr);
        record->SetGeometry(nullptr);
    }
    const GeometryKey key(records.front()->GetPoint(), nullptr);
    // An entry that holds other geometry than the records shared is left alone.
    if (m_geometries.Find(key) != shared)
        return false;
    m_geometries.Erase(key);
    if (Set* set = shared->GetSet())
        set->RemoveGeometry(shared);
    shared->RemoveFromZMR();
    delete shared;
    return true;
}

}  // namespace QEL
