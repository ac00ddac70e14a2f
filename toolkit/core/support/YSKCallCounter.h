#pragma once
// The counts of the calls into the auto-constraint manager, which the application reads and
// clears through the update calls; the solver layer counts each call as it returns.

#include "core/frame/QelExport.h"

namespace QEL {

// The calls into the manager, counted after each returns whatever its result.
struct QEL_API YSKManagerYSKCallCounter {
    int find_relationships = 0;
    int get_relationships = 0;
    int add_bonds = 0;
    int get_bonds = 0;
    int autodefine = 0;
    int add_desired_translation = 0;
    int add_desired_planar_translate = 0;
    int add_desired_rotation = 0;
    int add_desired_general_transform = 0;

    // Prints each counter above zero as "<YSK::name(count)>", in this order, without line
    // breaks, then flushes standard output.
    void report() const;
};

}  // namespace QEL
