// Suites over real parts whose every call (the library's own steps beside ours too) stops at
// three seconds: that keeps a part to seconds under the sanitizers, a healing that would run
// without end included, and a call that runs out is refused, never an Ok.
#pragma once

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include <gtest/gtest.h>
#include <hxr_test.h>

namespace QEL::testing {

template <class Part>
class CallLimitedTest : public ApiTest, public ::testing::WithParamInterface<Part> {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        hxr::test::SetCallLimit(3.0);
    }
    void TearDown() override
    {
        hxr::test::Reset();
        ApiTest::TearDown();
    }
};

}  // namespace QEL::testing
