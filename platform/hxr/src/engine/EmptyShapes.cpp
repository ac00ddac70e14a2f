// Whether a shape a step of the library handed back was made, where a test can have any one
// such shape come back empty.
#include "engine/ShapeChecks.h"

#include "hxr_test.h"

namespace hxr::engine {

namespace {

// The count of shapes still to pass before the one a test makes empty; 0 for none.
int& EmptyShapeCountdown()
{
    static int s_countdown = 0;
    return s_countdown;
}

}  // namespace

bool Made(const TopoDS_Shape& shape)
{
    int& countdown = EmptyShapeCountdown();
    if (countdown > 0 && --countdown == 0)
        return false;
    return !shape.IsNull();
}

void ForgetEmptyShape() { EmptyShapeCountdown() = 0; }

bool EmptyShapeAwaited() { return EmptyShapeCountdown() > 0; }

}  // namespace hxr::engine

namespace hxr::test {

void EmptyNthShape(int n) { hxr::engine::EmptyShapeCountdown() = n > 0 ? n : 0; }

}  // namespace hxr::test
