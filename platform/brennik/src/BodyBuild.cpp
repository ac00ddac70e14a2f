// Building body records from OCCT shapes: tags, identifiers, adjacency, geometry and fins, for a
// whole shape; records made from an old one are built in BodyBuildKept.cpp,
// BodyBuildReplaced.cpp and BodyBuildChanged.cpp.
#include "BodyBuild.h"

#include "BodyBuildGeometry.h"
#include "BodyShapeChecks.h"
#include "BodyStore.h"

#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brennik {

namespace {

// The tags of the shape's sub-shapes of the type, in the order first met. Each sub-shape has
// its own tag, so a tag met again is a sub-shape met again: skipped, as a map of the sub-shapes
// would, without building one for every face and edge.
std::vector<int> UniqueTags(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, const ShapeTags& tags)
{
    std::vector<int> out;
    std::unordered_set<int> seen;
    const std::size_t kFew = 32;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) {
        const int* tag = tags.Seek(it.Current());
        if (!tag)
            continue;
        if (out.size() < kFew) {
            if (std::find(out.begin(), out.end(), *tag) != out.end())
                continue;
        } else {
            if (seen.empty())
                seen.insert(out.begin(), out.end());
            if (!seen.insert(*tag).second)
                continue;
        }
        out.push_back(*tag);
    }
    return out;
}

}  // namespace

namespace {

// A shape's faces, edges and vertices as a walk of the whole shape lists them, with what lies
// under each face and edge as SubShapeMaps holds it (numbers from 1 among the sub-shapes of one
// kind), read from that walk rather than by walking each face and edge again. False when the
// shape holds what a face's list of edges and vertices could not stand for (a member of a face
// that is no wire, of a wire that is no edge, of an edge that is no vertex): the explorers then
// answer it.
struct WalkedLists {
    std::vector<const TopoDS_Shape*> shapes[3];  // faces, edges, vertices
    SubShapeMaps listed;                         // its maps left empty
};

bool ListFromWalk(const ShapeMap& walked, WalkedLists& out)
{
    if (!walked.Plain())
        return false;
    const TopTools_IndexedMapOfShape& map = walked.Map();
    // By map index: the sub-shape's kind (0 faces, 1 edges, 2 vertices, -1 other) and its number
    // among those of its kind.
    std::vector<int> number(static_cast<std::size_t>(map.Extent()) + 1, 0);
    std::vector<signed char> kindAt(number.size(), -1);
    for (int i = 1; i <= map.Extent(); ++i) {
        const TopAbs_ShapeEnum type = map(i).ShapeType();
        const int k = type == TopAbs_FACE     ? 0
                      : type == TopAbs_EDGE   ? 1
                      : type == TopAbs_VERTEX ? 2
                                              : -1;
        if (k < 0)
            continue;
        out.shapes[k].push_back(&map(i));
        kindAt[static_cast<std::size_t>(i)] = static_cast<signed char>(k);
        number[static_cast<std::size_t>(i)] = static_cast<int>(out.shapes[k].size());
    }
    SubShapeMaps& l = out.listed;
    // The face (edge) whose list last took each edge and vertex: a sub-shape met again under the
    // same face is listed once, where first met.
    std::vector<int> edgeIn(out.shapes[1].size() + 1, 0), vertexIn(out.shapes[2].size() + 1, 0);
    // Lists under `owner` the vertices met under the sub-shape at map index `at` that it has not
    // listed yet; false where something other than a vertex is met there.
    const auto listVertices = [&](int at, int owner, std::vector<int>& into) {
        for (const int* v = walked.MetBegin(at); v != walked.MetEnd(at); ++v) {
            if (kindAt[static_cast<std::size_t>(*v)] != 2)
                return false;
            const int vertex = number[static_cast<std::size_t>(*v)];
            if (vertexIn[static_cast<std::size_t>(vertex)] != owner) {
                vertexIn[static_cast<std::size_t>(vertex)] = owner;
                into.push_back(vertex);
            }
        }
        return true;
    };
    l.faceEdgesAt.assign(1, 0);
    l.faceVerticesAt.assign(1, 0);
    l.edgeVerticesAt.assign(1, 0);
    int face = 0;
    for (int i = 1; i <= map.Extent(); ++i) {
        if (kindAt[static_cast<std::size_t>(i)] != 0)
            continue;
        ++face;
        for (const int* e = walked.MetBegin(i); e != walked.MetEnd(i); ++e) {
            if (*e == 0 || kindAt[static_cast<std::size_t>(*e)] != 1)
                return false;
            const int edge = number[static_cast<std::size_t>(*e)];
            if (edgeIn[static_cast<std::size_t>(edge)] != face) {
                edgeIn[static_cast<std::size_t>(edge)] = face;
                l.faceEdges.push_back(edge);
            }
            if (!listVertices(*e, face, l.faceVertices))
                return false;
        }
        l.faceEdgesAt.push_back(static_cast<int>(l.faceEdges.size()));
        l.faceVerticesAt.push_back(static_cast<int>(l.faceVertices.size()));
    }
    std::fill(vertexIn.begin(), vertexIn.end(), 0);
    int edge = 0;
    for (int i = 1; i <= map.Extent(); ++i) {
        if (kindAt[static_cast<std::size_t>(i)] != 1)
            continue;
        ++edge;
        if (!listVertices(i, edge, l.edgeVertices))
            return false;
        l.edgeVerticesAt.push_back(static_cast<int>(l.edgeVertices.size()));
    }
    return true;
}

}  // namespace

