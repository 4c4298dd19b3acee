// Label metrics, wrapping, alignment, modes and effects; LabelTTF's choice of mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "2d/FontMetrics.h"
#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "renderer/Renderer.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// An absolute system path: the tests that use it need this font installed on the machine.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// With fixed set, a character is half the font size wide and a line is as tall as the font size,
// so expected sizes can be worked out by hand. Without it, the real glyph metrics count. The
// resource root is where font.fnt and opaque.png are found.
platform::test::HarnessOptions options(bool fixed) {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    o.fixedMetrics = fixed;
    return o;
}

std::vector<std::string> lineTexts(Label* label) {
    std::vector<std::string> out;
    for (const auto& l : label->getLines()) out.push_back(l.text);
    return out;
}

// Fixed metrics at size 20: every character 10 wide, lines 20 tall.
struct WrapRow {
    // One text with its limits and the layout it must produce. Under setWidth the content is as
    // wide as the limit; under setMaxLineWidth it is as wide as the longest line, so "Hello World"
    // at 60 gives 60 in one case and 50 in the other.
    const char* text;
    float width;         // setWidth; 0 = none
    float maxLineWidth;  // setMaxLineWidth; 0 = none
    std::vector<std::string> lines;
    Size content;
    // Defaults to false so that just the row testing it has to name it. With it on, "abc defgh" at
    // 60 fills the line with six characters, "abc de", instead of going back to the space.
    bool breakWithoutSpace = false;
};

TEST(LabelTest, FixedMetricsWrapAtTheLastSpaceAndBreakLongWords) {
    platform::test::Harness h(options(true));
    // A line may fill its limit exactly: 11 characters at 110 stay together. The space at a break
    // belongs to neither line. A word too long for the limit is cut where it stops fitting: at 45,
    // four characters take 40 and a fifth would need 50. The accented row is 3 characters wide,
    // not 5 bytes, so it fits in 30. An empty text has no lines and no size.
    const WrapRow rows[] = {
        {"Hello World", 0, 0, {"Hello World"}, Size(110, 20)},
        {"Hello World", 60, 0, {"Hello", "World"}, Size(60, 40)},
        {"Hello World", 0, 60, {"Hello", "World"}, Size(50, 40)},
        {"Hello World", 110, 0, {"Hello World"}, Size(110, 20)},
        {"abcdefghij", 45, 0, {"abcd", "efgh", "ij"}, Size(45, 60)},
        {"one\ntwo three", 0, 0, {"one", "two three"}, Size(90, 40)},
        {"a bb ccc dddd", 50, 0, {"a bb", "ccc", "dddd"}, Size(50, 60)},
        {"\u00e9t\u00e9 ok", 30, 0, {"\u00e9t\u00e9", "ok"}, Size(30, 40)},
        {"abc defgh", 60, 0, {"abc", "defgh"}, Size(60, 40)},
        {"abc defgh", 60, 0, {"abc de", "fgh"}, Size(60, 40), true},
        {"", 0, 0, {}, Size(0, 0)},
    };
    for (const WrapRow& row : rows) {
        Label* label = Label::createWithSystemFont(row.text, "Arial", 20);
        ASSERT_NE(nullptr, label);
        // Zero means the row has no such limit, so the setter is left uncalled and the label keeps
        // its default.
        if (row.width > 0) label->setWidth(row.width);
        if (row.maxLineWidth > 0) label->setMaxLineWidth(row.maxLineWidth);
        label->setLineBreakWithoutSpace(row.breakWithoutSpace);
        EXPECT_EQ(row.lines, lineTexts(label)) << row.text;
        EXPECT_EQ(row.content, label->getContentSize()) << row.text;
    }
}

