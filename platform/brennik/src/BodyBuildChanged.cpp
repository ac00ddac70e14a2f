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
