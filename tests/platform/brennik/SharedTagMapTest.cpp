// The piecewise-shared tag map answers as an ordinary map through writes, erasures (one by one
// and in sorted batches) and copies: every copy taken along the way keeps the entries it had,
// whatever the map and the other copies do afterwards, as a partition's marks keep the state they
// were made on. Both kinds of leaf are held to it: the sorted arrays of a map of integers and the
// ordered maps of any other.
#include "SharedTagMap.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Model = std::map<int, int>;

template <class Map>
void ExpectSame(const Map& map, const Model& model, int step)
{
    ASSERT_EQ(map.size(), model.size()) << "copy of step " << step;
    EXPECT_EQ(map.empty(), model.empty());
    std::vector<std::pair<int, int>> walked;
    for (const auto& entry : map)
        walked.emplace_back(entry.first, static_cast<int>(entry.second));
    const std::vector<std::pair<int, int>> modelled(model.begin(), model.end());
    EXPECT_EQ(walked, modelled) << "copy of step " << step;
    // Lookups at and around every present key, at run boundaries and past the last branch.
    std::vector<int> keys = {0, 1, 255, 256, 257, 65535, 65536, 65537, 1 << 20, 1 << 30};
    for (const auto& entry : model)
        for (int d : {-1, 0, 1})
            keys.push_back(entry.first + d);
    for (int key : keys) {
        if (key < 0)
            continue;
        auto found = model.find(key);
        EXPECT_EQ(map.count(key), found != model.end() ? 1u : 0u) << "key " << key;
        if (found != model.end()) {
            EXPECT_EQ(static_cast<int>(map.at(key)), found->second);
        }
        auto lower = model.lower_bound(key);
        auto mapLower = map.lower_bound(key);
        if (lower == model.end())
            EXPECT_TRUE(mapLower == map.end()) << "lower bound of " << key;
        else {
            ASSERT_FALSE(mapLower == map.end()) << "lower bound of " << key;
            EXPECT_EQ(mapLower->first, lower->first) << "lower bound of " << key;
        }
    }
}

template <class Map>
class SharedTagMapTest : public ::testing::Test {
};
using LeafKinds = ::testing::Types<brennik::SharedTagMap<int>, brennik::SharedTagMap<long>>;
TYPED_TEST_SUITE(SharedTagMapTest, LeafKinds);

TYPED_TEST(SharedTagMapTest, CopiesKeepTheirEntriesThroughLaterWrites)
{
    using Map = TypeParam;
    Map map;
    Model model;
    std::vector<Map> copies;
    std::vector<Model> copyModels;
    unsigned seed = 12345;
    const auto next = [&seed] {
        return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF;
    };
    for (int step = 0; step < 3000; ++step) {
        // Keys clustered in runs, as tags of one body lie together, across several branches.
        const int key = static_cast<int>(next() % 4 * 70000 + next() % 600);
        switch (next() % 4) {
            case 0:
            case 1:
                map[key] = step;
                model[key] = step;
                break;
            case 2:
                EXPECT_EQ(map.erase(key), model.erase(key));
                break;
            default:
                EXPECT_EQ(map.emplace(key, -step).second, model.emplace(key, -step).second);
        }
        // Keys erased in one go, in order: some absent, some in the key's run, some in the runs
        // beside it.
        if (step % 100 == 50) {
            std::vector<int> batch;
            for (int d : {-300, -5, -1, 0, 2, 3, 255, 256, 400})
                if (key + d >= 0)
                    batch.push_back(key + d);
            map.EraseSorted(batch);
            for (int gone : batch)
                model.erase(gone);
        }
        if (step % 250 == 0) {
            copies.push_back(map);
            copyModels.push_back(model);
        }
        // An earlier copy changed on its own: the map and the other copies keep theirs.
        if (step % 700 == 699) {
            copies[copies.size() / 2].EraseFrom(65536);
            Model& changed = copyModels[copies.size() / 2];
            changed.erase(changed.lower_bound(65536), changed.end());
        }
    }
    ExpectSame(map, model, -1);
    for (size_t i = 0; i < copies.size(); ++i)
        ExpectSame(copies[i], copyModels[i], static_cast<int>(i));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.begin() == map.end());
}

}  // namespace
