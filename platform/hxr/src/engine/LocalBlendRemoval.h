// Taking a blend, or a chain of blends meeting across their ends, off a solid by rebuilding only
// the faces at it: each blend's two supports are grown until they meet along their sharp edge, the
// faces at the chain's ends are closed up to those edges, and every other face of the body stays
// as it is. The cost follows the blends, not the body; healing the whole body over the gap gives
// the same shape at a cost that grows with it.
#pragma once

#include "engine/RefusalReason.h"

#include "engine/FaceRegion.h"
#include "engine/LocalFaceDelete.h"
#include "engine/ReshapedFaceCheck.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace hxr::engine {

// What a caller knows of the body beside a blend, so that taking it off costs what the blend
// does rather than what the body does.
struct BlendSurroundings {
    // When not null, a shape of the body's faces holding every face that shares an edge or a
    // vertex with the blend: the faces at the blend are found among those alone.
    TopoDS_Shape faces;
    // When given, the body's adjacency, asked for the faces near the room the blend leaves where
    // it keeps their boxes.
    const FaceNeighbours* neighbours = nullptr;
    // Faces the caller goes on to change: none of them is taken off with the blends (a face
    // overhanging a support is left in place, and the blend with it, the reason telling whether
    // it closes up all the same; see ClosesAFaceToChange).
    std::vector<TopoDS_Shape> changing;
};

// The blends taken off locally, and what the check of the rebuilt faces needs to know.
struct LocalBlendRemoval {
    LocalDelete removed;               // the body without the blend, its history, (face, rebuilt)
    TopTools_MapOfShape newEdges;      // the sharp edge and the grown edges beside it
    RebuiltWires rebuiltWires;         // each rebuilt face by a face of its new wires alone
    std::vector<TopoDS_Shape> blends;  // the faces taken off
    double roomVolume = 0.0;           // the volume of the box round the room the blend leaves
};

// Removes the given faces locally when they are blends whose removal is local: each a cylinder or
// torus tangent to two supports that are not taken off; its other edges are seams, edges it shares
// with another of the blends (a chain of blends meeting across their ends) or ends on faces beside
// it (one face may take two ends); the edges that run on from its corners are straight or seams of
// the supports, and each grows to the one support at its corner it does not lie on; the supports'
// surfaces meet in a curve through where those edges meet them; and nothing else of the body comes
// near the room the blends leave. Groups apart (meeting through no vertex) each kept back only by
// what the others take off or rebuild come off together, as one, where the faces each rebuilds,
// as rebuilt, keep clear of those the others rebuild. Gives false, with `out` left empty and the
// reason in `why`, when it does not apply; the whole-body path then takes them. What `around`
// knows of the body beside the blends is asked instead of passing over the whole body. Where
// faces fall into groups apart (GroupOfEachFace's numbers) and the removal declines for a face
// near the room, `keptBack`, when given, gets per group whether a face other than its own was
// found close enough to its room that the group taken off alone from this body would decline for
// it too.
bool RemoveBlendLocally(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                        LocalBlendRemoval& out, Why& why,
                        const BlendSurroundings& around = BlendSurroundings(),
                        std::vector<bool>* keptBack = nullptr);

// The removal made and checked: the rebuilt faces and new edges valid, the shell closed, and
// the volume changed by no more than the room the blend left holds (measured on the faces
// taken off and rebuilt alone: the body was a valid solid, so it stays one of about its size). Done
// gives the shape and its history; NotLocal, when the local path does not apply or its result fails
// a check, leaves them alone; Failed, when the geometry library handed back no shape, ends the
// call. `why` gets the reason of any outcome but Done. `around` and `keptBack` as for
// RemoveBlendLocally.
enum class LocalRemoval { NotLocal, Done, Failed };
LocalRemoval RemoveBlendLocallyChecked(const TopoDS_Shape& body,
                                       const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                       BRepTools_History& history, Why& why,
                                       const BlendSurroundings& around = BlendSurroundings(),
                                       std::vector<bool>* keptBack = nullptr);

// Whether the local path declined for a face the caller goes on to change that overhangs a blend
// (see BlendSurroundings::changing): the support, grown under it, closes it up, whichever way the
// blend comes off, so the change is refused without healing the body over.
bool ClosesAFaceToChange(const Why& why);

// Whether a face on a plane, a cylinder, a cone or a torus (by bounds in closed form) or on a
// spline surface (by the hulls of its pieces' poles) is shown to keep farther than the gap from
// every point of the box: false when it is not shown (or the face is on any other surface), the
// nearest points then to be searched for. The removal asks it of the parts near a room before that
// search.
bool FaceKeepsOffBox(const TopoDS_Face& face, const Bnd_Box& box, double gap);

// Whether the boxes round the pieces of an edge on a line, a conic or a spline curve show it to
// keep farther than the gap from every point of the box: false when they do not (or the edge is on
// any other curve). The removal measures the edges near a room so before the search for their
// nearest points.
bool EdgeKeepsOffBox(const TopoDS_Edge& edge, const Bnd_Box& box, double gap);

// Whether two faces are shown (by their surfaces' normals) to come within any gap of each other
// only where an edge or a vertex of one of them does, so that measuring those settles it: a
// planar face and a face on a cylinder or a torus none of whose normals runs along the plane's.
bool FacesNearOnlyAtEdges(const TopoDS_Face& one, const TopoDS_Face& other);

// Whether the local path declined for a room that runs through faces that stay: the sharp edge a
// blend leaves lies beyond the body's other faces, which any removal of the blend would cut.
bool CutsAFaceThatStays(const Why& why);

// Whether the local path declined for what lies near the room the blends leave (another face of
// the body, or the room of another group taken off with them), every step before that having
// gone through, where that may change as groups apart come off one by one: not where a group is
// kept back by a face that no group takes off or rebuilds, which stays as it is whatever comes off
// first.
bool DeclinedForRoom(const Why& why);

// Faces to take off that fall into groups apart (groups meeting through no vertex), taken off
// group by group, each locally on the body the groups before it left: a group whose room another
// group's blend comes near comes off once that blend has gone and its supports have grown, where
// the room is measured again against them. Done, with the shape and the history of every step
// merged, only when every group came off so; NotLocal otherwise (or for a single group), leaving
// the shape and history alone. Every step is made and checked as RemoveBlendLocallyChecked does.
// `keptBack`, as the removal of all the faces together from `body` gave it, spares the tries of the
// groups it names on `body` itself, and the whole when it names every group. `why`, when given,
// gets on NotLocal after any try each group left with its faces and what it declined for.
LocalRemoval RemoveBlendGroupsInTurn(const TopoDS_Shape& body,
                                     const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                     BRepTools_History& history,
                                     const std::vector<bool>& keptBack = {}, Why* why = nullptr);

}  // namespace hxr::engine
