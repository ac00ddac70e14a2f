#include "RecordNeighbours.h"

#include "Session.h"
#include "ShellData.h"

#include <TopoDS.hxx>

#include <algorithm>
#include <utility>
#include <vector>

namespace hxr::wired {
namespace {

const std::vector<int>& ListAt(const brennik::Adjacency& map, int tag)
{
    static const std::vector<int> none;
    const auto found = map.find(tag);
    return found == map.end() ? none : found->second;
}

}  // namespace

bool RecordNeighbours::Around(const std::vector<TopoDS_Face>& faces,
                              std::vector<engine::NeighbourFace>& around) const
{
    // Every meeting with the given faces as (face tag, what it meets them by): a given edge the
    // face holds, 0 for a given face itself, -1 for a vertex it meets them at alone. Sorted, the
    // meetings give each face once, in tag order, with all it knows of it next to each other.
    std::vector<std::pair<int, int>> met;
    std::vector<int> given;
    given.reserve(faces.size());
    for (const TopoDS_Face& face : faces) {
        const int* tag = m_record.shapeToTag.Seek(face);
        if (tag == nullptr || m_record.faceEdges.count(*tag) == 0)
            return false;
        given.push_back(*tag);
        met.emplace_back(*tag, 0);
    }
    std::vector<int> edges;
    for (int face : given) {
        const std::vector<int>& held = ListAt(m_record.faceEdges, face);
        edges.insert(edges.end(), held.begin(), held.end());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (int edge : edges) {
        for (int next : ListAt(m_record.edgeFaces, edge))
            met.emplace_back(next, edge);
    }
    for (int face : given) {
        for (int vertex : ListAt(m_record.faceVertices, face)) {
            const std::vector<int>& ending = ListAt(m_record.vertexEdges, vertex);
            for (int next : ListAt(m_record.vertexFaces, vertex)) {
                // Met along a given edge ending at the vertex, the face holds the vertex in that
                // edge's wire.
                const bool ended = std::any_of(ending.begin(), ending.end(), [&](int edge) {
                    if (!std::binary_search(edges.begin(), edges.end(), edge))
                        return false;
                    const std::vector<int>& sides = ListAt(m_record.edgeFaces, edge);
                    return std::find(sides.begin(), sides.end(), next) != sides.end();
                });
                if (!ended)
                    met.emplace_back(next, -1);
            }
        }
    }
    std::sort(met.begin(), met.end());
    met.erase(std::unique(met.begin(), met.end()), met.end());
    around.clear();
    for (size_t i = 0; i < met.size();) {
        const int tag = met[i].first;
        const bool alone = met[i].second < 0;
        int sharedEdges = 0;
        for (; i < met.size() && met[i].first == tag; ++i)
            sharedEdges += met[i].second > 0;
        const auto sub = m_record.subs.find(tag);
        if (sub == m_record.subs.end())
            return false;
        around.push_back(
            engine::NeighbourFace{TopoDS::Face(sub->second.shape), alone, sharedEdges});
    }
    return true;
}

int RecordNeighbours::FaceCount() const { return static_cast<int>(m_record.faces.size()); }

std::shared_ptr<const void>* RecordNeighbours::KeptRegion() const
{
    return &m_record.addonDerived.faceRegion;
}

bool RecordNeighbours::FacesNear(const Bnd_Box& box, std::vector<TopoDS_Shape>& near) const
{
    return KeptFacesNear(m_record, box, near);
}

bool RecordNeighbours::KeptFaceBox(const TopoDS_Shape& face, Bnd_Box& box) const
{
    return hxr::wired::KeptFaceBox(m_record, face, box);
}

bool RecordNeighbours::KnowsEdge(const TopoDS_Shape& edge, bool& holds) const
{
    const int* tag = m_record.shapeToTag.Seek(edge);
    holds = tag != nullptr && edge.ShapeType() == TopAbs_EDGE;
    return true;
}

}  // namespace hxr::wired
