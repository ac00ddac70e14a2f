// Blend faces: recognising them, re-making them with a new radius, and re-making two
// chains in the other order.
#pragma once

#include "engine/EngineResult.h"

#include <BRepTools_History.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <string>
#include <utility>
#include <vector>

namespace hxr::engine {

class FaceNeighbours;

struct BlendInfo {
    TopoDS_Face face;         // the blend face of the body
    double radius = 0.0;      // its present radius
    TopoDS_Face supports[2];  // the two faces it runs between, tangent to it
    // For a support that is itself a blend made again first: which of the blends made before
    // (an index into their faces) stands for it; -1 for a face of the body.
    int onEarlier[2] = {-1, -1};
    // When it is refused as one: the face it runs on into smoothly across its end, which is not
    // made again with it (null for any other refusal).
    TopoDS_Face runsInto;
};

// Recognises a blend: a cylindrical or toroidal face tangent, along the edges that run along it
// (rulings, circles about the axis), to exactly two neighbours that are not themselves in
// `alsoRemoved`, and tangent across its ends to none but those. False, with the reason, for any
// other face. `body` may be the body or any shape holding every face of it that meets the face.
// Faces of `madeFirst` (blends made again before this one) count as supports along it even when
// they are removed too.
bool IdentifyBlend(const TopoDS_Shape& body, const TopoDS_Shape& face,
                   const std::vector<TopoDS_Shape>& alsoRemoved, BlendInfo& info, Why& detail,
                   const std::vector<TopoDS_Shape>* madeFirst = nullptr);
// The same, with the faces meeting each edge of the body (TopExp::MapShapesAndAncestors of edges
// and faces) mapped once by the caller for every face it asks about: the map is the most of a
// recognition's cost, and it is the same for every face of one body.
bool IdentifyBlend(const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                   const TopoDS_Shape& face, const std::vector<TopoDS_Shape>& alsoRemoved,
                   BlendInfo& info, Why& detail,
                   const std::vector<TopoDS_Shape>* madeFirst = nullptr);
// The same with the reason as text ("" for a blend).
inline bool IdentifyBlend(const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                          const TopoDS_Shape& face, const std::vector<TopoDS_Shape>& alsoRemoved,
                          BlendInfo& info, std::string& detail,
                          const std::vector<TopoDS_Shape>* madeFirst = nullptr)
{
    Why why;
    const bool blend = IdentifyBlend(edgeFaces, face, alsoRemoved, info, why, madeFirst);
    detail = why.Text();
    return blend;
}
// The faces meeting each edge of the body, as IdentifyBlend asks for them.
TopTools_IndexedDataMapOfShapeListOfShape EdgeFacesOf(const TopoDS_Shape& body);

// The same, mapped when first asked for: where no face may turn out to be asked about (a change
// without blends), a large body is not walked for nothing.
class EdgeFacesWhenAsked {
public:
    explicit EdgeFacesWhenAsked(const TopoDS_Shape& body) : m_body(body) {}
    const TopTools_IndexedDataMapOfShapeListOfShape& Get()
    {
        if (!m_mapped) {
            m_map = EdgeFacesOf(m_body);
            m_mapped = true;
        }
        return m_map;
    }

private:
    TopoDS_Shape m_body;
    TopTools_IndexedDataMapOfShapeListOfShape m_map;
    bool m_mapped = false;
};

// The parameter curves on planes of edges that have none stored, lent for as long as the lender
// lives. The library does not keep the curve of an edge on a plane that has none stored: it
// projects the edge again each time it is asked, and its algorithms ask for every edge of a face
// each time they look at the face (how far it reaches, where its boundary runs), dozens of times a
// step. The very curves the library computes are stored on those edges and taken off again at the
// end, so that the edges stay as they were given.
class LentPlaneCurves {
public:
    LentPlaneCurves() = default;
    // Lent to the blending: a removal of blends made locally rebuilds the planes beside them
    // around the body's edges (a healing makes new edges with their curves stored). The curves of
    // the body's own edges on the faces of `shape` that `body` does not hold.
    LentPlaneCurves(const TopoDS_Shape& body, const TopoDS_Shape& shape);
    ~LentPlaneCurves();
    LentPlaneCurves(const LentPlaneCurves&) = delete;
    LentPlaneCurves& operator=(const LentPlaneCurves&) = delete;

    // The curves of the face's edges (those `only` holds, when given), when it is planar.
    void Lend(const TopoDS_Face& face, const TopTools_IndexedMapOfShape* only = nullptr);
    // The lent curves are taken off the pieces too that `history` cut from the edges lent to: a
    // piece is cut with the curves of its edge, and the pieces a blending keeps had none else.
    void Follow(const BRepTools_History& history);

private:
    std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> m_lent;
};

// The point of the face at the middle of the box its parameters span, and the face's outward
// normal there: where a blend faces, away from its supports' corner or round past it. False where
// the normal is not defined.
bool MiddleOfFace(const TopoDS_Face& face, gp_Pnt& point, gp_Dir& outward);

// The corner patches among and around the blends: faces that are no edge blend nor plane and meet,
// tangent, only blends of the list along every edge (the vertex blend where blends meet).
// A patch given in `blendFaces` is taken out of it; every patch found is returned. `body` may
// be the body or any shape holding every face of it that meets a blend of the list.
std::vector<TopoDS_Shape> TakeCornerPatches(const TopoDS_Shape& body,
                                            std::vector<TopoDS_Shape>& blendFaces);

// Whether healing the gap the faces leave would give two faces that stay one image: two planar
// faces facing the same way on one plane, each meeting by an edge a face of one connected group
// of the faces taken off. The library's healing grows every face around a group's gap by the
// diagonal of the group's box and fuses the grown faces together; two such faces on one plane
// lie within that reach of each other, so their grown faces overlap and are fused as one, and the
// healing's history then names the image of one for the other (whatever refers to that other face
// would lose it), whether or not the healed faces meet. Known from the faces around the group
// alone, before any healing. `body` may be the body or any shape holding every face of it that
// meets a face of the list.
bool HealingJoinsFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& removed);

