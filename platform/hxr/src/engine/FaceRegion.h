// The part of a body that a change of some faces' surfaces can reach, found either by one pass
// over the body's wires or, when the body's adjacency is at hand, from the changed faces alone.
#pragma once

#include <Bnd_Box.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <utility>
#include <vector>

namespace hxr::engine {

struct ReachMap;

// A face of a body around some of its faces.
struct NeighbourFace {
    TopoDS_Face face;
    // It holds a vertex of those faces that ends none of their edges it holds (a vertex where it
    // meets them at a point alone): only then must its wires be searched for vertices as well
    // as edges.
    bool atVertexAlone = false;
    // How many edges of those faces it holds: a face met along edges alone has been searched
    // once its wires holding that many are found.
    int sharedEdges = 0;
};

// What a body knows of how its faces meet, so that a change asks for the faces around the
// faces it changes instead of passing over every face of the body.
class FaceNeighbours {
public:
    virtual ~FaceNeighbours() = default;
    // The faces of the body that share an edge or a vertex with any of `faces` (the given faces
    // among them), each once, in an order that depends on the body alone. False when a given
    // face is no face of the body.
    virtual bool Around(const std::vector<TopoDS_Face>& faces,
                        std::vector<NeighbourFace>& around) const = 0;
    // How many faces the body has.
    virtual int FaceCount() const = 0;
    // Where the body keeps the last region found around some of its faces for as long as it
    // stays the body it is (see RegionAround); null when it keeps none.
    virtual std::shared_ptr<const void>* KeptRegion() const { return nullptr; }
    // The faces of the body whose boxes (the geometry library's, from the faces' geometry, not
    // from any triangulation) are not out of `box`, each once, where the body keeps every face's
    // box already; false when it keeps none, and the caller boxes the faces itself.
    virtual bool FacesNear(const Bnd_Box& /*box*/, std::vector<TopoDS_Shape>& /*near*/) const
    {
        return false;
    }
    // The box the geometry library gives `face` (a face of the body) from its geometry alone, the
    // gap of its tolerances kept, in `box`, where the body keeps that face's box already; false,
    // with `box` untouched, when it keeps none, and the caller boxes the face itself.
    virtual bool KeptFaceBox(const TopoDS_Shape& /*face*/, Bnd_Box& /*box*/) const { return false; }
    // Whether `edge` (orientation aside) is an edge of the body, in `holds`, where the body keeps
    // its edges looked up by shape already; false when it keeps none, and the caller maps the
    // body's edges itself.
    virtual bool KnowsEdge(const TopoDS_Shape& /*edge*/, bool& /*holds*/) const { return false; }
};

// The adjacency of a body measured once from its shape, for a caller that changes the same
// body more than once (or keeps it beside the body), answering in the body's face order.
class ShapeNeighbours : public FaceNeighbours {
public:
    explicit ShapeNeighbours(const TopoDS_Shape& body);
    bool Around(const std::vector<TopoDS_Face>& faces,
                std::vector<NeighbourFace>& around) const override;
    int FaceCount() const override { return m_faces.Extent(); }
    bool KnowsEdge(const TopoDS_Shape& edge, bool& holds) const override
    {
        holds = m_edgeFaces.Contains(edge);
        return true;
    }

private:
    TopTools_IndexedMapOfShape m_faces;
    TopTools_IndexedDataMapOfShapeListOfShape m_edgeFaces, m_vertexFaces;
};

// The changed faces, and each face that shares an edge or a vertex with them cut down to the
// wires that do. Every edge and vertex the change moves lies on these faces, and every face
// around such an edge or vertex is among them, so re-intersecting the region alone gives what
// re-intersecting the whole body would, at a cost that follows the changed faces rather than
// the body.
struct Region {
    TopoDS_Compound compound;
    TopTools_MapOfShape edges, vertices;  // of the changed faces
    // The region holds most of the body's faces: cutting the body up and putting it back
    // together would cost more than re-making it whole.
    bool whole = false;
    // Some changed face is no face of the body.
    bool strangers = false;
    // (face of the body, the face as it goes into the region: itself or its cut-down copy)
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> faces;
    // What a change of the changed faces mapped around them in `compound`, kept with the region
    // for the next change that takes it: the same for the same faces however they move.
    mutable std::shared_ptr<const ReachMap> reach;
};

// The region of `changed` (faces of `shape`). With `neighbours` (the adjacency of `shape`
// itself) only the faces around the changed ones are looked at; without, every wire of the
// body is passed over once.
Region RegionAround(const TopoDS_Shape& shape, const TopTools_MapOfShape& changed,
                    const FaceNeighbours* neighbours);

// As above, and where `neighbours` keeps a region for the body, the region it keeps when it is
// that of the same faces (given alike, in the same order), and otherwise the one found, then
// kept: the same faces of the same body have the same region, and each step of a drag asks
// again for the region its first step found.
std::shared_ptr<const Region> KeptRegionAround(const TopoDS_Shape& shape,
                                               const TopTools_MapOfShape& changed,
                                               const FaceNeighbours* neighbours);

}  // namespace hxr::engine
