// Numbers in descriptions read as a C++ stream reads a float, edge cases included.
#include <gtest/gtest.h>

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

} // namespace
