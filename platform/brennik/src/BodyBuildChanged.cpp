// Building the record of a shape that is an old record's with some faces, edges and vertices
// replaced, some deleted and new ones made, every other entity shared with it in its place.
#include "BodyBuild.h"
#include "BodyBuildGeometry.h"
#include "BodyBuildWalk.h"
#include "BodyStore.h"
#include "TagSet.h"

#include <BRep_Tool.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brennik {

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

// A record made from an old one around what changed, phase by phase: which old entities go or
// give their place, the faces as the new shape meets them, what lies under those that changed,
// the edges and vertices in order, new tags and identifiers, then adjacency, entities, geometry
// and fins. Each phase reads what those before it found; one that answers false finds the shape
// not what BuildChangedRecord takes, and the build ends with no record.
class ChangedRecordBuild {
public:
    ChangedRecordBuild(Session& session, const BodyRecord& old, const TopoDS_Shape& shape)
        : m_session(session), m_old(old), m_shape(shape)
    {
    }

    // The old entities that go (deleted) or give their place to another shape (replaced), and the
    // tag each replacing shape takes over.
    bool NameRemoved(const std::vector<Replacement>& replaced,
                     const std::vector<TopoDS_Shape>& deleted)
    {
        for (const Replacement& replacement : replaced) {
            const int* tag = m_old.shapeToTag.Seek(replacement.first);
            if (!tag || replacement.second.IsNull() ||
                replacement.second.ShapeType() != replacement.first.ShapeType() ||
                m_removed.Contains(*tag) || m_tagOfNew.IsBound(replacement.second))
                return false;
            m_removed.Insert(*tag);
            m_replacedTags.Insert(*tag);
            m_removedList.push_back(*tag);
            m_tagOfNew.Bind(replacement.second, *tag);
        }
        for (const TopoDS_Shape& shapeGone : deleted) {
            const int* tag = m_old.shapeToTag.Seek(shapeGone);
            if (!tag || m_removed.Contains(*tag))
                return false;
            m_removed.Insert(*tag);
            m_deletedTags.Insert(*tag);
            m_removedList.push_back(*tag);
            m_gone.push_back(*tag);
        }
        // A replacing shape that is a kept entity's would merge the two.
        for (const Replacement& replacement : replaced) {
            const int* tag = m_old.shapeToTag.Seek(replacement.second);
            if (tag && !m_removed.Contains(*tag))
                return false;
        }
        return true;
    }

    // The kept faces around an edge or vertex that goes: the same faces, whose lists a walk of
    // them makes again (an edge an operation reports gone may stay in a face it kept, a new edge).
    void FindTouched()
    {
        for (int tag : m_removedList) {
            const int cls = m_old.subs.at(tag).cls;
            if (cls == BQ_CLASS_face)
                continue;
            for (int face : ListAt(cls == BQ_CLASS_edge ? m_old.edgeFaces : m_old.vertexFaces, tag))
                if (!m_removed.Contains(face))
                    m_touched.Insert(face);
        }
    }

    // The faces as the walk meets them; kept faces as they were.
    bool MeetFaces()
    {
        m_faces.reserve(m_old.faces.size());
        auto meetFace = [&](const TopoDS_Shape& face) {
            const int before = m_made;
            const int tag = TagOf(face);
            if (tag > 0) {
                if (m_metFaces.Contains(tag))
                    return false;
                m_metFaces.Insert(tag);
                if (Kept(tag)) {
                    if (!face.IsEqual(m_old.subs.at(tag).shape))
                        return false;
                    m_faces.push_back(tag);
                    if (m_touched.Contains(tag))
                        m_changedFaces.emplace_back(tag, face);
                    return true;
                }
            } else if (m_made == before) {
                return false;  // a new face met twice
            }
            m_faces.push_back(tag);
            m_changedFaces.emplace_back(tag, face);
            return true;
        };
        return EachFaceOf(m_shape, meetFace) && KeptInOrder(m_faces, m_old.faces);
    }

