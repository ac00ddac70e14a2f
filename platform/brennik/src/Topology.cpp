// Topology queries: bodies, faces, edges, vertices, fins and their adjacency; part geometry;
// body partition changes.
#include "BodyStore.h"
#include "EntityOps.h"

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>

using namespace brennik;

namespace {

// Resolves a face, edge or vertex (by class) and hands the body record.
int ResolveSub(int tag, int cls, Located* where)
{
    if (int code = ResolveClass(tag, cls, where))
        return code;
    // ResolveClass's own error code is returned first; after that, only a tag located as a
    // sub-entity is accepted, because the callers go on to read where->body and its sub-entity
    // maps.
    return where->kind == Kind::Sub ? 0 : BQ_ERROR_wrong_class;
}

using ListOf = const Adjacency BodyRecord::*;

// One shape for every "entity -> list of related entities" query.
int AskList(const char* function, int tag, int cls, ListOf list, int* n, int** out)
{
    // Outputs are cleared before KernelRun, so on any failure, including a null argument, the
    // caller finds a count of 0 and a null array wherever it passed a pointer.
    if (n)
        *n = 0;
    if (out)
        *out = nullptr;
    return KernelRun(function, [&]() -> int {
        // Both outputs are required, and the check runs inside KernelRun like every other error.
        if (!n || !out)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveSub(tag, cls, &where))
            return code;
        // `list` is a pointer-to-member that picks which adjacency map of the body record to read,
        // for example faceEdges for BQ_FACE_ask_edges.
        const auto& map = where.body->*list;
        auto it = map.find(tag);
        // An entity with no entry in the map is not an error: the call succeeds and leaves the
        // count at 0 and the array null.
        if (it != map.end())
            OutArray(it->second, n, out);
        return 0;
    });
}

using BodyList = const std::vector<int> BodyRecord::*;

// One shape for every "body or part -> list the record keeps" query.
int AskBodyList(const char* function, int tag, int cls, BodyList list, int* n, int** out)
{
    if (n)
        *n = 0;
    if (out)
        *out = nullptr;
    return KernelRun(function, [&]() -> int {
        if (!n || !out)
            return BQ_ERROR_null_arg;
        Located where;
        // Unlike AskList, this uses ResolveClass alone, so the same helper serves body tags and
        // part tags (BQ_PART_ask_geoms).
        if (int code = ResolveClass(tag, cls, &where))
            return code;
        // The whole vector the record keeps is handed out, in the record's order.
        OutArray(where.body->*list, n, out);
        return 0;
    });
}

// Gives the tag of the body record a face, edge or vertex resolves into; *body is written only on
// success and is not cleared beforehand.
int AskBody(const char* function, int tag, int cls, int* body)
{
    return KernelRun(function, [&]() -> int {
        if (!body)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveSub(tag, cls, &where))
            return code;
        *body = where.body->tag;
        return 0;
    });
}

}  // namespace

int BQ_BODY_ask_type(int body, int* body_type)
{
    // Unlike the list queries, the output is not cleared first, so on failure *body_type keeps
    // whatever the caller had there.
    return KernelRun("BQ_BODY_ask_type", [&]() -> int {
        if (!body_type)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(body, BQ_CLASS_body, &where))
            return code;
        *body_type = where.body->bodyType;
        return 0;
    });
}

int BQ_BODY_ask_faces(int body, int* n, int** faces)
{
    return AskBodyList("BQ_BODY_ask_faces", body, BQ_CLASS_body, &BodyRecord::faces, n, faces);
}
int BQ_BODY_ask_edges(int body, int* n, int** edges)
{
    return AskBodyList("BQ_BODY_ask_edges", body, BQ_CLASS_body, &BodyRecord::edges, n, edges);
}
int BQ_BODY_ask_vertices(int body, int* n, int** vertices)
{
    return AskBodyList("BQ_BODY_ask_vertices", body, BQ_CLASS_body, &BodyRecord::vertices, n,
                       vertices);
}

