// Finding the faces across a thin wall from a face, by geometry alone (for walls that no
// hollowing recorded).
#pragma once

#include <BRepClass3d_SolidClassifier.hxx>
#include <Bnd_Box.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <memory>
#include <vector>

namespace hxr::engine {

struct FaceFrame;
class BoxGrid;

// The faces of a body, with what their surfaces alone tell of which faces could face which
// across a wall: planes sorted by the size of their normal's z component, cylinders and
// spheres by the x coordinate of their axis line's (or centre's) point nearest the origin.
// A face's possible partners then lie in one short window of one of those lists, so a
// search need not look at every face of a large body. Where a window is long (every upright
// plane of a part shares one), the faces' bounding boxes narrow it to the faces near enough to
// be across a wall; the boxes and a classifier of the body's material are made once, when first
// needed, and serve every face asked. Made from the body's shape and valid as long as that shape
// is; not for use from two threads at once.
class ShellPartnerIndex {
public:
    explicit ShellPartnerIndex(const TopoDS_Shape& body);
    ~ShellPartnerIndex();
    const TopoDS_Shape& Body() const { return m_body; }
    const TopTools_IndexedMapOfShape& Faces() const { return m_faces; }
    // The indices (into Faces()) of the faces of one surface kind (a GeomAbs_SurfaceType)
    // whose key lies within `window` of `key`, with every face whose surface the index does
    // not know, in the body's order.
    std::vector<int> Candidates(int type, double key, double window) const;
    // Those of Candidates() whose bounding box comes within the reach of the face's: every one
    // of them that can be at most that far from the face, in the body's order. The reach is
    // asked for only when the window is long.
    std::vector<int> CandidatesNear(int type, double key, double window, const TopoDS_Shape& face,
                                    const std::function<double()>& reach) const;
    double CylinderReach() const { return m_cylinderReach; }
    // The box of face i (an index into Faces()), every face's box made at the first asking.
    const Bnd_Box& BoxOfFace(int i) const;
    // The box the library gives face i from its geometry alone, the gap of its tolerances kept
    // (BoxOfFace holds the same corners without a gap), made with every face's box.
    const Bnd_Box& GeometryBoxOfFace(int i) const;
    bool HasBoxes() const { return m_boxes != nullptr; }
    // The indices (into Faces()) of the faces whose boxes are not out of `box`, in the body's
    // order; every face's box made at the first asking.
    std::vector<int> FacesNear(const Bnd_Box& box) const;
    // Takes what an index of an earlier shape of the body read of the faces both shapes hold
    // (a face's box and frame are its own alone), so that only the faces its change made are
    // read again. Asked before this index answers anything.
    void Inherit(const ShellPartnerIndex& earlier);
    // What the search reads of a face's surface at a point of it, read once.
    const FaceFrame& FrameOfFace(int i) const;
    // The body's material, classified point after point by one classifier.
    TopAbs_State Classify(const gp_Pnt& point, double tolerance) const;
    // Whether the segment from a point of `face` to `to` stays farther than the clearance from
    // every other face of the body; `face` must be one that the segment, along its normal, meets
    // only at `from` (a plane, a cylinder or a sphere, the segment not reaching its axis or
    // centre). Then `to` lies on the side of the face the segment leaves to, without a
    // classifier walking the whole body.
    bool ClearOfOtherFaces(const TopoDS_Shape& face, const gp_Pnt& from, const gp_Pnt& to,
                           double clearance) const;

private:
    struct Key {
        double value;
        int index;
        bool operator<(const Key& other) const { return value < other.value; }
    };
    const std::vector<Key>* KeysOf(int type) const;
    BoxGrid& Grid() const;
    TopoDS_Shape m_body;
    TopTools_IndexedMapOfShape m_faces;
    std::vector<Key> m_planes, m_cylinders, m_spheres;
    std::vector<int> m_others;  // surfaces the quick test does not know: always candidates
    std::vector<int> m_kinds;   // per face (from 1): its list's surface type, or -1 for none
    std::vector<double> m_keys;
    double m_cylinderReach =
        0.0;  // the largest distance from the origin of a cylinder's axis point
    // Made when first needed.
    mutable std::unique_ptr<BoxGrid> m_boxes;
    mutable std::vector<Bnd_Box> m_geometryBoxes;  // by position on the grid
    mutable std::unique_ptr<BRepClass3d_SolidClassifier> m_classifier;
    mutable std::vector<std::unique_ptr<FaceFrame>> m_frames;
};

// The faces of the solid body that face `face` across a wall: for a plane, parallel planes
// whose outward normal is opposite; for a cylinder or a sphere, coaxial cylinders or
// concentric spheres on the other side of the material. A partner overlaps the face when
// seen across the wall, the material between them belongs to the body, and the wall is at
// most `maxThickness` thick. When several faces qualify, those at the smallest distance are
// the partners, in the body's order. False, with `partners` empty and `thickness` 0, when
// the face has none.
bool FindShellPartners(const TopoDS_Shape& body, const TopoDS_Shape& face, double maxThickness,
                       std::vector<TopoDS_Shape>& partners, double& thickness);
// The same, with the limit asked for only when some face could be a partner.
bool FindShellPartners(const TopoDS_Shape& body, const TopoDS_Shape& face,
                       const std::function<double()>& maxThickness,
                       std::vector<TopoDS_Shape>& partners, double& thickness);

// The same, searching the faces of an index made from the body.
bool FindShellPartners(const ShellPartnerIndex& index, const TopoDS_Shape& face,
                       const std::function<double()>& maxThickness,
                       std::vector<TopoDS_Shape>& partners, double& thickness);

// The two sides of the wall through `face`: the faces across from it (its partners) and
// the faces on its own side (every face that one of those partners faces; `face` among
// them), each in the body's order. False, with both lists empty and `thickness` 0, when the
// face has no partners.
bool FindShellSides(const TopoDS_Shape& body, const TopoDS_Shape& face, double maxThickness,
                    std::vector<TopoDS_Shape>& sameSide, std::vector<TopoDS_Shape>& oppositeSide,
                    double& thickness);

}  // namespace hxr::engine
