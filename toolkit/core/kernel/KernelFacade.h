#pragma once
// The toolkit's thin wrappers of kernel calls. Each makes one or a few kernel calls, copies
// kernel arrays into the caller's container (appending; a vector is never cleared unless
// said) and frees them at once. None reports an error or throws: a failing kernel call gives
// 0, false, an empty addition or the null class 500.

#include "core/enums/Enums.h"
#include "core/frame/QelExport.h"
#include "core/maths/Dir.h"
#include "core/maths/Position.h"
#include "core/maths/Xform.h"

#include "core/kernel/KernelRecords.h"

#include <cstddef>
#include <set>
#include <vector>

namespace QEL {

// Kernel class codes as the toolkit uses them.
enum KernelClass {
    KernelClassNull = 500,
    KernelClassPartition = 508,
    KernelClassAttribute = 1003,
    KernelClassCurve = 2002,
    KernelClassSurface = 2003,
    KernelClassPoint = 2501,
    KernelClassLine = 3001,
    KernelClassCircle = 3002,
    KernelClassEllipse = 3003,
    KernelClassPlane = 4001,
    KernelClassCylinder = 4002,
    KernelClassCone = 4003,
    KernelClassSphere = 4004,
    KernelClassTorus = 4005,
    KernelClassVertex = 5001,
    KernelClassEdge = 5002,
    KernelClassFace = 5004,
    KernelClassBody = 5006,
    KernelClassFin = 5010,
    KernelClassGroup = 6005,
};

// Entity tests and classes.
bool IsEntity(int tag);
bool IsGeometry(int tag);
// False also when the kernel cannot answer (no session).
bool IsApplicationItem(int tag);
bool IsPartition(int tag);
// 500 when the tag is no entity or the query fails.
int GetEntityClass(int tag);
// The class of an entity the kernel has just named (the geometry of a face, edge or vertex),
// asked in one call where GetEntityClass first asks whether the tag is an entity at all; 500
// when the query fails.
int ClassOfNamedEntity(int tag);
bool IsEntityOfClass(int tag, int classCode);
bool IsFace(int tag);
bool IsEdge(int tag);
bool IsVertex(int tag);
bool IsFaceEdgeOrVertex(int tag);
bool IsPointLineOrPlane(int tag);
bool IsPointLineOrPlaneClass(int classCode);
// The kernel identifier; 0 when the tag is no entity.
int GetEntityIdentifier(int tag);
// The identifier of the add-on feature that the group is; 0 when it is none or has none.
int GetAddOnFeatureIdentifier(int group);
// Lines are searched as curves and planes as surfaces.
int FindEntityByIdentifier(int part, int classCode, int identifier);

// Copy, delete, attributes, groups.
int CopyEntity(int tag);
bool DeleteEntity(int tag);
// One kernel call for all; true when the list is empty.
bool DeleteEntities(const std::vector<int>& entities);
int GetAttributeDefinition(int attribute);
int GetAttributeOwner(int attribute);
void GetEntityAttributes(int entity, int definition, std::vector<int>* attributes);
int GetPartAttributes(int part, int definition, std::vector<int>* attributes);
// The values of the attribute's pointer field of that name.
int GetNamedPointers(int attribute, const char* fieldName, std::vector<void*>* pointers);
void GetOwningGroups(int entity, std::vector<int>* groups);
void GetGroupEntities(int group, std::vector<int>* entities);
void EmptyGroup(int group);
// The attribute definition "KALDERN/QEL_FEATURE", found or created on first use and cached.
int GetFeatureAttDefTag();
// The integer of the first feature attribute on the entity; 0 when none.
int GetFeatureAttributeTag(int entity);
// Deletes the part's feature attributes on faces; the kernel result.
int DeleteFeatureAttributes(int part);

// Topology to body, part and geometry.
int GetBodyOfTopology(int tag);
// The body owning any entity (a body itself has none); 0 when none.
int GetOwningBody(int tag);
int GetGeometryOfTopology(int tag);
int GetGeometryClassOfTopology(int tag);
int GetGeometryClass(int tag);
// The curve of an edge or surface of a face, with whether it runs along the entity.
int GetOrientedGeometry(int tag, bool* sameSense);
bool GetVertexPosition(const int* vertex, Position* position);
int FindCommonEdge(int face1, int face2);
int GetCommonEdges(int face1, int face2, std::vector<int>* edges);
int FindCommonVertex(int edge1, int edge2);
bool AreFacesAdjacent(int face1, int face2);
void GetBodyFaces(int body, std::set<int>& faces);
void GetFaceEdges(int face, std::vector<int>* edges);
void GetFaceVertices(int face, std::vector<int>* vertices);
void GetFaceEdgesAndVertices(int face, std::vector<int>* entities);
int GetEdgeFaces(int edge, std::vector<int>* faces);
int GetVertexFaces(int vertex, std::vector<int>* faces);
void GetFacesOfEdgeOrVertex(int entity, std::vector<int>* faces);
int GetNeighbourFaceSet(int face, std::set<int>& faces);
// Once per shared edge.
int GetNeighbourFaces(int face, std::vector<int>& faces);
// Clears the vector first; false on a kernel error.
bool GetPartGeometries(int part, std::vector<int>& geometries);
bool RemovePartGeometries(int part);
int CreatePointInPart(Position point, int part);
int CreateMinimumBodyForGeometry(int geometry);

// Standard-form geometry and evaluation. Returns the class code of the standard form behind
// a vertex, edge, face or geometry (0 for any other geometry); every output may be null.
int GetStandardGeometry(int entity, int* geometry, const Xform* xform, Position* location,
                        Position* axis, double* radius, double* coneHalfAngle,
                        double* torusMinorRadius);
// The standard form of a geometry whose class is known: one kernel call; false for a class
// without a standard form. Every output may be null.
bool ReadGeometryStandardForm(int geometry, int classCode, Position* location, Position* axis,
                              double* radius, double* coneHalfAngle, double* torusMinorRadius);
// The zero vector for classes without an axis.
Dir GetGeometryAxisDirection(int geometry);
Position GetPlaneLocation(int plane);
Dir GetPlaneNormal(int plane);
bool AreGeometriesCoincident(int geometry1, int geometry2);
// A kernel transform scaling the entity's radius by the change about its location; 0 when the
// new radius would not exceed the linear tolerance.
int CreateRadiusScaleTransform(int entity, double radiusChange);
void EvaluateFaceMidpoint(int face, Position* point, Dir* normal);
// The normal of a planar face as EvaluateFaceMidpoint gives it, without finding the face's middle.
void EvaluatePlanarFaceNormal(int face, Dir* normal);
// Whether faceB's surface normal points along faceA's face normal.
bool CompareFaceSense(int faceA, int faceB);
Position TransformPosition(const Xform& xform, const Position& point);

// Partitions and partition marks.
int GetCurrentPartition();
int SetCurrentPartition(int partition);
int CreateEmptyPartition();
bool DeletePartition(int partition);
int GetEntityPartition(int tag);
// Marks the partition and appends the faces, edges and vertices changed since its last mark to
// the lists given; beside the created and modified ones, their classes once the mark is made
// when asked for (each class list grows with its entity list).
int MakePartitionMarkWithChanges(int partition, std::vector<int>* created,
                                 std::vector<int>* modified, std::vector<int>* deleted,
                                 std::vector<int>* createdClasses = nullptr,
                                 std::vector<int>* modifiedClasses = nullptr);
int GetPrecedingPartitionMark(int mark);
// The kernel result; the current partition stays as it was.
int GoToPartitionMark(int mark);
void DeletePartitionMark(int mark);
// Moves the body into the partition; false when the kernel refuses.
bool ChangeBodyPartition(int body, int partition);
void TransformBody(int body, int transform, double tolerance, const BodyTransformOptions* options);

// Blend identification.
bool IdentifyBlendFace(int face, double tolerance, bool skipMutualCheck, double* radius);
bool IsMutualBlendUnder(int face, double tolerance);
void GetBlendUnderFaces(int blendFace, double tolerance, std::vector<int>* unders);
void IdentifyBlendFacesOfSet(const std::set<int>& faces, int blendKind, double tolerance,
                             bool skipMutualCheck, std::vector<int>* out);
void IdentifyBlendFacesOfFace(int face, int blendKind, double tolerance, bool skipMutualCheck,
                              std::vector<int>* out);
// The kinds of blend chain the kernel identifies: a tangent chain of equal radius without or with
// its corner patches, or every tangent-connected blend (one set per radius).
enum KernelBlendChain {
    KernelBlendChainExcludingCorners = 22241,
    KernelBlendChainIncludingCorners = 22242,
    KernelBlendChainMaximal = 22243,
};
// The blend sets the kernel identifies from the face by the kind: each set's faces and radius.
// False when the kernel refuses.
struct BlendSet {
    std::vector<int> faces;
    double radius;
};
bool IdentifyBlendSets(int face, int blendKind, double tolerance, std::vector<BlendSet>* sets);

// Part transmit: binary when the file name's extension is ".b_b" (any case), else text.
bool TransmitParts(const std::vector<int>& parts, const char* fileName);
// The transmit format TransmitParts picks for a file name.
int GetTransmitFormat(const char* fileName);

// Single kernel calls for the layers above, each answering as the kernel call does.
// The class code of a live entity; 0 for a tag that is none or a call that fails.
int GetEntityClassOrZero(int tag);
// The point of a vertex, the curve of an edge or the surface of a face, by the entity's class
// as known; 0 when the kernel names none.
int GetTopologyGeometryOfClass(int entity, int entityClass);
// The ellipse's basis and radii; false when the kernel cannot answer.
bool ReadEllipseForm(int ellipse, Position* location, Position* axis, Position* reference,
                     double* majorRadius, double* minorRadius);
// The surface's parameter ranges, low then high, and whether each is periodic.
bool GetSurfaceParameters(int surface, double uRange[2], bool* uPeriodic, double vRange[2],
                          bool* vPeriodic);
// The point and the derivatives up to the second at (u, v), in the kernel's triangular order:
// point, du, duu, dv, duv, dvv.
bool EvaluateSurface(int surface, double u, double v, double vectors[6][3]);
// Deletes the surface when no face lies on it any longer.
void DeleteSurfaceIfUnused(int surface);
// A copy of the face's surface offset by the distance along the face's normal. *copy names the
// copy as soon as it exists (the caller deletes it); an offset surface is offset from the
// surface it offsets. The kernel error (0 success).
int OffsetFaceSurface(int face, double distance, int* copy, int* offset);
// A new attribute of the definition on the entity with the one integer; 0 when the kernel
// refused either call, else the attribute.
int AttachIntAttribute(int entity, int definition, int value);
bool IsKernelCheckingArguments();
void SetKernelArgumentChecking(bool check);

// The session: whether there is one (the precision can be asked) and whether its rollback is on
// (false also when it cannot be asked); the kernel's and the add-on's versions.
bool HasKernelSession();
bool IsKernelRollbackOn();
void GetKernelVersions(int kernel[3], int addOn[3]);

// Application items: 0 when the kernel refuses; the object is null for a tag that is no item.
int CreateApplicationItem(void* object);
// Items for `count` objects at once, in order, as many CreateApplicationItem calls would make
// them (tags[i] names objects[i]'s item, 0 when the kernel refuses it).
void CreateApplicationItems(int count, void* const* objects, int* tags);
void* GetApplicationItemObject(int tag);
void DeleteApplicationItem(int tag);
void DeleteApplicationItems(const std::vector<int>& tags);

// Whether the tag names a live entity.
bool IsLiveEntity(int tag);
// The body's faces in the kernel's order; false when the kernel cannot answer.
bool GetBodyFaceList(int body, std::vector<int>* faces);
bool ReverseBodyOrientation(int body);
// The kernel identifier of a live entity; false when the kernel cannot answer.
bool AskEntityIdentifier(int tag, int* identifier);
// Groups and attributes, one entity or value at a time. The adds answer the kernel error
// (0 success); the creations 0 when the kernel refuses.
int CreateGroupFromEntity(int body, int groupClass, int entity);
int AddGroupEntity(int group, int entity);
int RemoveGroupEntity(int group, int entity);
int MergeGroupEntity(int group, int entity);
int CreateEmptyAttribute(int owner, int definition);
bool SetNamedPointers(int attribute, const char* fieldName, int count, void** pointers);
// The attribute's pointers appended; false when the kernel cannot answer.
// The first integer of the entity's first attribute of the definition (0 when it has none);
// false when the entity has no such attribute.
bool GetFirstAttributeInt(int entity, int definition, int* value);
// Deletes the part's attributes of the definition on faces.
void DeleteFaceAttributes(int part, int definition);
bool AskNamedPointers(int attribute, const char* fieldName, std::vector<void*>* pointers);
// An attribute's owner and, where that owner is a group of one entity that no other group
// holds, that entity and the first pointer of the named field of the group's first attribute of
// the definition (null when there is none). member is 0 otherwise, and wherever one of the
// questions asked one by one would fail.
struct SoleGroupMember {
    int owner = 0;
    int member = 0;
    void* firstPointer = nullptr;
};
// One answer for each attribute, in order, from one kernel call; false (none) when the kernel
// cannot answer.
bool AskSoleGroupMembers(const std::vector<int>& attributes, int definition, const char* fieldName,
                         std::vector<SoleGroupMember>* answers);
void RemovePartGeometry(int part, int geometry);
// The geometries leave one part for the other.
void MovePartGeometries(int from, int to, const std::vector<int>& geometries);
// The vertex's edges with their orientation, appended in the kernel's order.
void GetVertexOrientedEdges(int vertex, std::vector<int>* edges);
// The body of an edge; 0 when the kernel cannot answer.
int GetBodyOfEdge(int edge);
bool GetBodyVertexList(int body, std::vector<int>* vertices);
// The part's entity of the class with the identifier (0 when none); false on a kernel error.
bool FindPartEntity(int part, int classCode, int identifier, int* entity);
// The face's vertices or the vertex's faces appended; false when the kernel cannot answer.
bool GetFaceVertexList(int face, std::vector<int>* vertices);
bool GetVertexFaceList(int vertex, std::vector<int>* faces);
// The edge's two vertices; false when the tag is no edge the kernel can answer for.
bool GetEdgeVertexPair(int edge, int ends[2]);
// A free point; 0 when the kernel refuses.
int CreateFreePoint(const Position& point);
// The distance between two entities, or between a point and an entity, when the kernel finds
// one; fromEnd is the end that does not lie on `to` (may be null).
bool MeasureRange(int from, int to, double* distance, Position* fromEnd);
bool MeasureRangeFromPoint(int entity, const Position& point, double* distance);

// Attribute definitions: the one of the name, 0 when there is none; the one of the name found or
// made with one field of the type on the owner classes, 0 when the kernel refuses.
int FindAttributeDefinition(const char* name);
enum KernelFieldType { KernelFieldInt, KernelFieldPointer };
int FindOrCreateAttributeDefinition(const char* name, const std::vector<int>& ownerClasses,
                                    KernelFieldType fieldType, const char* fieldName);

// The kernel's debug comparison of two bodies, everything compared, tolerating only reports
// of another entity numbering or attribute count.
bool AreBodiesEqual(int body, int otherBody);

// Parts sent and received in memory or from a file. The binary transmit leaves the attribute
// definitions out; the receives give the parts made (none on failure).
bool TransmitPartToBytes(int part, const std::vector<int>& leftOutDefinitions,
                         std::vector<unsigned char>& bytes);
bool ReceivePartsFromTextFile(const char* path, std::vector<int>* parts);
bool ReceivePartsFromBytes(const unsigned char* bytes, size_t size, std::vector<int>* parts);

// A partition mark of the partition; 0 when the kernel refuses.
int MakePartitionMark(int partition);
// The partition's current mark and whether the partition is at it; false when not answered.
bool AskPartitionMark(int partition, int* mark, bool* atMark);

// A track record's kind (false for a kind the toolkit does not follow) and its originals and
// products appended in order.
bool ReadTrackRecord(const AddOnTrackRecord& record, TrackingDataType* type,
                     std::vector<int>* originals, std::vector<int>* products);
bool ReadTrackRecord(const KernelTrackRecord& record, TrackingDataType* type,
                     std::vector<int>* originals, std::vector<int>* products);

class QEL_API Memory {
public:
    static unsigned int GetCurrentMemory();
};

}  // namespace QEL
