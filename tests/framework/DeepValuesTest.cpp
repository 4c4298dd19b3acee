// Value texts and JSON documents built to recurse without end: chains of "add:" and "..",
// stacks of screen prefixes, arrays nested far deeper than anything we write.
#include <gtest/gtest.h>

#include <string>

#include "base/PlatformLog.h"
#include "compat_crt.h"
#include "framework/loader/ValueText.h"
#include "framework/services/RapidJsonNode.h"
#include "testing/Harness.h"
#include "tests/platform/TestUtil.h"

using namespace cocos2d;
using testutil::repeat;

namespace {

const int kLong = 50000;

TEST(DeepValuesTest, LongChainsReadLikeShortOnes) {
    platform::test::Harness h;   // design size 1366x768
    EXPECT_EQ(Point(kLong + 1, 2 * kLong + 2), strTo<Point>(repeat("1x2add:", kLong) + "1x2"));
    EXPECT_EQ(Point(1366 * 3 + 1, 768 * 3 + 1), strTo<Point>(repeat("righttop:", 3) + "1x1"));
    EXPECT_EQ(Point(1366 * 1000 + 1, 1), strTo<Point>(repeat("right:", 1000) + "1x1"));
    EXPECT_EQ(1, strTo<Point>(repeat("right:", kLong) + "1x1").y);
    // Every pick of a chained range stays between its ends.
    float value = strTo<float>(repeat("1..", kLong) + "2");
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 2);
}

TEST(DeepValuesTest, ChainedRangesDrawFromTheRightAsBefore) {
    platform::test::Harness h;
    compat::srand(7);
    const float first = static_cast<float>(compat::rand()) / compat::kRandMax;
    const float second = static_cast<float>(compat::rand()) / compat::kRandMax;
    // "0..10..20": the pick of 10..20 first, then 0..that.
    const float inner = 10 + first * 10;
    compat::srand(7);
    EXPECT_FLOAT_EQ(second * inner, strTo<float>("0..10..20"));
}

TEST(DeepValuesTest, JsonNestedBeyondItsBoundIsRefusedWithALogLine) {
    platform::test::Harness h;
    RapidJsonNode within;
    EXPECT_TRUE(within.parse(repeat("[", 256) + repeat("]", 256)));
    EXPECT_TRUE(within.isArray());
    EXPECT_FALSE(platform::Log::contains("nested deeper"));

    RapidJsonNode deep;
    EXPECT_FALSE(deep.parse(repeat("[", kLong) + repeat("]", kLong)));
    EXPECT_TRUE(deep.isObject());   // unchanged
    EXPECT_TRUE(platform::Log::contains("RapidJsonNode: text nested deeper than 256, not read"));
    // Brackets inside strings are text.
    EXPECT_TRUE(deep.parse("{\"a\": \"" + repeat("[", kLong) + "\\\"\"}"));
    EXPECT_EQ(repeat("[", kLong) + "\"", deep.getString("a"));
}

} // namespace
