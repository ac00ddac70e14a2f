// The body store: bodies as OCCT shapes with their tag <-> sub-shape maps and identifiers.
// Internal to the kernel layer; the add-on layer's engine uses it to read and replace shapes.
//
// Shapes held here are shared with partition marks and never changed in place: an operation
// builds a new shape (copying first when an OCCT algorithm would work on its input in place)
// and hands it to ReplaceBodyShape, so every mark keeps the shape it recorded.
#pragma once

#include "Session.h"
#include "ShapeChildren.h"

#include <BRepTools_History.hxx>
#include <NCollection_BaseAllocator.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brennik {

// Says which existing entity (tag, identifier) a sub-shape of a new shape continues; tag 0
// means a new tag, identifier 0 a new identifier.
struct Carried {
    int tag = 0;
    int identifier = 0;
};
using CarryFn = std::function<Carried(const TopoDS_Shape&)>;

// Builds a body record from a shape: entities keep what `carry` gives them, the rest get new
// tags (faces, edges, vertices, then geometry, then fins) and new identifiers from the body's
// counter (which starts at firstIdentifier for a body without an old record). Geometry keeps
// its tag when the same OCCT geometry stays under the body. `maps`, when given, are the
// shape's faces, edges and vertices as the body checks mapped them, used rather than mapped
// again; `walked`, when given instead, is a walk of the whole shape that the lists and adjacency
// are read from.
struct SubShapeMaps;
class ShapeMap;
BodyPtr BuildBodyRecord(Session& session, int bodyTag, const TopoDS_Shape& shape,
                        const BodyRecord* old, const CarryFn& carry, int firstIdentifier = 1,
                        const SubShapeMaps* maps = nullptr, const ShapeMap* walked = nullptr);

// A shape's sub-shapes as TopExp::MapShapes maps them (each once, in the order a walk of the
// shape first meets it), with what the walk met under each face and edge: for a face, the edges
// of its wires in order, for an edge, its vertices in order, as indices into the map. A
// sub-shape met again is not walked again: what it holds is mapped already and, being the same
// sub-shape, holds the same.
class ShapeMap {
public:
    ShapeMap(const TopoDS_Shape& shape, const Handle(NCollection_BaseAllocator) & nodes);
    const TopTools_IndexedMapOfShape& Map() const { return m_map; }
    // What the walk met under the face or edge at the index: the indices of a face's edges, 0
    // for a member of one of its wires that is no edge; the indices of an edge's vertices.
    // Nothing for other shapes.
    const int* MetBegin(int index) const { return m_met.data() + m_from[index]; }
    const int* MetEnd(int index) const { return m_met.data() + m_to[index]; }
    // Whether every member of each face the walk met is a wire: else a face's lists above leave
    // out what it holds outside wires.
    bool Plain() const { return m_plain; }

private:
    int Visit(const TopoDS_Shape& shape);
    void Note(int index, std::size_t from);

    TopTools_IndexedMapOfShape m_map;
    std::vector<int> m_met;                 // every face's and edge's list, one after another
    std::vector<std::size_t> m_from, m_to;  // by map index: where its list lies in m_met
    std::vector<int> m_pending;             // the lists of the faces and edges being walked
    bool m_plain = true;
};

// Builds the record of a shape that keeps an old record's topology: `continues` names, for each
// face, edge and vertex of the shape (`present` maps all its sub-shapes), the old entity it
// continues, one to one. Tags, identifiers, adjacency and fins stay the old record's (shared
// with it); shapes and geometry are the new shape's, geometry keeping its tag as
// BuildBodyRecord keeps it. Null when the shape's entities are not the old ones, listed and
// meeting as before: the caller then builds the record whole.
BodyPtr BuildKeptRecord(Session& session, const BodyRecord& old, const TopoDS_Shape& shape,
                        const ShapeMap& present, const ShapeTagMap& continues);

