// The clang check's first header for a test (cmake/QelClangCommands.cmake): the standard headers
// and the test framework, which the build forces into every test through a precompiled header.
#include "QelClangPrelude.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