    // What lies under each face that changed, came or was touched, as a walk of it meets it; the
    // shape each entity met there is first met with; the vertices of each edge met there (a kept
    // edge may hold a vertex an operation reports gone, a new vertex).
    bool MeetUnderChangedFaces()
    {
        m_changedEdges.resize(m_changedFaces.size());
        m_changedVertices.resize(m_changedFaces.size());
        const auto tagOf = [this](const TopoDS_Shape& sub) { return TagOf(sub); };
        for (std::size_t i = 0; i < m_changedFaces.size(); ++i) {
            TagSet edgeIn, vertexIn;
            std::vector<int>* vertexList = nullptr;
            const bool under = EachUnderFace(
                m_changedFaces[i].second, tagOf, [&](int tag, const TopoDS_Shape& sub) {
                    m_firstMet.emplace(tag, sub);
                    if (sub.ShapeType() == TopAbs_EDGE) {
                        if (!edgeIn.Contains(tag)) {
                            edgeIn.Insert(tag);
                            m_changedEdges[i].push_back(tag);
                        }
                        auto placed = m_edgeVertices.emplace(tag, std::vector<int>());
                        vertexList = placed.second ? &placed.first->second : nullptr;
                        return true;
                    }
                    if (vertexList &&
                        std::find(vertexList->begin(), vertexList->end(), tag) == vertexList->end())
                        vertexList->push_back(tag);
                    if (!vertexIn.Contains(tag)) {
                        vertexIn.Insert(tag);
                        m_changedVertices[i].push_back(tag);
                    }
                    return true;
                });
            if (!under)
                return false;
        }
        return true;
    }

    // The edges and vertices in the order a walk of the whole shape first meets them.
    bool OrderEdgesAndVertices()
    {
        m_edges.reserve(m_old.edges.size());
        m_vertices.reserve(m_old.vertices.size());
        TagSet seenEdges, seenVertices;
        std::size_t changed = 0;
        for (int face : m_faces) {
            const bool keptFace = Kept(face) && !m_touched.Contains(face);
            const std::vector<int>& faceEdges =
                keptFace ? ListAt(m_old.faceEdges, face) : m_changedEdges[changed];
            const std::vector<int>& faceVertices =
                keptFace ? ListAt(m_old.faceVertices, face) : m_changedVertices[changed];
            changed += keptFace ? 0 : 1;
            for (int edge : faceEdges) {
                if (keptFace && m_removed.Contains(edge))
                    return false;
                if (!seenEdges.Contains(edge)) {
                    seenEdges.Insert(edge);
                    m_edges.push_back(edge);
                }
            }
            for (int vertex : faceVertices) {
                if (keptFace && m_removed.Contains(vertex))
                    return false;
                if (!seenVertices.Contains(vertex)) {
                    seenVertices.Insert(vertex);
                    m_vertices.push_back(vertex);
                }
            }
        }
        if (!KeptInOrder(m_edges, m_old.edges) || !KeptInOrder(m_vertices, m_old.vertices))
            return false;
        // Every replacing shape is met.
        for (int tag : m_removedList) {
            if (!m_replacedTags.Contains(tag))
                continue;
            const int cls = m_old.subs.at(tag).cls;
            if (!(cls == BQ_CLASS_face   ? m_metFaces.Contains(tag)
                  : cls == BQ_CLASS_edge ? seenEdges.Contains(tag)
                                         : seenVertices.Contains(tag)))
                return false;
        }
        return true;
    }