// An entity of a body and the one entity that takes its place in the body's new shape.
using Replacement = std::pair<TopoDS_Shape, TopoDS_Shape>;

// Builds the record of a shape that is the old record's with some faces, edges and vertices
// replaced, one new entity each, and every other entity shared with it in its place: the record
// BuildBodyRecord would make with the replaced entities continuing theirs (the same tags,
// identifiers, lists, shapes as met, geometry, adjacency and fins, the last shared with the old
// record), made at the cost of the replaced entities and their faces and a copy of the record's
// arrays. Null when the shape is not that: a replacement names no entity of the body or an
// entity of it, a face around a replaced edge or vertex is not replaced, the faces are not met in
// their old order, or a replaced face meets other entities than the old one met. `known`, when
// given, tells where a shell of the shape may differ from the old one's, so that only those
// places are looked at. `tags`, when given, gets the tag of each replaced entity, in the order of
// `replaced`, once the record is made.
BodyPtr BuildReplacedRecord(Session& session, const BodyPtr& old, const TopoDS_Shape& shape,
                            const std::vector<Replacement>& replaced,
                            KnownChildSlots known = nullptr, std::vector<int>* tags = nullptr);

// The faces, edges and vertices a body's new record lost and gained against the record installed.
struct EntityChange {
    std::vector<int> gone, came;
};
// Builds the record of a shape that is the old record's with some faces, edges and vertices
// replaced (one new entity each), some deleted, and new ones made, every other entity shared
// with it in its place: the record BuildBodyRecord would make with the replaced entities
// continuing theirs and the rest of the shape's entities new (the same tags, identifiers, lists,
// shapes as met, geometry, adjacency and fins), made at the cost of the faces that changed or came
// and a copy of the record's arrays. `change` gets the entities that went and came. Null when the
// shape is not that: a named entity is none of the body's, a kept entity is not met as it was or
// out of its old order, or an edge or vertex that goes lies in a kept face.
BodyPtr BuildChangedRecord(Session& session, const BodyRecord& old, const TopoDS_Shape& shape,
                           const std::vector<Replacement>& replaced,
                           const std::vector<TopoDS_Shape>& deleted, EntityChange& change);

// Puts a record into the partition state in place of the old one (updating the owner index).
// With `change`, the index entries of the body's faces, edges and vertices change for those
// alone, rather than for whatever a walk of both records finds differing.
void InstallBody(PartitionState& state, const BodyPtr& body, const EntityChange* change = nullptr);
// Removes a body and its index entries (attributes and groups are the caller's matter).
void UninstallBody(PartitionState& state, int bodyTag);

// Whether a shape can be a body: well formed (every sub-shape present and of a lower kind than
// its parent, compounds aside; no shape inside itself), valid to OCCT's checker, and every
// solid of positive volume. What received data and operation results must pass. `maps`, when
// given, gets the shape's faces, edges and vertices once the shape is well formed.
struct SubShapeMaps;
bool IsValidBodyShape(const TopoDS_Shape& shape, SubShapeMaps* maps = nullptr);

// Body type token of a shape.
int BodyTypeOf(const TopoDS_Shape& shape);

