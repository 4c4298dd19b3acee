// The property rows of the text label, the menu item, the slider and the scrolling menu, and
// which kinds say "not mine" to a row that is not theirs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/Text.h"
#include "framework/services/ImageManager.h"
#include "framework/services/Language.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/znSlider.h"
#include "LoaderTestUtil.h"
#include "renderer/Texture2D.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// An absolute path outside the fixture roots: the tests that load it need this font installed on
// the machine.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// SetUp works in a fixed order: the language variable first, then the harness with its resource
// roots, then the language, and last the frames, which are loaded from those roots. TearDown
// empties the process-wide macro table, drops the harness and removes the variable, so that
// nothing carries over to the next test.
class NodePropertyWidgetRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PLATFORM_LANGUAGE", "en", 1);
        platform::test::HarnessOptions options;
        options.resourceRoots = {"tests/fixtures/framework/lang_default", "tests/fixtures/framework/lang_packs",
                                 "tests/fixtures/engine/graphics", "tests/fixtures/framework/images"};
        harness.emplace(options);
        // The shared language is made once per process; the "text" rows need it from these files.
        Language& language = Language::shared();
        // The object is destroyed and built again in place, so its address stays the same and
        // later calls to Language::shared() see the new contents. Nothing may use the language
        // between these two lines. The harness has to exist already, because the texts come from
        // its resource roots.
        language.~Language();
        new (&language) Language();
        ImageManager::shared().loadPlist("images/a.plist", "ui");
    }
    void TearDown() override {
        xmlLoader::macroses().clear();
        harness.reset();
        unsetenv("PLATFORM_LANGUAGE");
    }

    // Held as an optional so that it can be built inside SetUp, after the environment variable is
    // set, and ended at a chosen point in TearDown.
    std::optional<platform::test::Harness> harness;
};

// True means the row was handled, which includes rows that do nothing on this kind of node; false
// means the kind declined it.
bool set(Node* node, const char* name, const std::string& value) { return xmlLoader::setProperty(node, name, value); }

// Gives the slider's five pictures to the test.
class ProbeSlider : public znSlider {
public:
    // The slider starts with five empty picture names and an empty callback, so whatever the tests
    // find later was put there by a property row.
    static IntrusivePtr<ProbeSlider> create() { return make<ProbeSlider>("", "", "", "", "", Callback()); }
    // Each of these accessors gives null when its renderer is missing, so a test can check for a
    // picture before looking into it.
    Texture2D* bar() const { return _barRenderer ? _barRenderer->getTexture() : nullptr; }
    Texture2D* progress() const { return _progressBarRenderer ? _progressBarRenderer->getTexture() : nullptr; }
    Texture2D* ballNormal() const { return _slidBallNormalRenderer ? _slidBallNormalRenderer->getTexture() : nullptr; }
    Texture2D* ballPressed() const { return _slidBallPressedRenderer ? _slidBallPressedRenderer->getTexture() : nullptr; }
    Texture2D* ballDisabled() const {
        return _slidBallDisabledRenderer ? _slidBallDisabledRenderer->getTexture() : nullptr;
    }
    // Fires the percentage event without moving the slider. It calls the stored function directly,
    // so that function must be callable even when the element's callback was understood by nobody.
    void raise() { _eventCallback(this, EventType::ON_PERCENTAGE_CHANGED); }
};

// ---------------------------------------------------------------- which kind takes which row