BodyPtr BuildBodyRecord(Session& session, int bodyTag, const TopoDS_Shape& shape,
                        const BodyRecord* old, const CarryFn& carry, int firstIdentifier,
                        const SubShapeMaps* maps, const ShapeMap* walked)
{
    WalkedLists fromWalk;
    const bool useWalk = !maps && walked && ListFromWalk(*walked, fromWalk);
    if (useWalk)
        maps = &fromWalk.listed;
    auto body = std::make_shared<BodyRecord>();
    body->tag = bodyTag;
    body->shape = shape;
    body->bodyType = BodyTypeOf(shape);
    body->nextIdentifier = old ? old->nextIdentifier : std::max(1, firstIdentifier);
    body->identifier = old ? old->identifier : body->nextIdentifier++;
    if (old) {
        body->attachedGeoms = old->attachedGeoms;
        body->addonData = old->addonData;
    }

    const std::pair<TopAbs_ShapeEnum, int> kinds[] = {{TopAbs_FACE, BQ_CLASS_face},
                                                      {TopAbs_EDGE, BQ_CLASS_edge},
                                                      {TopAbs_VERTEX, BQ_CLASS_vertex}};
    if (maps) {
        const std::size_t counts[3] = {
            useWalk ? fromWalk.shapes[0].size() : static_cast<std::size_t>(maps->faces.Extent()),
            useWalk ? fromWalk.shapes[1].size() : static_cast<std::size_t>(maps->edges.Extent()),
            useWalk ? fromWalk.shapes[2].size()
                    : static_cast<std::size_t>(maps->vertices.Extent())};
        const std::size_t entities = counts[0] + counts[1] + counts[2];
        body->subs.reserve(entities);
        body->shapeToTag.Reserve(entities);
        body->faces.reserve(counts[0]);
        body->edges.reserve(counts[1]);
        body->vertices.reserve(counts[2]);
    }
    for (const auto& kind : kinds) {
        TopTools_IndexedMapOfShape mapped;
        const int k = kind.second == BQ_CLASS_face ? 0 : kind.second == BQ_CLASS_edge ? 1 : 2;
        const TopTools_IndexedMapOfShape* given = !maps || useWalk ? nullptr
                                                  : k == 0         ? &maps->faces
                                                  : k == 1         ? &maps->edges
                                                                   : &maps->vertices;
        if (!given && !useWalk)
            TopExp::MapShapes(shape, kind.first, mapped);
        const TopTools_IndexedMapOfShape& map = given ? *given : mapped;
        const int extent = useWalk ? static_cast<int>(fromWalk.shapes[k].size()) : map.Extent();
        std::vector<int>& list = k == 0 ? body->faces : k == 1 ? body->edges : body->vertices;
        for (int i = 1; i <= extent; ++i) {
            const TopoDS_Shape& at =
                useWalk ? *fromWalk.shapes[k][static_cast<std::size_t>(i - 1)] : map(i);
            Carried c = carry ? carry(at) : Carried{};
            if (c.tag != 0 && body->subs.count(c.tag))
                c = Carried{};
            if (c.tag == 0)
                c.tag = session.NewTag();
            if (c.identifier == 0)
                c.identifier = body->nextIdentifier++;
            SubEntity sub;
            sub.cls = kind.second;
            sub.shape = at;
            sub.identifier = c.identifier;
            body->subs[c.tag] = sub;
            body->shapeToTag.Bind(at, c.tag);
            list.push_back(c.tag);
        }
    }

    // Adjacency, each list in traversal order without repeats: as the maps' walk listed it when
    // it came with them (each sub-shape in the maps has its own tag, at its number in the list).
    const bool listed = maps && maps->faceEdgesAt.size() == body->faces.size() + 1 &&
                        maps->faceVerticesAt.size() == body->faces.size() + 1 &&
                        maps->edgeVerticesAt.size() == body->edges.size() + 1;
    auto& faceEdges = body->faceEdges.Own();
    auto& faceVertices = body->faceVertices.Own();
    auto& edgeFaces = body->edgeFaces.Own();
    auto& vertexFaces = body->vertexFaces.Own();
    auto& vertexEdges = body->vertexEdges.Own();
    faceEdges.reserve(body->faces.size());
    faceVertices.reserve(body->faces.size());
    edgeFaces.reserve(body->edges.size());
    vertexFaces.reserve(body->vertices.size());
    vertexEdges.reserve(body->vertices.size());
    auto tagsOf = [](const std::vector<int>& at, const std::vector<int>& numbers, std::size_t i,
                     const std::vector<int>& tags) {
        std::vector<int> out;
        out.reserve(at[i + 1] - at[i]);
        for (int k = at[i]; k < at[i + 1]; ++k)
            out.push_back(tags[numbers[k] - 1]);
        return out;
    };
    for (std::size_t i = 0; i < body->faces.size(); ++i) {
        const int face = body->faces[i];
        const TopoDS_Shape& f = body->subs[face].shape;
        std::vector<int>& edges = faceEdges[face] =
            listed ? tagsOf(maps->faceEdgesAt, maps->faceEdges, i, body->edges)
                   : UniqueTags(f, TopAbs_EDGE, body->shapeToTag);
        std::vector<int>& vertices = faceVertices[face] =
            listed ? tagsOf(maps->faceVerticesAt, maps->faceVertices, i, body->vertices)
                   : UniqueTags(f, TopAbs_VERTEX, body->shapeToTag);
        for (int edge : edges)
            edgeFaces[edge].push_back(face);
        for (int vertex : vertices)
            vertexFaces[vertex].push_back(face);
    }
    for (std::size_t i = 0; i < body->edges.size(); ++i) {
        const int edge = body->edges[i];
        for (int vertex : listed
                              ? tagsOf(maps->edgeVerticesAt, maps->edgeVertices, i, body->vertices)
                              : UniqueTags(body->subs[edge].shape, TopAbs_VERTEX, body->shapeToTag))
            vertexEdges[vertex].push_back(edge);
    }

    PlaceGeometry(session, *body, old);

    // Fins: one per (edge, face) pair.
    for (int edge : body->edges) {
        for (int face : body->edgeFaces[edge]) {
            std::pair<int, int> key(edge, face);
            int tag = 0;
            if (old) {
                auto it = old->finOf.find(key);
                if (it != old->finOf.end())
                    tag = it->second;
            }
            if (tag == 0)
                tag = session.NewTag();
            body->fins[tag] = key;
            body->finOf[key] = tag;
        }
    }
    return body;
}

