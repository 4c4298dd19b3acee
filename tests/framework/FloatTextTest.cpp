// Numbers in descriptions read as a C++ stream reads a float, edge cases included.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/loader/ValueText.h"

using namespace cocos2d;

namespace {

TEST(FloatTextTest, ReadsAsAStreamWould) {
    struct Row {
        const char* text;
        float expected;
    };
    const Row rows[] = {
        {"\t 7", 7},      {"+3", 3},         {"-.5", -0.5f},   {".25", 0.25f},  {"1.", 1},
        {"1e3x", 1000},   {"7E4E45", 70000}, {"5abc", 5},      {"3x4", 3},      {"00012", 12},
        // What a stream refuses reads 0.
        {"1e", 0},        {"2E+", 0},        {"5ex", 0},       {"+-1", 0},      {"-", 0},
        {"0x1A", 0},      {"inf", 0},        {"nan", 0},       {"1e40", 0},     {"x", 0},
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(row.expected, strTo<float>(row.text)) << row.text;
}

TEST(FloatTextTest, ShortDecimalsRoundAsTheGeneralParserDoes) {
    // Every digit count and point position up to eight digits, signs included: bit for bit.
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int digits = 1 + static_cast<int>((seed >> 8) % 8);
        std::string text = (seed >> 20) % 2 ? "-" : "";
        unsigned mantissa = seed;
        std::string number;
        for (int d = 0; d < digits; ++d, mantissa /= 10) number += static_cast<char>('0' + mantissa % 10);
        const size_t point = (seed >> 12) % (number.size() + 1);
        if ((seed >> 24) % 4 != 0) number.insert(point, ".");
        text += number;
        float expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const float read = strTo<float>(text);
        ASSERT_EQ(0, std::memcmp(&expected, &read, sizeof(float))) << text << " read " << read << " not " << expected;
    }
}

TEST(FloatTextTest, ReadsOnlyTheTextItIsGiven) {
    // A view that ends before the digits do, as the loader passes attribute text.
    const std::string_view whole = "12.75e3";
    EXPECT_FLOAT_EQ(12.7f, strTo<float>(whole.substr(0, 4)));
    EXPECT_FLOAT_EQ(12.75f, strTo<float>(whole.substr(0, 5)));
    EXPECT_EQ(127, strTo<int>(std::string_view("1275", 3)));
    EXPECT_EQ(-4, strTo<int>(std::string_view("-45", 2)));
    const Point point = strTo<Point>(std::string_view("3x45", 3));
    EXPECT_FLOAT_EQ(3, point.x);
    EXPECT_FLOAT_EQ(4, point.y);
}

} // namespace
