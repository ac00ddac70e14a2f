// A plate with a 3 x 2 grid of holes, 15 apart along X (from 15) and 30 along Y (from 25), and
// six holes of radius 20 about an axis at (90, 40), in an interaction that checks arguments.
// Every hole is referenced, keyed by where it stands, and so are lines along X and Y and the
// circle's axis, added to the plate's part.
#pragma once

#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/core/kernel/FaceAtPlane.h"

#include "api/model/QelFacePatternApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <brennik.h>
#include <brennik_build.h>

#include <cmath>
#include <map>
#include <utility>

namespace QEL {
namespace testing {

class HolePlateApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        OptionSetCheckArguments(m_tag, true, nullptr);
        m_plate = brennik::build::PlateWithHolePatterns();
        m_holeFaces = CylindersOf(m_plate);
        for (const auto& [face, at] : m_holeFaces)
            m_holes[{std::lround(at.x), std::lround(at.y)}] = Ref(face);
        m_xLine = Ref(LineInPart(0, 0, 10, 1, 0, 0));
        m_yLine = Ref(LineInPart(0, 0, 10, 0, 1, 0));
        m_axis = Ref(LineInPart(90, 40, 0, 0, 0, 1));
    }
    int Ref(int entity, int instance = 0)
    {
        return CreateReference(m_tag, entity, instance, &m_result);
    }
    int LineInPart(double x, double y, double z, double dx, double dy, double dz)
    {
        const int line = brennik::build::FreeLine(x, y, z, dx, dy, dz);
        BQ_PART_add_geoms(m_plate, 1, &line);
        return line;
    }
    int Hole(long x, long y) { return m_holes.at({x, y}); }
    // The grid's six holes, a row along X at a time, loaded as a 3 x 2 rectangular pattern
    // along the X and Y lines.
    int Grid()
    {
        Array<Array<int>> cells;
        for (long y : {25L, 55L})
            for (long x : {15L, 30L, 45L}) {
                const int hole = Hole(x, y);
                cells.Add(Array<int>(1, &hole));
            }
        return LoadRectangularFacePattern(m_tag, cells, 3, 2, 15, 30, m_xLine, m_yLine, &m_result);
    }

    int m_tag = 0;
    int m_plate = 0;
    // Each hole face with where it started, and its reference by where it stands.
    std::map<int, Position> m_holeFaces;
    std::map<std::pair<long, long>, int> m_holes;
    int m_xLine = 0, m_yLine = 0, m_axis = 0;
    ResultType m_result = ResultTypeOk;
};

}  // namespace testing
}  // namespace QEL
