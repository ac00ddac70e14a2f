#include "core/enums/EnumNames.h"

#include "core/support/TextUtils.h"

#include <brennik.h>

#include <vector>

namespace QEL {

namespace {
constexpr char kClassPrefix[] = "BQ_CLASS_";
constexpr int kClassPrefixLength = sizeof kClassPrefix - 1;

// Every class of the kernel's list, the application item included, closed by a null name:
// the names a kernel tag's class is written with and read back from.
const KernelClassName* AllClassNames()
{
#define QEL_CLASS_NAME(name, number) {name, #name},
    static const KernelClassName table[] = {BQ_CLASS_LIST(QEL_CLASS_NAME){BQ_CLASS_null, nullptr}};
#undef QEL_CLASS_NAME
    return table;
}
}  // namespace

const KernelClassName* GetBqClassNames()
{
    // The kernel's list less the application item, in the list's order.
    static const std::vector<KernelClassName> table = [] {
        std::vector<KernelClassName> named;
        for (const KernelClassName* entry = AllClassNames(); entry->name; ++entry)
            if (entry->code != BQ_CLASS_appitem)
                named.push_back(*entry);
        named.push_back({BQ_CLASS_null, nullptr});
        return named;
    }();
    return table.data();
}

const char* KernelClassToString(int code)
{
    for (const KernelClassName* entry = AllClassNames(); entry->name; ++entry)
        if (entry->code == code)
            return entry->name;
    return "";
}

int KernelClassFromString(const char* name)
{
    if (!name)
        return BQ_CLASS_null;
    for (const KernelClassName* entry = AllClassNames(); entry->name; ++entry)
        if (IsEqualNoCase(entry->name, name) ||
            IsEqualNoCase(entry->name + kClassPrefixLength, name))
            return entry->code;
    return BQ_CLASS_null;
}

int KernelClassFromString(const std::string& name) { return KernelClassFromString(name.c_str()); }

}  // namespace QEL
