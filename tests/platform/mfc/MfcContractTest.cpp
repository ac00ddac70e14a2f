/*
 * Checks the MFC-style classes used across the program against behaviour the rest of the code
 * relies on: runtime class names and base checks, CString formatting and comparison, CArray index
 * handling, CMap lookup and removal, progress control messages and stepping, and the desktop
 * rectangle. Each test builds its own objects. The desktop test changes a shared setting through
 * the test control and puts the 1920 by 1080 screen back before it ends.
 */
#include <gtest/gtest.h>

#include <mfc/CArray.h>
#include <mfc/CMap.h>
#include <mfc/CProgressCtrl.h>
#include <mfc/CString.h>
#include <mfc/test_control.h>

#include <stdexcept>

TEST(MfcObject, RuntimeClassNamesTheClassAndItsBases)
{
    CProgressCtrl progress;
    EXPECT_STREQ(progress.GetRuntimeClass()->m_lpszClassName, "CProgressCtrl");
    EXPECT_TRUE(progress.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(progress.IsKindOf(RUNTIME_CLASS(CObject)));
    CWnd window;
    EXPECT_FALSE(window.IsKindOf(RUNTIME_CLASS(CProgressCtrl)));
}

TEST(MfcString, FormatsAnyLengthAndCompares)
{
    CString text;
    // The length is 2006: "1.500" is 5 characters, then 1 for the bar and 2000 for the x's.
    text.Format("%.*f|%s", 3, 1.5, std::string(2000, 'x').c_str());
    EXPECT_EQ(text.GetLength(), 2006);
    EXPECT_EQ(text.Left(6), CString("1.500|"));
    // A negative count gives an empty string rather than failing.
    EXPECT_EQ(text.Left(-1), CString(""));
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_NE(CString("Abc").Compare("abc"), 0);
    EXPECT_EQ(CString(nullptr), CString(""));
    EXPECT_EQ(CString("one two").Find("two"), 4);
    EXPECT_EQ(CString("one").Find("x"), -1);
}

TEST(MfcArray, ReadsCheckIndicesWhileRemoveAndInsertIgnoreBadOnes)
{
    CArray<int> items;
    items.Add(1);
    items.Add(3);
    items.InsertAt(1, 2);
    // InsertAt(1, 2) has already made 1, 2, 3; index 9 here and index 5 below are past the end and
    // are ignored, so the size stays 3 and 1 + 20 + 300 gives 321.
    items.InsertAt(9, 7);
    items.RemoveAt(5);
    ASSERT_EQ(items.GetSize(), 3);
    EXPECT_EQ(items[0] + items[1] * 10 + items[2] * 100, 321);
    EXPECT_THROW(items.GetAt(3), std::out_of_range);
    EXPECT_THROW(items.GetAt(-1), std::out_of_range);
    // Growing to index 5 makes the size 6 and fills indices 3 and 4 with zero.
    items.SetAtGrow(5, 6);
    EXPECT_EQ(items.GetSize(), 6);
    EXPECT_EQ(items[4], 0);
}

TEST(MfcMap, LookupLeavesValueAloneWhenAbsentAndRemoveIfDropsMatches)
{
    CMap<long, int> map;
    map.SetAt(1, 10);
    map.SetAt(2, 20);
    map.SetAt(3, 10);
    int value = -1;
    EXPECT_FALSE(map.Lookup(9, value));
    EXPECT_EQ(value, -1);
    // Keys 1 and 3 both hold 10, so two entries go and only key 2 is left.
    map.RemoveIf([](long, int v) { return v == 10; });
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.Lookup(2, value));
    EXPECT_EQ(value, 20);
    EXPECT_TRUE(map.RemoveKey(2));
    EXPECT_FALSE(map.RemoveKey(2));
}

TEST(MfcProgress, RecordsMessagesAndStepsLikeTheControl)
{
    CProgressCtrl progress;
    SendMessage(progress.GetSafeHwnd(), PBM_SETRANGE32, 0, 2);
    // Setting the position answers the old one, which is 0 for a new control.
    EXPECT_EQ(SendMessage(progress.GetSafeHwnd(), PBM_SETPOS, 1, 0), 0);
    SendMessage(progress.GetSafeHwnd(), PBM_SETSTEP, 1, 0);
    SendMessage(progress.GetSafeHwnd(), PBM_STEPIT, 0, 0);
    EXPECT_EQ(progress.GetPos(), 2);
    // Past the upper bound the position starts over.
    SendMessage(progress.GetSafeHwnd(), PBM_STEPIT, 0, 0);
    // A step of 1 from the upper bound 2 lands on 1, not on the lower bound 0.
    EXPECT_EQ(progress.GetPos(), 1);
    int lower = -1, upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    const std::vector<CProgressCtrl::Message> expected = {{PBM_SETRANGE32, 0, 2},
                                                          {PBM_SETPOS, 1, 0},
                                                          {PBM_SETSTEP, 1, 0},
                                                          {PBM_STEPIT, 0, 0},
                                                          {PBM_STEPIT, 0, 0}};
    EXPECT_EQ(progress.GetMessages(), expected);
    // A null window handle answers 0.
    EXPECT_EQ(SendMessage(nullptr, PBM_STEPIT, 0, 0), 0);
}

TEST(MfcWindow, DesktopReportsTheScreenUnlessATestSetsIt)
{
    CRect rect;
    CWnd::GetDesktopWindow()->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 1920);
    EXPECT_EQ(rect.Height(), 1080);
    mfcTestSetDesktopRect(CRect(0, 0, 800, 600));
    CWnd::GetDesktopWindow()->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 800);
    // Restoring the default keeps later tests on the 1920 by 1080 screen.
    mfcTestSetDesktopRect(CRect(0, 0, 1920, 1080));
}
