// Gives chosen faces of a body new surfaces and re-intersects their neighbours, so that
// the body keeps its topology: every edge of a changed face becomes the intersection of
// its two faces' surfaces, every vertex the meeting point of its faces.
#pragma once

#include "engine/RefusalReason.h"

#include "engine/EntityHasher.h"

#include <BRepTools_Modification.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IncAllocator.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Standard_Type.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hxr::engine {

// Whether two motions move every point alike: scale, translation and turn each within
// `tolerance`.
bool SameMotion(const gp_Trsf& a, const gp_Trsf& b, double tolerance = 1e-12);

// The edges and vertices a change of some faces can reach in a shape, each with the faces around
// it (a vertex with its edges too), in the order the shape holds them: the same for the same
// faces of the same shape, so that a caller changing them again may keep it.
struct ReachMap {
    // Many small nodes made and dropped together; declared first, so that it outlives them.
    Handle(NCollection_IncAllocator) allocator = new NCollection_IncAllocator();
    // Indexed in the order items are added, whatever their hashes.
    using Around = NCollection_IndexedDataMap<TopoDS_Shape, TopTools_ListOfShape, EntityHasher>;
    Around edgeFaces{1, allocator};
    Around vertexEdges{1, allocator};
    Around vertexFaces{1, allocator};
    // By edge index, two bits for each of its first faces around: whether the edge's closure on
    // that face is told, and whether it closes there (a seam). Told when first asked; it belongs
    // to the shape as the lists do, so a drag's later steps ask the library no more.
    static constexpr int kClosedFaces = 4;  // two bits each in one byte
    mutable std::vector<unsigned char> closedOn;
    // By edge index, for each of its first faces around and each side the edge is taken on there
    // (a seam holds a curve for each), the parameter curve the edge holds on the face with its
    // range, as the library finds it in the edge's list: read when first asked and kept as the
    // bits above are, for a curve an edge holds never changes. A drag's later steps remake every
    // edge of the moved face, each asking for its old curves on both its faces.
    static constexpr int kHeldFaces = 2;
    struct HeldCurve {
        Handle(Geom2d_Curve) curve;
        double first = 0.0, last = 0.0;
        bool told = false;
    };
    mutable std::vector<HeldCurve> heldCurves;
    // By edge index, the continuity the edge holds between its first two faces around, one more
    // than its value (0 while untold): kept as the bits above are.
    mutable std::vector<unsigned char> heldContinuity;
    // By vertex index, whether placing the vertex needs a long search (one more than the answer, 0
    // while untold). It follows from the shape and the kinds of the changed faces' new surfaces
    // alone: kept while those kinds stay the ones in `costlyKinds` (each changed face with the
    // kind of its new surface), told afresh once they change.
    mutable std::vector<unsigned char> costlyToPlace;
    mutable std::vector<std::pair<TopoDS_Shape, Handle(Standard_Type)>> costlyKinds;
};

class FaceSurfaceModification : public BRepTools_Modification {
public:
    explicit FaceSurfaceModification(const TopoDS_Shape& body);
    ~FaceSurfaceModification() override;

    // The face's new surface, in the body's coordinates. `rigid` is the motion that carries
    // the old surface onto the new one when there is one: edges and vertices whose faces all
    // move by the same motion move with them instead of being re-intersected.
    // `sameParameters` says that the new surface keeps the old one's parametrisation (an
    // offset in the same frame), so the face's boundary keeps its place in parameter space.
    void SetSurface(const TopoDS_Face& face, const Handle(Geom_Surface) & surface,
                    const gp_Trsf* rigid, bool sameParameters);

    // Says that the face's new surface (set above) is its offset by `distance`: where two faces
    // offset by the same distance meet smoothly, their new surfaces touch rather than cross, and
    // the edge between them goes to its own offset instead of to their intersection.
    void SetOffset(const TopoDS_Face& face, double distance);

    // Prepare takes what it maps around the changed faces from `kept` when that holds it, and
    // leaves it there otherwise; the caller keeps it for the same faces of the same shape alone.
    void KeepReach(std::shared_ptr<const ReachMap>& kept) { m_keptReach = &kept; }

