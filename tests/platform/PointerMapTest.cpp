// The scheduler's flat pointer map against a plain map, through growth and erasures that shift
// runs of colliding keys back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/PointerMap.h"

namespace {

TEST(PointerMap, AgreesWithAPlainMapThroughGrowthAndErasure) {
    // Keys 16 bytes apart, as pool blocks are: neighbours, and many share a home slot once the
    // table is small relative to their spread.
    std::vector<char> arena(16 * 4096);
    std::vector<int> values(4096);
    std::mt19937 rng(7);
    platform::PointerMap<int> map;
    std::unordered_map<const void*, int*> expected;
    for (int round = 0; round < 6; ++round) {
        for (int n = 0; n < 1500; ++n) {
            size_t k = rng() % values.size();
            const void* key = arena.data() + 16 * k;
            if (expected.count(key)) {
                map.erase(key);
                expected.erase(key);
            } else {
                map.insert(key, &values[k]);
                expected[key] = &values[k];
            }
        }
        ASSERT_EQ(map.size(), expected.size()) << round;
        for (size_t k = 0; k < values.size(); ++k) {
            const void* key = arena.data() + 16 * k;
            auto it = expected.find(key);
            ASSERT_EQ(map.find(key), it == expected.end() ? nullptr : it->second) << round << " key " << k;
        }
        size_t seen = 0;
        map.forEach([&](const void* key, int* value) {
            ++seen;
            EXPECT_EQ(expected.at(key), value);
        });
        EXPECT_EQ(seen, expected.size());
    }
    for (auto& [key, value] : std::unordered_map<const void*, int*>(expected)) map.erase(key);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(arena.data()), nullptr);
    map.erase(arena.data());   // absent: nothing happens
}

} // namespace