    // New tags and identifiers as a whole build gives them: faces, edges, then vertices.
    void GiveTags(EntityChange& change)
    {
        m_body = RecordOfSameBody(m_old, m_shape);
        m_realOf.assign(static_cast<std::size_t>(m_made) + 1, 0);
        m_identifierOf.assign(m_realOf.size(), 0);
        change = EntityChange{};
        change.gone = m_gone;
        std::sort(change.gone.begin(), change.gone.end());
        for (std::vector<int>* list : {&m_faces, &m_edges, &m_vertices}) {
            for (int& tag : *list) {
                if (tag > 0)
                    continue;
                const std::size_t at = static_cast<std::size_t>(-tag);
                m_realOf[at] = m_session.NewTag();
                m_identifierOf[at] = m_body->nextIdentifier++;
                tag = m_realOf[at];
                change.came.push_back(tag);
            }
        }
        for (int i = 1; i <= m_made; ++i)
            m_madeTags.Insert(m_realOf[static_cast<std::size_t>(i)]);
        for (auto& face : m_changedFaces)
            face.first = Real(face.first);
        for (auto* lists : {&m_changedEdges, &m_changedVertices})
            for (std::vector<int>& list : *lists)
                for (int& tag : list)
                    tag = Real(tag);
        // Faces and edges by tag, their places in the lists, without a node for each.
        m_facePlace.reserve(m_faces.size());
        m_edgePlace.reserve(m_edges.size());
        for (std::size_t i = 0; i < m_faces.size(); ++i)
            m_facePlace.emplace(m_faces[i], static_cast<int>(i));
        for (std::size_t i = 0; i < m_edges.size(); ++i)
            m_edgePlace.emplace(m_edges[i], static_cast<int>(i));
    }

    // Adjacency: the old record's, with the lists around what went, changed or came made again.
    bool MakeAdjacency()
    {
        m_body->faceEdges = m_old.faceEdges;
        m_body->faceVertices = m_old.faceVertices;
        m_body->edgeFaces = m_old.edgeFaces;
        m_body->vertexFaces = m_old.vertexFaces;
        m_body->vertexEdges = m_old.vertexEdges;
        auto& faceEdges = m_body->faceEdges.Own();
        auto& faceVertices = m_body->faceVertices.Own();
        m_edgeFaces = &m_body->edgeFaces.Own();
        m_vertexFaces = &m_body->vertexFaces.Own();
        auto& vertexEdges = m_body->vertexEdges.Own();
        auto& edgeFaces = *m_edgeFaces;
        auto& vertexFaces = *m_vertexFaces;
        TagSet seenEnds;
        std::vector<int> aroundVertices, endVertices;
        const auto note = [](int tag, TagSet& seen, std::vector<int>& into) {
            if (!seen.Contains(tag)) {
                seen.Insert(tag);
                into.push_back(tag);
            }
        };
        AroundMap facesOfEdge, facesOfVertex, edgesOfVertex;
        for (int tag : m_removedList) {
            const SubEntity& was = m_old.subs.at(tag);
            if (was.cls == BQ_CLASS_face) {
                for (int edge : ListAt(m_old.faceEdges, tag))
                    note(edge, m_seenEdges, m_aroundEdges);
                for (int vertex : ListAt(m_old.faceVertices, tag))
                    note(vertex, m_seenVertices, aroundVertices);
                if (m_deletedTags.Contains(tag)) {
                    faceEdges.erase(tag);
                    faceVertices.erase(tag);
                }
            } else if (was.cls == BQ_CLASS_edge) {
                for (TopoDS_Iterator vertex(was.shape); vertex.More(); vertex.Next())
                    if (const int* at = m_old.shapeToTag.Seek(vertex.Value()))
                        note(*at, seenEnds, endVertices);
            }
        }
        for (std::size_t i = 0; i < m_changedFaces.size(); ++i) {
            const int face = m_changedFaces[i].first;
            if (m_touched.Contains(face)) {
                for (int edge : ListAt(m_old.faceEdges, face))
                    note(edge, m_seenEdges, m_aroundEdges);
                for (int vertex : ListAt(m_old.faceVertices, face))
                    note(vertex, m_seenVertices, aroundVertices);
            }
            for (int edge : m_changedEdges[i]) {
                note(edge, m_seenEdges, m_aroundEdges);
                facesOfEdge[edge].push_back(face);
            }
            for (int vertex : m_changedVertices[i]) {
                note(vertex, m_seenVertices, aroundVertices);
                facesOfVertex[vertex].push_back(face);
            }
            faceEdges[face] = m_changedEdges[i];
            faceVertices[face] = m_changedVertices[i];
        }
        for (auto& entry : m_edgeVertices) {
            const int edge = Real(entry.first);
            for (int& vertex : entry.second) {
                vertex = Real(vertex);
                note(vertex, seenEnds, endVertices);
                edgesOfVertex[vertex].push_back(edge);
            }
        }
        bool placed = true;
        for (int edge : m_aroundEdges) {
            if (m_deletedTags.Contains(edge))
                edgeFaces.erase(edge);
            else
                edgeFaces[edge] = Around(m_old.edgeFaces, edge, facesOfEdge, m_facePlace, placed);
        }
        for (int vertex : aroundVertices) {
            if (m_deletedTags.Contains(vertex))
                vertexFaces.erase(vertex);
            else
                vertexFaces[vertex] =
                    Around(m_old.vertexFaces, vertex, facesOfVertex, m_facePlace, placed);
        }
        for (int vertex : endVertices) {
            if (m_deletedTags.Contains(vertex))
                vertexEdges.erase(vertex);
            else
                vertexEdges[vertex] =
                    Around(m_old.vertexEdges, vertex, edgesOfVertex, m_edgePlace, placed);
        }
        return placed;
    }

