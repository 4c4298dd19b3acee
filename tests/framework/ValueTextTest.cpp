// Text forms of values: numbers, random ranges, points against a 1024x768 design, colours,
// rectangles, splitting and stretching.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "compat_crt.h"
#include "framework/loader/ValueText.h"
#include "framework/services/IntrusivePtr.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Checks each text form against tables of input and expected value, going from writing through
// numbers, ranges, points, colours and splitting to stretching. Tests whose results depend on the
// screen start a harness with these options, so that words such as "right" and "frame" resolve
// against 1024x768. The random tests start a default harness for its fixed seed. Malformed and
// empty inputs stand in the same tables as good ones, because descriptions rely on their fallback
// values.
platform::test::HarnessOptions designOptions() {
    platform::test::HarnessOptions options;
    options.frameSize = Size(1024, 768);
    options.designSize = Size(1024, 768);
    return options;
}

TEST(ValueText, WritesValues) {
    EXPECT_EQ(toStr(true), "yes");
    EXPECT_EQ(toStr(false), "no");
    EXPECT_EQ(toStr(-17), "-17");
    EXPECT_EQ(toStr(1.0f), "1.00");
    // Two decimals are written. The float nearest 2.345 lies slightly above it, so it rounds up to
    // 2.35.
    EXPECT_EQ(toStr(2.345f), "2.35");
    EXPECT_EQ(toStr(Point(1, 2.5f)), "1.00x2.50");
    // This is 2 to the 32nd, which a 32-bit conversion would cut to 0.
    EXPECT_EQ(toStr(4294967296LL), "4294967296");
    EXPECT_EQ(toStr(std::string("as is")), "as is");
}

