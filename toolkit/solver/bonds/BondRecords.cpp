/*
 * Turns the Solver's stored bonds and relationships into the manager's records. Each end is
 * converted from its geometry, and both record kinds share one helper that resets the record and
 * fills at most three ends before the kind's own fields are set.
 */
#include "solver/bonds/BondRecords.h"

#include "solver/nodes/SolverNodes.h"

#include <algorithm>

namespace QEL {

bool BondEndData::ToYSK(YSK_dimension_end_s& end) const
{
    // Resetting first means an end without a geometry, or whose geometry is not a Geometry, keeps
    // default fields rather than stale ones.
    end = YSK_dimension_end_s{};
    if (m_geometry == nullptr)
        return false;
    end.node = m_geometry->GetGNode();
    end.application = m_geometry;
    end.instance = m_geometry->GetInstance();
    if (auto* geometry = dynamic_cast<Geometry*>(m_geometry))
        end.entity = geometry->GetEntity();
    return end.node != nullptr;
}

namespace {

// Clears the record and fills up to three ends, in order.
void FillEnds(const std::vector<BondEndData>& ends, YSK_dnode_data_s& record)
{
    record = YSK_dnode_data_s{};
    // Ends past the third are dropped. ToYSK's result is ignored, so an end whose geometry has no
    // node is still written with its other fields.
    for (size_t i = 0; i < std::min<size_t>(ends.size(), 3); ++i)
        ends[i].ToYSK(record.ends[i]);
}

}  // namespace

BondData::BondData(ZMR3_d_type type, const std::vector<BondEndData>& ends, bool rigid, double value)
    : m_rigid(rigid ? 1 : 0),
      m_value(value),
      m_type(type),
      m_endCount(static_cast<unsigned>(ends.size())),
      m_ends(ends)
{
}

void BondData::ToYSK(YSK_dnode_data_s& record) const
{
    FillEnds(m_ends, record);
    record.rigid = m_rigid;
    record.type = m_type;
    record.value = m_value;
}

RelationshipData::RelationshipData(YSK_relation_type type, const std::vector<BondEndData>& ends)
    : m_type(type), m_endCount(static_cast<unsigned>(ends.size())), m_ends(ends)
{
}

void RelationshipData::ToYSK(YSK_dnode_data_s& record) const
{
    FillEnds(m_ends, record);
    record.relation = m_type;
}

}  // namespace QEL