int BQ_FACE_ask_body(int face, int* body)
{
    return AskBody("BQ_FACE_ask_body", face, BQ_CLASS_face, body);
}
int BQ_EDGE_ask_body(int edge, int* body)
{
    return AskBody("BQ_EDGE_ask_body", edge, BQ_CLASS_edge, body);
}
int BQ_VERTEX_ask_body(int vertex, int* body)
{
    return AskBody("BQ_VERTEX_ask_body", vertex, BQ_CLASS_vertex, body);
}

int BQ_FACE_ask_edges(int face, int* n, int** edges)
{
    return AskList("BQ_FACE_ask_edges", face, BQ_CLASS_face, &BodyRecord::faceEdges, n, edges);
}
int BQ_FACE_ask_vertices(int face, int* n, int** vertices)
{
    return AskList("BQ_FACE_ask_vertices", face, BQ_CLASS_face, &BodyRecord::faceVertices, n,
                   vertices);
}
int BQ_EDGE_ask_faces(int edge, int* n, int** faces)
{
    return AskList("BQ_EDGE_ask_faces", edge, BQ_CLASS_edge, &BodyRecord::edgeFaces, n, faces);
}
int BQ_VERTEX_ask_faces(int vertex, int* n, int** faces)
{
    return AskList("BQ_VERTEX_ask_faces", vertex, BQ_CLASS_vertex, &BodyRecord::vertexFaces, n,
                   faces);
}

// Both output pointers are cleared before the run, so a failure leaves a count of 0 and a null
// array.
int BQ_FACE_find_edges_common(int face1, int face2, int* n, int** edges)
{
    if (n)
        *n = 0;
    if (edges)
        *edges = nullptr;
    return KernelRun("BQ_FACE_find_edges_common", [&]() -> int {
        if (!n || !edges)
            return BQ_ERROR_null_arg;
        // Both faces are resolved before anything is compared, so a bad second tag fails the call
        // even when the first face is valid.
        Located a, b;
        if (int code = ResolveSub(face1, BQ_CLASS_face, &a))
            return code;
        if (int code = ResolveSub(face2, BQ_CLASS_face, &b))
            return code;
        std::vector<int> common;
        // Faces of different bodies share no edges, so the result is empty and the call succeeds.
        // Within one body the order follows face1's list: face1 {10,11,12} and face2 {12,13,10}
        // give {10,12}.
        if (a.body == b.body) {
            const auto& other = b.body->faceEdges.at(face2);
            for (int edge : a.body->faceEdges.at(face1))
                if (std::find(other.begin(), other.end(), edge) != other.end())
                    common.push_back(edge);
        }
        OutArray(common, n, edges);
        return 0;
    });
}

int BQ_EDGE_ask_vertices(int edge, int vertices[2])
{
    return KernelRun("BQ_EDGE_ask_vertices", [&]() -> int {
        if (!vertices)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveSub(edge, BQ_CLASS_edge, &where))
            return code;
        TopoDS_Vertex first, last;
        // With the last argument true, TopExp::Vertices returns the first and last vertex in the
        // edge's own orientation, not the underlying curve's.
        TopExp::Vertices(TopoDS::Edge(where.body->subs.at(edge).shape), first, last, Standard_True);
        // A null end vertex, or one not found in shapeToTag, is reported as 0 in its slot.
        const int* a = first.IsNull() ? nullptr : where.body->shapeToTag.Seek(first);
        const int* b = last.IsNull() ? nullptr : where.body->shapeToTag.Seek(last);
        vertices[0] = a ? *a : 0;
        vertices[1] = b ? *b : 0;
        return 0;
    });
}

int BQ_EDGE_ask_fins(int edge, int* n, int** fins)
{
    if (n)
        *n = 0;
    if (fins)
        *fins = nullptr;
    return KernelRun("BQ_EDGE_ask_fins", [&]() -> int {
        if (!n || !fins)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveSub(edge, BQ_CLASS_edge, &where))
            return code;
        std::vector<int> list;
        auto it = where.body->edgeFaces.find(edge);
        if (it != where.body->edgeFaces.end())
            for (int face : it->second)
                list.push_back(where.body->finOf.at({edge, face}));
        OutArray(list, n, fins);
        return 0;
    });
}