    // The entities, each held as first met: a kept one whose first face is the one it had, and
    // kept, as it was held.
    bool MakeEntities()
    {
        // m_firstMet is keyed by the tags as met: a made entity by its number.
        std::unordered_map<int, int> madeNumber;
        for (int i = 1; i <= m_made; ++i)
            madeNumber.emplace(m_realOf[static_cast<std::size_t>(i)], -i);
        BodyRecord& body = *m_body;
        body.subs.reserve(m_faces.size() + m_edges.size() + m_vertices.size());
        body.shapeToTag = m_old.shapeToTag;
        for (int tag : m_removedList)
            body.shapeToTag.Unbind(m_old.subs.at(tag).shape);
        const int classes[3] = {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex};
        std::size_t changedAt = 0;
        for (int k = 0; k < 3; ++k) {
            const std::vector<int>& list = k == 0 ? m_faces : k == 1 ? m_edges : m_vertices;
            std::vector<int>& into = k == 0 ? body.faces : k == 1 ? body.edges : body.vertices;
            into = list;
            for (int tag : list) {
                SubEntity entity;
                const auto madeAt = madeNumber.find(tag);
                if (madeAt == madeNumber.end() && !m_replacedTags.Contains(tag)) {
                    entity = m_old.subs.at(tag);
                    if (k != 0) {
                        const bool moved =
                            k == 1 ? m_seenEdges.Contains(tag) : m_seenVertices.Contains(tag);
                        if (moved) {
                            TopoDS_Shape held =
                                k == 1 ? HeldShape(tag, entity, m_old.edgeFaces, *m_edgeFaces)
                                       : HeldShape(tag, entity, m_old.vertexFaces, *m_vertexFaces);
                            if (held.IsNull())
                                return false;
                            entity.shape = held;
                        }
                    }
                } else {
                    entity.cls = classes[k];
                    entity.identifier =
                        madeAt != madeNumber.end()
                            ? m_identifierOf[static_cast<std::size_t>(-madeAt->second)]
                            : m_old.subs.at(tag).identifier;
                    entity.geom = madeAt != madeNumber.end() ? 0 : m_old.subs.at(tag).geom;
                    if (k == 0) {
                        if (changedAt == m_changedFaces.size() ||
                            m_changedFaces[changedAt].first != tag)
                            return false;
                        entity.shape = m_changedFaces[changedAt].second;
                    } else {
                        const auto met =
                            m_firstMet.find(madeAt != madeNumber.end() ? madeAt->second : tag);
                        if (met == m_firstMet.end())
                            return false;
                        entity.shape = met->second;
                    }
                    body.shapeToTag.Bind(entity.shape, tag);
                }
                if (k == 0 && changedAt < m_changedFaces.size() &&
                    m_changedFaces[changedAt].first == tag)
                    ++changedAt;
                body.subs.emplace(tag, std::move(entity));
            }
        }
        return body.subs.size() == m_faces.size() + m_edges.size() + m_vertices.size();
    }

