// Building body records from OCCT shapes: tags, identifiers, adjacency, geometry and fins.
#include "BodyShapeChecks.h"
#include "BodyStore.h"
#include "ShapeChildren.h"
#include "TagSet.h"

#include <BRep_Tool.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <memory>
#include <tuple>
#include <type_traits>
#include <unordered_map>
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

// The geometry object under a face (its surface) or an edge (its curve, none when degenerated),
// with its placement: what the record's geometry is keyed by.
// Read where the entity holds it and not held here: a key looked up is told by its address alone,
// and the thousands of kept surfaces a drag's step looks up are not read for that.
const Standard_Transient* GeomKeyAt(const SubEntity& entity, TopLoc_Location& loc)
{
    if (entity.cls == BQ_CLASS_face)
        return BRep_Tool::Surface(TopoDS::Face(entity.shape), loc).get();
    if (entity.cls != BQ_CLASS_edge || BRep_Tool::Degenerated(TopoDS::Edge(entity.shape)))
        return nullptr;
    double f, l;
    return BRep_Tool::Curve(TopoDS::Edge(entity.shape), loc, f, l).get();
}

Handle(Standard_Transient) GeomKeyOf(const SubEntity& entity, TopLoc_Location& loc)
{
    return Handle(Standard_Transient)(GeomKeyAt(entity, loc));
}

// The tag the keys give the geometry object at the placement, 0 when they give none.
int GeomTagOf(const GeomKeys& keys, const Handle(Standard_Transient) & object,
              const TopLoc_Location& loc)
{
    const int* tag = keys.Seek(object.get(), loc);
    return tag ? *tag : 0;
}

// The record's data for the geometry `GeomKeyOf` gave for the entity, placed where it lies.
GeomData GeomDataOf(const SubEntity& entity, const Handle(Standard_Transient) & object,
                    const TopLoc_Location& loc)
{
    GeomData data;
    if (entity.cls == BQ_CLASS_face) {
        // `object` is the face's surface as GeomKeyOf found it.
        const Handle(Geom_Surface) s(static_cast<Geom_Surface*>(object.get()));
        data.surface = loc.IsIdentity()
                           ? s
                           : Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
        data.cls = ClassOfSurface(data.surface);
    } else {
        const Handle(Geom_Curve) c(static_cast<Geom_Curve*>(object.get()));
        data.curve = loc.IsIdentity()
                         ? c
                         : Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
        data.cls = ClassOfCurve(data.curve);
    }
    return data;
}

// The record's index of its geometry keys, made from its faces and edges when it has none.
std::shared_ptr<const GeomKeys> KeysOf(const BodyRecord& record)
{
    if (record.geomKeys)
        return record.geomKeys;
    auto made = std::make_shared<GeomKeys>();
    made->Reserve(record.faces.size() + record.edges.size());
    for (const std::vector<int>* list : {&record.faces, &record.edges}) {
        for (int tag : *list) {
            const SubEntity& entity = record.subs.at(tag);
            TopLoc_Location loc;
            Handle(Standard_Transient) object = GeomKeyOf(entity, loc);
            // For one object and placement the first key made wins.
            if (!object.IsNull() && entity.geom && !made->Seek(object.get(), loc))
                made->Bind(object, loc, entity.geom);
        }
    }
    return made;
}