// Whether healing the gap the faces leave would leave a blend among them in place: one whose two
// supports' surfaces meet nowhere (a full round between parallel walls, a blend between coaxial
// cylinders), or planes that meet only behind it (a blend turning half a turn or more, the round
// end of a rib that narrows away from it). The library's healing closes a blend's gap by growing
// the faces around it until they meet; its supports never do past it, so the gap along it stays
// open, and the healing gives the feature up after Booleans over the whole body. Known from the
// faces around the blends alone, before any healing. `body` as for HealingJoinsFaces.
bool HealingLeavesABlend(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& removed);

// Writes on each edge of `removed` (the body the removal of `blends` from `original` gave, by
// `history`) that meets an end of an edge the blends will run along (where the images of two
// supports meet), that `original` does not hold, and whose two faces the library's blending finds
// meeting smoothly, that they do. The blending asks that of the edges at the ends of each blend
// it makes, again and again, and answers at once where the edge says so, while it samples both
// faces along the edge each time it does not. The answer written is the blending's own, so it
// blends alike; the edges of `original` are left as they are. Done once per such body: each later
// step of a drag starts again from the same removal. `neighbours`, when given, what `original`
// keeps of its entities.
void MarkSmoothEdges(const TopoDS_Shape& original, const TopoDS_Shape& removed,
                     const BRepTools_History& history, const std::vector<BlendInfo>& blends,
                     const FaceNeighbours* neighbours);

// Blends again, in `shape`, the edges where the images (under `history`, which runs from
// `original`) of each blend's two supports meet, each with its radius from `radii` (0.0
// keeps the blend's present radius). Updates `shape` and `history`; `newFaces[i]` gets
// the faces made for blend i; `earlierFaces`, when given, faces made by an earlier call,
// which the new blends may roll over, is brought up to date. Returns 0 or an error with
// its reason.
int BlendSupports(const TopoDS_Shape& original, TopoDS_Shape& shape, BRepTools_History& history,
                  const std::vector<BlendInfo>& blends, const std::vector<double>& radii,
                  std::vector<std::vector<TopoDS_Shape>>& newFaces, Why& detail,
                  std::vector<std::vector<TopoDS_Shape>>* earlierFaces = nullptr,
                  BRepTools_History* blendStep = nullptr, const TopoDS_Shape* alsoGiven = nullptr,
                  const FaceNeighbours* neighbours = nullptr);
// `blendStep`, when given, gets the history of the blending alone. `alsoGiven`: another body
// given to the operation besides `original`, which `shape` may share entities with; neither is
// changed in place. `neighbours`, when given, what `original` keeps of its entities, which
// tells its edges without walking it.

// As BlendSupports, for blends of which some roll on others of the list (a blend round the foot
// of a rounded corner rolls on the corner's blend): those others are made first, then the blends
// rolling on them with the chains they continue, over the faces the first made, as they were
// made originally. A blend that rolls on one that rolls on another is refused.
int BlendSupportsInTurn(const TopoDS_Shape& original, TopoDS_Shape& shape,
                        BRepTools_History& history, const std::vector<BlendInfo>& blends,
                        const std::vector<double>& radii,
                        std::vector<std::vector<TopoDS_Shape>>& newFaces, Why& detail,
                        const FaceNeighbours* neighbours = nullptr);
inline int BlendSupportsInTurn(const TopoDS_Shape& original, TopoDS_Shape& shape,
                               BRepTools_History& history, const std::vector<BlendInfo>& blends,
                               const std::vector<double>& radii,
                               std::vector<std::vector<TopoDS_Shape>>& newFaces,
                               std::string& detail, const FaceNeighbours* neighbours = nullptr)
{
    return WithReasonText(detail, [&](Why& why) {
        return BlendSupportsInTurn(original, shape, history, blends, radii, newFaces, why,
                                   neighbours);
    });
}

// Records in the history that each blend face became the faces made for it (instead of
// being deleted while new faces appeared).
void RelinkBlends(History& history, const std::vector<BlendInfo>& blends,
                  const std::vector<std::vector<TopoDS_Shape>>& newFaces);
// Records that each corner patch became the faces the blending made at its corner: the
// result's faces that are neither images of the body's faces nor blend faces, each given to
// the nearest patch.
void RelinkCornerPatches(History& history, const TopoDS_Shape& result,
                         const std::vector<TopoDS_Shape>& patches);

// Takes off the two chains of blends and makes them again, the first chain, then the second
// on the body that already carries the first: where they meet, the second now rolls over the
// first, and a sharp edge it runs on to from there is blended only as far as the meeting
// reaches.
Result ReorderBlends(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& firstChain,
                     const std::vector<TopoDS_Shape>& secondChain);

}  // namespace hxr::engine
