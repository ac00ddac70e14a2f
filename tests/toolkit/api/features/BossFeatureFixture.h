// A plate 100 x 60 x 10 with a square boss 10 x 10 standing on it at x, y in [40, 50], placed by
// an instance, and the faces of both found by where they lie.
#pragma once

#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/model/features/FeatureFixture.h"

#include "api/model/QelInstanceApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/kernel/KernelFacade.h"

#include <brennik_build.h>

#include <cmath>
#include <set>

namespace QEL {
namespace testing {

class BossPlateTest : public ApiTest {
protected:
    static constexpr double s_bossHeight = 16.0;

    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_plate = brennik::build::Block(100, 60, 10);
        ASSERT_TRUE(PasteBoss(m_plate, s_bossHeight));
        ResultType result;
        m_placed = CreateInstance(m_tag, m_plate, s_identity, &result);
        ASSERT_NE(m_placed, 0);
    }
    // The boss's top and four sides, top first.
    std::vector<int> BossFaces(double height = s_bossHeight) const
    {
        return {FaceAt(m_plate, 0, 0, 1, height), FaceAt(m_plate, 1, 0, 0, 50),
                FaceAt(m_plate, -1, 0, 0, -40), FaceAt(m_plate, 0, 1, 0, 50),
                FaceAt(m_plate, 0, -1, 0, -40)};
    }
    int ReferenceOn(int face, int instance)
    {
        ResultType result;
        return CreateReference(m_tag, face, instance, &result);
    }

    static constexpr double s_identity[4][4] = {
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int m_tag = 0;
    int m_plate = 0;
    int m_placed = 0;
};

}  // namespace testing
}  // namespace QEL
