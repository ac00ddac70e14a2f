// A real part held as an application holds it, for tests and benchmarks: the kernel's real part
// of a number of cells (a plate with blended outer edges; per cell a boss with a blended rim and
// a hole, a counterbored hole, two through holes, a pocket and a rib), every face referenced in
// an interaction and held by the relations a find over the part gives: the plate's bottom fixed
// and its top parallel to it, every hole upright to the top, every horizontal face parallel to
// the top, every cylinder's radius, the boss and its hole and the counterbore and its hole
// concentric, the walls of a pocket and the sides of a rib parallel, each pocket wall and rib
// side coplanar with its twin in the next cell of its column, and per cell the through holes'
// distance (8) and the distance from the boss's hole to the counterbored hole (20). All through
// the exported calls; the faces are named by where they lie, never by the tags a build gives.
//
// The dense recipe holds the kernel's denser real part (per cell the boss, a slot, one through
// hole, a pocket with rounded corners and the rib) the same way: radii of every cylinder, the
// boss's hole and the through hole upright, horizontal faces parallel to the top, the boss
// concentric, the walls of the pocket, the slot and the rib parallel, pocket walls and rib sides
// coplanar down a column, and per cell the distance from the boss's hole to the through hole.
#pragma once

#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/frame/Array.h"
#include "core/kernel/KernelFacade.h"

#include <brennik_build.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace QEL {
namespace testing {

// The faces of one cell of the real part; the sides of a pocket and a rib in the order -x, +x,
// -y, +y of where they lie. The dense recipe has no counterbore and one through hole; only it
// has the slot (sides -y, +y; ends -x, +x) and the pocket's rounded corners (-x-y, +x-y, -x+y,
// +x+y).
struct RealPartCell {
    int bossSide = 0, bossBlend = 0, bossTop = 0, bossHole = 0;
    int counterbore = 0, counterboreFloor = 0, counterboredHole = 0;
    int throughHoles[2] = {0, 0};
    int pocketFloor = 0, pocketWalls[4] = {0, 0, 0, 0};
    int ribTop = 0, ribSides[4] = {0, 0, 0, 0};
    int slotSides[2] = {0, 0}, slotEnds[2] = {0, 0};
    int pocketCorners[4] = {0, 0, 0, 0};
};

enum class RealPartRecipe { Machined, Dense };

// The cells whose parts come nearest to 200, 800, 2,000 and 3,200 faces (10 + 19 per cell).
inline const std::vector<int>& RealPartCellCounts()
{
    static const std::vector<int> s_cells = {10, 42, 105, 168};
    return s_cells;
}

// The cells whose dense parts come nearest to 200, 800 and 2,000 faces (10 + 23 per cell): 194,
// 792 and 2,172 faces.
inline const std::vector<int>& DenseRealPartCellCounts()
{
    static const std::vector<int> s_cells = {8, 34, 94};
    return s_cells;
}

class HeldRealPart {
public:
    HeldRealPart(int interaction, int cells, RealPartRecipe recipe = RealPartRecipe::Machined)
        : m_interaction(interaction), m_cells(cells), m_dense(recipe == RealPartRecipe::Dense)
    {
        m_columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
        body = m_dense ? brennik::build::DenseRealPart(cells) : brennik::build::RealPart(cells);
        cell.resize(cells);
        std::set<int> faces;
        GetBodyFaces(body, faces);
        faceCount = static_cast<int>(faces.size());
        for (int face : faces) {
            Name(face);
            reference[face] = CreateReference(interaction, face, 0, &m_result);
            m_ok = m_ok && m_result == ResultTypeOk;
        }
        Hold();
    }

