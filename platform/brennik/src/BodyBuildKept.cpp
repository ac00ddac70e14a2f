// Building the record of a shape that keeps an old record's topology: the old record's tags,
// identifiers, adjacency and fins, with the new shape's entities and geometry.
#include "BodyBuild.h"
#include "BodyBuildGeometry.h"
#include "BodyStore.h"

#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <vector>

namespace brennik {

namespace {

// Matches a traversal against a list that holds each entity once, in the order first met: a
// tag met again is skipped, a tag out of order or not in the list fails. Finished when the
// whole list was met.
class OrderMatch {
public:
    explicit OrderMatch(const std::vector<int>& expected) : m_expected(expected) {}
    bool Meet(int tag)
    {
        if (m_next < m_expected.size() && m_expected[m_next] == tag) {
            ++m_next;
            return true;
        }
        // A closed edge meets its one vertex twice in a row: the last tag met answers that
        // without a walk back over everything met before, which on a face bounded by many
        // circles would cost the square of their number.
        if (m_next > 0 && m_expected[m_next - 1] == tag)
            return true;
        return std::find(m_expected.begin(), m_expected.begin() + m_next, tag) !=
               m_expected.begin() + m_next;
    }
    bool Finished() const { return m_next == m_expected.size(); }

private:
    const std::vector<int>& m_expected;
    std::size_t m_next = 0;
};

// Whether the new record's faces bound the same edges and vertices, in the same order, and its
// edges end at the same vertices, as the old record's: then every adjacency list and fin of the
// old record is the new one's too. Read from what the walk of the new shape met, by map index:
// `tagAt` gives the tag of each of the map's faces, edges and vertices (0 for other shapes),
// `faceAt` and `edgeAt` the indices of the record's faces and edges in its order.
bool MeetsAsBefore(const ShapeMap& present, const std::vector<int>& tagAt,
                   const std::vector<int>& faceAt, const std::vector<int>& edgeAt,
                   const BodyRecord& old)
{
    for (int at : faceAt) {
        const int face = tagAt[at];
        OrderMatch edges(ListAt(old.faceEdges, face)), vertices(ListAt(old.faceVertices, face));
        for (const int* edge = present.MetBegin(at); edge != present.MetEnd(at); ++edge) {
            if (*edge == 0 || !edges.Meet(tagAt[*edge]))
                return false;
            for (const int* vertex = present.MetBegin(*edge); vertex != present.MetEnd(*edge);
                 ++vertex)
                if (!vertices.Meet(tagAt[*vertex]))
                    return false;
        }
        if (!edges.Finished() || !vertices.Finished())
            return false;
    }
    std::size_t ends = 0;
    std::vector<int> met;
    for (int at : edgeAt) {
        const int edge = tagAt[at];
        met.clear();
        for (const int* vertex = present.MetBegin(at); vertex != present.MetEnd(at); ++vertex) {
            const int tag = tagAt[*vertex];
            if (std::find(met.begin(), met.end(), tag) != met.end())
                continue;  // a closed edge's one vertex
            met.push_back(tag);
            const std::vector<int>& around = ListAt(old.vertexEdges, tag);
            if (std::find(around.begin(), around.end(), edge) == around.end())
                return false;
            ++ends;
        }
    }
    std::size_t oldEnds = 0;
    for (const auto& entry : old.vertexEdges)
        oldEnds += entry.second.size();
    return ends == oldEnds;
}

}  // namespace

BodyPtr BuildKeptRecord(Session& session, const BodyRecord& old, const TopoDS_Shape& shape,
                        const ShapeMap& mapped, const ShapeTagMap& continues)
{
    const TopTools_IndexedMapOfShape& present = mapped.Map();
    auto body = RecordOfSameBody(old, shape);
    body->faces.reserve(old.faces.size());
    body->edges.reserve(old.edges.size());
    body->vertices.reserve(old.vertices.size());
    body->subs.reserve(old.subs.size());
    body->shapeToTag.Reserve(old.subs.size());
    std::vector<int> tagAt(static_cast<std::size_t>(present.Extent()) + 1, 0);
    std::vector<int> faceAt, edgeAt;
    faceAt.reserve(old.faces.size());
    edgeAt.reserve(old.edges.size());
    // The whole-shape map lists each kind of sub-shape in the order a walk of that kind meets it.
    for (int i = 1; i <= present.Extent(); ++i) {
        const TopoDS_Shape& sub = present(i);
        const TopAbs_ShapeEnum type = sub.ShapeType();
        if (type != TopAbs_FACE && type != TopAbs_EDGE && type != TopAbs_VERTEX)
            continue;
        const int* tag = continues.Seek(sub);
        if (!tag)
            return nullptr;
        auto was = old.subs.find(*tag);
        const int cls = type == TopAbs_FACE   ? BQ_CLASS_face
                        : type == TopAbs_EDGE ? BQ_CLASS_edge
                                              : BQ_CLASS_vertex;
        if (was == old.subs.end() || was->second.cls != cls)
            return nullptr;
        SubEntity entry;
        entry.cls = cls;
        entry.shape = sub;
        entry.identifier = was->second.identifier;
        if (!body->subs.emplace(*tag, entry).second)
            return nullptr;
        body->shapeToTag.Bind(sub, *tag);
        tagAt[static_cast<std::size_t>(i)] = *tag;
        if (cls == BQ_CLASS_face)
            faceAt.push_back(i);
        else if (cls == BQ_CLASS_edge)
            edgeAt.push_back(i);
        (cls == BQ_CLASS_face   ? body->faces
         : cls == BQ_CLASS_edge ? body->edges
                                : body->vertices)
            .push_back(*tag);
    }
    if (body->faces != old.faces || body->edges != old.edges || body->vertices != old.vertices ||
        continues.Extent() != static_cast<int>(body->subs.size()))
        return nullptr;
    if (!MeetsAsBefore(mapped, tagAt, faceAt, edgeAt, old))
        return nullptr;
    ShareTopology(*body, old);
    PlaceGeometry(session, *body, &old);
    return body;
}

}  // namespace brennik
