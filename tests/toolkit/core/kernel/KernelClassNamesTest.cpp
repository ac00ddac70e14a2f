#include "core/enums/EnumNames.h"

#include <brennik.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace QEL;

TEST(KernelClassNames, TableHoldsFortyFiveClassesClosedByTheNullClass)
{
    int count = 0;
    const KernelClassName* entry = GetBqClassNames();
    for (; entry->name; ++entry)
        ++count;
    EXPECT_EQ(count, 45);
    EXPECT_EQ(entry->code, 500);
    // Every class of the kernel's list but the application item, named by its enumerator.
    const auto listed = [](int code, const char* spelled) {
        for (const KernelClassName* named = GetBqClassNames(); named->name; ++named)
            if (named->code == code && std::string(named->name) == spelled)
                return true;
        return false;
    };
#define QEL_EXPECT_LISTED(enumerator, number) \
    EXPECT_EQ(listed(number, #enumerator), (number) != BQ_CLASS_appitem) << #enumerator;
    BQ_CLASS_LIST(QEL_EXPECT_LISTED)
#undef QEL_EXPECT_LISTED
}

TEST(KernelClassNames, EveryNameRoundTripsWithAndWithoutItsPrefix)
{
    for (const KernelClassName* entry = GetBqClassNames(); entry->name; ++entry) {
        SCOPED_TRACE(entry->name);
        EXPECT_STREQ(KernelClassToString(entry->code), entry->name);
        EXPECT_EQ(KernelClassFromString(entry->name), entry->code);
        std::string bare = std::string(entry->name).substr(9);
        EXPECT_EQ(KernelClassFromString(bare), entry->code);
        for (char& c : bare)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(KernelClassFromString(bare), entry->code);
    }
}

TEST(KernelClassNames, UnknownCodesAndNames)
{
    EXPECT_STREQ(KernelClassToString(4999), "");
    EXPECT_EQ(KernelClassFromString("BQ_CLASS_widget"), 500);
    EXPECT_EQ(KernelClassFromString(nullptr), 500);
    EXPECT_STREQ(KernelClassToString(5004), "BQ_CLASS_face");
    EXPECT_EQ(KernelClassFromString("bq_class_CYL"), 4002);
}

// The application item is left out of the table but is still a kernel class: a tag of one is
// journalled and read back by its name, never by an empty text.
TEST(KernelClassNames, AClassTheTableLeavesOutIsNamedAndReadBack)
{
    for (const KernelClassName* entry = GetBqClassNames(); entry->name; ++entry)
        EXPECT_NE(entry->code, BQ_CLASS_appitem);
    EXPECT_STREQ(KernelClassToString(BQ_CLASS_appitem), "BQ_CLASS_appitem");
    EXPECT_EQ(KernelClassFromString("BQ_CLASS_appitem"), BQ_CLASS_appitem);
    EXPECT_EQ(KernelClassFromString("AppItem"), BQ_CLASS_appitem);
}

}  // namespace
