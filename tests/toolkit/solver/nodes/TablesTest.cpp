// The Solver's hash tables: the flat map its kernel records are found through, and the table of
// its geometry by (entity, Instance) key, which matches Instances by tag as GeometryKeyLess does.
#include "solver/nodes/FlatHashMap.h"
#include "solver/nodes/GeometryTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace QEL {
namespace testing {
namespace {

using IntMap = FlatHashMap<int, int, std::hash<int>, std::equal_to<int>>;

// Checks that Find returns a pointer to the stored value, or null for a missing key, and that
// operator[] inserts missing keys.
TEST(FlatHashMap, FindsWhatWasPutAndNothingElse)
{
    IntMap map;
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find(7), nullptr);
    map[7] = 70;
    map[9] = 90;
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ(*map.Find(7), 70);
    EXPECT_EQ(*map.Find(9), 90);
    EXPECT_EQ(map.Find(8), nullptr);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[7], 70) << "a key already there keeps its value";
    // Reading a missing key through operator[] inserts it, which raises the size to 3.
    EXPECT_EQ(map[8], 0) << "a new key starts from the value type's default";
    EXPECT_EQ(map.size(), 3u);
}

TEST(FlatHashMap, KeepsEveryEntryAcrossGrowthAndErasure)
{
    IntMap map;
    // Keys next to each other and keys far apart (no two alike: 64 i is never a multiple of 3).
    for (int i = 1; i <= 5000; ++i)
        map[i * (i % 3 == 0 ? 1 : 64)] = i;
    for (int i = 1; i <= 5000; ++i) {
        const int* found = map.Find(i * (i % 3 == 0 ? 1 : 64));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    // Erase returns true only when the key was present, so the second call returns false.
    EXPECT_TRUE(map.Erase(64));
    EXPECT_FALSE(map.Erase(64));
    EXPECT_EQ(map.Find(64), nullptr);
    const size_t left = map.size();
    for (int i = 1000000; i < 1003000; ++i)
        map[i] = -i;
    // The earlier keys are all at most 320000 (5000 times 64), so all 3000 new keys are added.
    EXPECT_EQ(map.size(), left + 3000);
    map[64] = 1;
    EXPECT_EQ(*map.Find(64), 1) << "an erased key can be put again";
    size_t walked = 0;
    for (const auto& entry : map) {
        EXPECT_EQ(*map.Find(entry.first), entry.second);
        ++walked;
    }
    // Iteration visits every stored entry exactly once, and each entry matches what Find returns.
    EXPECT_EQ(walked, map.size());
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find(1000000), nullptr);
    // A cleared map has an empty iteration range.
    EXPECT_EQ(map.begin(), map.end());
}

// Instances stand in by address; their tags come from this table.
std::map<const Instance*, int>& Tags()
{
    // The table is static, so SetUp clears it before every test.
    static std::map<const Instance*, int> tags;
    return tags;
}

struct TestTagOf {
    // A null Instance gets tag -1. An Instance that is not in the table is inserted with tag 0 by
    // operator[].
    int operator()(const Instance* instance) const { return instance ? Tags()[instance] : -1; }
};

using Key = std::pair<int, Instance*>;
using Table = GeometryTable<Key, TestTagOf>;

class GeometryTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tags().clear();
        Tags()[First()] = 11;
        Tags()[Second()] = 12;
        Tags()[SameTagAsFirst()] = 11;
    }
    Instance* First() { return Fake(0); }
    Instance* Second() { return Fake(1); }
    Instance* SameTagAsFirst() { return Fake(2); }
    // The geometry pointers are distinct addresses inside this fixture, and these tests only
    // compare them.
    Geometry* G(int i) { return reinterpret_cast<Geometry*>(&m_geometries[i]); }

private:
    Instance* Fake(int i) { return reinterpret_cast<Instance*>(&m_instances[i]); }
    // Three separate bytes give three distinct Instance addresses. One of them shares a tag with
    // First.
    char m_instances[3] = {};
    char m_geometries[8] = {};
};

TEST_F(GeometryTableTest, TellsTheBodyLevelKeyAndEachInstanceApart)
{
    Table table;
    table[Key(5, nullptr)] = G(0);
    table[Key(5, First())] = G(1);
    table[Key(5, Second())] = G(2);
    table[Key(6, First())] = G(3);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.Find(Key(5, nullptr)), G(0));
    EXPECT_EQ(table.Find(Key(5, First())), G(1));
    EXPECT_EQ(table.Find(Key(5, Second())), G(2));
    EXPECT_EQ(table.Find(Key(6, First())), G(3));
    EXPECT_EQ(table.Find(Key(6, nullptr)), nullptr);
    EXPECT_EQ(table.Find(Key(7, First())), nullptr);
}

TEST_F(GeometryTableTest, AnInstanceWithTheSameTagStandsForTheSameKey)
{
    Table table;
    table[Key(5, First())] = G(1);
    // Lookup matches by tag, so a different address with tag 11 finds the first entry.
    EXPECT_EQ(table.Find(Key(5, SameTagAsFirst())), G(1));
    table[Key(5, SameTagAsFirst())] = G(4);
    // Putting through the same-tag Instance overwrites the existing entry instead of adding a
    // second one.
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.Find(Key(5, First())), G(4));
}

TEST_F(GeometryTableTest, ErasesOneKeyAndWalksTheRestInTheOrderTheyWereMade)
{
    Table table;
    table[Key(9, nullptr)] = G(0);
    table[Key(5, First())] = G(1);
    table[Key(5, nullptr)] = G(2);
    table[Key(5, Second())] = G(3);
    EXPECT_TRUE(table.Erase(Key(5, nullptr)));
    EXPECT_FALSE(table.Erase(Key(5, nullptr)));
    EXPECT_EQ(table.Find(Key(5, nullptr)), nullptr);
    EXPECT_EQ(table.Find(Key(5, First())), G(1));
    EXPECT_EQ(table.Find(Key(5, Second())), G(3));
    std::vector<std::pair<Key, Geometry*>> walked;
    table.ForEach([&walked](const Key& key, Geometry* g) { walked.emplace_back(key, g); });
    const std::vector<std::pair<Key, Geometry*>> expected = {
        {Key(9, nullptr), G(0)}, {Key(5, First()), G(1)}, {Key(5, Second()), G(3)}};
    // Iteration follows the order of insertion, and the erased key is left out.
    EXPECT_EQ(walked, expected);
    table[Key(5, nullptr)] = G(5);
    EXPECT_EQ(table.Find(Key(5, nullptr)), G(5));
    // The erased key can be put again, which brings the size back to four.
    EXPECT_EQ(table.size(), 4u);
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.Find(Key(9, nullptr)), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