    // Geometry as a whole build places it: a face or edge that changed or came takes the tag of
    // the geometry it lies on when the old body had that geometry, and a new tag otherwise, in
    // the order of the faces, then the edges; a vertex that came takes a new point after them
    // all, a replaced one keeps its point's tag at its new place; geometry no entity lies on any
    // more goes.
    bool MakeGeometry()
    {
        BodyRecord& body = *m_body;
        GeometryChange geometry(m_old);
        for (int tag : m_removedList)
            if (m_old.subs.at(tag).cls != BQ_CLASS_vertex || !m_replacedTags.Contains(tag))
                geometry.Release(m_old.subs.at(tag));
        for (const std::vector<int>* list : {&body.faces, &body.edges})
            for (int tag : *list)
                if (!KeptNow(tag))
                    geometry.Place(m_session, body, body.subs.at(tag));
        for (int tag : body.vertices) {
            if (KeptNow(tag))
                continue;
            SubEntity& entity = body.subs.at(tag);
            GeomData point;
            point.cls = BQ_CLASS_point;
            point.point = BRep_Tool::Pnt(TopoDS::Vertex(entity.shape));
            if (m_madeTags.Contains(tag)) {
                entity.geom = m_session.NewTag();
                geometry.Make(entity.geom, point, body.nextIdentifier++);
            } else if (entity.geom != 0) {
                geometry.Move(entity.geom, point.point);
            } else {
                return false;
            }
        }
        geometry.Finish(body);
        return true;
    }

