// The framework label: language lookup, refitting after text changes, wrapping with the x scale,
// fonts by kind, and system fonts where the language asks for them.
#include "framework/nodes/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "framework/factory/Factory.h"
#include "framework/services/Language.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Drives the label through a headless harness and compares its text, scale, wrapping width and
// font kind with values worked out by hand. SetUp starts an English harness, and one test tears it
// down and starts again in Russian. The process-wide language object is rebuilt on each start,
// after the harness has put the language fixtures on the resource roots. Sizes can be exact
// because the fonts here have fixed metrics.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextTest : public ::testing::Test {
protected:
    void start(const char* systemLanguage) {
        // Set before the harness and the language are built, so that both come up with this system
        // language in place.
        setenv("PLATFORM_LANGUAGE", systemLanguage, 1);
        platform::test::HarnessOptions options;
        options.resourceRoots = {"tests/fixtures/framework/lang_default", "tests/fixtures/framework/lang_packs",
                                 "tests/fixtures/engine/graphics"};
        // A harness still held here would be destroyed before the new one is built, because
        // emplace replaces the value.
        harness.emplace(options);
        // The shared language is made once per process; these tests need it from their files.
        Language& language = Language::shared();
        // Destroying and rebuilding in the same storage keeps the address, so references to the
        // shared object stay usable. It has to follow the harness, whose roots hold the files.
        language.~Language();
        new (&language) Language();
    }
    void SetUp() override { start("en"); }
    void TearDown() override {
        // Resetting an empty optional does nothing, so the second TearDown that GoogleTest runs
        // after a manual one has no effect.
        harness.reset();
        unsetenv("PLATFORM_LANGUAGE");
    }

    std::optional<platform::test::Harness> harness;
};

TEST_F(TextTest, ShowsTheLanguageTextOfAnIdOrTheTextItself) {
    IntrusivePtr<Text> text = Text::create();
    text->setString("greeting");
    EXPECT_EQ("Hello", text->getString());
    text->setString("no such id");
    EXPECT_EQ("no such id", text->getString());
}

TEST_F(TextTest, RefitsToItsStretchBoxAfterEveryTextChange) {
    IntrusivePtr<Text> text = Text::create();
    text->setFontSize(20);   // fixed metrics: 10 points a character, 20 a line
    text->setString("abcdefghij");
    EXPECT_FLOAT_EQ(1, text->getScaleX());   // default settings never scale

    StretchParams stretch;
    stretch.mode = StretchParams::Min;
    stretch.size = Size(25, 100);
    text->setStretch(stretch);
    text->setString("abcdefghij");
    // Ten characters measure 100 by 20. The box allows 25/100 = 0.25 across and 100/20 = 5 down,
    // and Min takes the smaller for both axes. Five characters are 50 wide, hence 0.5 below.
    EXPECT_FLOAT_EQ(0.25f, text->getScaleX());
    EXPECT_FLOAT_EQ(0.25f, text->getScaleY());
    text->setString("abcde");
    EXPECT_FLOAT_EQ(0.5f, text->getScaleX());
}

TEST_F(TextTest, WrapsAtItsTextWidthWhateverItsScale) {
    IntrusivePtr<Text> text = Text::create();
    text->setTextWidth(300);
    EXPECT_FLOAT_EQ(300, text->getWidth());
    text->setScale(2, 2);
    // The text width is given in scaled units, so the label wraps at 300 / 2 = 150.
    EXPECT_FLOAT_EQ(150, text->getWidth());
    text->setTextWidth(100);
    EXPECT_FLOAT_EQ(50, text->getWidth());
    // A refit scales through the same path: the label is 50 wide (its wrapping width).
    StretchParams stretch;
    stretch.mode = StretchParams::X;
    stretch.size = Size(40, 40);
    text->setStretch(stretch);
    text->setString("abcd");
    // 40 / 50 = 0.8, and the wrapping width then follows the new scale: 100 / 0.8 = 125.
    EXPECT_FLOAT_EQ(0.8f, text->getScaleX());
    EXPECT_FLOAT_EQ(125, text->getWidth());
}

TEST_F(TextTest, AFontSizeGoesToTheFontInUse) {
    IntrusivePtr<Text> plain = Text::create();
    plain->setFontSize(24);
    EXPECT_EQ(Label::LabelType::STRING_TEXTURE, plain->getLabelType());
    // The qualified call goes to the base class directly, so this checks the name the engine label
    // holds.
    EXPECT_EQ("Tahoma", plain->Label::getSystemFontName());
    EXPECT_FLOAT_EQ(24, plain->getSystemFontSize());

    IntrusivePtr<Text> ttf = Text::create();
    ttf->setString("greeting");
    ttf->setFontTTF(kDejaVu);
    EXPECT_EQ(Label::LabelType::TTF, ttf->getLabelType());
    EXPECT_FLOAT_EQ(40, ttf->getTTFConfig().fontSize);
    ttf->setFontSize(30);
    EXPECT_FLOAT_EQ(30, ttf->getTTFConfig().fontSize);
    EXPECT_EQ(kDejaVu, ttf->getFontTTF());
    EXPECT_EQ("Hello", ttf->getString());

    IntrusivePtr<Text> bitmap = Text::create();
    ASSERT_TRUE(bitmap->setBMFontFilePath("font.fnt"));
    bitmap->setFontSize(30);
    EXPECT_EQ(Label::LabelType::BMFONT, bitmap->getLabelType());
    EXPECT_EQ(30, bitmap->getFontSize());
}

TEST_F(TextTest, ALanguageOfSystemFontsReplacesBitmapFonts) {
    // The fixture has already started in English, so it is closed by hand before the Russian
    // start.
    TearDown();
    start("ru");
    IntrusivePtr<Text> text = Text::create();
    // False means that the bitmap font was not taken, yet the label is left with a system font and
    // not without one.
    EXPECT_FALSE(text->setBMFontFilePath("font.fnt"));
    EXPECT_EQ(Label::LabelType::STRING_TEXTURE, text->getLabelType());
    EXPECT_EQ("DejaVu Serif", text->getSystemFontName());
    EXPECT_EQ("DejaVu Serif", text->Label::getSystemFontName());
}

TEST_F(TextTest, BothLabelNamesBuildAText) {
    for (const char* name : {"label", "bmlabel"}) {
        IntrusivePtr<Node> node = Factory::shared().build<Node>(name);
        EXPECT_NE(nullptr, dynamic_cast<Text*>(node.get())) << name;
    }
}

} // namespace
