// The kernel session: one tag counter, the partitions with their entity records and marks,
// the attribute definitions, the error and frustrum callbacks. Internal to the layer (and to
// the add-on layer's engine, through BodyStore.h).
#pragma once

#include "GroupTable.h"
#include "ItemTable.h"
#include "ShapeTags.h"
#include "SharedMap.h"
#include "SharedTagMap.h"
#include "SharedVector.h"
#include "SortedMap.h"
#include "TagIndex.h"
#include "TagMap.h"
#include "brennik.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brennik {

// One geometry: a point, a curve or a surface, with its kernel class.
struct GeomData {
    int cls = BQ_CLASS_null;
    Handle(Geom_Surface) surface;
    Handle(Geom_Curve) curve;
    gp_Pnt point;
};

// Class of an OCCT curve or surface (trimmed forms are seen through to their basis).
int ClassOfCurve(const Handle(Geom_Curve) & curve);
int ClassOfSurface(const Handle(Geom_Surface) & surface);
// The kernel's normal of a surface is the normal of its standard form, whose placement is
// right-handed: -1 when the OCCT surface (or the surface an offset surface offsets) sits on a
// left-handed placement, so that its parametric normal is the opposite one; +1 otherwise.
// Senses and normals cross the interface against the standard form, so a surface rebuilt
// from its standard form takes the face back with the sense it was read with.
double StandardNormalSign(const Handle(Geom_Surface) & surface);
// Whether the face's outward normal agrees with the kernel's normal of its surface.
bool FaceAgreesWithSurface(const TopoDS_Shape& face, const Handle(Geom_Surface) & surface);

// A face, edge or vertex of a body.
struct SubEntity {
    int cls = BQ_CLASS_null;
    TopoDS_Shape shape;  // as first met in the body's traversal
    int identifier = 0;
    int geom = 0;  // its surface, curve or point (0 when it has none)
};

// Geometry under a body's topology (shared by every entity on the same OCCT geometry).
struct BodyGeom {
    GeomData data;
    int identifier = 0;
};

using ShapeTagMap = NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher>;

// A body: its OCCT shape and the two-way maps between its entities' tags and sub-shapes.
// Records are shared between a partition and its marks and never changed once built
// (copy on write), so a mark costs one pointer per body. A record made from another whose
// topology it keeps shares that record's adjacency and fins.
using Adjacency = SharedMap<std::unordered_map<int, std::vector<int>>>;
using GeomUsers = std::unordered_map<int, std::vector<int>>;
// What a record derives from itself alone, made when first asked. A copy of a record starts
// without it: records are copied to be changed, and what the copy derives is its own.
template <class T>
struct DroppedOnCopy : std::shared_ptr<T> {
    DroppedOnCopy() = default;
    DroppedOnCopy(const DroppedOnCopy&) : std::shared_ptr<T>() {}
    DroppedOnCopy& operator=(const DroppedOnCopy&)
    {
        this->reset();
        return *this;
    }
    using std::shared_ptr<T>::operator=;
};

// A number no other record of the session's process has had: a copy takes a new one, since a
// copy is made to be changed. The tag index checks what it kept of a body against it, so that
// a record made later at the same address is never taken for the one it kept.
struct RecordSerial {
    RecordSerial() : value(Next()) {}
    RecordSerial(const RecordSerial&) : value(Next()) {}
    RecordSerial& operator=(const RecordSerial&)
    {
        value = Next();
        return *this;
    }
    std::uint64_t value;

private:
    static std::uint64_t Next()
    {
        static std::uint64_t s_next = 0;
        return ++s_next;
    }
};

