#include "core/support/AddressSet.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace QEL;

// Erasing shifts the entries of a run back into the hole: every address that stays must still
// be found, whatever order they were erased in and however their runs wrap round the slots.
TEST(AddressSet, AgreesWithAnOrderedSetThroughInsertsAndErasesInAnyOrder)
{
    std::vector<long> objects(3000);
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        AddressSet addresses;
        std::set<const void*> expected;
        for (int step = 0; step < 20000; ++step) {
            const void* address = &objects[random() % objects.size()];
            if (random() % 3 == 0) {
                EXPECT_EQ(addresses.erase(address), expected.erase(address) == 1);
            } else {
                EXPECT_EQ(addresses.insert(address), expected.insert(address).second);
            }
        }
        ASSERT_EQ(addresses.size(), expected.size());
        for (const long& object : objects)
            EXPECT_EQ(addresses.contains(&object), expected.count(&object) == 1);
    }
}

// The map moves values with their addresses when an erase shifts a run back or the array grows.
TEST(AddressMap, AgreesWithAnOrderedMapThroughInsertsAndErasesInAnyOrder)
{
    std::vector<long> objects(3000);
    std::mt19937 random(11);
    AddressMap<int> values;
    std::map<const void*, int> expected;
    for (int step = 0; step < 30000; ++step) {
        const void* address = &objects[random() % objects.size()];
        if (random() % 3 == 0) {
            EXPECT_EQ(values.erase(address), expected.erase(address) == 1);
        } else {
            values[address] += step;
            expected[address] += step;
        }
    }
    ASSERT_EQ(values.size(), expected.size());
    for (const long& object : objects) {
        const auto held = expected.find(&object);
        const int* value = values.find(&object);
        ASSERT_EQ(value != nullptr, held != expected.end());
        if (value) {
            EXPECT_EQ(*value, held->second);
        }
    }
    size_t visited = 0;
    values.ForEach([&](const AddressMap<int>::Slot& slot) {
        ++visited;
        EXPECT_EQ(slot.value, expected.at(slot.key));
    });
    EXPECT_EQ(visited, expected.size());
}

TEST(AddressSet, HoldsNoNullAndAnswersWhenEmpty)
{
    AddressSet addresses;
    long object = 0;
    EXPECT_FALSE(addresses.contains(&object));
    EXPECT_FALSE(addresses.erase(&object));
    EXPECT_FALSE(addresses.insert(nullptr));
    EXPECT_FALSE(addresses.contains(nullptr));
    EXPECT_TRUE(addresses.insert(&object));
    addresses.clear();
    EXPECT_TRUE(addresses.empty());
    EXPECT_FALSE(addresses.contains(&object));
}

}  // namespace