    // Whether every face was named and referenced and every relation made.
    bool Complete() const
    {
        if (!m_ok || !top || !bottom || static_cast<int>(reference.size()) != faceCount)
            return false;
        for (const RealPartCell& c : cell)
            for (int face : Faces(c))
                if (!face)
                    return false;
        return true;
    }
    // The faces a cell of the part's recipe has.
    std::vector<int> Faces(const RealPartCell& c) const
    {
        std::vector<int> faces = {
            c.bossSide,    c.bossBlend,      c.bossTop,        c.bossHole,       c.throughHoles[0],
            c.pocketFloor, c.pocketWalls[0], c.pocketWalls[1], c.pocketWalls[2], c.pocketWalls[3],
            c.ribTop,      c.ribSides[0],    c.ribSides[1],    c.ribSides[2],    c.ribSides[3]};
        if (m_dense)
            faces.insert(faces.end(), {c.slotSides[0], c.slotSides[1], c.slotEnds[0], c.slotEnds[1],
                                       c.pocketCorners[0], c.pocketCorners[1], c.pocketCorners[2],
                                       c.pocketCorners[3]});
        else
            faces.insert(faces.end(), {c.counterbore, c.counterboreFloor, c.counterboredHole,
                                       c.throughHoles[1]});
        return faces;
    }
    int Ref(int face) const
    {
        const auto found = reference.find(face);
        return found == reference.end() ? 0 : found->second;
    }

    int body = 0;
    int faceCount = 0;
    int top = 0, bottom = 0;
    std::vector<RealPartCell> cell;
    std::map<int, int> reference;  // face -> reference
    std::vector<int> relations;
    std::vector<int> holeDistances;  // per cell, between its two through holes

private:
    static bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

    // Which cell's and which face this is, by its surface and where it lies.
    void Name(int face)
    {
        Position location, axis;
        double radius = 0.0;
        const int kind = GetStandardGeometry(face, nullptr, nullptr, &location, &axis, &radius,
                                             nullptr, nullptr);
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        const Position& at = kind == KernelClassPlane ? point : location;
        const int column = static_cast<int>(std::floor(at.x / 40.0)),
                  row = static_cast<int>(std::floor(at.y / 40.0));
        const int k = column + row * m_columns;
        if (column < 0 || column >= m_columns || k < 0 || k >= m_cells)
            return;
        RealPartCell& c = cell[k];
        const double x = at.x - 40.0 * column, y = at.y - 40.0 * row;
        if (kind == KernelClassTorus) {
            c.bossBlend = face;
        } else if (kind == KernelClassCylinder) {
            if (Near(radius, 6))
                c.bossSide = face;
            else if (Near(radius, 2.5))
                c.bossHole = face;
            else if (Near(radius, 4))
                c.counterbore = face;
            else if (Near(radius, 2))
                c.counterboredHole = face;
            else if (Near(radius, 1.5))
                c.throughHoles[x < 31 ? 0 : 1] = face;
            else if (Near(radius, 1.75))
                c.slotEnds[x < 30 ? 0 : 1] = face;
            else if (Near(radius, 3))
                c.pocketCorners[(x < 10 ? 0 : 1) + (y < 30 ? 0 : 2)] = face;
        } else if (kind == KernelClassPlane && std::fabs(normal.z) > 0.5) {
            if (Near(point.z, 0))
                bottom = face;
            else if (Near(point.z, 10))
                top = face;
            else if (Near(point.z, 16))
                c.bossTop = face;
            else if (Near(point.z, 15))
                c.ribTop = face;
            else if (Near(point.z, 7))
                c.counterboreFloor = face;
            else if (Near(point.z, 6))
                c.pocketFloor = face;
        } else if (kind == KernelClassPlane) {
            // The plate's own sides lie on the grid's lines; every wall of a cell inside it.
            const double local[] = {4, 16, 24, 36, 19, 21, 18, 38};
            const double along = std::fabs(normal.x) > 0.5 ? x : y;
            const int first = std::fabs(normal.x) > 0.5 ? 0 : 2;
            for (int side = 0; side < 2; ++side) {
                if (Near(along, local[first + side]))
                    c.pocketWalls[first + side] = face;
                if (Near(along, local[4 + first + side]))
                    c.ribSides[first + side] = face;
                if (first == 2 && Near(along, side ? 11.75 : 8.25))
                    c.slotSides[side] = face;
            }
        }
    }

