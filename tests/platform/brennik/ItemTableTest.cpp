// The application items' table answers every held tag with its own pointer and no other tag,
// through runs of items made and dropped beside items held long, as a drag's calls make them.
#include "ItemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

void* PointerFor(int tag)
{
    return tag % 5 == 0 ? nullptr : reinterpret_cast<void*>(static_cast<long>(tag) * 16);
}

// Every tag up to `last` answers as the model says.
void ExpectSame(const brennik::ItemTable& table, const std::map<int, void*>& model, int last)
{
    EXPECT_EQ(table.Empty(), model.empty());
    for (int tag = -1; tag <= last; ++tag) {
        auto found = model.find(tag);
        ASSERT_EQ(table.Contains(tag), found != model.end()) << "tag " << tag;
        if (found != model.end()) {
            EXPECT_EQ(table.At(tag), found->second) << "tag " << tag;
        }
    }
}

TEST(ItemTableTest, RunsOfItemsComeAndGoBesideLongHeldOnes)
{
    brennik::ItemTable table;
    std::map<int, void*> model;
    int tag = 1;
    // Items held throughout, every third tag.
    for (int i = 0; i < 300; ++i, tag += 3) {
        table.Insert(tag, PointerFor(tag));
        model[tag] = PointerFor(tag);
    }
    // Calls of growing and shrinking size, each dropping its own items at the next.
    for (int count : {10, 500, 2000, 3, 700, 0, 1200}) {
        std::vector<int> made;
        for (int i = 0; i < count; ++i, tag += 2) {
            table.Insert(tag, PointerFor(tag));
            model[tag] = PointerFor(tag);
            made.push_back(tag);
        }
        ExpectSame(table, model, tag);
        for (int item : made) {
            EXPECT_TRUE(table.Erase(item));
            EXPECT_FALSE(table.Erase(item));
            model.erase(item);
        }
        ExpectSame(table, model, tag);
    }
    // The last long-held item gone, the table is empty and takes new items as before.
    for (auto it = model.begin(); it != model.end(); it = model.erase(it))
        EXPECT_TRUE(table.Erase(it->first));
    ExpectSame(table, model, tag);
    table.Insert(tag, PointerFor(tag));
    model[tag] = PointerFor(tag);
    ExpectSame(table, model, tag);
}

}  // namespace
