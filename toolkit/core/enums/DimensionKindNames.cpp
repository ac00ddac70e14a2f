/*
 * Turns a dimension-kind value into its enumerator's name, taken from the solver header's list;
 * any value not in that list gives an empty string.
 */
#include "core/enums/EnumNames.h"

#include <tessik.h>

namespace QEL {

std::string DTypeToString(int value)
{
    static const struct {
        int value;
        const char* name;
#define QEL_DIMENSION_KIND(name, number) {name, #name},
    } names[] = {ZMR3_D_TYPE_LIST(QEL_DIMENSION_KIND)};
#undef QEL_DIMENSION_KIND
    for (const auto& entry : names)
        if (entry.value == value)
            return entry.name;
    return std::string();
}

}  // namespace QEL
