// Finding the faces across a thin wall from a face, by geometry alone (for walls that no
// hollowing recorded).
#pragma once

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <vector>

namespace hxr::engine {

// The faces of a body, with what their surfaces alone tell of which faces could face which
// across a wall: planes sorted by the size of their normal's z component, cylinders and
// spheres by the x coordinate of their axis line's (or centre's) point nearest the origin.
// A face's possible partners then lie in one short window of one of those lists, so a
// search need not look at every face of a large body. Made from the body's shape and valid
// as long as that shape is.
class ShellPartnerIndex {
public:
    explicit ShellPartnerIndex(const TopoDS_Shape& body);
    const TopoDS_Shape& Body() const { return m_body; }
    const TopTools_IndexedMapOfShape& Faces() const { return m_faces; }
    // The indices (into Faces()) of the faces of one surface kind (a GeomAbs_SurfaceType)
    // whose key lies within `window` of `key`, with every face whose surface the index does
    // not know, in the body's order.
    std::vector<int> Candidates(int type, double key, double window) const;
    double CylinderReach() const { return m_cylinderReach; }

private:
    struct Key {
        double value;
        int index;
        bool operator<(const Key& other) const { return value < other.value; }
    };
    TopoDS_Shape m_body;
    TopTools_IndexedMapOfShape m_faces;
    std::vector<Key> m_planes, m_cylinders, m_spheres;
    std::vector<int> m_others;  // surfaces the quick test does not know: always candidates
    double m_cylinderReach =
        0.0;  // the largest distance from the origin of a cylinder's axis point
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
