// The one-shot edits an application makes on a held real part, one table for the tests that
// check their results and the benchmark that times them: delete a boss's blend face and one of
// the plate's outer blends, give a boss's blend a new radius, offset a pocket's floor, shell a
// pocket's sides (a local hollow behind its walls), shell the part at 0.5, closed and open at
// its bottom. Every edit is made on the cell in the middle of the part, through the exported
// calls.
#pragma once

#include "HeldRealPart.h"

#include "api/edits/QelSolverEditApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "api/operations/QelOptionSettersApi.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

namespace QEL {
namespace testing {

struct RealPartOneShot {
    const char* name;
    // The edit on the part held in the interaction; its result.
    std::function<ResultType(int interaction, const HeldRealPart& part)> run;
};

inline Array<int> FaceList(std::initializer_list<int> faces)
{
    Array<int> array;
    for (int face : faces)
        array.Add(face);
    return array;
}

// The cell in the middle of the part.
inline const RealPartCell& MiddleCell(const HeldRealPart& part)
{
    return part.cell[part.cell.size() / 2];
}

// One of the plate's four blended outer edges (the cylinders of radius 5).
inline int OuterBlend(const HeldRealPart& part)
{
    std::set<int> faces;
    GetBodyFaces(part.body, faces);
    for (int face : faces) {
        Position location, axis;
        double radius = 0.0;
        if (GetStandardGeometry(face, nullptr, nullptr, &location, &axis, &radius, nullptr,
                                nullptr) == KernelClassCylinder &&
            std::fabs(radius - 5.0) < 1e-6)
            return face;
    }
    return 0;
}

inline ResultType DeleteOneFace(int tag, int face)
{
    ResultType result = ResultTypeOk;
    const int options = CreateDeleteFacesOptions(tag, &result);
    DeleteFaces(tag, FaceList({face}), options, &result);
    return result;
}

// A shell of 0.5 inwards, local to the faces when some are given, open at the pierce faces.
inline ResultType ShellInwards(int tag, const HeldRealPart& part,
                               std::initializer_list<int> localFaces,
                               std::initializer_list<int> pierceFaces = {})
{
    ResultType result = ResultTypeOk;
    const int options = CreateShellOptions(tag, &result);
    if (pierceFaces.size() > 0)
        ShellOptionsSetPierceFaces(tag, options, FaceList(pierceFaces), &result);
    if (localFaces.size() > 0)
        ShellOptionsSetLocalFaces(tag, options, FaceList(localFaces), ShellLocalFaceTypeAdd,
                                  &result);
    Shell(tag, 0.5, part.body, options, &result);
    return result;
}

inline const std::vector<RealPartOneShot>& RealPartOneShots()
{
    static const std::vector<RealPartOneShot> s_edits = {
        {"delete_blend",
         [](int tag, const HeldRealPart& part) {
             return DeleteOneFace(tag, MiddleCell(part).bossBlend);
         }},
        {"delete_outer_blend",
         [](int tag, const HeldRealPart& part) { return DeleteOneFace(tag, OuterBlend(part)); }},
        {"blend_radius",
         [](int tag, const HeldRealPart& part) {
             ResultType result = ResultTypeOk;
             EditBlendRadius(tag, FaceList({MiddleCell(part).bossBlend}), 1.5, &result);
             return result;
         }},
        {"offset_face",
         [](int tag, const HeldRealPart& part) {
             ResultType result = ResultTypeOk;
             const int options = CreateOffsetFacesOptions(tag, &result);
             Array<double> offsets;
             offsets.Add(-1.0);
             OffsetFaces(tag, FaceList({MiddleCell(part).pocketFloor}), offsets, options, &result);
             return result;
         }},
        {"shell_pocket_sides",
         [](int tag, const HeldRealPart& part) {
             const int* walls = MiddleCell(part).pocketWalls;
             return ShellInwards(tag, part, {walls[0], walls[1], walls[2], walls[3]});
         }},
        {"shell_part",
         [](int tag, const HeldRealPart& part) { return ShellInwards(tag, part, {}); }},
        {"shell_open_bottom",
         [](int tag, const HeldRealPart& part) {
             return ShellInwards(tag, part, {}, {part.bottom});
         }},
    };
    return s_edits;
}

}  // namespace testing
}  // namespace QEL