    int Relate(RelationType type, int first, int second = 0)
    {
        const int references[2] = {Ref(first), Ref(second)};
        const int relation =
            CreateRelation(m_interaction, type, Array<int>(second ? 2 : 1, references), &m_result);
        m_ok = m_ok && m_result == ResultTypeOk && relation;
        relations.push_back(relation);
        return relation;
    }

    void Hold()
    {
        Relate(RelationTypeFixed, bottom);
        Relate(RelationTypeParallel, top, bottom);
        for (int k = 0; k < m_cells; ++k) {
            const RealPartCell& c = cell[k];
            if (m_dense)
                HoldDenseCell(c);
            else
                HoldMachinedCell(c);
            if (k + m_columns < m_cells) {
                const RealPartCell& next = cell[k + m_columns];
                Relate(RelationTypeCoPlanar, c.pocketWalls[0], next.pocketWalls[0]);
                Relate(RelationTypeCoPlanar, c.ribSides[0], next.ribSides[0]);
            }
        }
    }

    void HoldMachinedCell(const RealPartCell& c)
    {
        for (int cylinder : {c.bossSide, c.bossHole, c.counterbore, c.counterboredHole,
                             c.throughHoles[0], c.throughHoles[1]})
            Relate(RelationTypeRadius, cylinder);
        for (int hole : {c.bossHole, c.counterboredHole, c.throughHoles[0], c.throughHoles[1]})
            Relate(RelationTypePerpendicular, top, hole);
        for (int plane : {c.bossTop, c.counterboreFloor, c.pocketFloor, c.ribTop})
            Relate(RelationTypeParallel, top, plane);
        Relate(RelationTypeConcentric, c.bossSide, c.bossHole);
        Relate(RelationTypeConcentric, c.counterbore, c.counterboredHole);
        Relate(RelationTypeParallel, c.pocketWalls[0], c.pocketWalls[1]);
        Relate(RelationTypeParallel, c.pocketWalls[2], c.pocketWalls[3]);
        Relate(RelationTypeParallel, c.ribSides[0], c.ribSides[1]);
        holeDistances.push_back(Relate(RelationTypeDistance, c.throughHoles[0], c.throughHoles[1]));
        Relate(RelationTypeDistance, c.bossHole, c.counterboredHole);
    }

    void HoldDenseCell(const RealPartCell& c)
    {
        for (int cylinder :
             {c.bossSide, c.bossHole, c.throughHoles[0], c.slotEnds[0], c.slotEnds[1],
              c.pocketCorners[0], c.pocketCorners[1], c.pocketCorners[2], c.pocketCorners[3]})
            Relate(RelationTypeRadius, cylinder);
        for (int hole : {c.bossHole, c.throughHoles[0]})
            Relate(RelationTypePerpendicular, top, hole);
        for (int plane : {c.bossTop, c.pocketFloor, c.ribTop})
            Relate(RelationTypeParallel, top, plane);
        Relate(RelationTypeConcentric, c.bossSide, c.bossHole);
        Relate(RelationTypeParallel, c.pocketWalls[0], c.pocketWalls[1]);
        Relate(RelationTypeParallel, c.pocketWalls[2], c.pocketWalls[3]);
        Relate(RelationTypeParallel, c.ribSides[0], c.ribSides[1]);
        Relate(RelationTypeParallel, c.slotSides[0], c.slotSides[1]);
        holeDistances.push_back(Relate(RelationTypeDistance, c.bossHole, c.throughHoles[0]));
    }

    int m_interaction = 0;
    int m_cells = 0;
    int m_columns = 1;
    bool m_dense = false;
    ResultType m_result = ResultTypeOk;
    bool m_ok = true;
};

}  // namespace testing
}  // namespace QEL
