#include "core/enums/EnumNames.h"

#include "core/support/TextUtils.h"

#include <brennik.h>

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
    // In the order the table has always had; each entry is made from the class's enumerator.
#define QEL_CLASS_ENTRY(name) \
    KernelClassName { BQ_CLASS_##name, "BQ_CLASS_" #name }
    static const KernelClassName table[] = {
        QEL_CLASS_ENTRY(attrib),   QEL_CLASS_ENTRY(attdef),   QEL_CLASS_ENTRY(group),
        QEL_CLASS_ENTRY(transf),   QEL_CLASS_ENTRY(ki_list),  QEL_CLASS_ENTRY(topol),
        QEL_CLASS_ENTRY(part),     QEL_CLASS_ENTRY(assembly), QEL_CLASS_ENTRY(body),
        QEL_CLASS_ENTRY(instance), QEL_CLASS_ENTRY(region),   QEL_CLASS_ENTRY(shell),
        QEL_CLASS_ENTRY(face),     QEL_CLASS_ENTRY(loop),     QEL_CLASS_ENTRY(edge),
        QEL_CLASS_ENTRY(fin),      QEL_CLASS_ENTRY(vertex),   QEL_CLASS_ENTRY(geom),
        QEL_CLASS_ENTRY(surf),     QEL_CLASS_ENTRY(plane),    QEL_CLASS_ENTRY(cyl),
        QEL_CLASS_ENTRY(cone),     QEL_CLASS_ENTRY(sphere),   QEL_CLASS_ENTRY(torus),
        QEL_CLASS_ENTRY(bsurf),    QEL_CLASS_ENTRY(offset),   QEL_CLASS_ENTRY(fsurf),
        QEL_CLASS_ENTRY(swept),    QEL_CLASS_ENTRY(spun),     QEL_CLASS_ENTRY(blendsf),
        QEL_CLASS_ENTRY(curve),    QEL_CLASS_ENTRY(line),     QEL_CLASS_ENTRY(circle),
        QEL_CLASS_ENTRY(ellipse),  QEL_CLASS_ENTRY(bcurve),   QEL_CLASS_ENTRY(icurve),
        QEL_CLASS_ENTRY(fcurve),   QEL_CLASS_ENTRY(spcurve),  QEL_CLASS_ENTRY(trcurve),
        QEL_CLASS_ENTRY(cpcurve),  QEL_CLASS_ENTRY(point),    QEL_CLASS_ENTRY(partition),
        QEL_CLASS_ENTRY(mark),     QEL_CLASS_ENTRY(pmark),    QEL_CLASS_ENTRY(null),
        {BQ_CLASS_null, nullptr},
    };
#undef QEL_CLASS_ENTRY
    return table;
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