const std::vector<int>& ListAt(const Adjacency& map, int tag)
{
    static const std::vector<int> none;
    auto it = map.find(tag);
    return it == map.end() ? none : it->second;
}

ShapeMap::ShapeMap(const TopoDS_Shape& shape, const Handle(NCollection_BaseAllocator) & nodes)
    : m_map(1, nodes)
{
    if (!shape.IsNull())
        Visit(shape);
    m_from.resize(static_cast<std::size_t>(m_map.Extent()) + 1, 0);
    m_to.resize(m_from.size(), 0);
}

int ShapeMap::Visit(const TopoDS_Shape& shape)
{
    const int before = m_map.Extent();
    const int index = m_map.Add(shape);
    if (index <= before)
        return index;
    const TopAbs_ShapeEnum type = shape.ShapeType();
    const std::size_t from = m_pending.size();
    if (type == TopAbs_FACE) {
        for (TopoDS_Iterator wire(shape); wire.More(); wire.Next()) {
            if (wire.Value().ShapeType() != TopAbs_WIRE)
                m_plain = false;
            const int mapped = m_map.Extent();
            const bool fresh = m_map.Add(wire.Value()) > mapped;
            for (TopoDS_Iterator edge(wire.Value()); edge.More(); edge.Next()) {
                // A wire met before was walked then: its members are mapped already.
                const int at = fresh ? Visit(edge.Value()) : m_map.FindIndex(edge.Value());
                m_pending.push_back(edge.Value().ShapeType() == TopAbs_EDGE ? at : 0);
            }
        }
        Note(index, from);
    } else {
        for (TopoDS_Iterator sub(shape); sub.More(); sub.Next()) {
            const int at = Visit(sub.Value());
            if (type == TopAbs_EDGE)
                m_pending.push_back(at);
        }
        if (type == TopAbs_EDGE)
            Note(index, from);
    }
    return index;
}

void ShapeMap::Note(int index, std::size_t from)
{
    const std::size_t slot = static_cast<std::size_t>(index);
    if (m_from.size() <= slot) {
        m_from.resize(slot + 1, 0);
        m_to.resize(slot + 1, 0);
    }
    m_from[slot] = m_met.size();
    m_met.insert(m_met.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(from),
                 m_pending.end());
    m_to[slot] = m_met.size();
    m_pending.resize(from);
}

std::shared_ptr<BodyRecord> RecordOfSameBody(const BodyRecord& old, const TopoDS_Shape& shape)
{
    auto body = std::make_shared<BodyRecord>();
    body->tag = old.tag;
    body->shape = shape;
    body->bodyType = BodyTypeOf(shape);
    body->nextIdentifier = old.nextIdentifier;
    body->identifier = old.identifier;
    body->attachedGeoms = old.attachedGeoms;
    body->addonData = old.addonData;
    return body;
}

// The old record's adjacency and fins, shared: the new record's topology is the old one's.
void ShareTopology(BodyRecord& body, const BodyRecord& old)
{
    body.faceEdges = old.faceEdges;
    body.faceVertices = old.faceVertices;
    body.edgeFaces = old.edgeFaces;
    body.vertexFaces = old.vertexFaces;
    body.vertexEdges = old.vertexEdges;
    body.fins = old.fins;
    body.finOf = old.finOf;
}

}  // namespace brennik