// Geometry: one tag per OCCT geometry object and placement; kept when the old body had it, and
// then with the old body's data for it, which the same object and placement give again.
void PlaceGeometry(Session& session, BodyRecord& body, const BodyRecord* old)
{
    std::shared_ptr<const GeomKeys> oldIndex = old ? KeysOf(*old) : nullptr;
    static const GeomKeys none;
    const GeomKeys& oldKeys = oldIndex ? *oldIndex : none;
    auto index = std::make_shared<GeomKeys>();
    GeomKeys& newKeys = *index;
    newKeys.Reserve(body.faces.size() + body.edges.size());
    // Gathered first and put into the record's map in tag order at the end, in one pass.
    std::vector<SortedMap<int, BodyGeom>::value_type> placed;
    placed.reserve(body.faces.size() + body.edges.size() + body.vertices.size());
    // The old body's geometry tags taken so far (none to take without an old body).
    TagSet used;
    if (old)
        used.Reserve(placed.capacity());
    auto placeGeom = [&](SubEntity& entity, const Handle(Standard_Transient) & object,
                         const TopLoc_Location& loc, const auto& makeData) {
        int tag = GeomTagOf(newKeys, object, loc);
        if (tag == 0) {
            const int oldTag = GeomTagOf(oldKeys, object, loc);
            const bool keep = oldTag != 0 && !used.Contains(oldTag);
            const BodyGeom* was = nullptr;
            if (keep) {
                const auto oldIt = old->geoms.find(oldTag);
                if (oldIt != old->geoms.end())
                    was = &oldIt->second;
            }
            tag = keep ? oldTag : session.NewTag();
            if (was) {
                placed.emplace_back(tag, *was);
            } else {
                BodyGeom geom;
                geom.data = makeData();
                geom.identifier = body.nextIdentifier++;
                placed.emplace_back(tag, std::move(geom));
            }
            if (old)
                used.Insert(tag);
            newKeys.Bind(object, loc, tag);
        }
        entity.geom = tag;
    };
    for (const std::vector<int>* list : {&body.faces, &body.edges}) {
        for (int tag : *list) {
            SubEntity& entity = body.subs.at(tag);
            TopLoc_Location loc;
            const Handle(Standard_Transient) object = GeomKeyOf(entity, loc);
            if (object.IsNull())
                continue;
            placeGeom(entity, object, loc, [&] { return GeomDataOf(entity, object, loc); });
        }
    }
    body.geomKeys = index;
    for (int vertex : body.vertices) {
        SubEntity& entity = body.subs.at(vertex);
        GeomData data;
        data.cls = BQ_CLASS_point;
        data.point = BRep_Tool::Pnt(TopoDS::Vertex(entity.shape));
        int tag = 0;
        int identifier = 0;
        if (old) {
            auto it = old->subs.find(vertex);
            if (it != old->subs.end() && it->second.geom && !used.Contains(it->second.geom)) {
                tag = it->second.geom;
                identifier = old->geoms.at(tag).identifier;
            }
        }
        if (tag == 0) {
            tag = session.NewTag();
            identifier = body.nextIdentifier++;
        }
        placed.emplace_back(tag, BodyGeom{data, identifier});
        if (old)
            used.Insert(tag);
        entity.geom = tag;
    }
    // Put in tag order by sorting the tags alone, then moving each entry once.
    std::vector<std::pair<int, std::size_t>> order;
    order.reserve(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        order.emplace_back(placed[i].first, i);
    std::sort(order.begin(), order.end());
    std::vector<SortedMap<int, BodyGeom>::value_type> sorted;
    sorted.reserve(placed.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(placed[entry.second]));
    body.geoms.TakeSorted(std::move(sorted));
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

const std::vector<int>& ListAt(const Adjacency& map, int tag)
{
    static const std::vector<int> none;
    auto it = map.find(tag);
    return it == map.end() ? none : it->second;
}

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

namespace {

// A new record of the old record's body, for a shape that keeps its topology: its identity,
// counters and data, with nothing of the shape's entities yet.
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

namespace {

// Meets the faces of a shape as a walk of the whole shape first meets them, each as met: false,
// at once, when `meet` answers false or the walk meets something other than compounds, solids
// and shells above the faces (which a record kept by its faces alone could not stand for).
template <class Meet>
bool EachFaceOf(const TopoDS_Shape& shape, Meet& meet)
{
    switch (shape.ShapeType()) {
        case TopAbs_FACE:
            return meet(shape);
        case TopAbs_COMPOUND:
        case TopAbs_COMPSOLID:
        case TopAbs_SOLID:
        case TopAbs_SHELL:
            for (TopoDS_Iterator it(shape); it.More(); it.Next())
                if (!EachFaceOf(it.Value(), meet))
                    return false;
            return true;
        default:
            return false;
    }
}

// Whether a walk of the record's shape meets the faces of its list in order, each as it holds it.
bool FacesAsWalked(const BodyRecord& record)
{
    int& state = record.facesAsWalked.state;
    if (state == 0) {
        std::size_t at = 0;
        auto meet = [&](const TopoDS_Shape& face) {
            if (at == record.faces.size())
                return false;
            const auto found = record.subs.find(record.faces[at++]);
            return found != record.subs.end() && found->second.shape.IsEqual(face);
        };
        state =
            !record.shape.IsNull() && EachFaceOf(record.shape, meet) && at == record.faces.size()
                ? 1
                : -1;
    }
    return state == 1;
}

// Meets the faces of `now` as EachFaceOf does, `now` walked beside `was`: a face a shell of
// `now` holds in the place where the matching shell of `was` holds the same face, alike turned
// and placed, goes to `kept` instead, unmet, so that a shape made from another by replacing a
// few faces is not walked through all the others. `kept(n)` passes over n such faces at once
// where `known` tells the places the two shells may differ at, and so every other place.
template <class Meet, class Kept>
bool EachFaceBeside(const TopoDS_Shape& was, const TopoDS_Shape& now, Meet& meet, Kept& kept,
                    KnownChildSlots known)
{
    const TopAbs_ShapeEnum type = now.ShapeType();
    if (type == TopAbs_SHELL && was.ShapeType() == TopAbs_SHELL &&
        was.Orientation() == now.Orientation() && was.Location().IsEqual(now.Location())) {
        const TopoDS_ListOfShape& from = ChildrenOf(was.TShape());
        const TopoDS_ListOfShape& to = ChildrenOf(now.TShape());
        ChildSlots places;
        if (from.Size() == to.Size() && known != nullptr &&
            known(was.TShape(), now.TShape(), places)) {
            std::size_t next = 0;  // the first place not yet passed
            for (const auto& place : places) {
                if (place.first < next || place.first >= static_cast<std::size_t>(to.Size()) ||
                    !kept(place.first - next))
                    return false;
                const TopoDS_Shape face = ChildAsMet(now, place.second.Value());
                if (face.ShapeType() != TopAbs_FACE || !meet(face))
                    return false;
                next = place.first + 1;
            }
            return kept(static_cast<std::size_t>(to.Size()) - next);
        }
        if (from.Size() == to.Size()) {
            TopoDS_ListOfShape::Iterator a(from), b(to);
            for (; b.More(); a.Next(), b.Next()) {
                if (a.Value().IsEqual(b.Value())) {
                    if (!kept(1))
                        return false;
                    continue;
                }
                const TopoDS_Shape face = ChildAsMet(now, b.Value());
                if (face.ShapeType() != TopAbs_FACE || !meet(face))
                    return false;
            }
            return true;
        }
    }
    if (type != TopAbs_COMPOUND && type != TopAbs_COMPSOLID && type != TopAbs_SOLID &&
        type != TopAbs_SHELL)
        return EachFaceOf(now, meet);
    if (was.ShapeType() != type || was.TShape()->NbChildren() != now.TShape()->NbChildren())
        return EachFaceOf(now, meet);
    TopoDS_Iterator a(was), b(now);
    for (; b.More(); a.Next(), b.Next())
        if (!EachFaceBeside(a.Value(), b.Value(), meet, kept, known))
            return false;
    return true;
}

// A member of a wire or of an edge as a walk of the wire meets it: the member its container
// holds, turned and placed as the walk leaves it. Made into a shape of its own only when asked:
// a walk that only looks members up passes over the container's list without copying each
// member, which would write to every member's shared data (its reference count) as it goes.
class MetMember {
public:
    MetMember(const TopoDS_Shape& held, TopAbs_Orientation turn, const TopLoc_Location* place)
        : m_held(held), m_turn(turn), m_place(place)
    {
    }
    TopAbs_ShapeEnum ShapeType() const { return m_held.ShapeType(); }
    // The member as the walk meets it.
    TopoDS_Shape Shape() const
    {
        TopoDS_Shape met = m_held;
        met.Orientation(TopAbs::Compose(m_turn, m_held.Orientation()));
        if (m_place != nullptr)
            met.Move(*m_place);
        return met;
    }
    // The tag `tagOf` gives the member (shape maps look at the entity and its place alone); a
    // `tagOf` that takes the member itself is handed it as it is.
    template <class TagOf>
    int TagBy(const TagOf& tagOf) const
    {
        if constexpr (std::is_invocable_v<const TagOf&, const MetMember&>)
            return tagOf(*this);
        else
            return m_place == nullptr ? tagOf(m_held) : tagOf(Shape());
    }
    // Whether the member as met is the shape, orientation aside (as shape maps compare them).
    bool IsSame(const TopoDS_Shape& shape) const
    {
        if (m_held.TShape() != shape.TShape())
            return false;
        return m_place == nullptr ? m_held.Location().IsEqual(shape.Location())
                                  : Shape().Location().IsEqual(shape.Location());
    }
    TopAbs_Orientation Turn() const { return TopAbs::Compose(m_turn, m_held.Orientation()); }

private:
    const TopoDS_Shape& m_held;
    TopAbs_Orientation m_turn;       // the container's turn as met
    const TopLoc_Location* m_place;  // the container's place as met, null when none
};

// Meets what a walk of the whole shape meets under one wire of a face, the wire as the face
// holds it: its edges in order, each followed by its vertices, each with its tag by `tagOf` (0
// fails, as does a wire that is none, or a member of it that is no edge), each as a MetMember.
template <class TagOf, class Meet>
bool EachMemberUnderWire(const TopoDS_Shape& face, const TopoDS_Shape& held, const TagOf& tagOf,
                         Meet& meet)
{
    if (held.ShapeType() != TopAbs_WIRE)
        return false;
    const TopoDS_Shape wire = ChildAsMet(face, held);
    const TopLoc_Location* wirePlace = wire.Location().IsIdentity() ? nullptr : &wire.Location();
    TopLoc_Location edgePlace;
    for (TopoDS_ListOfShape::Iterator it(ChildrenOf(wire.TShape())); it.More(); it.Next()) {
        const MetMember edge(it.Value(), wire.Orientation(), wirePlace);
        if (edge.ShapeType() != TopAbs_EDGE)
            return false;
        const int tag = edge.TagBy(tagOf);
        if (tag == 0 || !meet(tag, edge))
            return false;
        // The edge's members are turned by the edge as met and placed by its place as met.
        const TopLoc_Location* place = nullptr;
        if (wirePlace != nullptr) {
            edgePlace = *wirePlace * it.Value().Location();
            place = edgePlace.IsIdentity() ? nullptr : &edgePlace;
        } else if (!it.Value().Location().IsIdentity()) {
            place = &it.Value().Location();
        }
        for (TopoDS_ListOfShape::Iterator v(ChildrenOf(it.Value().TShape())); v.More(); v.Next()) {
            const MetMember vertex(v.Value(), edge.Turn(), place);
            const int at = vertex.TagBy(tagOf);
            if (at == 0 || !meet(at, vertex))
                return false;
        }
    }
    return true;
}

// As EachMemberUnderWire, each member met as a shape of its own.
template <class TagOf, class Meet>
bool EachUnderWire(const TopoDS_Shape& face, const TopoDS_Shape& held, const TagOf& tagOf,
                   Meet& meet)
{
    auto asShape = [&](int tag, const MetMember& member) { return meet(tag, member.Shape()); };
    return EachMemberUnderWire(face, held, tagOf, asShape);
}

// Meets what a walk of the whole shape meets under a face: what EachUnderWire meets under each
// of its wires in order.
template <class TagOf, class Meet>
bool EachUnderFace(const TopoDS_Shape& face, const TagOf& tagOf, Meet&& meet)
{
    for (TopoDS_ListOfShape::Iterator held(ChildrenOf(face.TShape())); held.More(); held.Next())
        if (!EachUnderWire(face, held.Value(), tagOf, meet))
            return false;
    return true;
}

}  // namespace

namespace {

// Geometry the old entities of a record made from an old one lay on, given up by them: each
// given up in the order the entities are placed, by tag and by key. The same entities replaced
// again give up the same, so the list is kept with what a replacement found of the old record.
struct ReleasedGeometry {
    struct Gone {
        int tag;
        Handle(Standard_Transient) object;
        TopLoc_Location loc;
    };
    std::vector<Gone> gone;
    TagSet tags;
    // For each of `gone`, whether an entity that is not replaced lies on it too (a replacement
    // of the same entities finds the same); made when first asked.
    std::vector<char> heldByKept;
};

// The geometry a record made from an old one around what changed gives up, takes and moves,
// placed as a whole build places it: a face or edge takes the tag of the geometry it lies on
// when the old body had that geometry, and a new tag otherwise; geometry no entity lies on any
// more goes; the rest is the old record's, shared chunk by chunk.
class GeometryChange {
public:
    explicit GeometryChange(const BodyRecord& old)
        : m_old(old),
          m_keys(std::make_shared<GeomKeys>(*KeysOf(old))),
          m_released(std::make_shared<ReleasedGeometry>())
    {
    }
    // Room for about `count` entities' geometry given up and placed, and `made` geometry made,
    // so that the sets of tags and the list made are not grown entity by entity.
    void Expect(std::size_t count, std::size_t made = 0)
    {
        if (m_released->gone.empty()) {
            m_released->gone.reserve(count);
            m_released->tags.Reserve(count);
        }
        m_placedTags.Reserve(count);
        m_movedPoints.reserve(count);
        m_made.reserve(made);
    }
    std::size_t MadeCount() const { return m_made.size(); }
    // Gives up the geometry the old entity lay on (its point, for a vertex).
    void Release(const SubEntity& was)
    {
        if (was.geom == 0)
            return;
        ReleasedGeometry::Gone gone{was.geom, nullptr, TopLoc_Location()};
        if (was.cls != BQ_CLASS_vertex)
            gone.object = GeomKeyOf(was, gone.loc);
        m_released->gone.push_back(std::move(gone));
        m_released->tags.Insert(was.geom);
    }
    // What was given up, to be given up again by a change of the same entities of the same old
    // record (FinishReplacing completes it), or given up at once as such a change found it.
    const std::shared_ptr<ReleasedGeometry>& Released() const { return m_released; }
    void ReleaseAsBefore(const std::shared_ptr<ReleasedGeometry>& released)
    {
        m_released = released;
    }
    // Places the geometry of a face or edge.
    void Place(Session& session, BodyRecord& body, SubEntity& entity)
    {
        entity.geom = 0;
        TopLoc_Location loc;
        const Standard_Transient* key = GeomKeyAt(entity, loc);
        if (key == nullptr)
            return;
        const int* known = m_keys->Seek(key, loc);
        int geom = known ? *known : 0;
        if (geom == 0) {
            const Handle(Standard_Transient) object(key);
            geom = session.NewTag();
            m_made.emplace_back(geom,
                                BodyGeom{GeomDataOf(entity, object, loc), body.nextIdentifier++});
            m_keys->Bind(object, loc, geom);
        }
        entity.geom = geom;
        m_placedTags.Insert(geom);
    }
    // A point that comes, with its new tag and identifier.
    void Make(int tag, const GeomData& point, int identifier)
    {
        m_made.emplace_back(tag, BodyGeom{point, identifier});
    }
    // A kept point at its new place.
    void Move(int tag, const gp_Pnt& point) { m_movedPoints[tag] = point; }
    // Puts the geometry into the record, whose entities are all placed.
    void Finish(BodyRecord& body)
    {
        TagSet still;
        if (m_released->tags.Size() != 0)
            for (const auto& entry : std::as_const(body.subs))
                if (entry.second.geom != 0 && m_released->tags.Contains(entry.second.geom))
                    still.Insert(entry.second.geom);
        Put(body, still);
    }
    // As Finish, for a record in which only the entities `replaced` names may lie elsewhere than
    // in the old record, and only those placed here: geometry given up is still lain on when
    // one of them was placed on it, or another entity lay on it too and is not replaced.
    void FinishReplacing(BodyRecord& body, const TagSet& replaced)
    {
        TagSet still;
        const std::vector<ReleasedGeometry::Gone>& released = m_released->gone;
        if (m_released->tags.Size() != 0) {
            std::vector<char>& heldByKept = m_released->heldByKept;
            if (heldByKept.size() != released.size()) {
                heldByKept.assign(released.size(), 0);
                const GeomUsers& shared = SharedGeomUsersOf(m_old);
                for (std::size_t i = 0; i < released.size(); ++i) {
                    const auto users = shared.find(released[i].tag);
                    if (users == shared.end())
                        continue;
                    for (int user : users->second)
                        if (!replaced.Contains(user)) {
                            heldByKept[i] = 1;
                            break;
                        }
                }
            }
            still.Reserve(m_released->tags.Size());
            for (std::size_t i = 0; i < released.size(); ++i)
                if (heldByKept[i] || m_placedTags.Contains(released[i].tag))
                    still.Insert(released[i].tag);
        }
        Put(body, still);
    }

private:
    // The entities of a record that lie on geometry another of them lies on too, by its tag:
    // made once for the record a drag starts from, since each of its steps is made from it.
    static const GeomUsers& SharedGeomUsersOf(const BodyRecord& record)
    {
        if (!record.sharedGeomUsers) {
            std::unordered_map<int, int> first;
            GeomUsers shared;
            for (const auto& entry : record.subs) {
                const int geom = entry.second.geom;
                if (geom == 0)
                    continue;
                const auto placed = first.emplace(geom, entry.first);
                if (placed.second)
                    continue;
                std::vector<int>& users = shared[geom];
                if (users.empty())
                    users.push_back(placed.first->second);
                users.push_back(entry.first);
            }
            record.sharedGeomUsers = std::make_shared<const GeomUsers>(std::move(shared));
        }
        return *record.sharedGeomUsers;
    }
    // Puts the geometry into the record, `still` the geometry given up that some entity of it
    // still lies on.
    void Put(BodyRecord& body, const TagSet& still)
    {
        const std::vector<ReleasedGeometry::Gone>& released = m_released->gone;
        TagSet dropped;
        if (m_released->tags.Size() != 0) {
            dropped.Reserve(m_released->tags.Size() - still.Size());  // `still` is among them
            for (const ReleasedGeometry::Gone& gone : released) {
                if (still.Contains(gone.tag) || dropped.Contains(gone.tag))
                    continue;
                dropped.Insert(gone.tag);
                if (!gone.object.IsNull())
                    m_keys->Unbind(gone.object.get(), gone.loc);
            }
        }
        body.geoms = m_old.geoms;
        std::vector<int> droppedTags;
        for (const ReleasedGeometry::Gone& gone : released)
            if (dropped.Contains(gone.tag))
                droppedTags.push_back(gone.tag);
        std::sort(droppedTags.begin(), droppedTags.end());
        droppedTags.erase(std::unique(droppedTags.begin(), droppedTags.end()), droppedTags.end());
        body.geoms.EraseSorted(droppedTags);
        for (const auto& moved : std::as_const(m_movedPoints)) {
            auto at = body.geoms.find(moved.first);
            if (at != body.geoms.end())
                at->second.data.point = moved.second;
        }
        for (auto& entry : m_made)
            body.geoms.insert(std::move(entry));
        body.geomKeys = m_keys;
    }

    const BodyRecord& m_old;
    std::shared_ptr<GeomKeys> m_keys;
    std::shared_ptr<ReleasedGeometry> m_released;
    TagSet m_placedTags;  // geometry placed here
    std::vector<SortedMap<int, BodyGeom>::value_type> m_made;
    TagMap<gp_Pnt> m_movedPoints;
};

// What a replacement of some entities of a record found of that record alone: which entities it
// replaced, in the order given (every face around each replaced edge and vertex among them),
// and, face by face as the new shape meets them, the wires the new face kept in place and what a
// walk of the old face met under the others.
struct ReplacedOfRecord {
    // Where the new shape holds an entity a walk is to meet: its replacement's place among the
    // replacements, or -1 and its own place among the record's entities when it is kept.
    struct Expected {
        std::ptrdiff_t replacement = -1;
        std::ptrdiff_t place = 0;
    };
    struct FaceWalk {
        int tag = 0;
        std::vector<std::size_t> otherWires;
        std::vector<int> before;
        // The places in `before` of the entities first met in this face of the pass that read
        // `before` of this face and every face ahead of it: they name the entities whose shapes
        // the record takes from this face, which a pass meeting the same again takes as found.
        std::vector<std::size_t> firstAt;
        bool firstKnown = false;
        // For each entity of `before`, where it is to be met (made when first asked).
        std::vector<Expected> expected;
    };
    std::vector<int> tags;
    // The places of the replaced entities among the record's entities, in the order of `tags`,
    // and the set of `tags`.
    std::vector<std::ptrdiff_t> places;
    TagSet tagSet;
    std::vector<FaceWalk> faces;
    // The replaced edges, then vertices, each in the order of their places among the record's
    // entities: the order their geometry is placed in.
    std::vector<int> others;
    // The record's shape index without the shapes of the entities replaced: the same for every
    // pass that replaces them, so made by the first and kept. Its addresses are the record's own
    // shapes, which the record keeps alive.
    std::shared_ptr<const ShapeTags> shapesKept;
    // The geometry the replaced entities lay on, given up by them.
    std::shared_ptr<ReleasedGeometry> released;
    // How many entities the last pass took the shapes of from where it first met them (kept
    // ones among them), and how much geometry it made: room for as many is made at once.
    std::size_t firstMetCount = 0;
    std::size_t madeCount = 0;

    // Where the entities of the face's `before` are to be met, replaced ones by `tags`, the
    // order of the replacements.
    const std::vector<Expected>& ExpectedOf(FaceWalk& face, const BodyRecord& old,
                                            const TagSet& replaced)
    {
        if (face.expected.size() == face.before.size())
            return face.expected;
        PlaceOfTag();
        face.expected.clear();
        face.expected.reserve(face.before.size());
        for (int tag : face.before) {
            Expected where;
            if (replaced.Contains(tag))
                where.replacement = placeOfTag.at(tag);
            else
                where.place = old.subs.find(tag) - old.subs.begin();
            face.expected.push_back(where);
        }
        return face.expected;
    }
    std::unordered_map<int, std::ptrdiff_t> placeOfTag;  // by `tags`, made when first asked
    const std::unordered_map<int, std::ptrdiff_t>& PlaceOfTag()
    {
        if (placeOfTag.empty())
            for (std::size_t i = 0; i < tags.size(); ++i)
                placeOfTag.emplace(tags[i], static_cast<std::ptrdiff_t>(i));
        return placeOfTag;
    }
    // For each of `faces`, its replacement's place among the replacements: a pass replacing the
    // same entities meets the new faces in that order (made when first asked).
    const std::vector<std::ptrdiff_t>& FaceReplacements()
    {
        if (faceReplacements.size() != faces.size()) {
            faceReplacements.clear();
            faceReplacements.reserve(faces.size());
            for (const FaceWalk& face : faces)
                faceReplacements.push_back(PlaceOfTag().at(face.tag));
        }
        return faceReplacements;
    }
    std::vector<std::ptrdiff_t> faceReplacements;

    // Whether the replacements name the entities of `tags`, in that order: each replaced
    // shape is the record's shape at the entity's place, as the record's index would find it.
    bool SameEntities(const BodyRecord& old, const std::vector<Replacement>& replaced) const
    {
        if (places.size() != replaced.size())
            return false;
        for (std::size_t i = 0; i < replaced.size(); ++i) {
            const TopoDS_Shape& held = (old.subs.begin() + places[i])->second.shape;
            const TopoDS_Shape& named = replaced[i].first;
            if (named.IsNull() || named.TShape() != held.TShape() ||
                !named.Location().IsEqual(held.Location()))
                return false;
        }
        return true;
    }

    const ShapeTags& ShapesKept(const BodyRecord& old)
    {
        if (!shapesKept) {
            auto kept = std::make_shared<ShapeTags>(old.shapeToTag);
            for (int tag : tags)
                kept->Unbind(old.subs.at(tag).shape);
            shapesKept = std::move(kept);
        }
        return *shapesKept;
    }
};

// The replaced edges, then vertices, of a record, each in the order of its list: the order of
// their places among the record's entities.
std::vector<int> EdgesThenVertices(const BodyRecord& old, const std::vector<int>& replaced)
{
    std::vector<std::tuple<bool, std::ptrdiff_t, int>> others;  // (vertex, place, tag)
    for (int tag : replaced) {
        const auto at = old.subs.find(tag);
        if (at->second.cls != BQ_CLASS_face)
            others.emplace_back(at->second.cls != BQ_CLASS_edge, at - old.subs.begin(), tag);
    }
    std::sort(others.begin(), others.end());
    std::vector<int> tags;
    tags.reserve(others.size());
    for (const auto& other : others)
        tags.push_back(std::get<2>(other));
    return tags;
}

// The wires the face `now` holds where the face `was` holds others, or holds them otherwise
// (every wire when the faces are not `alike`: turned and placed alike), beside those `was` holds
// there, the longer list's last ones alone; and the places among the wires of `was` of those
// `now` does not keep.
void WiresApart(const TopoDS_Shape& was, const TopoDS_Shape& now, bool alike,
                std::vector<const TopoDS_Shape*>& oldWires,
                std::vector<const TopoDS_Shape*>& newWires, std::vector<std::size_t>& otherWires)
{
    TopoDS_ListOfShape::Iterator a(ChildrenOf(was.TShape())), b(ChildrenOf(now.TShape()));
    std::size_t at = 0;
    for (; a.More() && b.More(); a.Next(), b.Next(), ++at) {
        if (alike && a.Value().IsEqual(b.Value()))
            continue;
        otherWires.push_back(at);
        oldWires.push_back(&a.Value());
        newWires.push_back(&b.Value());
    }
    for (; a.More(); a.Next(), ++at) {
        otherWires.push_back(at);
        oldWires.push_back(&a.Value());
    }
    for (; b.More(); b.Next())
        newWires.push_back(&b.Value());
}

// WiresApart for faces alike, read at the places alone where `known` tells that the two may
// differ (asked both ways, for each face's list there): false, with nothing found, when it
// cannot tell.
bool WiresApartAtSlots(const TopoDS_Shape& was, const TopoDS_Shape& now, KnownChildSlots known,
                       std::vector<const TopoDS_Shape*>& oldWires,
                       std::vector<const TopoDS_Shape*>& newWires,
                       std::vector<std::size_t>& otherWires)
{
    const int count = ChildrenOf(was.TShape()).Size();
    ChildSlots from, to;
    if (known == nullptr || count != ChildrenOf(now.TShape()).Size() ||
        !known(was.TShape(), now.TShape(), to) || !known(now.TShape(), was.TShape(), from) ||
        from.size() != to.size())
        return false;
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (from[i].first != to[i].first || to[i].first >= static_cast<std::size_t>(count) ||
            (i > 0 && to[i].first <= to[i - 1].first))
            return false;
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (from[i].second.Value().IsEqual(to[i].second.Value()))
            continue;
        otherWires.push_back(to[i].first);
        oldWires.push_back(&from[i].second.Value());
        newWires.push_back(&to[i].second.Value());
    }
    return true;
}

}  // namespace

BodyPtr BuildReplacedRecord(Session& session, const BodyPtr& oldRecord, const TopoDS_Shape& shape,
                            const std::vector<Replacement>& replaced, KnownChildSlots known,
                            std::vector<int>* tags)
{
    if (!oldRecord || shape.IsNull() || replaced.empty())
        return nullptr;
    const BodyRecord& old = *oldRecord;
    // The tag each new entity takes over. A new entity that is one of the body's own, or that
    // takes two places, is no replacement. The new shapes are held by `replaced` throughout, so
    // the table keyed by their addresses needs no node per shape.
    ShapeTags tagOfNew;
    // The same entities replaced last time, in the same order: what that found of the record
    // holds. Each old entity is then told by the shape at its place, not looked up.
    auto* last = static_cast<ReplacedOfRecord*>(old.replacedLast.get());
    const bool asBefore = last != nullptr && last->SameEntities(old, replaced);
    // Replacing them again, the new shapes are bound at once into the new record's index, a copy
    // of the one of the kept shapes: it refuses a new shape that is a kept one or named twice as
    // a table of the new shapes alone would, and no such table is made or looked up.
    ShapeTags index;
    if (asBefore)
        index = last->ShapesKept(old);
    else
        tagOfNew.Reserve(replaced.size());
    ShapeTags& newShapes = asBefore ? index : tagOfNew;
    TagSet ownTags;
    std::vector<int> order;
    std::size_t facesReplaced = 0;
    // A new shape is of its old one's type, none of the record's own, and named once.
    const auto bindNew = [&](const Replacement& replacement, int tag) {
        const TopoDS_Shape& made = replacement.second;
        if (made.IsNull() || made.ShapeType() != replacement.first.ShapeType() ||
            old.shapeToTag.Seek(made) || !newShapes.BindNew(made, tag))
            return false;
        facesReplaced += made.ShapeType() == TopAbs_FACE;
        return true;
    };
    if (asBefore) {
        for (std::size_t i = 0; i < replaced.size(); ++i)
            if (!bindNew(replaced[i], last->tags[i]))
                return nullptr;
    } else {
        ownTags.Reserve(replaced.size());
        order.reserve(replaced.size());
        for (const Replacement& replacement : replaced) {
            const int* tag = old.shapeToTag.Seek(replacement.first);
            if (!tag || !ownTags.Insert(*tag) || !bindNew(replacement, *tag))
                return nullptr;
            order.push_back(*tag);
        }
        if (last != nullptr && last->tags != order)
            last = nullptr;
    }
    const TagSet& replacedTags = asBefore ? last->tagSet : ownTags;
    std::shared_ptr<ReplacedOfRecord> found;
    if (last == nullptr) {
        found = std::make_shared<ReplacedOfRecord>();
        found->tags = std::move(order);
    }
    // A replaced edge or vertex lies in new faces only: every face around it is replaced too.
    for (std::size_t i = 0; last == nullptr && i < found->tags.size(); ++i) {
        const int tag = found->tags[i];
        const int cls = old.subs.at(tag).cls;
        if (cls == BQ_CLASS_face)
            continue;
        for (int face : ListAt(cls == BQ_CLASS_edge ? old.edgeFaces : old.vertexFaces, tag))
            if (!replacedTags.Contains(face))
                return nullptr;
    }

    // The faces in the old order: a kept face as it was, a replaced face by its new face.
    std::vector<std::pair<int, TopoDS_Shape>> newFaces;  // (tag, face as met)
    newFaces.reserve(facesReplaced);
    // Replacing the same entities again, the replaced faces come in the order they came last
    // time, each to be its replacement's new face.
    const std::vector<std::ptrdiff_t>* faceReplacements =
        asBefore ? &last->FaceReplacements() : nullptr;
    std::size_t at = 0;
    auto meetFace = [&](const TopoDS_Shape& face) {
        if (at == old.faces.size())
            return false;
        const int tag = old.faces[at++];
        if (!replacedTags.Contains(tag))
            return face.IsEqual(old.subs.at(tag).shape);
        if (faceReplacements != nullptr) {
            const std::size_t k = newFaces.size();
            if (k == faceReplacements->size() || last->faces[k].tag != tag)
                return false;
            const TopoDS_Shape& made = replaced[(*faceReplacements)[k]].second;
            if (face.TShape() != made.TShape() || !face.Location().IsEqual(made.Location()))
                return false;
        } else {
            const int* taken = tagOfNew.Seek(face);
            if (!taken || *taken != tag)
                return false;
        }
        newFaces.emplace_back(tag, face);
        return true;
    };
    // Kept faces, met beside the old shape's: as the old walk met them, so as the record holds
    // them. A replaced face among them leaves its replacement unplaced, which the count of placed
    // entities below refuses.
    auto keptFaces = [&](std::size_t n) {
        if (n > old.faces.size() - at)
            return false;
        at += n;
        return true;
    };
    const bool walked = FacesAsWalked(old)
                            ? EachFaceBeside(old.shape, shape, meetFace, keptFaces, known)
                            : EachFaceOf(shape, meetFace);
    if (!walked || at != old.faces.size())
        return nullptr;

    // Under each new face, the same entities in the same order as under the old one; the new
    // ones by what they replace, the kept ones by their own tags. The first meeting of an edge
    // or vertex, in the first face around it, gives the shape the record holds for it.
    auto oldTag = [&](const TopoDS_Shape& sub) {
        const int* tag = old.shapeToTag.Seek(sub);
        return tag ? *tag : 0;
    };
    auto newTag = [&](const TopoDS_Shape& sub) {
        if (asBefore) {
            const int* tag = index.Seek(sub);
            return tag ? *tag : 0;
        }
        if (const int* tag = tagOfNew.Seek(sub))
            return *tag;
        const int* tag = old.shapeToTag.Seek(sub);
        return tag && !replacedTags.Contains(*tag) ? *tag : 0;
    };
    // A wire the new face holds at the place the old face held it, as it was there, holds the same
    // entities in the same order, all kept: the walk passes over it on both sides, so that a face
    // with many holes, rebuilt in a few, is not walked through all of them. What such a wire holds
    // is first met in it, if in this face, as before, and keeps the shape the record holds.
    std::vector<const TopoDS_Shape*> oldWires, newWires;  // as held, where the two differ
    std::vector<std::size_t> otherWires;                  // places of the old face's not kept
    std::vector<int> walkedTags;
    std::vector<std::pair<int, TopoDS_Shape>> firstMet;
    firstMet.reserve(std::max(replaced.size(), last != nullptr ? last->firstMetCount : 0));
    TagSet met;
    // While every face so far met what it met in the last pass, the entities each meets first
    // are those it met first then, and `met` is left unfilled; the faces walked up to where that
    // ends fill it when it ends.
    bool repeating = last != nullptr;
    auto stopRepeating = [&](std::size_t upTo) {
        if (!repeating)
            return;
        repeating = false;
        for (std::size_t i = 0; i < upTo; ++i)
            for (int tag : last->faces[i].before)
                met.Insert(tag);
    };
    std::vector<std::size_t> firstAt;
    for (std::size_t index = 0; index < newFaces.size(); ++index) {
        const auto& face = newFaces[index];
        const TopoDS_Shape& was = old.subs.at(face.first).shape;
        // Both faces alike turned and placed: a wire is as it was there when it is held as it was.
        const bool alike = was.Orientation() == face.second.Orientation() &&
                           was.Location().IsEqual(face.second.Location());
        oldWires.clear();
        newWires.clear();
        otherWires.clear();
        if (!alike || !WiresApartAtSlots(was, face.second, known, oldWires, newWires, otherWires))
            WiresApart(was, face.second, alike, oldWires, newWires, otherWires);
        // What the old face holds under the wires the new one does not keep, walked once for
        // the same face keeping the same wires: a walk made anew is kept in place of the last.
        ReplacedOfRecord::FaceWalk* known =
            last != nullptr && index < last->faces.size() && last->faces[index].tag == face.first
                ? &last->faces[index]
                : nullptr;
        if (known == nullptr || known->otherWires != otherWires) {
            stopRepeating(index);
            walkedTags.clear();
            auto listBefore = [&](int tag, const MetMember&) {
                walkedTags.push_back(tag);
                return true;
            };
            for (const TopoDS_Shape* wire : oldWires)
                if (!EachMemberUnderWire(was, *wire, oldTag, listBefore))
                    return nullptr;
            if (known != nullptr) {
                known->otherWires = otherWires;
                known->before = walkedTags;
                known->expected.clear();
            }
            // What the faces ahead meet first follows from what this one meets.
            for (std::size_t ahead = index + 1; last != nullptr && ahead < last->faces.size();
                 ++ahead)
                last->faces[ahead].firstKnown = false;
        }
        const std::vector<int>& before = known != nullptr ? known->before : walkedTags;
        if (repeating && !known->firstKnown)
            stopRepeating(index);
        // The places of the entities first met here, as the last pass found them, or found now.
        const std::vector<std::size_t>* firstHere = repeating ? &known->firstAt : &firstAt;
        firstAt.clear();
        std::size_t next = 0, nextFirst = 0;
        auto meetAsBefore = [&](int tag, const MetMember& sub) {
            if (next == before.size() || before[next++] != tag)
                return false;
            if (repeating) {
                if (nextFirst < firstHere->size() && (*firstHere)[nextFirst] == next - 1) {
                    firstMet.emplace_back(tag, sub.Shape());
                    ++nextFirst;
                }
                return true;
            }
            // Met before in this pass: in an earlier face or already in this one.
            if (met.Contains(tag))
                return true;
            met.Insert(tag);
            const std::vector<int>& around =
                ListAt(sub.ShapeType() == TopAbs_EDGE ? old.edgeFaces : old.vertexFaces, tag);
            if (!around.empty() && around.front() == face.first) {
                firstMet.emplace_back(tag, sub.Shape());
                firstAt.push_back(next - 1);
            }
            return true;
        };
        bool same = true;
        if (known != nullptr && &before == &known->before) {
            // The entities met are to be those of `before` in order: each member is compared
            // with the shape the one expected next has in the new shape (its replacement's, or
            // its own when kept), which is what looking it up would find, without the lookups.
            const std::vector<ReplacedOfRecord::Expected>& expected =
                last->ExpectedOf(*known, old, replacedTags);
            auto expectedTag = [&](const MetMember& sub) {
                if (next == before.size())
                    return 0;
                const ReplacedOfRecord::Expected& want = expected[next];
                const TopoDS_Shape& shape = want.replacement >= 0
                                                ? replaced[want.replacement].second
                                                : (old.subs.begin() + want.place)->second.shape;
                return sub.IsSame(shape) ? before[next] : 0;
            };
            for (const TopoDS_Shape* wire : newWires)
                same = same && EachMemberUnderWire(face.second, *wire, expectedTag, meetAsBefore);
        } else {
            for (const TopoDS_Shape* wire : newWires)
                same = same && EachMemberUnderWire(face.second, *wire, newTag, meetAsBefore);
        }
        if (!same || next != before.size())
            return nullptr;
        if (known != nullptr && !repeating) {
            // Good for a pass that repeats this one up to here, which `met` stood for in full.
            known->firstAt = firstAt;
            known->firstKnown = true;
        }
        if (found)
            found->faces.push_back({face.first, otherWires, before, firstAt, true, {}});
    }

    auto body = RecordOfSameBody(old, shape);
    body->faces = old.faces;
    body->edges = old.edges;
    body->vertices = old.vertices;
    body->subs = old.subs;
    // A pass starts from the index without the replaced shapes, then binds those alone. The
    // first pass that replaces them makes it, so that one repeating it (the next step of a drag)
    // finds it made and does not copy and unbind the whole index again; such a pass bound the
    // new shapes into it first of all.
    if (asBefore)
        body->shapeToTag = std::move(index);
    else
        body->shapeToTag = (last != nullptr ? *last : *found).ShapesKept(old);
    ShareTopology(*body, old);
    std::size_t placed = 0, placedChanged = 0;
    // (class, place among the record's entities, tag) of each entity whose shape changes: the
    // record's entities of one class lie in the order of their list.
    std::vector<std::tuple<int, std::ptrdiff_t, int>> changed;
    changed.reserve(newFaces.size() + firstMet.size());
    for (const auto* list : {&newFaces, &firstMet}) {
        for (const auto& entry : *list) {
            const auto at = body->subs.find(entry.first);
            SubEntity& entity = at->second;
            const bool isPlaced = replacedTags.Contains(entry.first);
            if (isPlaced) {
                if (!asBefore)
                    body->shapeToTag.Bind(entry.second, entry.first);
                ++placed;
            }
            if (!entity.shape.IsEqual(entry.second)) {
                placedChanged += isPlaced;
                const int rank = entity.cls == BQ_CLASS_face   ? 0
                                 : entity.cls == BQ_CLASS_edge ? 1
                                                               : 2;
                changed.emplace_back(rank, at - body->subs.begin(), entry.first);
            }
            entity.shape = entry.second;
        }
    }
    if (placed != replaced.size())
        return nullptr;
    // The replaced edges, then vertices, in the order their geometry is placed in; the same
    // entities replaced again keep the order found the first time.
    if (found)
        found->others = EdgesThenVertices(old, found->tags);
    const std::vector<int>& others = found ? found->others : last->others;
    body->shapesChanged.from = oldRecord;
    body->shapesChanged.tags.reserve(changed.size());
    if (placedChanged == replaced.size() && changed.size() == replaced.size()) {
        // The replaced entities alone changed: the faces as met, in the order of their list,
        // then the others in theirs.
        for (const auto& face : newFaces)
            body->shapesChanged.tags.push_back(face.first);
        body->shapesChanged.tags.insert(body->shapesChanged.tags.end(), others.begin(),
                                        others.end());
    } else {
        std::sort(changed.begin(), changed.end());
        for (const auto& entry : changed)
            body->shapesChanged.tags.push_back(std::get<2>(entry));
    }

    // Geometry as a whole build places it: a replaced face or edge takes the tag of the geometry
    // it now lies on when the old body had that geometry, and a new tag otherwise, in the order
    // of the body's faces, then edges; geometry no entity lies on any more goes; a replaced
    // vertex keeps its point's tag and identifier, at its new place.
    // The same entities replaced again give up the same geometry, as the last pass found it.
    GeometryChange geometry(old);
    ReplacedOfRecord& ofRecord = found ? *found : *last;
    const bool releasedKnown = ofRecord.released != nullptr;
    if (releasedKnown)
        geometry.ReleaseAsBefore(ofRecord.released);
    geometry.Expect(replaced.size(), ofRecord.madeCount);
    auto place = [&](int tag) {
        SubEntity& entity = body->subs.at(tag);
        if (entity.cls == BQ_CLASS_vertex) {
            if (entity.geom == 0)
                return false;
            geometry.Move(entity.geom, BRep_Tool::Pnt(TopoDS::Vertex(entity.shape)));
            return true;
        }
        if (!releasedKnown)
            geometry.Release(old.subs.at(tag));
        geometry.Place(session, *body, entity);
        return true;
    };
    for (const auto& face : newFaces)
        place(face.first);
    for (int tag : others)
        if (!place(tag))
            return nullptr;
    if (!releasedKnown)
        ofRecord.released = geometry.Released();
    ofRecord.firstMetCount = firstMet.size();
    ofRecord.madeCount = geometry.MadeCount();
    geometry.FinishReplacing(*body, replacedTags);
    // Every face met in the order of the list, the kept ones as held, the new ones held as met.
    body->facesAsWalked.state = 1;
    // The tags of the replaced entities, in the order of the replacements either way.
    if (tags)
        *tags = ofRecord.tags;
    if (found) {
        found->places.reserve(found->tags.size());
        for (int tag : found->tags)
            found->places.push_back(old.subs.find(tag) - old.subs.begin());
        found->tagSet = std::move(ownTags);
        old.replacedLast = std::move(found);
    }
    return body;
}

namespace {

// The first place a walk of the face meets the entity (an edge or vertex, by `tagOf`): null shape
// when it meets none.
template <class TagOf>
TopoDS_Shape FirstMeetingIn(const TopoDS_Shape& face, int tag, const TagOf& tagOf)
{
    TopoDS_Shape found;
    EachUnderFace(face, tagOf, [&](int at, const TopoDS_Shape& sub) {
        if (at != tag)
            return true;
        found = sub;
        return false;
    });
    return found;
}

// The tags of `list` in the order of their places, each once; false when one has no place.
bool SortByPlace(std::vector<int>& list, const TagMap<int>& place)
{
    std::vector<std::pair<int, int>> placed;
    placed.reserve(list.size());
    for (int tag : list) {
        const auto at = place.find(tag);
        if (at == place.end())
            return false;
        placed.emplace_back(at->second, tag);
    }
    std::sort(placed.begin(), placed.end());
    list.clear();
    for (const auto& entry : placed)
        if (list.empty() || list.back() != entry.second)
            list.push_back(entry.second);
    return true;
}

}  // namespace

BodyPtr BuildChangedRecord(Session& session, const BodyRecord& old, const TopoDS_Shape& shape,
                           const std::vector<Replacement>& replaced,
                           const std::vector<TopoDS_Shape>& deleted, EntityChange& change)
{
    if (shape.IsNull())
        return nullptr;
    // The old entities that go (deleted) or give their place to another shape (replaced), and the
    // tag each replacing shape takes over.
    Handle(NCollection_IncAllocator) scratch = new NCollection_IncAllocator;
    ShapeTagMap tagOfNew(1, scratch);
    TagSet removed, replacedTags, deletedTags;
    std::vector<int> removedList;
    for (const Replacement& replacement : replaced) {
        const int* tag = old.shapeToTag.Seek(replacement.first);
        if (!tag || replacement.second.IsNull() ||
            replacement.second.ShapeType() != replacement.first.ShapeType() ||
            removed.Contains(*tag) || tagOfNew.IsBound(replacement.second))
            return nullptr;
        removed.Insert(*tag);
        replacedTags.Insert(*tag);
        removedList.push_back(*tag);
        tagOfNew.Bind(replacement.second, *tag);
    }
    std::vector<int> gone;
    for (const TopoDS_Shape& shapeGone : deleted) {
        const int* tag = old.shapeToTag.Seek(shapeGone);
        if (!tag || removed.Contains(*tag))
            return nullptr;
        removed.Insert(*tag);
        deletedTags.Insert(*tag);
        removedList.push_back(*tag);
        gone.push_back(*tag);
    }
    // A replacing shape that is a kept entity's would merge the two.
    for (const Replacement& replacement : replaced) {
        const int* tag = old.shapeToTag.Seek(replacement.second);
        if (tag && !removed.Contains(*tag))
            return nullptr;
    }
    // The kept faces around an edge or vertex that goes: the same faces, whose lists a walk of
    // them makes again (an edge an operation reports gone may stay in a face it kept, a new edge).
    TagSet touched;
    for (int tag : removedList) {
        const int cls = old.subs.at(tag).cls;
        if (cls == BQ_CLASS_face)
            continue;
        for (int face : ListAt(cls == BQ_CLASS_edge ? old.edgeFaces : old.vertexFaces, tag))
            if (!removed.Contains(face))
                touched.Insert(face);
    }

    // Entities while the record is built: a kept or replaced entity by its tag, one the old record
    // did not have by the negative of its number among those made.
    ShapeTagMap madeOf(1, scratch);
    int made = 0;
    const auto tagOf = [&](const TopoDS_Shape& sub) {
        if (const int* tag = tagOfNew.Seek(sub))
            return *tag;
        if (const int* tag = old.shapeToTag.Seek(sub))
            if (!removed.Contains(*tag))
                return *tag;
        if (const int* tag = madeOf.Seek(sub))
            return *tag;
        madeOf.Bind(sub, -(++made));
        return -made;
    };
    const auto kept = [&](int tag) { return tag > 0 && !removed.Contains(tag); };
    // Whether the kept entities of `now` come in their order in `was`, and all of them.
    const auto keptInOrder = [&](const std::vector<int>& now, const std::vector<int>& was) {
        std::size_t at = 0;
        for (int tag : now) {
            if (!kept(tag))
                continue;
            while (at < was.size() && removed.Contains(was[at]))
                ++at;
            if (at == was.size() || was[at] != tag)
                return false;
            ++at;
        }
        while (at < was.size() && removed.Contains(was[at]))
            ++at;
        return at == was.size();
    };

    // The faces as the walk meets them; kept faces as they were.
    std::vector<int> faces;
    faces.reserve(old.faces.size());
    std::vector<std::pair<int, TopoDS_Shape>> changedFaces;
    TagSet metFaces;
    auto meetFace = [&](const TopoDS_Shape& face) {
        const int before = made;
        const int tag = tagOf(face);
        if (tag > 0) {
            if (metFaces.Contains(tag))
                return false;
            metFaces.Insert(tag);
            if (kept(tag)) {
                if (!face.IsEqual(old.subs.at(tag).shape))
                    return false;
                faces.push_back(tag);
                if (touched.Contains(tag))
                    changedFaces.emplace_back(tag, face);
                return true;
            }
        } else if (made == before) {
            return false;  // a new face met twice
        }
        faces.push_back(tag);
        changedFaces.emplace_back(tag, face);
        return true;
    };
    if (!EachFaceOf(shape, meetFace) || !keptInOrder(faces, old.faces))
        return nullptr;

    // What lies under each face that changed, came or was touched, as a walk of it meets it; the
    // shape each entity met there is first met with; the vertices of each edge met there (a kept
    // edge may hold a vertex an operation reports gone, a new vertex).
    std::vector<std::vector<int>> changedEdges(changedFaces.size()),
        changedVertices(changedFaces.size());
    std::unordered_map<int, TopoDS_Shape> firstMet;
    std::unordered_map<int, std::vector<int>> edgeVertices;
    for (std::size_t i = 0; i < changedFaces.size(); ++i) {
        TagSet edgeIn, vertexIn;
        std::vector<int>* vertexList = nullptr;
        const bool under =
            EachUnderFace(changedFaces[i].second, tagOf, [&](int tag, const TopoDS_Shape& sub) {
                firstMet.emplace(tag, sub);
                if (sub.ShapeType() == TopAbs_EDGE) {
                    if (!edgeIn.Contains(tag)) {
                        edgeIn.Insert(tag);
                        changedEdges[i].push_back(tag);
                    }
                    auto placed = edgeVertices.emplace(tag, std::vector<int>());
                    vertexList = placed.second ? &placed.first->second : nullptr;
                    return true;
                }
                if (vertexList &&
                    std::find(vertexList->begin(), vertexList->end(), tag) == vertexList->end())
                    vertexList->push_back(tag);
                if (!vertexIn.Contains(tag)) {
                    vertexIn.Insert(tag);
                    changedVertices[i].push_back(tag);
                }
                return true;
            });
        if (!under)
            return nullptr;
    }

    // The edges and vertices in the order a walk of the whole shape first meets them.
    std::vector<int> edges, vertices;
    edges.reserve(old.edges.size());
    vertices.reserve(old.vertices.size());
    {
        TagSet seenEdges, seenVertices;
        std::size_t changed = 0;
        for (int face : faces) {
            const bool keptFace = kept(face) && !touched.Contains(face);
            const std::vector<int>& faceEdges =
                keptFace ? ListAt(old.faceEdges, face) : changedEdges[changed];
            const std::vector<int>& faceVertices =
                keptFace ? ListAt(old.faceVertices, face) : changedVertices[changed];
            changed += keptFace ? 0 : 1;
            for (int edge : faceEdges) {
                if (keptFace && removed.Contains(edge))
                    return nullptr;
                if (!seenEdges.Contains(edge)) {
                    seenEdges.Insert(edge);
                    edges.push_back(edge);
                }
            }
            for (int vertex : faceVertices) {
                if (keptFace && removed.Contains(vertex))
                    return nullptr;
                if (!seenVertices.Contains(vertex)) {
                    seenVertices.Insert(vertex);
                    vertices.push_back(vertex);
                }
            }
        }
        if (!keptInOrder(edges, old.edges) || !keptInOrder(vertices, old.vertices))
            return nullptr;
        // Every replacing shape is met.
        for (int tag : removedList) {
            if (!replacedTags.Contains(tag))
                continue;
            const int cls = old.subs.at(tag).cls;
            if (!(cls == BQ_CLASS_face   ? metFaces.Contains(tag)
                  : cls == BQ_CLASS_edge ? seenEdges.Contains(tag)
                                         : seenVertices.Contains(tag)))
                return nullptr;
        }
    }

    // New tags and identifiers as a whole build gives them: faces, edges, then vertices.
    auto body = RecordOfSameBody(old, shape);
    std::vector<int> realOf(static_cast<std::size_t>(made) + 1, 0);
    std::vector<int> identifierOf(realOf.size(), 0);
    change = EntityChange{};
    change.gone = gone;
    std::sort(change.gone.begin(), change.gone.end());
    for (std::vector<int>* list : {&faces, &edges, &vertices}) {
        for (int& tag : *list) {
            if (tag > 0)
                continue;
            const std::size_t at = static_cast<std::size_t>(-tag);
            realOf[at] = session.NewTag();
            identifierOf[at] = body->nextIdentifier++;
            tag = realOf[at];
            change.came.push_back(tag);
        }
    }
    const auto real = [&](int tag) {
        return tag > 0 ? tag : realOf[static_cast<std::size_t>(-tag)];
    };
    TagSet madeTags;
    for (int i = 1; i <= made; ++i)
        madeTags.Insert(realOf[static_cast<std::size_t>(i)]);
    // Kept, for a tag of the new record.
    const auto keptNow = [&](int tag) { return kept(tag) && !madeTags.Contains(tag); };
    for (auto& face : changedFaces)
        face.first = real(face.first);
    for (auto* lists : {&changedEdges, &changedVertices})
        for (std::vector<int>& list : *lists)
            for (int& tag : list)
                tag = real(tag);
    // Faces and edges by tag, their places in the lists, without a node for each.
    TagMap<int> facePlace, edgePlace;
    facePlace.reserve(faces.size());
    edgePlace.reserve(edges.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
        facePlace.emplace(faces[i], static_cast<int>(i));
    for (std::size_t i = 0; i < edges.size(); ++i)
        edgePlace.emplace(edges[i], static_cast<int>(i));

    // Adjacency: the old record's, with the lists around what went, changed or came made again.
    body->faceEdges = old.faceEdges;
    body->faceVertices = old.faceVertices;
    body->edgeFaces = old.edgeFaces;
    body->vertexFaces = old.vertexFaces;
    body->vertexEdges = old.vertexEdges;
    auto& faceEdges = body->faceEdges.Own();
    auto& faceVertices = body->faceVertices.Own();
    auto& edgeFaces = body->edgeFaces.Own();
    auto& vertexFaces = body->vertexFaces.Own();
    auto& vertexEdges = body->vertexEdges.Own();
    TagSet seenEdges, seenVertices, seenEnds;
    std::vector<int> aroundEdges, aroundVertices, endVertices;
    const auto note = [](int tag, TagSet& seen, std::vector<int>& into) {
        if (!seen.Contains(tag)) {
            seen.Insert(tag);
            into.push_back(tag);
        }
    };
    std::unordered_map<int, std::vector<int>> facesOfEdge, facesOfVertex, edgesOfVertex;
    for (int tag : removedList) {
        const SubEntity& was = old.subs.at(tag);
        if (was.cls == BQ_CLASS_face) {
            for (int edge : ListAt(old.faceEdges, tag))
                note(edge, seenEdges, aroundEdges);
            for (int vertex : ListAt(old.faceVertices, tag))
                note(vertex, seenVertices, aroundVertices);
            if (deletedTags.Contains(tag)) {
                faceEdges.erase(tag);
                faceVertices.erase(tag);
            }
        } else if (was.cls == BQ_CLASS_edge) {
            for (TopoDS_Iterator vertex(was.shape); vertex.More(); vertex.Next())
                if (const int* at = old.shapeToTag.Seek(vertex.Value()))
                    note(*at, seenEnds, endVertices);
        }
    }
    for (std::size_t i = 0; i < changedFaces.size(); ++i) {
        const int face = changedFaces[i].first;
        if (touched.Contains(face)) {
            for (int edge : ListAt(old.faceEdges, face))
                note(edge, seenEdges, aroundEdges);
            for (int vertex : ListAt(old.faceVertices, face))
                note(vertex, seenVertices, aroundVertices);
        }
        for (int edge : changedEdges[i]) {
            note(edge, seenEdges, aroundEdges);
            facesOfEdge[edge].push_back(face);
        }
        for (int vertex : changedVertices[i]) {
            note(vertex, seenVertices, aroundVertices);
            facesOfVertex[vertex].push_back(face);
        }
        faceEdges[face] = changedEdges[i];
        faceVertices[face] = changedVertices[i];
    }
    for (auto& entry : edgeVertices) {
        const int edge = real(entry.first);
        for (int& vertex : entry.second) {
            vertex = real(vertex);
            note(vertex, seenEnds, endVertices);
            edgesOfVertex[vertex].push_back(edge);
        }
    }
    // The faces (edges) around an entity: the kept ones it had, and the changed ones it has now.
    bool placed = true;
    const auto around = [&](const Adjacency& was, int tag,
                            std::unordered_map<int, std::vector<int>>& now,
                            const TagMap<int>& place) {
        std::vector<int> list;
        for (int other : ListAt(was, tag))
            if (kept(other))
                list.push_back(other);
        const auto it = now.find(tag);
        if (it != now.end())
            list.insert(list.end(), it->second.begin(), it->second.end());
        placed = placed && SortByPlace(list, place);
        return list;
    };
    for (int edge : aroundEdges) {
        if (deletedTags.Contains(edge))
            edgeFaces.erase(edge);
        else
            edgeFaces[edge] = around(old.edgeFaces, edge, facesOfEdge, facePlace);
    }
    for (int vertex : aroundVertices) {
        if (deletedTags.Contains(vertex))
            vertexFaces.erase(vertex);
        else
            vertexFaces[vertex] = around(old.vertexFaces, vertex, facesOfVertex, facePlace);
    }
    for (int vertex : endVertices) {
        if (deletedTags.Contains(vertex))
            vertexEdges.erase(vertex);
        else
            vertexEdges[vertex] = around(old.vertexEdges, vertex, edgesOfVertex, edgePlace);
    }

    if (!placed)
        return nullptr;
    // The entities, each held as first met: a kept one whose first face is the one it had, and
    // kept, as it was held.
    const auto heldShape = [&](int tag, const SubEntity& was, const Adjacency& oldAround,
                               const auto& newAround) -> TopoDS_Shape {
        const auto it = newAround.find(tag);
        if (it == newAround.end() || it->second.empty())
            return TopoDS_Shape();
        const int first = it->second.front();
        const std::vector<int>& before = ListAt(oldAround, tag);
        if (!before.empty() && before.front() == first && keptNow(first))
            return was.shape;
        if (!keptNow(first)) {
            const auto met = firstMet.find(tag);
            return met == firstMet.end() ? TopoDS_Shape() : met->second;
        }
        return FirstMeetingIn(old.subs.at(first).shape, tag, tagOf);
    };
    // firstMet is keyed by the tags as met: a made entity by its number.
    std::unordered_map<int, int> madeNumber;
    for (int i = 1; i <= made; ++i)
        madeNumber.emplace(realOf[static_cast<std::size_t>(i)], -i);
    body->subs.reserve(faces.size() + edges.size() + vertices.size());
    body->shapeToTag = old.shapeToTag;
    for (int tag : removedList)
        body->shapeToTag.Unbind(old.subs.at(tag).shape);
    const int classes[3] = {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex};
    std::size_t changedAt = 0;
    for (int k = 0; k < 3; ++k) {
        const std::vector<int>& list = k == 0 ? faces : k == 1 ? edges : vertices;
        std::vector<int>& into = k == 0 ? body->faces : k == 1 ? body->edges : body->vertices;
        into = list;
        for (int tag : list) {
            SubEntity entity;
            const auto madeAt = madeNumber.find(tag);
            if (madeAt == madeNumber.end() && !replacedTags.Contains(tag)) {
                entity = old.subs.at(tag);
                if (k != 0) {
                    const bool moved =
                        k == 1 ? seenEdges.Contains(tag) : seenVertices.Contains(tag);
                    if (moved) {
                        TopoDS_Shape held =
                            k == 1 ? heldShape(tag, entity, old.edgeFaces, edgeFaces)
                                   : heldShape(tag, entity, old.vertexFaces, vertexFaces);
                        if (held.IsNull())
                            return nullptr;
                        entity.shape = held;
                    }
                }
            } else {
                entity.cls = classes[k];
                entity.identifier = madeAt != madeNumber.end()
                                        ? identifierOf[static_cast<std::size_t>(-madeAt->second)]
                                        : old.subs.at(tag).identifier;
                entity.geom = madeAt != madeNumber.end() ? 0 : old.subs.at(tag).geom;
                if (k == 0) {
                    if (changedAt == changedFaces.size() || changedFaces[changedAt].first != tag)
                        return nullptr;
                    entity.shape = changedFaces[changedAt].second;
                } else {
                    const auto met =
                        firstMet.find(madeAt != madeNumber.end() ? madeAt->second : tag);
                    if (met == firstMet.end())
                        return nullptr;
                    entity.shape = met->second;
                }
                body->shapeToTag.Bind(entity.shape, tag);
            }
            if (k == 0 && changedAt < changedFaces.size() && changedFaces[changedAt].first == tag)
                ++changedAt;
            body->subs.emplace(tag, std::move(entity));
        }
    }
    if (body->subs.size() != faces.size() + edges.size() + vertices.size())
        return nullptr;

    // Geometry as a whole build places it: a face or edge that changed or came takes the tag of
    // the geometry it lies on when the old body had that geometry, and a new tag otherwise, in the
    // order of the faces, then the edges; a vertex that came takes a new point after them all, a
    // replaced one keeps its point's tag at its new place; geometry no entity lies on any more
    // goes.
    GeometryChange geometry(old);
    for (int tag : removedList)
        if (old.subs.at(tag).cls != BQ_CLASS_vertex || !replacedTags.Contains(tag))
            geometry.Release(old.subs.at(tag));
    for (const std::vector<int>* list : {&body->faces, &body->edges})
        for (int tag : *list)
            if (!keptNow(tag))
                geometry.Place(session, *body, body->subs.at(tag));
    for (int tag : body->vertices) {
        if (keptNow(tag))
            continue;
        SubEntity& entity = body->subs.at(tag);
        GeomData point;
        point.cls = BQ_CLASS_point;
        point.point = BRep_Tool::Pnt(TopoDS::Vertex(entity.shape));
        if (madeTags.Contains(tag)) {
            entity.geom = session.NewTag();
            geometry.Make(entity.geom, point, body->nextIdentifier++);
        } else if (entity.geom != 0) {
            geometry.Move(entity.geom, point.point);
        } else {
            return nullptr;
        }
    }
    geometry.Finish(*body);

    // Fins: the old record's, less those of pairs of an edge and a face that no longer meet, and
    // a new one for each pair that now meets, in the order of the edges.
    body->fins = old.fins;
    body->finOf = old.finOf;
    auto& fins = body->fins.Own();
    auto& finOf = body->finOf.Own();
    std::vector<int> finEdges;
    for (int edge : aroundEdges) {
        const auto now = edgeFaces.find(edge);
        for (int face : ListAt(old.edgeFaces, edge)) {
            const auto fin = finOf.find(std::make_pair(edge, face));
            if (fin == finOf.end())
                continue;
            if (now != edgeFaces.end() &&
                std::find(now->second.begin(), now->second.end(), face) != now->second.end())
                continue;
            fins.erase(fin->second);
            finOf.erase(fin);
        }
        if (now != edgeFaces.end())
            finEdges.push_back(edge);
    }
    if (!SortByPlace(finEdges, edgePlace))
        return nullptr;
    for (int edge : finEdges) {
        for (int face : edgeFaces.at(edge)) {
            const auto key = std::make_pair(edge, face);
            if (finOf.count(key))
                continue;
            const int tag = session.NewTag();
            fins[tag] = key;
            finOf[key] = tag;
        }
    }
    return body;
}

}  // namespace brennik