TEST(LabelTest, AlignmentMovesLinesOnly) {
    platform::test::Harness h(options(true));
    // The text is 110 wide and the box 80, so it wraps into two lines of 50 by 20, a block 40 tall
    // inside a height of 100.
    Label* label = Label::createWithSystemFont("Hello World", "Arial", 20, Size(80, 100), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(Size(80, 100), label->getContentSize());
    const auto& lines = label->getLines();
    ASSERT_EQ(2u, lines.size());
    // Line positions are measured from the left and the bottom of the box, so the first line has
    // the larger top value.
    EXPECT_FLOAT_EQ(15, lines[0].x);    // (80 - 50) / 2
    EXPECT_FLOAT_EQ(70, lines[0].top);  // 100 - (100 - 40) / 2
    EXPECT_FLOAT_EQ(50, lines[1].top);
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    // Right alignment gives 80 - 50 = 30. At the bottom, the block of two lines rests on 0 and its
    // first line tops out at 40.
    EXPECT_FLOAT_EQ(30, label->getLines()[0].x);
    EXPECT_FLOAT_EQ(40, label->getLines()[0].top);
    EXPECT_EQ(Size(80, 100), label->getContentSize());
}

TEST(LabelTest, TrueTypeMetricsAreStableAndWrapAtTheLimit) {
    platform::test::Harness h(options(false));
    Label* label = Label::createWithTTF("Hello World", kDejaVu, 20);
    ASSERT_NE(nullptr, label);
    // Kept before the wrapping below changes the label, as both the system font and the limit are
    // compared with the unwrapped width.
    float width = label->getContentSize().width;
    // DejaVu Sans at 20: measured once with stb_truetype; a change means the measuring changed.
    EXPECT_NEAR(114.37f, width, 0.05f);
    EXPECT_NEAR(23.28f, label->getContentSize().height, 0.05f);

    // The system font measures with the same face.
    Label* system = Label::createWithSystemFont("Hello World", "Arial", 20);
    EXPECT_FLOAT_EQ(width, system->getContentSize().width);

    float hello = Label::createWithTTF("Hello", kDejaVu, 20)->getContentSize().width;
    float world = Label::createWithTTF("World", kDejaVu, 20)->getContentSize().width;
    // Two units more than the wider word lets each word fit whole. The assertion then makes sure
    // the full text does not fit, or there would be no wrap to test.
    float limit = std::max(hello, world) + 2;
    ASSERT_LT(limit, width);
    label->setWidth(limit);
    EXPECT_EQ((std::vector<std::string>{"Hello", "World"}), lineTexts(label));
    EXPECT_FLOAT_EQ(limit, label->getContentSize().width);
    // Two lines double the rounding in the measured height, hence the wider tolerance.
    EXPECT_NEAR(2 * 23.28f, label->getContentSize().height, 0.1f);
}

TEST(LabelTest, BitmapFontsMeasureFromTheFntText) {
    // Fixed metrics are on, yet the widths come from the font's own text: A is 10, B is 12 and the
    // space is 5.
    platform::test::Harness h(options(true));
    Label* label = Label::createWithBMFont("font.fnt", "AB A");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(Label::LabelType::BMFONT, label->getLabelType());
    EXPECT_EQ(Size(37, 20), label->getContentSize());   // 10 + 12 + 5 + 10
    // "AB A" needs 37, over the limit of 30, so it breaks at the space. The wider line, "AB", is
    // 10 + 12 = 22, and two lines of 20 make 40.
    label->setMaxLineWidth(30);
    EXPECT_EQ((std::vector<std::string>{"AB", "A"}), lineTexts(label));
    EXPECT_EQ(Size(22, 40), label->getContentSize());
}

TEST(LabelTest, UnusableFontsFailAndKeepTheOldMode) {
    platform::test::Harness h(options(true));
    // The log is emptied first so that the name found below must come from these failures.
    platform::Log::clear();
    EXPECT_EQ(nullptr, Label::createWithTTF("x", "nofont.ttf", 12));
    // This file exists but holds a picture, so the failure comes from its contents, not from a
    // missing name.
    EXPECT_EQ(nullptr, Label::createWithTTF("x", "opaque.png", 12));
    EXPECT_EQ(nullptr, Label::createWithBMFont("nofont.fnt", "x"));
    EXPECT_TRUE(platform::Log::contains("nofont.ttf"));

    Label* label = Label::createWithTTF("x", kDejaVu, 12);
    ASSERT_NE(nullptr, label);
    // A setter that fails returns false and leaves both the mode and the font configuration as
    // they were, so the label can still be laid out.
    EXPECT_FALSE(label->setBMFontFilePath("nofont.fnt"));
    EXPECT_EQ(Label::LabelType::TTF, label->getLabelType());
    EXPECT_FALSE(label->setTTFConfig(TTFConfig("nofont.ttf", 12)));
    EXPECT_EQ(Label::LabelType::TTF, label->getLabelType());
    EXPECT_EQ(kDejaVu, label->getTTFConfig().fontFilePath);

    label->setSystemFontSize(label->getSystemFontSize());   // same value: no switch
    EXPECT_EQ(Label::LabelType::TTF, label->getLabelType());
    // A changed system font name moves the label out of TrueType mode, unlike the unchanged size
    // before it.
    label->setSystemFontName("Verdana");
    EXPECT_EQ(Label::LabelType::STRING_TEXTURE, label->getLabelType());
}

// A font file cut short keeps its table directory, whose tables then lie past the end: the
// loader refuses it rather than read beyond the bytes.
TEST(LabelTest, ATruncatedFontFileIsRefused) {
    platform::test::Harness h(options(false));
    std::ifstream whole(kDejaVu, std::ios::binary);
    std::string head(1024, '\0');
    whole.read(&head[0], static_cast<std::streamsize>(head.size()));
    const std::string path = (std::filesystem::temp_directory_path() / "label-test-truncated.ttf").string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the label opens it. The string knows its length, so zero bytes are written too.
    std::ofstream(path, std::ios::binary) << head;
    EXPECT_EQ(nullptr, Label::createWithTTF("Wave", path, 24));
    std::filesystem::remove(path);
}

TEST(LabelTest, EffectsLeaveTheSizeAlone) {
    platform::test::Harness h(options(true));
    Label* label = Label::createWithSystemFont("abc", "Arial", 20);
    // Copied before the effects are switched on, to compare against afterwards.
    Size before = label->getContentSize();
    label->enableShadow();
    label->enableOutline(Color4B::RED, 3);
    label->enableGlow(Color4B::YELLOW);
    EXPECT_EQ(before, label->getContentSize());
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(Size(2, -2), label->getShadowOffset());
    // Naming one effect removes that one and the outline keeps its 3. The call without an argument
    // below clears them all.
    label->disableEffect(LabelEffect::SHADOW);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(3, label->getOutlineSize());
    label->disableEffect();
    EXPECT_EQ(0, label->getOutlineSize());
    EXPECT_EQ(LabelEffect::NORMAL, label->getLabelEffectType());
}

TEST(LabelTest, OneDrawRecordCarriesTheText) {
    platform::test::Harness h(options(true));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Label* label = Label::createWithSystemFont("two\nlines", "Arial", 20);
    label->setPosition(100, 100);   // anchor (0.5, 0.5), size (50, 40)
    label->setTextColor(Color4B(255, 0, 0, 255));
    // The scene holds the label from here on, so it lives through the step that draws it.
    scene->addChild(label);
    h.step();
    const auto& frame = platform::render::lastFrame();
    // The two lines of text go out as a single record, not one per line.
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(platform::render::DrawRecord::Kind::Label, frame[0].kind);
    // A new text lays out before anyone converts points through the label.
    label->setString("four");
    // No frame runs between the new text and this call, so the conversion itself must use the new
    // size. "four" is 40x20, which puts the lower left corner at (80, 90). The old 50x40 would put
    // it at (75, 80) and give (5, 10).
    EXPECT_EQ(Vec2(0, 0), label->convertToNodeSpace(Vec2(80, 90)));
    label->setString("two\nlines");
    EXPECT_EQ("two\nlines", frame[0].text);
    // The label is 50x40 around (100, 100), so corner 0 is the lower left at (75, 80) and corner
    // 2, opposite it, is (125, 120).
    EXPECT_EQ(Vec2(75, 80), frame[0].corners[0]);
    EXPECT_EQ(Vec2(125, 120), frame[0].corners[2]);
    EXPECT_EQ(Color3B(255, 0, 0), frame[0].color);
}

// One label taken through changes of text and font lays out as a label made for each state:
// what it keeps between layouts (lines, decoded text, the font's metrics) never leaks.
TEST(LabelTest, ALabelChangedAgainAndAgainLaysOutAsANewOne) {
    platform::test::Harness h(options(false));
    struct Step {
        const char* what;
        // A plain function pointer, so each step must be a lambda that captures nothing. That lets
        // the same step run on both labels.
        void (*apply)(Label*);
    };
    // The order matters because settings stay: the line limit of 60 from the fourth step still
    // applies to every later one. A new step has to be placed with that in mind.
    const Step steps[] = {
        {"system font", [](Label* l) { l->setSystemFontName("Arial"); l->setSystemFontSize(20); l->setString("Hello World"); }},
        {"three lines", [](Label* l) { l->setString("a\nbb bb\nccc"); }},
        {"one line after three", [](Label* l) { l->setString("12"); }},
        {"two wrapped lines", [](Label* l) { l->setMaxLineWidth(60); l->setString("Hello World"); }},
        {"larger system font", [](Label* l) { l->setSystemFontSize(30); }},
        {"TrueType", [](Label* l) { l->setTTFConfig(TTFConfig(kDejaVu, 14)); }},
        {"TrueType larger", [](Label* l) { l->setTTFConfig(TTFConfig(kDejaVu, 22)); }},
        {"bitmap font", [](Label* l) { l->setBMFontFilePath("font.fnt"); l->setString("AB A"); }},
        {"system font again", [](Label* l) { l->setSystemFontName("Arial"); l->setString("\u00e9t\u00e9 ok"); }},
        {"empty", [](Label* l) { l->setString(""); }},
        {"text again", [](Label* l) { l->setString("Hello World"); }},
    };
    Label* reused = Label::create();
    ASSERT_NE(nullptr, reused);
    // The reused label is measured after every step. The fresh one gets all the steps so far
    // before anything reads its layout, so a difference means the reused label kept something from
    // an earlier state.
    for (size_t done = 0; done < std::size(steps); ++done) {
        steps[done].apply(reused);
        Label* fresh = Label::create();
        for (size_t k = 0; k <= done; ++k) steps[k].apply(fresh);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the fresh
        // label's count.
        ASSERT_EQ(fresh->getLines().size(), reused->getLines().size()) << steps[done].what;
        for (size_t k = 0; k < fresh->getLines().size(); ++k) {
            const Label::Line& a = fresh->getLines()[k];
            const Label::Line& b = reused->getLines()[k];
            EXPECT_EQ(a.text, b.text) << steps[done].what;
            // Compared exactly, not within a tolerance: both labels do the same arithmetic on the
            // same font and must agree to the last bit.
            EXPECT_EQ(a.width, b.width) << steps[done].what;
            EXPECT_EQ(a.x, b.x) << steps[done].what;
            EXPECT_EQ(a.top, b.top) << steps[done].what;
        }
        EXPECT_EQ(fresh->getContentSize(), reused->getContentSize()) << steps[done].what;
        EXPECT_EQ(fresh->getLineHeight(), reused->getLineHeight()) << steps[done].what;
    }
}

TEST(LabelTTFTest, FileNamesSelectTrueTypeOtherNamesTheSystemFont) {
    platform::test::Harness h(options(true));
    // The same create call takes a font file or a font name. The path gives a TrueType label,
    // while "Arial" stays a system font under that name.
    LabelTTF* ttf = LabelTTF::create("a", kDejaVu, 16);
    ASSERT_NE(nullptr, ttf);
    EXPECT_EQ(Label::LabelType::TTF, ttf->getLabelType());
    LabelTTF* system = LabelTTF::create("a", "Arial", 16);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(Label::LabelType::STRING_TEXTURE, system->getLabelType());
    EXPECT_EQ("Arial", system->getSystemFontName());
    // One character at size 16 under fixed metrics: 16 / 2 = 8 wide and 16 tall.
    EXPECT_EQ(Size(8, 16), system->getContentSize());
}

} // namespace

// Labels count code points with the strict decoder: overlong forms and surrogates are not
// characters, each bad byte shows as one replacement character.
TEST(LabelTest, MalformedUtf8CountsOneReplacementPerBadByte) {
    platform::test::Harness h;
    struct Row {
        const char* text;
        int length;
    };
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape. A sequence cut short counts each byte it has, so two bytes of a
    // three-byte form give 2, not 1.
    const Row rows[] = {
        {"a\xC3\xA9" "b", 3},          // a, e acute, b
        {"a\xC0\xAF" "b", 4},          // overlong slash
        {"\xED\xA0\x80", 3},           // a lone surrogate
        {"\xF4\x90\x80\x80", 4},       // past U+10FFFF
        {"\xE2\x82", 2},               // cut short
    };
    for (const Row& row : rows) {
        Label* label = Label::createWithSystemFont(row.text, "Arial", 10);
        ASSERT_NE(nullptr, label);
        // The length is in characters, not bytes: the first row has 4 bytes and counts 3.
        EXPECT_EQ(row.length, label->getStringLength()) << row.text;
    }
}