namespace store {

// Creates a body in the partition (the current one when 0). Returns its tag, 0 on failure.
// With `identifiersOf` (a live body), the faces, edges and vertices that are the same OCCT
// shapes as entities of that body keep their identifiers (a lump split off it stays the
// same entities to whoever holds identifiers); the body's other identifiers start after
// that body's counter, so none collides.
int CreateBody(const TopoDS_Shape& shape, int partition = 0, int identifiersOf = 0);
// The record of a body (null when the tag is no live body).
const BodyRecord* FindBody(int body);
// The shape of a body, or of a face, edge or vertex (null shape otherwise).
TopoDS_Shape ShapeOf(int entity);
// The tag of a sub-shape of a body (0 when it is not one of the body's faces, edges, vertices).
int TagOf(int body, const TopoDS_Shape& subShape);

// The outcome of a replacement, in tags.
struct ReplaceReport {
    std::vector<int> kept;                    // same entity, same or modified geometry
    std::vector<int> created;                 // new entities
    std::vector<int> deleted;                 // entities gone
    std::vector<std::pair<int, int>> splits;  // (original, new piece)
    std::vector<std::pair<int, int>> merges;  // (survivor, entity merged into it)
};

// Replaces a body's shape after an operation. With a history, an old face/edge/vertex whose
// images are one new entity keeps its tag and identifier on it (modified or not); one with
// several images keeps them on the first and the others are new pieces (a split: attributes
// copied, the pieces join the original's groups, split callbacks fire); several old entities
// with one image merge into the one with the lowest tag (merge callbacks); old entities with no
// image are deleted (attributes deleted with delete callbacks, removed from groups). Without a
// history, sub-shapes that are the same OCCT shapes keep their tags. Returns a BQ_ERROR code.
int ReplaceBodyShape(int body, const TopoDS_Shape& shape, const Handle(BRepTools_History) & history,
                     ReplaceReport* report);

// Replaces a body's shape after an operation that put one new entity in the place of each of
// some of its faces, edges and vertices and left every other entity as it was, in its place in
// the new shape: as ReplaceBodyShape with a history of those replacements does, and at the cost
// of what was replaced when the new shape is just that (`known` as BuildReplacedRecord takes
// it). `tags`, when given, gets, when the new record was made at that cost, the tag of each
// replaced entity in the order of `replaced`, and is left empty otherwise: made at that cost, every
// entity of the new shape has the tag of the entity it replaced or was, which its caller need not
// look up. Returns a BQ_ERROR code.
int ReplaceBodyEntities(int body, const TopoDS_Shape& shape,
                        const std::vector<Replacement>& replaced, KnownChildSlots known = nullptr,
                        std::vector<int>* tags = nullptr);

// Replaces a body's shape after an operation that put one new entity in the place of each of
// some of its faces, edges and vertices, deleted some and made new ones, and left every other
// entity as it was: as ReplaceBodyShape with `history` (the same replacements and deletions)
// does, and at the cost of what changed when the new shape is just that. Returns a BQ_ERROR code.
int ReplaceBodyChanges(int body, const TopoDS_Shape& shape,
                       const std::vector<Replacement>& replaced,
                       const std::vector<TopoDS_Shape>& deleted,
                       const std::function<Handle(BRepTools_History)()>& history);

// After a paste: the target body takes over the tool body's groups and the attributes of the
// tool's body, faces, edges, vertices and groups (pointer fields included, copy callbacks
// fired), each member and owner mapped through `entityMap` (tool entity -> target entity;
// unmapped members are left out, unmapped owners' attributes are not copied). The tool body
// itself is left as it is, unless `move`: then the tool's body, groups and mapped entities
// give up their attributes and memberships without delete callbacks (a rejoin, whose other
// bodies are deleted next and must report nothing as lost). Returns a BQ_ERROR code.
int AdoptGroupsAndAttributes(int toolBody, int targetBody, const std::map<int, int>& entityMap,
                             bool move = false);

// Carries entity data from one body's entities to their counterparts in another body (each
// pair of `entityMap`, source entity -> target entity): the attributes are copied with copy
// callbacks. With `move`, the entities have left the source for good (a lump split off into a
// body of its own): they also take their group memberships along, into a group of the target
// made for each source group that had one of them (same class), and the source entities then
// lose their attributes and memberships without delete callbacks, so that the replacement
// dropping them from the source reports nothing as deleted. Returns a BQ_ERROR code.
int CarryEntityData(int sourceBody, int targetBody, const std::map<int, int>& entityMap, bool move);

// The add-on layer's per-body data (rolls back with marks, travels with transmit).
const std::string* AddonData(int body);
int SetAddonData(int body, const std::string& data);

}  // namespace store
}  // namespace brennik