TEST_F(NodePropertyWidgetRowsTest, RowsOfOtherKindsAreHandledExceptTheOnesThatDecline) {
    struct Kind {
        const char* name;
        // A function instead of a ready node, because every pair of row and kind needs a fresh
        // one; otherwise a value set by an earlier row could influence a later one.
        std::function<IntrusivePtr<Node>()> make;
    };
    const Kind kinds[] = {
        {"node", [] { return IntrusivePtr<Node>(Node::create()); }},
        {"sprite", [] { return IntrusivePtr<Node>(Sprite::create()); }},
        {"text", [] { return IntrusivePtr<Node>(Text::create()); }},
        {"menuitem", [] { return IntrusivePtr<Node>(znMenuItem::create()); }},
        {"slider", [] { return IntrusivePtr<Node>(ProbeSlider::create()); }},
        {"scrollmenu", [] { return Factory::shared().build<Node>("scrollmenu"); }},
        {"progresstimer", [] { return Factory::shared().build<Node>("progresstimer"); }},
    };
    struct Row {
        const char* property;
        const char* value;
        std::vector<const char*> handledBy;   // empty: every kind
    };
    // The first five rows are declined by the kinds not listed. The others are answered with true
    // everywhere, even where they mean nothing, such as "gridsize" on a sprite. Moving a row from
    // one group to the other changes what the loader reports as unknown.
    const Row rows[] = {
        {"enabled", "no", {"menuitem", "slider"}},
        {"percent", "10", {"slider", "progresstimer"}},
        {"progresstype", "radial", {"progresstimer"}},
        {"midpoint", "0x1", {"progresstimer"}},
        {"barchangerate", "0x1", {"progresstimer"}},
        {"imageN", "ui::coin", {}},
        {"capinsets", "2x2,4x4", {}},
        {"text", "x", {}},
        {"fontsize", "12", {}},
        {"textwidth", "50", {}},
        {"enableshadow", "", {}},
        {"scale_effect", "no", {}},
        {"sound", "", {}},
        {"gridsize", "10x10", {}},
        {"mousescrollspeed", "3", {}},
        {"progressimage", "ui::coin", {}},
        {"callback", "runevent:x", {}},
    };
    for (const Row& row : rows) {
        for (const Kind& kind : kinds) {
            IntrusivePtr<Node> node = kind.make();
            ASSERT_TRUE(node) << kind.name;
            bool expected = row.handledBy.empty();
            // An empty list starts as true and stays so. Otherwise the kind has to be named:
            // "percent" is expected to be handled on "slider" and "progresstimer" and declined on
            // "node".
            for (const char* name : row.handledBy) expected = expected || std::string(name) == kind.name;
            EXPECT_EQ(expected, set(node, row.property, row.value)) << row.property << " on " << kind.name;
        }
    }
    // Declined rows leave no log line here, because setProperty is called directly and the loader
    // that reports leftovers is not involved.
    EXPECT_FALSE(logged("not dispathed"));
}

// ---------------------------------------------------------------- text label

TEST_F(NodePropertyWidgetRowsTest, TextTakesTheLanguageTextAndKeepsTheSourceAsGiven) {
    IntrusivePtr<Text> text = Text::create();
    xmlLoader::setMacro("id", "greeting");
    // Two steps follow each other: the macro turns "##id##" into "greeting", and the language
    // turns that into "Hello". The source text keeps the value from before both steps.
    EXPECT_TRUE(set(text, "text", "##id##"));
    EXPECT_EQ("Hello", text->getString());
    EXPECT_EQ("##id##", text->getSourceText());

    // Text that is no language id comes through unchanged, so here the shown and the source text
    // are equal.
    EXPECT_TRUE(set(text, "text", "plain words"));
    EXPECT_EQ("plain words", text->getString());
    EXPECT_EQ("plain words", text->getSourceText());
}

TEST_F(NodePropertyWidgetRowsTest, TextFontsBySuffix) {
    IntrusivePtr<Text> bitmap = Text::create();
    // One "font" row serves three kinds of font: a name ending in ".fnt" becomes a bitmap font,
    // one ending in ".ttf" a TrueType font, and any other name a system font.
    EXPECT_TRUE(set(bitmap, "font", "font.fnt"));
    EXPECT_EQ(Label::LabelType::BMFONT, bitmap->getLabelType());
    EXPECT_NE(std::string::npos, bitmap->getBMFontFilePath().find("font.fnt"));

    IntrusivePtr<Text> trueType = Text::create();
    // The size is set before the font, so it has to survive the switch to TrueType and turn up as
    // 22 in the new configuration.
    EXPECT_TRUE(set(trueType, "fontsize", "22"));
    EXPECT_TRUE(set(trueType, "font", kDejaVu));
    EXPECT_EQ(kDejaVu, trueType->getFontTTF());
    EXPECT_FLOAT_EQ(22, trueType->getTTFConfig().fontSize);
    EXPECT_TRUE(set(trueType, "fontttf", kDejaVu));
    EXPECT_EQ(kDejaVu, trueType->getTTFConfig().fontFilePath);

    IntrusivePtr<Text> system = Text::create();
    EXPECT_TRUE(set(system, "font", "DejaVu Serif"));
    EXPECT_EQ("DejaVu Serif", system->getSystemFontName());
    // The TrueType name must stay empty, or the label would describe two fonts at once.
    EXPECT_TRUE(system->getFontTTF().empty());
}