struct BodyRecord {
    RecordSerial serial;
    int tag = 0;
    int bodyType = BQ_BODY_type_empty;
    TopoDS_Shape shape;
    std::vector<int> faces, edges, vertices;  // traversal order
    TagMap<SubEntity> subs;
    ShapeTags shapeToTag;
    Adjacency faceEdges, faceVertices, edgeFaces, vertexFaces, vertexEdges;
    SortedMap<int, BodyGeom> geoms;                      // in tag order
    SharedMap<std::map<int, std::pair<int, int>>> fins;  // fin -> (edge, face)
    SharedMap<std::map<std::pair<int, int>, int>> finOf;
    std::vector<int> attachedGeoms;  // free geometry attached to the part
    int identifier = 0;              // the body's own identifier
    int nextIdentifier = 1;
    std::string addonData;  // the add-on layer's per-body data, opaque here
    // Made with the record's geometry and never changed after: the next record of the body finds
    // the geometry it keeps here rather than walking this record's faces and edges again.
    std::shared_ptr<const GeomKeys> geomKeys;
    // What the add-on layer derives from the shape alone (its index of faces for the shell
    // partner search; the part of the body a change of some of its faces reaches), made by it
    // when first needed, so that a query asked face after face, or a change asked again of the
    // same faces (each step of a drag starts again from the same body), does not walk the body
    // each time. A copy of a record starts without it: records are copied to be changed.
    struct AddonDerived {
        mutable DroppedOnCopy<const void> value;
        mutable DroppedOnCopy<const void> faceRegion;
    };
    AddonDerived addonDerived;
    // What the kernel's own queries derive from the record alone (each face's blend analysis,
    // which identification asks face after face), made as asked; a copy starts without it.
    mutable DroppedOnCopy<void> blendAnalyses;
    // What the last replacement of some of the record's entities found of the record alone (the
    // entities around those it replaced, what each of its faces held), kept so that the same
    // entities replaced again (each step of a drag starts again from the same body) look at the
    // record once; a copy starts without it.
    mutable DroppedOnCopy<void> replacedLast;
    // The entities that lie on geometry another entity lies on too, by the geometry's tag, made
    // when a record made from this one first gives up geometry; a copy starts without it.
    mutable DroppedOnCopy<const GeomUsers> sharedGeomUsers;
    // When the record was made from another by giving some of its entities new shapes and
    // keeping every tag, list and adjacency: that record, and the entities whose shapes differ
    // from the ones it holds, faces, then edges, then vertices, each in the order of the body's
    // lists. The changes between two states holding the two records are among those entities
    // alone. A copy of a record starts without it: a copy is made to be changed otherwise.
    struct ShapesChanged {
        ShapesChanged() = default;
        ShapesChanged(const ShapesChanged&) {}
        ShapesChanged& operator=(const ShapesChanged&)
        {
            from.reset();
            tags.clear();
            return *this;
        }
        std::weak_ptr<const BodyRecord> from;
        std::vector<int> tags;
    };
    ShapesChanged shapesChanged;
    // Whether a walk of the shape meets the faces of `faces` in order, each as the record holds
    // it: then a shape made from this one by replacing faces is walked only where the two
    // differ. Known when the record is made by replacing faces, else found when first asked; a
    // copy starts not knowing, since a copy is made to be changed.
    struct FacesAsWalked {
        FacesAsWalked() = default;
        FacesAsWalked(const FacesAsWalked&) {}
        FacesAsWalked& operator=(const FacesAsWalked&)
        {
            state = 0;
            return *this;
        }
        mutable int state = 0;  // 0 not known, 1 so, -1 not so
    };
    FacesAsWalked facesAsWalked;
};
using BodyPtr = std::shared_ptr<const BodyRecord>;

struct FreeGeomRecord {
    GeomData data;
    int part = 0;  // the part it is attached to, 0 when orphan
    int identifier = 0;
};

struct TransfRecord {
    gp_Trsf trsf;
};

struct AttribField {
    int type = BQ_FIELD_type_int;
    std::vector<int> ints;
    std::vector<double> reals;
    std::string text;
    std::vector<void*> pointers;
};

struct AttribRecord {
    int attdef = 0;
    int owner = 0;
    SharedVector<AttribField> fields;  // shared with the marks' copies until changed
};

// Everything a partition owns that rolls back with its marks. Its maps are shared with the
// marks' copies piece by piece, so that a mark or a goto costs a few pointers, and a change
// copies only the pieces it touches, however many entries the partition holds.
struct PartitionState {
    SharedTagMap<BodyPtr> bodies;
    SharedTagMap<int> subOwner;  // face, edge, vertex, fin, body geometry -> body
    SharedTagMap<FreeGeomRecord> freeGeoms;
    SharedTagMap<TransfRecord> transfs;
    GroupTable groups;
    SharedTagMap<AttribRecord> attribs;
    SharedTagMap<std::vector<int>> attribsOf;  // owner -> its attributes, creation order
    int nextFreeIdentifier = 1;
};

