/*
 * Prints, in a fixed order, the counts of manager calls that are above zero, each through its own
 * format string, then flushes standard output.
 */
#include "core/support/YSKCallCounter.h"

#include <cstdio>

namespace QEL {

void YSKManagerYSKCallCounter::report() const
{
    // Each entry pairs a counter with a format holding one %i that takes that counter.
    const struct {
        int value;
        const char* text;
    } lines[] = {
        {find_relationships, "<YSK::find_relationships(%i)>"},
        {get_relationships, "<YSK::get_relationships(%i)>"},
        {add_bonds, "<YSK::add_bonds(%i)>"},
        {get_bonds, "<YSK::get_bonds(%i)>"},
        {autodefine, "<YSK::autodefine(%i)>"},
        {add_desired_translation, "<YSK::add_desired_translation(%i)>"},
        {add_desired_planar_translate, "<YSK::add_desired_planar_translate(%i)>"},
        {add_desired_rotation, "<YSK::add_desired_rotation(%i)>"},
        {add_desired_general_transform, "<YSK::add_desired_general_transform(%i)>"},
    };
    // Counters at zero or below print nothing.
    for (const auto& line : lines)
        if (line.value > 0)
            std::printf(line.text, line.value);
    // The formats end in no line break, so line-buffered output would otherwise hold them back.
    std::fflush(stdout);
}

}  // namespace QEL