TEST_F(NodePropertyWidgetRowsTest, TextWidthFollowsTheLastTwoValueScale) {
    IntrusivePtr<Text> text = Text::create();
    // The text width is the width after scaling, so the label's own width is that value divided by
    // the horizontal scale. At scale 1 it is 120; "2x4" makes it 120 / 2 = 60, and the vertical 4
    // plays no part.
    EXPECT_TRUE(set(text, "textwidth", "120"));
    EXPECT_FLOAT_EQ(120, text->getWidth());
    EXPECT_TRUE(set(text, "scale", "2x4"));
    EXPECT_FLOAT_EQ(60, text->getWidth());
    // The other order has to work too: with the scale already at 2, a width of 100 gives 100 / 2 =
    // 50, while getTextWidth still returns the 100 that was asked for.
    EXPECT_TRUE(set(text, "textwidth", "100"));
    EXPECT_FLOAT_EQ(50, text->getWidth());
    EXPECT_FLOAT_EQ(100, text->getTextWidth());
}

TEST_F(NodePropertyWidgetRowsTest, TextEffectsAlignmentAndStretch) {
    IntrusivePtr<Text> text = Text::create();
    EXPECT_TRUE(set(text, "enableshadow", ""));
    EXPECT_TRUE(text->isShadowEnabled());
    EXPECT_TRUE(text->getShadowOffset().equals(Size(2, -2)));
    EXPECT_EQ(0, text->getShadowBlurRadius());
    EXPECT_EQ(Color4B(0, 0, 0, 255), Color4B(text->getShadowColor()));
    EXPECT_TRUE(set(text, "disableshadow", "whatever"));
    EXPECT_FALSE(text->isShadowEnabled());
    EXPECT_TRUE(set(text, "enableoutline", ""));
    EXPECT_EQ(LabelEffect::OUTLINE, text->getLabelEffectType());
    EXPECT_EQ(1, text->getOutlineSize());
    EXPECT_EQ(Color4B(0, 0, 0, 255), Color4B(text->getEffectColor()));
    // The word is matched with its case, so "Center" counts as unknown and gives left alignment;
    // only "center" centres the text.
    EXPECT_TRUE(set(text, "textalign", "Center"));
    EXPECT_EQ(TextHAlignment::LEFT, text->getHorizontalAlignment());
    EXPECT_TRUE(set(text, "textalign", "center"));
    EXPECT_EQ(TextHAlignment::CENTER, text->getHorizontalAlignment());

    // The stretch is kept and applied again on the next text.
    EXPECT_TRUE(set(text, "strech", "25x100:x"));
    EXPECT_EQ(StretchParams::X, text->getStretch().mode);
    EXPECT_TRUE(text->getStretch().size.equals(Size(25, 100)));

    // A plain engine label is not the framework's text: the rows do nothing there.
    IntrusivePtr<Label> label(Label::create());
    // The row answers true but changes nothing, since by name it looks for a Text. The function
    // that takes a property id, setLabelEffectProperty, does accept a plain Label.
    EXPECT_TRUE(set(label, "enableshadow", ""));
    EXPECT_FALSE(label->isShadowEnabled());
}

// ---------------------------------------------------------------- menu item

TEST_F(NodePropertyWidgetRowsTest, MenuItemRows) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create();
    // The three states take plain files and "ui::" frames alike. The getters return the name as it
    // was given, and the item takes its size from the normal picture, here 100 by 10.
    EXPECT_TRUE(set(item, "imageN", "images/bar.png"));
    EXPECT_TRUE(set(item, "imageS", "ui::coin"));
    EXPECT_TRUE(set(item, "imageD", "images/ball.png"));
    EXPECT_EQ("images/bar.png", item->getImageNormal());
    EXPECT_EQ(Size(100, 10), item->getContentSize());
    ASSERT_TRUE(item->getSelectedImage());
    // The cast is unchecked and relies on the selected image being a Sprite, which holds for an
    // image set by name as above.
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::coin"),
              static_cast<Sprite*>(item->getSelectedImage())->getSpriteFrame());
    EXPECT_EQ("images/ball.png", item->getImageDisabled());

    xmlLoader::setMacro("id", "greeting");
    // The item's text goes through macro and language as a label's does, and the result must reach
    // both the item and its normal label.
    EXPECT_TRUE(set(item, "text", "##id##"));
    EXPECT_EQ("Hello", item->getText());
    ASSERT_TRUE(item->getLabelNormal());
    EXPECT_EQ("Hello", item->getLabelNormal()->getString());

    EXPECT_TRUE(set(item, "font", "font.fnt"));
    EXPECT_EQ("font.fnt", item->getFont());
    EXPECT_TRUE(set(item, "fontttf", kDejaVu));
    EXPECT_EQ(kDejaVu, item->getFontTTF());

    EXPECT_TRUE(set(item, "enabled", "no"));
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(set(item, "scale_effect", "no"));
    EXPECT_FALSE(item->isScaleEffect());
    xmlLoader::setMacro("click", "sound/other.wav");
    // The macro is expanded when the row is applied, so the item stores the finished path and
    // later changes to the macro do not reach it.
    EXPECT_TRUE(set(item, "sound", "##click##"));
    EXPECT_EQ("sound/other.wav", item->getSound());
}

