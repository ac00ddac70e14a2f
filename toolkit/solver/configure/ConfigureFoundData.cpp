// The records a configure hands to the Solver, and the array that keeps one record per face
// pattern and maps the faces of relaxed shell clusters to their record.
#include "solver/configure/ConfigureFoundData.h"

#include <cstddef>
#include <utility>

namespace QEL {

// The private constructor sets kind, applied and level; every other member keeps its default.
ConfigureFoundData::ConfigureFoundData(int kind, Object* object, bool applied, int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_object = object;
}

ConfigureFoundData::ConfigureFoundData(int kind, const ShellClusterData& cluster, bool relaxed,
                                       bool applied, int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_cluster = cluster;
    // The relaxed flag matters to the array: only relaxed shell records get their faces mapped by
    // Add.
    m_relaxed = relaxed;
}

ConfigureFoundData::ConfigureFoundData(int kind, const SectionClusterData& section, bool applied,
                                       int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_section = section;
}

ConfigureFoundData::ConfigureFoundData(int kind, const std::vector<int>& faces, bool applied,
                                       int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_faces = faces;
}

ConfigureFoundData::ConfigureFoundData(int kind, const ReblendData& reblend, bool applied,
                                       int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_reblend = reblend;
}

ConfigureFoundData::ConfigureFoundData(int kind, const TippingPointData& tippingPoint, bool applied,
                                       int level)
    : ConfigureFoundData(kind, applied, level)
{
    m_tippingPoint = tippingPoint;
}

ConfigureFoundData ConfigureFoundData::MakeAddOnFeature(int featureTag, bool applied, int level)
{
    // A feature record with no object, only the tag.
    ConfigureFoundData record(ConfigureFoundDataFeature, applied, level);
    record.m_featureTag = featureTag;
    return record;
}

int ConfigureFoundDataArray::Add(const ConfigureFoundData& record)
{
    // Copies the record and goes through the moving Add, so pattern checks and face mapping live
    // in one place.
    return Add(ConfigureFoundData(record));
}

int ConfigureFoundDataArray::Add(ConfigureFoundData&& taken)
{
    // A face pattern is recognised by its object alone, whatever its level; a duplicate is dropped
    // and -1 returned, and the set is updated before the record is stored.
    if (taken.GetKind() == ConfigureFoundDataFacePattern &&
        !m_patterns.insert(taken.GetObject()).second)
        return -1;
    // Taken before push_back, the size is the new record's index.
    const int index = static_cast<int>(m_records.size());
    m_records.push_back(std::move(taken));
    // The fields are read from the stored copy, since taken has been moved from.
    const ConfigureFoundData& record = m_records.back();
    if (record.GetKind() == ConfigureFoundDataShellCluster && record.IsRelaxed()) {
        for (int face : record.GetCluster().GetSide1())
            m_shellFaces[face] = index;
        for (int face : record.GetCluster().GetSide2())
            m_shellFaces[face] = index;
    }
    return index;
}

// The pointer points into the record vector, so an Add that grows the vector later can leave it
// dangling unless room was reserved first.
ConfigureFoundData* ConfigureFoundDataArray::FindShellRecordOfFace(int face)
{
    const auto found = m_shellFaces.find(face);
    return found == m_shellFaces.end() ? nullptr
                                       : &m_records[static_cast<std::size_t>(found->second)];
}

}  // namespace QEL