// The edges output and its count are required; starts_here is optional and filled only when given.
int BQ_VERTEX_ask_oriented_edges(int vertex, int* n, int** edges, bool** starts_here)
{
    if (n)
        *n = 0;
    if (edges)
        *edges = nullptr;
    if (starts_here)
        *starts_here = nullptr;
    return KernelRun("BQ_VERTEX_ask_oriented_edges", [&]() -> int {
        if (!n || !edges)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveSub(vertex, BQ_CLASS_vertex, &where))
            return code;
        std::vector<int> list;
        std::vector<bool> starts;
        auto it = where.body->vertexEdges.find(vertex);
        if (it != where.body->vertexEdges.end()) {
            const TopoDS_Shape& v = where.body->subs.at(vertex).shape;
            for (int edge : it->second) {
                TopoDS_Vertex first, last;
                TopExp::Vertices(TopoDS::Edge(where.body->subs.at(edge).shape), first, last,
                                 Standard_True);
                list.push_back(edge);
                // IsSame ignores orientation, so the flag is true when this vertex is the edge's
                // oriented first vertex. A closed edge, whose first and last vertex are the same,
                // reports true.
                starts.push_back(first.IsSame(v));
            }
        }
        OutArray(list, n, edges);
        if (starts_here) {
            *starts_here = list.empty()
                               ? nullptr
                               : static_cast<bool*>(::operator new[](list.size() * sizeof(bool)));
            for (std::size_t i = 0; i < list.size(); ++i)
                (*starts_here)[i] = starts[i];
        }
        return 0;
    });
}

namespace {
// fins maps a fin tag to its (edge, face) pair; wantEdge selects the edge (first) or the face
// (second).
int AskFin(const char* function, int fin, int* out, bool wantEdge)
{
    return KernelRun(function, [&]() -> int {
        if (!out)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(fin, BQ_CLASS_fin, &where))
            return code;
        const auto& key = where.body->fins.at(fin);
        *out = wantEdge ? key.first : key.second;
        return 0;
    });
}
}  // namespace

int BQ_FIN_ask_edge(int fin, int* edge) { return AskFin("BQ_FIN_ask_edge", fin, edge, true); }
int BQ_FIN_ask_face(int fin, int* face) { return AskFin("BQ_FIN_ask_face", fin, face, false); }

int BQ_FIN_is_positive(int fin, bool* positive)
{
    return KernelRun("BQ_FIN_is_positive", [&]() -> int {
        if (!positive)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(fin, BQ_CLASS_fin, &where))
            return code;
        const auto& key = where.body->fins.at(fin);
        const TopoDS_Shape& edge = where.body->subs.at(key.first).shape;
        const TopoDS_Shape& face = where.body->subs.at(key.second).shape;
        *positive = true;
        // A fin is positive when the face uses the edge with the same orientation as the edge
        // shape in the body record: an edge stored FORWARD but used REVERSED in the face gives
        // false. If the face's edges never match, the result stays true.
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            if (ex.Current().IsSame(edge)) {
                *positive = ex.Current().Orientation() == edge.Orientation();
                break;
            }
        }
        return 0;
    });
}