TEST_F(NodePropertyWidgetRowsTest, MenuItemRebuildsItsLabelsOnlyForANewFontSize) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create("images/bar.png", nullptr);
    EXPECT_TRUE(set(item, "text", "Go"));
    // The text comes first so that a label exists by the time the size arrives.
    EXPECT_TRUE(set(item, "fontsize", "18"));
    EXPECT_EQ(18, item->getFontSize());
    Text* label = item->getLabelNormal();
    ASSERT_TRUE(label);

    // The string is changed on the label behind the item's back, as a marker: a rebuild would
    // write the item's own "Go" over it. Setting 18 again must leave the marker alone, and 20 must
    // replace it.
    label->setString("changed by hand");
    EXPECT_TRUE(set(item, "fontsize", "18"));
    EXPECT_EQ("changed by hand", label->getString());
    EXPECT_TRUE(set(item, "fontsize", "20"));
    // The label is read through the pointer taken earlier, so the rebuild has to update the same
    // object instead of putting a new one in its place.
    EXPECT_EQ("Go", label->getString());
}

// Answers "<its name>:..." with a function that notes who answered.
class Answering : public LayerExt {
public:
    static IntrusivePtr<Answering> create() { return make<Answering>(); }
    // A description without this node's name as its prefix is left to the layer's own handling.
    // The returned function captures a copy of the name and not the node, so it does not depend on
    // the node when it is called.
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override {
        if (description.rfind(getName() + ":", 0) != 0) return LayerExt::getCallbackByDescription(description);
        const std::string name = getName();
        return [name](Ref*) { answeredBy() = name; };
    }
    // Shared by all instances, because the test sees only the effect of a callback and not which
    // layer supplied it. It is cleared before each call, so an empty string means nobody answered.
    static std::string& answeredBy() {
        static std::string name;
        return name;
    }
};