TEST(ValueText, ReadsBooleans) {
    struct Row {
        const char* text;
        bool expected;
    };
    // Four exact spellings are true. Case and a trailing blank both matter, and "1" is not a yes.
    const Row rows[] = {{"yes", true}, {"Yes", true}, {"true", true}, {"True", true}, {"YES", false},
                        {"1", false},  {"", false},   {"no", false},  {"TRUE", false}, {"yes ", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(strTo<bool>(row.text), row.expected);
    }
}

TEST(ValueText, ReadsNumbers) {
    struct IntRow {
        const char* text;
        int expected;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "+3.9" is 3. A sign must touch its digits, which makes "- 1" zero. Values out of range stop
    // at the nearest int limit and do not wrap. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    for (const IntRow& row : {IntRow{"42", 42}, IntRow{"  -7x", -7}, IntRow{"", 0}, IntRow{"abc", 0},
                              IntRow{"+3.9", 3}, IntRow{"99999999999", 2147483647},
                              IntRow{"2147483647", 2147483647}, IntRow{"2147483648", 2147483647},
                              IntRow{"-2147483648", -2147483647 - 1}, IntRow{"-99999999999999999999999", -2147483647 - 1},
                              IntRow{"\n\t-5", -5}, IntRow{"- 1", 0}, IntRow{"+-1", 0}, IntRow{"007", 7}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(strTo<int>(row.text), row.expected);
    }
    struct FloatRow {
        const char* text;
        float expected;
    };
    // A range with equal ends has one possible value, so "2..2" can stand among the plain numbers
    // and must give 2.
    for (const FloatRow& row : {FloatRow{"1.5", 1.5f}, FloatRow{" 2.25abc", 2.25f}, FloatRow{"", 0},
                                FloatRow{"x1", 0}, FloatRow{"-0.5", -0.5f}, FloatRow{"2..2", 2},
                                FloatRow{"-3..-3", -3}}) {
        SCOPED_TRACE(row.text);
        EXPECT_FLOAT_EQ(strTo<float>(row.text), row.expected);
    }
}

TEST(ValueText, RandomRangesStayInsideTheirBounds) {
    platform::test::Harness harness;   // fixed seed
    struct Row {
        const char* text;
        float lo, hi;
    };
    // The ends may come in either order: "10..0" still yields values from 0 to 10. For the text
    // with two separators only the outer limits are checked.
    const Row rows[] = {{"1..3", 1, 3}, {"-5..5", -5, 5}, {"10..0", 0, 10}, {"0..1..2", 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Collecting the distinct values shows that each read draws again. A parser that kept its
        // first result would leave one entry.
        std::set<float> seen;
        for (int i = 0; i < 200; ++i) {
            float v = strTo<float>(row.text);
            EXPECT_GE(v, row.lo);
            EXPECT_LE(v, row.hi);
            seen.insert(v);
        }
        EXPECT_GT(seen.size(), 1u) << "the value changes between reads";
    }
    for (int i = 0; i < 200; ++i) {
        // The "x" parts the two coordinates first, then each half is read as a range of its own.
        Point p = strTo<Point>("0..10x100..110");
        EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 100 && p.y <= 110) << p.x << "," << p.y;
    }
}

TEST(ValueText, RandomRangeReachesBothEnds) {
    // The generator's extremes map onto the range's ends.
    platform::test::Harness harness;
    bool low = false, high = false;
    // The loop stops once both ends have been seen. The limit turns an end that cannot be reached
    // into a failure, not an endless run.
    for (int i = 0; i < 200000 && !(low && high); ++i) {
        float v = strTo<float>("1..3");
        // Exact comparison is meant here: a value merely close to the end would not prove that the
        // end is included.
        low = low || v == 1.0f;
        high = high || v == 3.0f;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}

TEST(ValueText, ReadsPointsAgainstTheDesignSize) {
    platform::test::Harness harness(designOptions());
    struct Row {
        const char* text;
        Point expected;
    };
    // Anchor words add an offset to the written numbers: "right:-10x20" is 1024 - 10 = 1014, and
    // "halftop:0x-50" is 512 and 768 - 50 = 718. The place of "half" matters: in "halftop" it
    // halves the width, in "righthalf" the height. "frame:" multiplies by the design size. "add:"
    // sums complete points, so "frame:1x1add:right:-1x0" is 1024 + 1023 = 2047 across and 768 + 0
    // down.
    const Row rows[] = {
        {"right:-10x20", {1014, 20}},
        {"frame:0.5x0.5", {512, 384}},
        {"halftop:0x-50", {512, 718}},
        {"10x10add:5x5", {15, 15}},
        {"right:top:0x0", {1024, 768}},
        {"no letter", {0, 0}},
        {"", {0, 0}},
        {"top:1x2", {1, 770}},
        {"righttop:-1x-1", {1023, 767}},
        {"halfbottom:0x5", {512, 5}},
        {"lefthalf:3x0", {3, 384}},
        {"righthalf:0x0", {1024, 384}},
        {"frame:1x1add:right:-1x0", {2047, 768}},
        {"3.5x-2", {3.5f, -2}},
        {"add:1x1", {1, 1}},
        // Plain numbers are read straight into the point; anything else as before.
        {"12x34", {12, 34}},
        {"-0.25x100.5", {-0.25f, 100.5f}},
        {"5x", {5, 0}},
        {"1x2x3", {1, 2}},
        {"12345678x1", {12345678, 1}},
        {"1e2x3", {100, 3}},
        {"7x 1", {7, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Point p = strTo<Point>(row.text);
        EXPECT_FLOAT_EQ(p.x, row.expected.x);
        EXPECT_FLOAT_EQ(p.y, row.expected.y);
    }
    // A size takes the same prefixes as a point: 1024 * 1 and 768 * 0.5.
    Size size = strTo<Size>("frame:1x0.5");
    EXPECT_FLOAT_EQ(size.width, 1024);
    EXPECT_FLOAT_EQ(size.height, 384);
}

TEST(ValueText, ReadsRectangles) {
    platform::test::Harness harness(designOptions());
    struct Row {
        const char* text;
        Rect expected;
    };
    // The comma parts origin from size, and a half that is absent counts as zero. An anchor
    // belongs to its own half: "right:-100x0" moves the origin to 1024 - 100 = 924 and leaves the
    // size at 100x768.
    const Row rows[] = {
        {"1x2,30x40", Rect(1, 2, 30, 40)},
        {"1x2", Rect(1, 2, 0, 0)},
        {"", Rect()},
        {",5x5", Rect(0, 0, 5, 5)},
        {"right:-100x0,100x768", Rect(924, 0, 100, 768)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(strTo<Rect>(row.text), row.expected);
    }
}

TEST(ValueText, ReadsColours) {
    struct Row3 {
        const char* text;
        Color3B expected;
    };
    // Each channel takes two characters. An empty text is white, but a text that ends early leaves
    // the remaining channels at 0. A lone "F" is 15, since the digit is not doubled as in web
    // shorthand. Digits past the sixth are ignored for a colour without alpha, and letters that
    // are not hexadecimal give 0.
    const Row3 rows3[] = {
        {"FF8000", Color3B(255, 128, 0)}, {"", Color3B::WHITE},         {"ff8000aa", Color3B(255, 128, 0)},
        {"0a0B0c", Color3B(10, 11, 12)},  {"FF", Color3B(255, 0, 0)},   {"F", Color3B(15, 0, 0)},
        {"zz00zz", Color3B(0, 0, 0)},
    };
    for (const Row3& row : rows3) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(strTo<Color3B>(row.text), row.expected);
    }
    struct Row4 {
        const char* text;
        Color4B expected;
    };
    // Alpha is the fourth pair: hexadecimal 40 is 64.
    const Row4 rows4[] = {
        {"FF800040", Color4B(255, 128, 0, 64)},
        {"", Color4B::WHITE},
        {"102030", Color4B(16, 32, 48, 255)},   // no alpha written: opaque
    };
    for (const Row4& row : rows4) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(strTo<Color4B>(row.text), row.expected);
    }
}

// Every two characters a channel may hold read as scanf's "%x" reads them, blanks, signs and
// stray letters included: hand-written colours keep the values they always had.
TEST(ValueText, ColourChannelsReadAsScanfReadsThem) {
    // Both loops start at 1 because a zero character would end the string early. That leaves 127 *
    // 127 = 16129 pairs.
    for (int a = 1; a < 128; ++a) {
        for (int b = 1; b < 128; ++b) {
            const char pair[3] = {static_cast<char>(a), static_cast<char>(b), 0};
            unsigned int value = 0;
            // A pair that converts nothing counts as 0. The mask keeps the low byte, which matters
            // for signs: "-1" reads as the largest unsigned value and becomes 255.
            const GLubyte expected = std::sscanf(pair, "%x", &value) == 1 ? static_cast<GLubyte>(value & 0xFF) : 0;
            // The four zeros fill green and blue, so the pair under test lands in red alone.
            const std::string text = std::string(pair) + "0000";
            // A fatal assertion stops at the first wrong pair, so one mistake does not print
            // thousands of failures.
            ASSERT_EQ(strTo<Color3B>(text).r, expected) << "\"" << pair << "\" (" << a << "," << b << ")";
        }
    }
}

TEST(ValueText, ReadsBlendFunctions) {
    EXPECT_EQ(strTo<BlendFunc>("additive"), BlendFunc::ADDITIVE);
    EXPECT_EQ(strTo<BlendFunc>("alphapremultiplied"), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(strTo<BlendFunc>("alphanonpremultiplied"), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(strTo<BlendFunc>("disable"), BlendFunc::DISABLE);
    // Names are matched with their case, and a name that does not match falls back to DISABLE.
    EXPECT_EQ(strTo<BlendFunc>("Additive"), BlendFunc::DISABLE);
}

TEST(ValueText, Splits) {
    struct Row {
        const char* text;
        std::vector<std::string> expected;
    };
    // A separator closes the piece before it. Therefore "a/b/" has no empty piece at its end,
    // while "/a" starts with one, and "/" alone gives a single empty piece.
    const Row rows[] = {
        {"", {}},
        {"/", {""}},
        {"a/b", {"a", "b"}},
        {"a/b/", {"a", "b"}},
        {"/a", {"", "a"}},
        {"a//b", {"a", "", "b"}},
        {"abc", {"abc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::list<std::string> asList = split(row.text, '/');
        EXPECT_EQ(std::vector<std::string>(asList.begin(), asList.end()), row.expected);
        // The old entry proves that the vector form replaces what the caller passes in and does
        // not append to it.
        std::vector<std::string> asVector{"stale"};
        split(asVector, row.text, '/');
        EXPECT_EQ(asVector, row.expected);
    }
}

TEST(ValueText, ParsesStretchTexts) {
    platform::test::Harness harness(designOptions());
    struct Row {
        const char* text;
        int mode;
        Size size;
        float maxX, maxY, minX, minY;
    };
    // -1 stands for a limit that was not given. A missing or unknown mode becomes Keep. "maxu"
    // limits the y scale. The general "max" and "min" win over the limits for one axis wherever
    // they are written: "max:3" beats the earlier "maxx:2", and "min:0.5" beats the later
    // "miny:0.2". The last row shows that the closing bracket may be absent.
    const Row rows[] = {
        {"100x50:min", StretchParams::Min, {100, 50}, -1, -1, -1, -1},
        {"100x50:max", StretchParams::Max, {100, 50}, -1, -1, -1, -1},
        {"100x50:x", StretchParams::X, {100, 50}, -1, -1, -1, -1},
        {"100x50:y", StretchParams::Y, {100, 50}, -1, -1, -1, -1},
        {"frame:1x1:xy", StretchParams::XY, {1024, 768}, -1, -1, -1, -1},
        {"100x50", StretchParams::Keep, {100, 50}, -1, -1, -1, -1},
        {"100x50:odd", StretchParams::Keep, {100, 50}, -1, -1, -1, -1},
        {"100x50:xy[maxu:0.8,minx:0.1]", StretchParams::XY, {100, 50}, -1, 0.8f, 0.1f, -1},
        {"100x50:xy[maxx:2,max:3,min:0.5,miny:0.2]", StretchParams::XY, {100, 50}, 3, 3, 0.5f, 0.5f},
        {"100x50:min[maxx:2", StretchParams::Min, {100, 50}, 2, -1, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        StretchParams p = parseStretch(row.text);
        EXPECT_EQ(p.mode, row.mode);
        EXPECT_EQ(p.size, row.size);
        EXPECT_FLOAT_EQ(p.maxScaleX, row.maxX);
        EXPECT_FLOAT_EQ(p.maxScaleY, row.maxY);
        EXPECT_FLOAT_EQ(p.minScaleX, row.minX);
        EXPECT_FLOAT_EQ(p.minScaleY, row.minY);
    }
}

TEST(ValueText, AppliesStretch) {
    platform::test::Harness harness(designOptions());
    struct Row {
        const char* text;
        Size content;
        float startX, startY;
        float scaleX, scaleY;
    };
    // The factors are box divided by content: 100x50 over 200x50 gives 0.5 and 1, so Min scales by
    // 0.5 and Max by 1. With "maxu:0.8" the y factor of 1 is cut to 0.8, and with "min:1" the x
    // factor of 0.5 is raised to 1. Modes X and Y leave the other axis at its starting scale, as
    // the 3 in the "x" row shows. A zero on either side of the division leaves the node unscaled.
    const Row rows[] = {
        {"100x50:min", {200, 50}, 1, 1, 0.5f, 0.5f},
        {"100x50:max", {200, 50}, 1, 1, 1, 1},
        {"100x50:xy[maxu:0.8]", {200, 50}, 1, 1, 0.5f, 0.8f},
        {"100x50:x", {200, 50}, 1, 3, 0.5f, 3},
        {"100x50:y", {200, 25}, 2, 1, 2, 2},
        {"frame:1x1:xy", {512, 384}, 1, 1, 2, 2},
        {"100x50", {200, 50}, 0.7f, 0.6f, 0.7f, 0.6f},
        {"100x50:min", {0, 50}, 1, 1, 1, 1},            // no content: nothing happens
        {"0x50:min", {200, 50}, 1, 1, 1, 1},
        {"100x50:xy[min:1]", {200, 50}, 1, 1, 1, 1},
        {"100x50:min", {200, 50}, -1, 1, -0.5f, 0.5f},  // a mirrored node stays mirrored
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Every row needs a new node, because some modes keep part of the scale that the node
        // already has.
        IntrusivePtr<Node> node = Node::create();
        node->setContentSize(row.content);
        node->setScale(row.startX, row.startY);
        applyStretch(node, parseStretch(row.text));
        EXPECT_FLOAT_EQ(node->getScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.scaleY);
    }
    // A null node must be accepted without effect. The call passes by returning.
    applyStretch(nullptr, parseStretch("100x50:min"));
}

} // namespace
