// The tag index answers only what was kept for the very tag since the last state change, and
// its table follows the entries fresh at once, not the largest tag a session has issued.
#include "Session.h"
#include "TagIndex.h"

#include <gtest/gtest.h>

namespace {

using brennik::Kind;
using brennik::Located;
using brennik::TagIndex;

Located Face(int tag)
{
    Located where;
    where.kind = Kind::Sub;
    where.tag = tag;
    where.cls = BQ_CLASS_face;
    return where;
}

bool Finds(const TagIndex& index, int tag)
{
    Located where;
    return index.Find(tag, &where) && where.tag == tag && where.kind == Kind::Sub &&
           where.cls == BQ_CLASS_face;
}

TEST(TagIndexTest, AnswersTheKeptTagUntilTheStateChanges)
{
    TagIndex index;
    brennik::NoteStateChange();
    EXPECT_FALSE(Finds(index, 7));
    index.Keep(Face(7));
    EXPECT_TRUE(Finds(index, 7));
    EXPECT_FALSE(Finds(index, 8));
    brennik::NoteStateChange();
    EXPECT_FALSE(Finds(index, 7));
}

TEST(TagIndexTest, TagsSharingASlotNeverAnswerForEachOther)
{
    TagIndex index;
    brennik::NoteStateChange();
    index.Keep(Face(5));
    const int other = 5 + static_cast<int>(index.Capacity());
    index.Keep(Face(other));
    EXPECT_TRUE(Finds(index, other));
    // The first either moved with a grown table or was pushed out: never answered as the other.
    Located where;
    EXPECT_TRUE(!index.Find(5, &where) || where.tag == 5);
}

TEST(TagIndexTest, TableFollowsTheFreshEntriesNotTheLargestTag)
{
    TagIndex index;
    // A long session: every step makes new tags and looks them up, then changes the state.
    int tag = 1;
    for (int step = 0; step < 20000; ++step) {
        brennik::NoteStateChange();
        for (int i = 0; i < 100; ++i)
            index.Keep(Face(tag++));
    }
    EXPECT_LE(index.Capacity(), 1024u);
    // A large model looked up at once is held whole.
    brennik::NoteStateChange();
    for (int i = 0; i < 5000; ++i)
        index.Keep(Face(tag + i));
    int found = 0;
    for (int i = 0; i < 5000; ++i)
        found += Finds(index, tag + i);
    EXPECT_EQ(found, 5000);
    EXPECT_LE(index.Capacity(), 4u * 8192u);
}

}  // namespace
