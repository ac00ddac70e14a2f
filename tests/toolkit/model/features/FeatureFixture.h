// Fixtures of the feature tests: a live interaction over a 10 x 20 x 30 block placed as an
// instance, references on its faces, and a feature procedure that the tests steer.
#pragma once

#include "tests/toolkit/model/transaction/ModelFixture.h"

#include <brennik.h>
#include <brennik_build.h>
#include <hxr.h>
#include "core/maths/Xform.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/features/FeatureProcedureData.h"
#include "model/transaction/MappingData.h"

namespace QEL {
namespace testing {

inline double VolumeOf(int body)
{
    double volume = 0.0;
    EXPECT_EQ(BQ_BODY_ask_volume(body, &volume), BQ_ERROR_no_errors);
    return volume;
}

inline int FaceCount(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    return static_cast<int>(faces.size());
}

// A square boss 10 x 10, standing from z 10 up to height at x, y in [40, 50], pasted onto the
// body.
inline bool PasteBoss(int body, double height)
{
    const int tool = brennik::build::Block(10, 10, height - 10);
    const double matrix[4][4] = {{1, 0, 0, 40}, {0, 1, 0, 40}, {0, 0, 1, 10}, {0, 0, 0, 1}};
    const int transform = Xform(matrix).CreateKernelTransf();
    const HXR_BODY_paste_o_s options{4, HXR_PASTE_add, false, HXR_PASTE_OPTION_default,
                                     HXR_PASTE_no_reblend};
    HXR_ENTITY_track_r_s tracking{};
    const int pasted = HXR_BODY_paste(body, tool, transform, &options, &tracking);
    HXR_ENTITY_track_r_f(&tracking);
    DeleteEntity(transform);
    DeleteEntity(tool);
    return pasted == HXR_ERROR_none;
}

class FeatureTest : public ModelTest {
protected:
    Reference* RefOn(int entity, Instance* instance = nullptr)
    {
        return Reference::Create(m_interaction, entity, instance);
    }
    int Face(double nx, double ny, double nz, double offset)
    {
        return FaceAt(m_block, nx, ny, nz, offset);
    }
};

}  // namespace testing
}  // namespace QEL