    // Fins: the old record's, less those of pairs of an edge and a face that no longer meet, and
    // a new one for each pair that now meets, in the order of the edges.
    bool MakeFins()
    {
        const auto& edgeFaces = *m_edgeFaces;
        m_body->fins = m_old.fins;
        m_body->finOf = m_old.finOf;
        auto& fins = m_body->fins.Own();
        auto& finOf = m_body->finOf.Own();
        std::vector<int> finEdges;
        for (int edge : m_aroundEdges) {
            const auto now = edgeFaces.find(edge);
            for (int face : ListAt(m_old.edgeFaces, edge)) {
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
        if (!SortByPlace(finEdges, m_edgePlace))
            return false;
        for (int edge : finEdges) {
            for (int face : edgeFaces.at(edge)) {
                const auto key = std::make_pair(edge, face);
                if (finOf.count(key))
                    continue;
                const int tag = m_session.NewTag();
                fins[tag] = key;
                finOf[key] = tag;
            }
        }
        return true;
    }

    BodyPtr Body() const { return m_body; }

private:
    using AroundMap = std::unordered_map<int, std::vector<int>>;

    // An entity while the record is built: a kept or replaced entity by its tag, one the old
    // record did not have by the negative of its number among those made.
    int TagOf(const TopoDS_Shape& sub)
    {
        if (const int* tag = m_tagOfNew.Seek(sub))
            return *tag;
        if (const int* tag = m_old.shapeToTag.Seek(sub))
            if (!m_removed.Contains(*tag))
                return *tag;
        if (const int* tag = m_madeOf.Seek(sub))
            return *tag;
        m_madeOf.Bind(sub, -(++m_made));
        return -m_made;
    }
    bool Kept(int tag) const { return tag > 0 && !m_removed.Contains(tag); }
    // Whether the kept entities of `now` come in their order in `was`, and all of them.
    bool KeptInOrder(const std::vector<int>& now, const std::vector<int>& was) const
    {
        std::size_t at = 0;
        for (int tag : now) {
            if (!Kept(tag))
                continue;
            while (at < was.size() && m_removed.Contains(was[at]))
                ++at;
            if (at == was.size() || was[at] != tag)
                return false;
            ++at;
        }
        while (at < was.size() && m_removed.Contains(was[at]))
            ++at;
        return at == was.size();
    }
    // The tag of the new record for a tag as met.
    int Real(int tag) const { return tag > 0 ? tag : m_realOf[static_cast<std::size_t>(-tag)]; }
    // Kept, for a tag of the new record.
    bool KeptNow(int tag) const { return Kept(tag) && !m_madeTags.Contains(tag); }
    // The faces (edges) around an entity: the kept ones it had, and the changed ones it has now;
    // `placed` turns false when one of them has no place.
    std::vector<int> Around(const Adjacency& was, int tag, AroundMap& now, const TagMap<int>& place,
                            bool& placed) const
    {
        std::vector<int> list;
        for (int other : ListAt(was, tag))
            if (Kept(other))
                list.push_back(other);
        const auto it = now.find(tag);
        if (it != now.end())
            list.insert(list.end(), it->second.begin(), it->second.end());
        placed = placed && SortByPlace(list, place);
        return list;
    }
    // The shape an edge (vertex) kept is held by: as it was when its first face is the one it
    // had, and kept; as first met under its first face otherwise.
    TopoDS_Shape HeldShape(int tag, const SubEntity& was, const Adjacency& oldAround,
                           const AroundMap& newAround)
    {
        const auto it = newAround.find(tag);
        if (it == newAround.end() || it->second.empty())
            return TopoDS_Shape();
        const int first = it->second.front();
        const std::vector<int>& before = ListAt(oldAround, tag);
        if (!before.empty() && before.front() == first && KeptNow(first))
            return was.shape;
        if (!KeptNow(first)) {
            const auto met = m_firstMet.find(tag);
            return met == m_firstMet.end() ? TopoDS_Shape() : met->second;
        }
        const auto tagOf = [this](const TopoDS_Shape& sub) { return TagOf(sub); };
        return FirstMeetingIn(m_old.subs.at(first).shape, tag, tagOf);
    }

    Session& m_session;
    const BodyRecord& m_old;
    const TopoDS_Shape& m_shape;
    Handle(NCollection_IncAllocator) m_scratch = new NCollection_IncAllocator;
    // What goes or gives its place, and the tag each replacing shape takes over.
    ShapeTagMap m_tagOfNew{1, m_scratch};
    TagSet m_removed, m_replacedTags, m_deletedTags;
    std::vector<int> m_removedList;
    std::vector<int> m_gone;
    TagSet m_touched;
    // Entities the old record did not have, by the shape met, and how many were met.
    ShapeTagMap m_madeOf{1, m_scratch};
    int m_made = 0;
    // The faces, edges and vertices in order; the faces that changed, came or were touched, and
    // what lies under each.
    std::vector<int> m_faces, m_edges, m_vertices;
    std::vector<std::pair<int, TopoDS_Shape>> m_changedFaces;
    TagSet m_metFaces;
    std::vector<std::vector<int>> m_changedEdges, m_changedVertices;
    std::unordered_map<int, TopoDS_Shape> m_firstMet;
    std::unordered_map<int, std::vector<int>> m_edgeVertices;
    // New tags and identifiers of what was made, by its number.
    std::vector<int> m_realOf, m_identifierOf;
    TagSet m_madeTags;
    TagMap<int> m_facePlace, m_edgePlace;
    // The record, and the edges and vertices whose lists were made again.
    std::shared_ptr<BodyRecord> m_body;
    AroundMap* m_edgeFaces = nullptr;
    AroundMap* m_vertexFaces = nullptr;
    TagSet m_seenEdges, m_seenVertices;
    std::vector<int> m_aroundEdges;
};

}  // namespace

BodyPtr BuildChangedRecord(Session& session, const BodyRecord& old, const TopoDS_Shape& shape,
                           const std::vector<Replacement>& replaced,
                           const std::vector<TopoDS_Shape>& deleted, EntityChange& change)
{
    if (shape.IsNull())
        return nullptr;
    ChangedRecordBuild build(session, old, shape);
    if (!build.NameRemoved(replaced, deleted))
        return nullptr;
    build.FindTouched();
    if (!build.MeetFaces() || !build.MeetUnderChangedFaces() || !build.OrderEdgesAndVertices())
        return nullptr;
    build.GiveTags(change);
    if (!build.MakeAdjacency() || !build.MakeEntities() || !build.MakeGeometry() ||
        !build.MakeFins())
        return nullptr;
    return build.Body();
}

}  // namespace brennik
