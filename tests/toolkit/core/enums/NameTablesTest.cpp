/*
 * Checks DTypeToString's names at chosen values, including gaps and values on both sides of its
 * range, which must give empty text, then counts every named value from -5 to 99.
 */
#include "core/enums/EnumNames.h"

#include <gtest/gtest.h>

namespace {

using namespace QEL;

TEST(DimensionKindNames, NamedValuesAndGaps)
{
    const struct {
        int value;
        const char* name;
    } cases[] = {
        {0, "ZMR3_DISTANCE"},
        {7, "ZMR3_TANGENT"},
        {8, ""},
        {13, ""},
        {25, "ZMR3_CURVE_LENGTH"},
        {50, "ZMR3_SYMMETRIC"},
        {56, "ZMR3_EQUAL_HALF_ANGLE"},
        {57, ""},
        {-1, ""},
        {1000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DTypeToString(c.value), c.name) << c.value;
    int named = 0;
    // Counts the non-empty names from -5 through 99; any entry added to or dropped from the table
    // changes the expected 24.
    for (int v = -5; v < 100; ++v)
        named += !DTypeToString(v).empty();
    EXPECT_EQ(named, 24);
}

}  // namespace
