// Topology enquiries of the kernel facade: bodies, owning bodies, adjacency and free geometry.
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"

#include <brennik.h>

namespace QEL {

namespace {

// Runs a one-answer kernel query and answers its result, or 0 when the query reports any error.
// Callers cannot tell "none" from "failed": both come back as 0.
int AskTag(int (*query)(int, int*), int tag)
{
    int answer = 0;
    return query(tag, &answer) == BQ_ERROR_no_errors ? answer : 0;
}

// Appends the list the query gives for the tag, keeping whatever out already held. When the query
// fails, out is left as it was.
void AppendList(int (*query)(int, int*, int**), int tag, std::vector<int>* out)
{
    // The vector grows as it will: a walk appends face after face to one list, and reserving
    // each time just what the answer adds would copy the whole list again at every face.
    KernelArray<int> found;
    if (query(tag, found.Count(), found.Slot()) == BQ_ERROR_no_errors)
        found.AppendTo(*out);
}

// True only when the kernel answers without error and says classCode derives from super. An error
// reads as false.
bool IsSubclass(int classCode, int super)
{
    bool answer = false;
    return BQ_CLASS_is_subclass(classCode, super, &answer) == BQ_ERROR_no_errors && answer;
}

}  // namespace

namespace {

// The body of a vertex, edge or face whose class is known; 0 for any other class.
int BodyOfTopologyOfClass(int tag, int classCode)
{
    switch (classCode) {
        case KernelClassVertex:
            return AskTag(BQ_VERTEX_ask_body, tag);
        case KernelClassEdge:
            return AskTag(BQ_EDGE_ask_body, tag);
        case KernelClassFace:
            return AskTag(BQ_FACE_ask_body, tag);
        default:
            return 0;
    }
}

}  // namespace

// Finds the class once and hands it to the dispatch. A fin, a body or any geometry answers 0.
int GetBodyOfTopology(int tag) { return BodyOfTopologyOfClass(tag, GetEntityClass(tag)); }

// Resolves the owner by class. An attribute recurses on its owner, so attributes on attributes are
// followed until a non-attribute is met. A group answers its part as the kernel gives it, without
// the body check that free geometry gets below.
int GetOwningBody(int tag)
{
    // The class is asked once: the walks of the configure and the solve ask the owner of every
    // entity they meet, and each question is a kernel call.
    const int classCode = GetEntityClass(tag);
    switch (classCode) {
        case KernelClassNull:
            return 0;
        case KernelClassVertex:
        case KernelClassEdge:
        case KernelClassFace:
            return BodyOfTopologyOfClass(tag, classCode);
        case KernelClassAttribute:
            return GetOwningBody(GetAttributeOwner(tag));
        case KernelClassGroup:
            return AskTag(BQ_GROUP_ask_part, tag);
        default:
            break;
    }
    // Only free geometry reaches here. Curves and surfaces are tested by subclass, so every curve
    // or surface kind is covered; points are matched on the exact class.
    int part = 0;
    if (IsSubclass(classCode, KernelClassCurve))
        part = AskTag(BQ_CURVE_ask_part, tag);
    else if (IsSubclass(classCode, KernelClassSurface))
        part = AskTag(BQ_SURF_ask_part, tag);
    else if (classCode == KernelClassPoint)
        part = AskTag(BQ_POINT_ask_part, tag);
    // The part is answered only when its class is body. A part of any other class, or a class that
    // matched none of the tests, gives 0.
    return GetEntityClass(part) == KernelClassBody ? part : 0;
}

// A vertex answers its point, an edge its curve, a face its surface and a fin its geometry. Any
// other class, or a failed ask, gives 0.
int GetGeometryOfTopology(int tag)
{
    switch (GetEntityClass(tag)) {
        case KernelClassVertex:
            return AskTag(BQ_VERTEX_ask_point, tag);
        case KernelClassEdge:
            return AskTag(BQ_EDGE_ask_geometry, tag);
        case KernelClassFace:
            return AskTag(BQ_FACE_ask_surf, tag);
        case KernelClassFin:
            return AskTag(BQ_FIN_ask_geometry, tag);
        default:
            return 0;
    }
}

int GetGeometryClassOfTopology(int tag)
{
    const int geometry = GetGeometryOfTopology(tag);
    // Returns null directly for 0 rather than asking the kernel for the class of tag 0.
    return geometry == 0 ? static_cast<int>(KernelClassNull) : ClassOfNamedEntity(geometry);
}

// Topology is tested first and answered with the class of its geometry; geometry answers its own
// class. A failed topology test falls through to the geometry test, and anything else is null.
int GetGeometryClass(int tag)
{
    bool isTopology = false;
    if (BQ_ENTITY_is_topol(tag, &isTopology) == BQ_ERROR_no_errors && isTopology)
        return GetGeometryClassOfTopology(tag);
    if (IsGeometry(tag))
        return GetEntityClass(tag);
    return KernelClassNull;
}

// The sense starts true and the geometry 0. So a class other than edge or face answers 0 and
// reports the same sense. sameSense may be null.
int GetOrientedGeometry(int tag, bool* sameSense)
{
    bool sense = true;
    int geometry = 0;
    const int classCode = GetEntityClass(tag);
    if (classCode == KernelClassEdge) {
        if (BQ_EDGE_ask_oriented_curve(tag, &geometry, &sense) != BQ_ERROR_no_errors)
            geometry = 0;
    } else if (classCode == KernelClassFace) {
        if (BQ_FACE_ask_oriented_surf(tag, &geometry, &sense) != BQ_ERROR_no_errors)
            geometry = 0;
    }
    if (sameSense)
        *sameSense = sense;
    return geometry;
}

// The vertex comes by pointer; a null vertex or position gives false. If either kernel ask fails,
// the answer is false and *position is left untouched.
bool GetVertexPosition(const int* vertex, Position* position)
{
    if (!vertex || !position)
        return false;
    int point = 0;
    BQ_POINT_sf_t form;
    if (BQ_VERTEX_ask_point(*vertex, &point) != BQ_ERROR_no_errors ||
        BQ_POINT_ask(point, &form) != BQ_ERROR_no_errors)
        return false;
    *position = Position(form.position.coord);
    return true;
}

// Appends the common edges and answers the count found by this call, not the vector's total size.
// A kernel error answers 0 and appends nothing.
int GetCommonEdges(int face1, int face2, std::vector<int>* edges)
{
    KernelArray<int> found;
    if (BQ_FACE_find_edges_common(face1, face2, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
        return 0;
    found.AppendTo(*edges);
    return found.Size();
}

int FindCommonEdge(int face1, int face2)
{
    std::vector<int> edges;
    // Answers the first common edge in the kernel's order, or 0 when the faces share none.
    return GetCommonEdges(face1, face2, &edges) > 0 ? edges.front() : 0;
}

int FindCommonVertex(int edge1, int edge2)
{
    // Both slots start at 0, and 0 entries are skipped in the match below.
    int first[2] = {0, 0};
    int second[2] = {0, 0};
    if (BQ_EDGE_ask_vertices(edge1, first) != BQ_ERROR_no_errors ||
        BQ_EDGE_ask_vertices(edge2, second) != BQ_ERROR_no_errors)
        return 0;
    int common = 0;
    // When the edges share both ends, the later slot wins. For example, first = {A, B} and second
    // = {B, A} gives B.
    for (int vertex : first)
        if (vertex != 0 && (vertex == second[0] || vertex == second[1]))
            common = vertex;
    return common;
}

bool AreFacesAdjacent(int face1, int face2)
{
    // Faces without a body, or of different bodies, are rejected before the kernel is asked for
    // common edges.
    const int body = GetOwningBody(face1);
    if (body == 0 || body != GetOwningBody(face2))
        return false;
    std::vector<int> edges;
    return GetCommonEdges(face1, face2, &edges) > 0;
}

// Inserts into the set, so repeats collapse and earlier members stay. A failed ask adds nothing.
void GetBodyFaces(int body, std::set<int>& faces)
{
    KernelArray<int> found;
    if (BQ_BODY_ask_faces(body, found.Count(), found.Slot()) == BQ_ERROR_no_errors)
        found.InsertInto(faces);
}

void GetFaceEdges(int face, std::vector<int>* edges) { AppendList(BQ_FACE_ask_edges, face, edges); }

void GetFaceVertices(int face, std::vector<int>* vertices)
{
    AppendList(BQ_FACE_ask_vertices, face, vertices);
}

// The edges go in first, then the vertices, into the same vector.
void GetFaceEdgesAndVertices(int face, std::vector<int>* entities)
{
    GetFaceEdges(face, entities);
    GetFaceVertices(face, entities);
}

int GetEdgeFaces(int edge, std::vector<int>* faces)
{
    AppendList(BQ_EDGE_ask_faces, edge, faces);
    // The answer is the vector's whole size, including anything the caller put in before, not only
    // this edge's faces.
    return static_cast<int>(faces->size());
}

int GetVertexFaces(int vertex, std::vector<int>* faces)
{
    AppendList(BQ_VERTEX_ask_faces, vertex, faces);
    return static_cast<int>(faces->size());
}

// Any class other than edge or vertex leaves faces unchanged.
void GetFacesOfEdgeOrVertex(int entity, std::vector<int>* faces)
{
    const int classCode = GetEntityClass(entity);
    if (classCode == KernelClassEdge)
        GetEdgeFaces(entity, faces);
    else if (classCode == KernelClassVertex)
        GetVertexFaces(entity, faces);
}

// Every face across each edge is pushed, so a neighbour sharing two edges appears twice. The face
// itself is skipped, including across an edge it meets on both sides. The count is the vector's
// total size, including earlier contents.
int GetNeighbourFaces(int face, std::vector<int>& faces)
{
    std::vector<int> edges;
    GetFaceEdges(face, &edges);
    for (int edge : edges) {
        std::vector<int> edgeFaces;
        GetEdgeFaces(edge, &edgeFaces);
        for (int other : edgeFaces)
            if (other != face)
                faces.push_back(other);
    }
    return static_cast<int>(faces.size());
}

// The set removes repeats; the answer is the set's size, including members it already had.
int GetNeighbourFaceSet(int face, std::set<int>& faces)
{
    std::vector<int> neighbours;
    GetNeighbourFaces(face, neighbours);
    faces.insert(neighbours.begin(), neighbours.end());
    return static_cast<int>(faces.size());
}

bool GetPartGeometries(int part, std::vector<int>& geometries)
{
    // The vector is cleared first, so a failed ask leaves it empty.
    geometries.clear();
    KernelArray<int> found;
    if (BQ_PART_ask_geoms(part, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
        return false;
    found.AppendTo(geometries);
    return true;
}

// With no geometry the answer is true without a kernel call. Otherwise it is true only when the
// kernel reports removing every item, e.g. 3 asked and 3 removed.
bool RemovePartGeometries(int part)
{
    std::vector<int> geometries;
    if (!GetPartGeometries(part, geometries))
        return false;
    if (geometries.empty())
        return true;
    int removed = 0;
    if (BQ_PART_remove_geoms(part, static_cast<int>(geometries.size()), geometries.data(),
                             &removed) != BQ_ERROR_no_errors)
        return false;
    return removed == static_cast<int>(geometries.size());
}

int CreatePointInPart(Position point, int part)
{
    // The scope makes the part's partition current, so the new point is created there.
    const CurrentPartitionScope scope(GetEntityPartition(part));
    BQ_POINT_sf_t form = {{{point.x, point.y, point.z}}};
    int created = 0;
    if (BQ_POINT_create(&form, &created) != BQ_ERROR_no_errors)
        return 0;
    // If adding the point to the part fails, the point is deleted so no free point is left behind.
    if (BQ_PART_add_geoms(part, 1, &created) != BQ_ERROR_no_errors) {
        DeleteEntity(created);
        return 0;
    }
    return created;
}

int CreateMinimumBodyForGeometry(int geometry)
{
    // The geometry's partition is made current, so the temporary point and the new body are made
    // in it.
    const CurrentPartitionScope scope(GetEntityPartition(geometry));
    BQ_POINT_sf_t form = {{{0.0, 0.0, 0.0}}};
    int point = 0;
    if (BQ_POINT_create(&form, &point) != BQ_ERROR_no_errors)
        return 0;
    int body = 0;
    const bool made = BQ_POINT_make_minimum_body(point, &body) == BQ_ERROR_no_errors;
    // The body has its vertex; the point it was made at stays free and is of no further use.
    DeleteEntity(point);
    if (!made)
        return 0;
    // The geometry is added to the new body. If that fails, the body is deleted and 0 answered.
    if (BQ_PART_add_geoms(body, 1, &geometry) != BQ_ERROR_no_errors) {
        DeleteEntity(body);
        return 0;
    }
    return body;
}

}  // namespace QEL