int BQ_FIN_ask_geometry(int fin, int* curve)
{
    return KernelRun("BQ_FIN_ask_geometry", [&]() -> int {
        if (!curve)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(fin, BQ_CLASS_fin, &where))
            return code;
        *curve = where.body->subs.at(where.body->fins.at(fin).first).geom;
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Part geometry and partitions of bodies

int BQ_PART_ask_geoms(int part, int* n, int** geoms)
{
    // Attached geometry is listed in the order it was attached.
    return AskBodyList("BQ_PART_ask_geoms", part, BQ_CLASS_part, &BodyRecord::attachedGeoms, n,
                       geoms);
}

int BQ_PART_add_geoms(int part, int n, const int* geoms)
{
    return KernelRun("BQ_PART_add_geoms", [&]() -> int {
        // Every entry is validated before anything changes, so any failure leaves the partition as
        // it was.
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !geoms)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        Partition& p = *where.partition;
        for (int i = 0; i < n; ++i) {
            Located g;
            if (int code = Resolve(geoms[i], &g))
                return code;
            if (g.kind != Kind::FreeGeom)
                return BQ_ERROR_wrong_class;
            if (g.partition != &p)
                return BQ_ERROR_not_same_partition;
            // A geometry whose part field is nonzero is already attached to some part. The inner
            // loop below also refuses the same tag given twice in one call.
            if (p.state.freeGeoms.at(geoms[i]).part != 0)
                return BQ_ERROR_already_member;
            for (int j = 0; j < i; ++j)
                if (geoms[j] == geoms[i])
                    return BQ_ERROR_already_member;
        }
        PartitionState& st = p.Change();
        // The body record is edited as a fresh copy and stored back afterwards, so anyone holding
        // the old shared pointer keeps seeing it unchanged.
        auto body = std::make_shared<BodyRecord>(*st.bodies.at(part));
        for (int i = 0; i < n; ++i) {
            FreeGeomRecord& g = st.freeGeoms.at(geoms[i]);
            g.part = part;
            // Each newly attached geometry takes the next identifier from the body's counter: with
            // the counter at 7, two geometries receive 7 and 8 and leave the counter at 9.
            g.identifier = body->nextIdentifier++;
            body->attachedGeoms.push_back(geoms[i]);
        }
        st.bodies[part] = body;
        return 0;
    });
}

// Unlike adding, geometry not attached to this part is skipped rather than refused, and only
// entries actually removed are counted.
int BQ_PART_remove_geoms(int part, int n, const int* geoms, int* n_removed)
{
    if (n_removed)
        *n_removed = 0;
    return KernelRun("BQ_PART_remove_geoms", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !geoms)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        Partition& p = *where.partition;
        for (int i = 0; i < n; ++i) {
            Located g;
            if (int code = Resolve(geoms[i], &g))
                return code;
            // Each tag must still resolve as free geometry, but unlike adding, its partition is
            // not checked here.
            if (g.kind != Kind::FreeGeom)
                return BQ_ERROR_wrong_class;
        }
        int removed = 0;
        PartitionState& st = p.Change();
        auto body = std::make_shared<BodyRecord>(*st.bodies.at(part));
        for (int i = 0; i < n; ++i) {
            // A duplicate in the input is found only the first time, so {5,5} with 5 attached
            // removes one and reports 1.
            auto it = std::find(body->attachedGeoms.begin(), body->attachedGeoms.end(), geoms[i]);
            if (it == body->attachedGeoms.end())
                continue;
            body->attachedGeoms.erase(it);
            // Resetting part to 0 frees the geometry again; BQ_PART_add_geoms treats a nonzero
            // part as already a member.
            st.freeGeoms.at(geoms[i]).part = 0;
            ++removed;
        }
        st.bodies[part] = body;
        if (n_removed)
            *n_removed = removed;
        return 0;
    });
}

int BQ_BODY_change_partition(int body, int partition)
{
    return KernelRun("BQ_BODY_change_partition", [&]() -> int {
        Located where;
        if (int code = ResolveClass(body, BQ_CLASS_body, &where))
            return code;
        Partition* target = FindPartition(partition);
        // A partition tag that is unknown gives bad_tag, while an existing tag of another kind
        // gives wrong_class.
        if (!target)
            return Locate(partition).kind == Kind::None ? BQ_ERROR_bad_tag : BQ_ERROR_wrong_class;
        Partition& source = *where.partition;
        // Moving a body into the partition it already belongs to succeeds without changing
        // anything.
        if (&source == target)
            return 0;
        // The body takes its attributes, its groups and its attached geometry along.
        MoveBody(source.Change(), &target->Change(), body);
        return 0;
    });
}