struct PMark {
    std::shared_ptr<const PartitionState> snapshot;
    int preceding = 0;
    // The marks whose preceding mark this is, so that deleting it hands them its own preceding
    // mark without walking every other mark.
    std::set<int> followers;
};

struct Partition {
    Partition() = default;
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;

private:
    PartitionState m_state;

public:
    int tag = 0;
    // Read here; changed only through Change(), so that no write bypasses the at-mark answer.
    const PartitionState& state = m_state;
    std::map<int, PMark> marks;
    int atMark = 0;    // the mark the state equals exactly (0 once changed)
    int lastMark = 0;  // the mark the state derives from (its successor's preceding mark)
    // The state of the mark last made or visited: the base of the change lists, kept even when
    // that mark is deleted, so that changes are never reported against a lost base.
    std::shared_ptr<const PartitionState> base;
    // Found by tag only, and made and dropped by the hundred at each tracked change.
    ItemTable appItems;
    // Every change to the state goes through here, so the at-mark answer stays true.
    PartitionState& Change()
    {
        NoteStateChange();
        atMark = 0;
        return m_state;
    }
};

struct AttdefRecord {
    std::string name;
    int attdefClass = 0;
    std::vector<int> ownerTypes;
    std::vector<int> fieldTypes;
    std::vector<std::string> fieldNames;
    BQ_ATTDEF_callback_fns_t callbacks{};
    BQ_ATTDEF_callback_flags_t flags{};
};

// What a tag names.
enum class Kind {
    None,
    Partition,
    PMark,
    AppItem,
    Attdef,
    Body,
    Sub,
    Fin,
    BodyGeom,
    FreeGeom,
    Transf,
    Group,
    Attrib
};
struct Located {
    Kind kind = Kind::None;
    Partition* partition = nullptr;
    const BodyRecord* body = nullptr;  // for Body, Sub, Fin, BodyGeom
    int tag = 0;
    int cls = 0;  // the class when the search found it, else 0 (ClassOf then looks it up)
    // The entity's record when the search found it (a Sub's entity, a BodyGeom's or FreeGeom's
    // geometry), else null: SubEntityOf and GeomOf then look it up.
    const SubEntity* sub = nullptr;
    const GeomData* geom = nullptr;
};

struct TestControl {
    std::string failFunction;
    int failCode = 0;
    int fatalCode = 0;
    bool abortNext = false;
    bool bulletinBoard = false;
    bool logCalls = false;
    std::vector<std::string> callLog;
    bool wholeRecords = false;  // a replacement builds the body's record whole
};

struct Session {
    int nextTag = 1;
    // The current partition, kept by pointer so that every creation finds it without a lookup:
    // partitions live behind stable pointers and the current one cannot be deleted.
    Partition* current = nullptr;
    bool rollbackOn = true;
    bool checkArguments = true;
    std::map<int, std::unique_ptr<Partition>> partitions;
    std::map<int, AttdefRecord> attdefs;
    TagIndex tagIndex;
    // What the add-on keeps of this session's bodies between its calls beyond their records
    // (the shell partners each body was last asked), freed with the session so that no later
    // session's calls work beside, or take anything from, an earlier one's bodies.
    std::shared_ptr<void> addonKept;
    int NewTag() { return nextTag++; }
};

// Process-wide kernel state that outlives sessions: callbacks, frame state, test control.
struct KernelGlobals {
    std::unique_ptr<Session> session;
    BQ_ERROR_callbacks_t errorCallbacks{};
    BQ_SESSION_frustrum_t frustrum{};
    BQ_ERROR_report_t lastError{};
    std::string lastFunction;
    std::string lastToken;
    const char* function = "";
    int depth = 0;
    bool abortPending = false;
    TestControl test;
};
KernelGlobals& Globals();
Session* CurrentSession();

// Finds what a tag names in the running session.
Located Locate(int tag);
// Class code of a located entity.
int ClassOf(const Located& where);
Partition* FindPartition(int tag);
Partition* CurrentPartition();
// The body record of a body, face, edge or vertex tag (null otherwise).
const BodyRecord* BodyOf(int tag);

// Answers of the error tables.
const char* TokenOfError(int code);

}  // namespace brennik
