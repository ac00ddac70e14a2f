/*
 * Tests the text helpers: printf-style formatting by FormatString and its cut at 1024 characters,
 * StartsWith and EndsWith over a table of cases, and how the comparisons treat null and letter
 * case.
 */
#include "core/support/TextUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace QEL;

TEST(FormatString, FormatsLikePrintf)
{
    EXPECT_EQ(FormatString("%s(%d)", "abc", 7), "abc(7)");
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(FormatString, ResultOfExactlyTheBufferSizeComesBackWhole)
{
    // Output of exactly 1024 characters comes back whole, with no character lost to a terminator.
    std::string text(1024, 'a');
    EXPECT_EQ(FormatString("%s", text.c_str()), text);
}

TEST(FormatString, LongerOutputIsCutAtTheBufferSize)
{
    std::string text(5000, 'b');
    std::string result = FormatString("%s-%d", text.c_str(), 12);
    // The 5000 'b's plus "-12" are cut to the first 1024 'b's, so the "-12" never appears.
    EXPECT_EQ(result, std::string(1024, 'b'));
}

struct AffixCase {
    const char* text;
    const char* affix;
    bool starts;
    bool ends;
};

TEST(Affixes, StartsWithAndEndsWith)
{
    // An empty affix matches at both ends, even of an empty text; a null affix or one longer than
    // the text matches at neither end.
    const AffixCase cases[] = {
        {"abcabc", "bc", false, true},  {"abcabc", "abc", true, true}, {"abc", "", true, true},
        {"", "", true, true},           {"ab", "abc", false, false},   {"", "x", false, false},
        {"abc", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.affix ? c.affix : "null"));
        // StartsWith is compared with the integers 1 and 0, while EndsWith is compared with bool.
        EXPECT_EQ(StartsWith(c.text, c.affix), c.starts ? 1 : 0);
        EXPECT_EQ(EndsWith(c.text, c.affix), c.ends);
    }
}

TEST(Comparisons, AreNullSafe)
{
    EXPECT_FALSE(IsEqualNoCase(nullptr, ""));
    EXPECT_FALSE(IsEqualNoCase("", nullptr));
    // Two nulls count as unequal, so null never equals anything, not even null.
    EXPECT_FALSE(IsEqualStrings(nullptr, nullptr));
    EXPECT_FALSE(IsEqualNoCaseN(nullptr, "a", 1));
    EXPECT_TRUE(IsEqualNoCase("", ""));
}

TEST(Comparisons, LetterCase)
{
    EXPECT_TRUE(IsEqualNoCase("ResultTypeOk", "RESULTTYPEOK"));
    EXPECT_FALSE(IsEqualStrings("ResultTypeOk", "RESULTTYPEOK"));
    EXPECT_TRUE(IsEqualStrings("ResultTypeOk", "ResultTypeOk"));
    // Only the first 9 characters are compared: "SHELLTYPE" matches "ShellType", but "Shell" is
    // too short to match 9 characters.
    EXPECT_TRUE(IsEqualNoCaseN("SHELLTYPEX", "ShellTypeInwards", 9));
    EXPECT_FALSE(IsEqualNoCaseN("Shell", "ShellTypeInwards", 9));
}

}  // namespace