    // Computes every new curve, point and vertex parameter. Returns 0, or an add-on error
    // code (a change that needs the topology to change, an unsupported case) with a reason.
    int Prepare(Why& detail);
    int Prepare(std::string& detail)
    {
        return WithReasonText(detail, [&](Why& why) { return Prepare(why); });
    }

    // The vertex Prepare found no place for, when that is why it refused the change; null
    // otherwise.
    const TopoDS_Vertex& RefusedVertex() const { return m_refusedVertex; }

    // The edge whose faces Prepare found no longer meet, then those faces, when that is why it
    // refused the change; empty otherwise.
    const std::vector<TopoDS_Shape>& UnmetEdge() const { return m_unmetEdge; }

    // Whether placing the vertex (one the change can reach, after Prepare) needs the
    // intersector's search of a surface by a curve, as a rule: an edge of it that is no line
    // crosses a face around it that it does not bound, whose surface is no plane, cylinder, cone
    // or sphere (crossed in closed form) and no spline (crossed from where the vertex lay on it),
    // such as a torus, which is sampled whole. Prepare puts such a vertex off.
    bool CostlyToPlace(const TopoDS_Vertex& vertex) const;

    // Set when the modifier asked for something that could not be made (a parameter curve).
    bool HasFailed() const { return m_failed; }

    // The faces of the prepared shape around an edge that the change can reach (an edge of a
    // changed face, or one with an end on such a face), each once, in the order the shape meets
    // them; null for any other edge.
    const TopTools_ListOfShape* FacesAround(const TopoDS_Shape& edge) const
    {
        return m_reach ? m_reach->edgeFaces.Seek(edge) : nullptr;
    }

    // How many edges and vertices the reach maps (0 before Prepare): a caller that keeps an entry
    // for each sizes its map once, not by doubling it as it fills.
    int ReachedEdges() const { return m_reach ? m_reach->edgeFaces.Extent() : 0; }
    int ReachedVertices() const { return m_reach ? m_reach->vertexFaces.Extent() : 0; }

    // Where a face stands around an edge the reach maps: the edge's index there (0 for an edge it
    // does not map) and the face's place in the edge's list (counted from 0).
    struct AroundPlace {
        int index = 0;
        int position = 0;
    };
    // As above, with the edge's index in `index` (0 where it gives null): a face's place in the
    // list is then known to a caller that walks it.
    const TopTools_ListOfShape* FacesAround(const TopoDS_Shape& edge, int& index) const
    {
        index = m_reach ? m_reach->edgeFaces.FindIndex(edge) : 0;
        return index > 0 ? &m_reach->edgeFaces.FindFromIndex(index) : nullptr;
    }

    // Whether the edge closes on the face (BRep_Tool::IsClosed), kept with the reach for an edge
    // and a face around it that it maps; with `place`, the face's place around the edge.
    bool ClosedOn(const TopoDS_Edge& edge, const TopoDS_Face& face) const;
    bool ClosedOn(const TopoDS_Edge& edge, const TopoDS_Face& face, const AroundPlace& place) const;

    Standard_Boolean NewSurface(const TopoDS_Face& F, Handle(Geom_Surface) & S, TopLoc_Location& L,
                                Standard_Real& Tol, Standard_Boolean& RevWires,
                                Standard_Boolean& RevFace) override;
    Standard_Boolean NewCurve(const TopoDS_Edge& E, Handle(Geom_Curve) & C, TopLoc_Location& L,
                              Standard_Real& Tol) override;
    Standard_Boolean NewPoint(const TopoDS_Vertex& V, gp_Pnt& P, Standard_Real& Tol) override;
    Standard_Boolean NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, const TopoDS_Edge& NewE,
                                const TopoDS_Face& NewF, Handle(Geom2d_Curve) & C,
                                Standard_Real& Tol) override;
    // NewCurve2d for a caller that already knows whether the edge closes on the face (ClosedOn).
    // A parameter curve the edge keeps is given as the edge holds it, not copied: the caller may
    // share it, never change it.
    bool NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, bool closed,
                    Handle(Geom2d_Curve) & C, double& Tol);
    // As above, for a face at `place` around the edge (FacesAround): the curves the edge held on
    // it are then read once for the reach, not once a step.
    bool NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, bool closed,
                    const AroundPlace& place, Handle(Geom2d_Curve) & C, double& Tol);
    Standard_Boolean NewParameter(const TopoDS_Vertex& V, const TopoDS_Edge& E, Standard_Real& P,
                                  Standard_Real& Tol) override;
    // The parameters NewParameter gives the edge's forward and reversed ends, found once for
    // both; false where it gives none.
    bool NewRange(const TopoDS_Edge& E, double& first, double& last) const;
    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2,
                             const TopoDS_Edge& NewE, const TopoDS_Face& NewF1,
                             const TopoDS_Face& NewF2) override;
    // As above, for the first two faces around an edge the reach maps at `index` (FacesAround),
    // in their order there: what the edge held between them is read once for the reach.
    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2,
                             int index) const;