TEST_F(NodePropertyWidgetRowsTest, CallbackOfTheInnermostNodeThatUnderstandsIt) {
    Factory::shared().registerType<Answering>("answering_layer");
    struct Row {
        const char* description;
        const char* answeredBy;   // empty: the widget ends without a callback
    };
    // "outer:go" is declined by the inner layer and passed outwards, "inner:go" stops at once, and
    // "nobody:go" runs out of layers and leaves the widget without a callback.
    const Row rows[] = {{"inner:go", "inner"}, {"outer:go", "outer"}, {"nobody:go", ""}};
    Factory::shared().registerType<ProbeSlider>("probe_slider");
    for (const char* type : {"menuitem", "probe_slider"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(type) + " " + row.description);
            // The widget type and the description are put into the same nested document, so both
            // kinds of widget resolve their callback against the same two layers.
            const std::string xml = std::string(R"(<a type="answering_layer" name="outer"><children>)") +
                                    R"(<node type="answering_layer" name="inner"><children><node type=")" + type +
                                    R"(" name="widget" callback=")" + row.description +
                                    R"("/></children></node></children></a>)";
            pugi::xml_document doc;
            IntrusivePtr<Node> root = xmlLoader::loadNode(parse(doc, xml.c_str()));
            ASSERT_TRUE(root);
            Node* widget = root->getChildByName("inner")->getChildByName("widget");
            Answering::answeredBy().clear();
            if (auto* item = dynamic_cast<znMenuItem*>(widget)) {
                // The first character decides whether an answer is expected, as an empty string
                // starts with the terminating zero. The check before the call is needed because
                // calling an empty std::function throws.
                EXPECT_EQ(*row.answeredBy != 0, static_cast<bool>(item->getCallback()));
                if (item->getCallback()) item->getCallback()(item);
            } else {
                auto* slider = dynamic_cast<ProbeSlider*>(widget);
                ASSERT_TRUE(slider);
                // The test has no access to the slider's callback, so it raises the event and
                // looks at who answered; with "nobody:go" the name must stay empty.
                slider->raise();
            }
            EXPECT_EQ(row.answeredBy, Answering::answeredBy());
        }
    }
    // The layer's own "runevent:" reaches a menu item in a screen; outside a load nothing does.
    pugi::xml_document doc;
    IntrusivePtr<Node> screen = xmlLoader::loadNode(
        parse(doc, R"(<l type="layerext"><children><node type="menuitem" name="m" callback="runevent:go"/></children></l>)"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(dynamic_cast<znMenuItem*>(screen->getChildByName("m"))->getCallback());
    IntrusivePtr<znMenuItem> loose = znMenuItem::create();
    // Handled, yet without a callback: the layer that understands "runevent:" is only found while
    // a document is being loaded.
    EXPECT_TRUE(set(loose, "callback", "runevent:go"));
    EXPECT_FALSE(loose->getCallback());
}

// ---------------------------------------------------------------- slider

TEST_F(NodePropertyWidgetRowsTest, SliderTexturesPercentAndEnabled) {
    IntrusivePtr<ProbeSlider> slider = ProbeSlider::create();
    // On a slider "image" is the bar, while "imageN", "imageS" and "imageD" are the ball when
    // normal, pressed and disabled.
    EXPECT_TRUE(set(slider, "image", "images/bar.png"));
    EXPECT_TRUE(set(slider, "imageN", "images/ball.png"));
    EXPECT_TRUE(set(slider, "imageS", "ui::coin"));
    EXPECT_TRUE(set(slider, "imageD", "ui::hero"));
    ASSERT_TRUE(slider->bar() && slider->ballNormal() && slider->ballPressed() && slider->ballDisabled());
    EXPECT_NE(std::string::npos, slider->bar()->getPath().find("images/bar.png"));
    EXPECT_NE(std::string::npos, slider->ballNormal()->getPath().find("images/ball.png"));
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::coin")->getTexture(), slider->ballPressed());

    // The progress picture alone changes.
    Texture2D* bar = slider->bar();
    Texture2D* ball = slider->ballNormal();
    EXPECT_TRUE(set(slider, "progressimage", "ui::hero"));
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::hero")->getTexture(), slider->progress());
    EXPECT_EQ(bar, slider->bar());
    EXPECT_EQ(ball, slider->ballNormal());
    EXPECT_FALSE(logged("shader"));

    // A slider counts in whole percent, so 50.7 is cut to 50 and not rounded to 51. A progress
    // timer keeps the fraction for the same row.
    EXPECT_TRUE(set(slider, "percent", "50.7"));
    EXPECT_EQ(50, slider->getPercent());
    // Past int's range the conversion saturates (a bare cast is undefined), then the slider clamps.
    EXPECT_TRUE(set(slider, "percent", "3e9"));
    EXPECT_EQ(slider->getMaxPercent(), slider->getPercent());
    EXPECT_TRUE(set(slider, "percent", "-3e9"));
    EXPECT_EQ(0, slider->getPercent());
    EXPECT_TRUE(set(slider, "enabled", "no"));
    EXPECT_FALSE(slider->isEnabled());
}

// ---------------------------------------------------------------- scrolling menu

TEST_F(NodePropertyWidgetRowsTest, ScrollMenuRows) {
    IntrusivePtr<ScrollMenu> menu = Factory::shared().build<ScrollMenu>("scrollmenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(set(menu, "cols", "3"));
    EXPECT_TRUE(set(menu, "alignstartpos", "10x20"));
    EXPECT_TRUE(set(menu, "gridsize", "30x40"));
    // The rectangle is written as position, comma, size: "1x2,3x4" has its origin at (1, 2) and is
    // 3 wide and 4 high.
    EXPECT_TRUE(set(menu, "scissorrect", "1x2,3x4"));
    EXPECT_TRUE(set(menu, "scissorenabled", "yes"));
    EXPECT_TRUE(set(menu, "scrollenabled", "no"));
    // The two directions get opposite values so that mixing up x and y would show.
    EXPECT_TRUE(set(menu, "allowscrollbyx", "no"));
    EXPECT_TRUE(set(menu, "allowscrollbyy", "yes"));
    EXPECT_TRUE(set(menu, "mousescrollenabled", "yes"));
    EXPECT_TRUE(set(menu, "mousescrollspeed", "7.5"));
    EXPECT_EQ(3, menu->getColumns());
    EXPECT_EQ(Vec2(10, 20), menu->getAlignStartPosition());
    EXPECT_EQ(Size(30, 40), menu->getGridSize());
    EXPECT_TRUE(menu->getScissorRect().equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(menu->isScissorEnabled());
    EXPECT_FALSE(menu->isScrollEnabled());
    EXPECT_FALSE(menu->getAllowScrollByX());
    EXPECT_TRUE(menu->getAllowScrollByY());
    EXPECT_TRUE(menu->isMouseScrollEnabled());
    EXPECT_FLOAT_EQ(7.5f, menu->getMouseScrollSpeed());
    // Switched off again after being on, so the false result cannot be a default that the row
    // never touched.
    EXPECT_TRUE(set(menu, "scissorenabled", "no"));
    EXPECT_FALSE(menu->isScissorEnabled());
}

} // namespace
