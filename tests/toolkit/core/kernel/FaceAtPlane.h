// Finding a planar face of a body by where it lies, for fixtures that name faces by their
// planes rather than by tags a build happens to give.
#pragma once

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace QEL {
namespace testing {

// The face of the body whose outward normal is (nx, ny, nz) and whose plane lies at along that
// normal (within what a face change may leave of a moved plane); 0 when there is none.
inline int FaceAt(int body, double nx, double ny, double nz, double along)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    for (int face : faces) {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        if (std::fabs(normal.x - nx) < 1e-9 && std::fabs(normal.y - ny) < 1e-9 &&
            std::fabs(normal.z - nz) < 1e-9 &&
            std::fabs(point.x * nx + point.y * ny + point.z * nz - along) < 1e-6)
            return face;
    }
    return 0;
}

// The cylindrical faces of the body, each with the point of its axis the kernel gives as the
// cylinder's location: a plate's holes by where they stand.
inline std::map<int, Position> CylindersOf(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::map<int, Position> cylinders;
    for (int face : faces) {
        Position at;
        if (GetStandardGeometry(face, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr) ==
            KernelClassCylinder)
            cylinders[face] = at;
    }
    return cylinders;
}

// The first planar face of the list that stands on a thin wall, and the first face across the
// wall from it; false, both left as they were, when no face of the list does.
inline bool PlanarWallAmong(const std::vector<int>& faces, int& side, int& partner)
{
    std::vector<int> sides, partners;
    for (int face : faces)
        if (GetGeometryClassOfTopology(face) == KernelClassPlane &&
            FindShellCluster(face, &sides, &partners, nullptr) && !partners.empty()) {
            side = face;
            partner = partners.front();
            return true;
        }
    return false;
}

// A face of the body that the kernel takes for a blend; 0 when it has none.
inline int BlendFaceOf(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    for (int face : faces)
        if (IdentifyBlendFace(face, 1e-6, true, nullptr))
            return face;
    return 0;
}

}  // namespace testing
}  // namespace QEL