private:
    struct FaceData {
        Handle(Geom_Surface) surface;
        bool rigid = false;
        gp_Trsf motion;
        // Whether `motion` moves by a translation alone (told once: every edge and vertex of the
        // face asks).
        bool translation = true;
        bool sameParameters = false;
        bool offset = false;  // the surface is the old one offset by `distance`
        double distance = 0.0;
    };
    struct EdgeData {
        Handle(Geom_Curve) curve;
        bool rigid = false;  // moved with all its faces by `motion`
        gp_Trsf motion;
        bool keepPcurves = false;  // a seam whose surface keeps its parametrisation
        // The one face whose rigid motion carried the old curve onto the new one (the other
        // face stays and the moved curve still lies on it): on that face the edge keeps its
        // parameter curve.
        TopoDS_Shape carrier;
        double tolerance = 0.0;  // how far the new curve lies off its faces' new surfaces
        double slack = 0.0;      // how far its ends may lie off it: faces met all but smoothly
        bool followed = false;   // its surfaces' meeting followed from the old curve
        bool ownCurve = false;   // its faces stay and it keeps its own curve, its ends moved
    };
    struct EdgeRange {
        double first = 0.0;
        double last = 0.0;
    };
    // A map whose order matters to nothing: one only asked, or walked to gather what is asked.
    template <class T>
    using EntityMap = NCollection_DataMap<TopoDS_Shape, T, EntityHasher>;

    // The face's surface (its new one, when it has one), held by the modification.
    const Handle(Geom_Surface) & SurfaceOf(const TopoDS_Shape& face) const;
    // As above, for a face known to keep its surface.
    const Handle(Geom_Surface) & StayingSurfaceOf(const TopoDS_Shape& face) const;
    // The face's surface (its new one, when it has one) cut down to a box of parameters about
    // the face, wide enough for its neighbours' new edges; the surface itself when no box can be
    // told.
    Handle(Geom_Surface) BoundedSurfaceOf(const TopoDS_Shape& face) const;
    Handle(Geom_Surface) BoundSurface(const TopoDS_Shape& face) const;
    Handle(Geom_Curve) CurveOf(const TopoDS_Shape& edge) const;
    gp_Pnt PointOf(const TopoDS_Shape& vertex) const;
    // True when all the faces move by one common rigid motion, given back in `motion`.
    bool CommonMotion(const TopTools_ListOfShape& faces, gp_Trsf& motion) const;
    // The old curve of an edge between two faces, carried by the one that moves rigidly when
    // it still lies on the one that stays (or that one's surface slides within itself by the
    // translation); null otherwise (the surfaces must be intersected).
    Handle(Geom_Curve) CarriedCurve(const Handle(Geom_Curve) & old,
                                    const TopTools_ListOfShape& faces, TopoDS_Shape& carrier) const;
    // Whether the point lies within `allowed` of the face's new surface. On a spline surface it is
    // first settled from where the vertex lay on the face: a search of the whole surface is needed
    // only where it is not found near enough there.
    bool Within(const gp_Pnt& point, const TopoDS_Shape& face, const TopoDS_Vertex& vertex,
                double allowed) const;
    // Where the curve crosses the face's spline surface nearest the vertex's old place `old`,
    // found from where the vertex lay on the face, when that is sure; false where the surface is of
    // another kind, the face has new parameters, or it is not sure.
    bool NearCrossing(const Handle(Geom_Curve) & curve, const TopoDS_Shape& face,
                      const TopoDS_Vertex& vertex, const gp_Pnt& old, gp_Pnt& crossing) const;
    // Where an edge through the vertex touches a face at the vertex that it does not bound, nearest
    // `old`, among the points that `holds` (on every face and edge there).
    bool TouchingMeeting(const TopTools_ListOfShape& faces, const TopTools_ListOfShape& edges,
                         const gp_Pnt& old, const std::function<bool(const gp_Pnt&)>& holds,
                         gp_Pnt& point) const;
    // True when the faces at a vertex that move all move by one translation (given back in
    // `motion`), the faces that stay are slid within themselves by it, and each edge at the vertex
    // moved with a face or is a line the translation runs along: the vertex moves by it too.
    bool SlidWith(const TopTools_ListOfShape& faces, const TopTools_ListOfShape& edges,
                  gp_Trsf& motion) const;
    // The faces are all offset by one distance, given back in `distance`.
    bool CommonOffset(const TopTools_ListOfShape& faces, double& distance) const;
    // The edge between two faces offset by one distance that meet smoothly along it, carried to
    // their new surfaces; null when they do not, or when the carried curve leaves either.
    // `tolerance` gets how far it lies off them at most.
    Handle(Geom_Curve) SmoothOffsetCurve(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces,
                                         double& tolerance) const;
    // The curve where the two faces' (new) surfaces meet nearest `near`, as a circle or a line
    // where the edge's `old` curve was one and the surfaces meet in one; null where they do not
    // meet.
    Handle(Geom_Curve) Intersected(const TopTools_ListOfShape& faces,
                                   const Handle(Geom_Curve) & old, const gp_Pnt& near) const;
    // The curve where the two faces' (new) surfaces meet nearest the middle of the edge's `old`
    // curve between `first` and `last`, running the way the old curve runs there; null where they
    // do not meet.
    Handle(Geom_Curve)
        MeetingAsBefore(const TopTools_ListOfShape& faces, const Handle(Geom_Curve) & old,
                        double first, double last) const;
    // Gives each of the edges whose curve was followed from its old one on a spline surface the
    // intersector's curve instead; true when any got one.
    bool IntersectFollowed(const TopTools_ListOfShape& edges);
    // Gives each of the edges that lies between two faces that stay, on a curve with ends (a
    // spline), the curve where those faces meet over their extended surfaces; true when any got
    // one.
    bool ExtendStayingEdges(const TopTools_ListOfShape& edges);
    // How far the vertex may lie off the edge's new curve: its tolerance, grown by how far either
    // was carried off the surfaces it should lie on.
    double EndAllowance(const TopoDS_Edge& edge, const TopoDS_Vertex& vertex) const;
    // As above, for an edge the change made `data` of (null where it made nothing of it).
    double EndAllowance(const EdgeData* data, const TopoDS_Vertex& vertex) const;
    void MapAround();
    // CostlyToPlace told afresh.
    bool SearchesToPlace(const TopoDS_Vertex& vertex) const;
    // CostlyToPlace for the vertex at `index` in the reach: kept there while the changed faces'
    // new surfaces keep their kinds (ReachMap::costlyKinds, made to hold by KeepCostlyKinds).
    bool CostlyToPlace(const TopoDS_Vertex& vertex, int index) const;
    // Lets the reach's kept answers of CostlyToPlace stand when the changed faces and the kinds of
    // their new surfaces are those they were told for, and drops them otherwise.
    void KeepCostlyKinds();
    // The face's surface (its new one, when it has one) as the face holds it, not placed: for
    // telling its kind without the copy that placing it makes.
    const Handle(Geom_Surface) & UnplacedSurfaceOf(const TopoDS_Shape& face) const;
    // Each face that stays beside a changed one on a spline surface that ends where the face
    // does gets that surface extended beyond its ends (the old part kept to its parameters), so
    // that a neighbour moved out past them still meets it, as a plane or a cylinder, which has no
    // ends, is met.
    void ExtendSplineNeighbours();
    bool IsExtended(const TopoDS_Shape& face) const
    {
        const bool* extended = m_extended.Seek(face);
        return extended != nullptr && *extended;
    }
    // Whether the edge's two faces lie on spline surfaces that touch along it (their normals
    // parallel at its middle, each read where the face's parameter curve puts it).
    bool SplinesTouchAlong(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) const;
    // The edge's new curve, from `faces`, the faces the reach lists around it.
    int PrepareEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces, Why& detail);
    // Refuses the change at the edge, whose faces no longer meet (UnmetEdge).
    int Unmet(const TopoDS_Edge& edge, Why& detail);
    int PrepareVertex(const TopoDS_Vertex& vertex, Why& detail);
    int PrepareRange(const TopoDS_Edge& edge, Why& detail);
    // The parameter of the point of the curve nearest to `point` and the distance to it, false
    // where there is none, each answer once found kept for the change: a vertex found where an
    // edge meets a face is held against every edge through it, and those edges' new ranges then
    // project the same point onto the same curves again.
    bool ProjectedOnCurve(const gp_Pnt& point, const Handle(Geom_Curve) & curve, double& parameter,
                          double& distance) const;
    // Where the middle of the face lies on its new surface, in the surface's parameters.
    bool MiddleOnNewSurface(const TopoDS_Face& face, gp_Pnt2d& uv);
    // Both NewCurve2d: `closed`, when given, says whether the edge closes on the face, and
    // `place`, when given, where the face stands around the edge.
    bool CurveOnFace(const TopoDS_Edge& E, const TopoDS_Face& F, const bool* closed,
                     const AroundPlace* place, Handle(Geom2d_Curve) & C, double& Tol);
    // The parameter curve the edge holds on the face and its range (BRep_Tool::CurveOnSurface),
    // kept with the reach for a face at `place` when the edge holds it.
    Handle(Geom2d_Curve)
        HeldCurveOnFace(const TopoDS_Edge& E, const TopoDS_Face& F, const AroundPlace* place,
                        double& first, double& last) const;
    // The face's place around the edge (position ReachMap::kClosedFaces when it is no face the
    // reach lists first for it).
    AroundPlace PlaceAround(const TopoDS_Edge& edge, const TopoDS_Face& face) const;

    // The maps below hold many small nodes made and dropped together: one pool keeps them close
    // and frees them at once. Declared first, so that it outlives them.
    Handle(NCollection_IncAllocator) m_allocator;
    TopoDS_Shape m_body;
    EntityMap<FaceData> m_faces;
    EntityMap<EdgeData> m_edges;
    EntityMap<gp_Pnt> m_points;
    EntityMap<EdgeRange> m_ranges;
    EntityMap<gp_Pnt2d> m_middles;
    EntityMap<double> m_tolerances;  // how far a new point lies off its faces' new surfaces
    // Each face's bounded surface once told: a face of many edges is asked for it by each.
    mutable EntityMap<Handle(Geom_Surface)> m_bounded;
    // Each face's surface that stays, placed as the body places the face, once told: placing
    // it copies it, and a projection onto the copy could not use what one onto it laid out.
    mutable EntityMap<Handle(Geom_Surface)> m_placed;
    // The faces that stay whose surface in m_placed is their own extended (ExtendSplineNeighbours):
    // each goes onto it, keeping its parameter curves.
    EntityMap<bool> m_extended;
    // Projections of points onto curves made for the change (ProjectedOnCurve); each holds its
    // curve, so that no other curve made later can be taken for it.
    struct Projected {
        Handle(Geom_Curve) curve;
        gp_Pnt point;
        bool found = false;
        double parameter = 0.0;
        double distance = 0.0;
    };
    mutable std::vector<Projected> m_projected;
    std::shared_ptr<const ReachMap> m_reach;
    std::shared_ptr<const ReachMap>* m_keptReach = nullptr;
    bool m_failed = false;
    bool m_followedAny = false;  // whether some edge's curve was ever followed (EdgeData)
    TopoDS_Vertex m_refusedVertex;
    std::vector<TopoDS_Shape> m_unmetEdge;
};

}  // namespace hxr::engine
