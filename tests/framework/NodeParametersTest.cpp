// Rows of icons and texts laid out from properties, and the log layer's lines.
#include "framework/nodes/NodeParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LogLayer.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Builds rows of text and icon pairs through successive setProperty calls and compares the
// children's positions and the row's width. Each pair starts where the content width ends, icon on
// the left and text on the right, and then widens the row by both plus a gap of 10. Settings such
// as icon scale and font size act only on pairs added after them, so the order of calls matters.
// The last test covers the line limit of the shared log layer.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

platform::test::HarnessOptions options() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/framework/images"};
    return o;
}

// Child x positions in order: icons are sprites, texts labels.
std::vector<std::pair<char, float>> row(Node* node) {
    std::vector<std::pair<char, float>> out;
    for (Node* child : node->getChildren()) {
        out.emplace_back(dynamic_cast<Sprite*>(child) ? 'i' : dynamic_cast<Label*>(child) ? 't' : '?',
                         child->getPositionX());
    }
    return out;
}

// The harness is declared before params, so the node is created after it and released before it
// goes.
class NodeParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        params = NodeParameters::create();
        // Fixed metrics: each character 10 points wide at size 20.
        params->setProperty(xmlLoader::kPropertyFontTTF, kDejaVu);
    }
    platform::test::Harness harness{options()};
    IntrusivePtr<NodeParameters> params;
};

using Row = std::vector<std::pair<char, float>>;

TEST_F(NodeParametersTest, PairsFollowEachOtherWithAGap) {
    // The icon is 40 wide and centred at 20, the six characters take 60 and are centred at 70, and
    // a gap of 10 makes the width 110.
    EXPECT_TRUE(params->setProperty("pair1", "abcdef:images/icon40.png"));
    EXPECT_FLOAT_EQ(110, params->getContentSize().width);
    EXPECT_TRUE(params->setProperty("pair2", "abcde:images/icon40.png"));
    EXPECT_FLOAT_EQ(210, params->getContentSize().width);
    EXPECT_FLOAT_EQ(0, params->getContentSize().height);
    // The second pair starts at 110: icon centre 130, text from 150 to 200 with centre 175. The
    // text is added as a child before its icon, though it stands to the right.
    EXPECT_EQ((Row{{'t', 70}, {'i', 20}, {'t', 175}, {'i', 130}}), row(params));
}

TEST_F(NodeParametersTest, IconScaleAppliesToLaterIconsAndTheirRoom) {
    params->setProperty("pair1", "abcdef:images/icon40.png");
    // The result is false although the scale is taken, so false does not mean the property was
    // ignored. "clear" behaves the same way.
    EXPECT_FALSE(params->setProperty("scale_icons", "0.5x0.5"));
    params->setProperty("pair2", "abcde:images/icon40.png");
    // At half scale the second icon needs 20 instead of 40: its centre is 110 + 10 = 120, and the
    // text runs from 130 to 180.
    EXPECT_EQ((Row{{'t', 70}, {'i', 20}, {'t', 155}, {'i', 120}}), row(params));
    EXPECT_FLOAT_EQ(190, params->getContentSize().width);
    EXPECT_FLOAT_EQ(0.5f, params->getChildren().back()->getScaleY());
    // The icon already placed keeps its scale.
    EXPECT_FLOAT_EQ(1.0f, params->getChildren().at(1)->getScaleX());
}

TEST_F(NodeParametersTest, ClearStartsTheRowAgain) {
    params->setProperty("pair1", "abcdef:images/icon40.png");
    EXPECT_FALSE(params->setProperty("clear", ""));
    EXPECT_EQ(0u, params->getChildren().size());
    EXPECT_EQ(Size::ZERO, params->getContentSize());
    params->setProperty("pair1", "ab:images/icon40.png");
    // The row starts at 0 again: the text runs from 40 to 60, so its centre is 50.
    EXPECT_EQ((Row{{'t', 50}, {'i', 20}}), row(params));
}

TEST_F(NodeParametersTest, AValueWithoutColonIsBothTextAndIcon) {
    EXPECT_TRUE(params->setProperty("pair", "images/icon40.png"));
    ASSERT_EQ(2u, params->getChildren().size());
    EXPECT_EQ("images/icon40.png", dynamic_cast<Label*>(params->getChildren().front())->getString());
}

TEST_F(NodeParametersTest, AMissingIconOrFontAddsNothing) {
    // A pair goes in whole or not at all: without the icon its text is not added either, and the
    // width does not grow.
    EXPECT_FALSE(params->setProperty("pair1", "abc:images/missing.png"));
    params->setProperty(xmlLoader::kPropertyFontTTF, "missing.ttf");
    EXPECT_FALSE(params->setProperty("pair2", "abc:images/icon40.png"));
    EXPECT_EQ(0u, params->getChildren().size());
    EXPECT_EQ(Size::ZERO, params->getContentSize());
}

TEST_F(NodeParametersTest, FontSizeAndMacrosApplyToLaterPairs) {
    xmlLoader::setMacro("icons", "images");
    params->setProperty("pair1", "ab:##icons##/icon40.png");
    EXPECT_TRUE(params->setProperty(xmlLoader::kPropertyFontSize, "40"));
    params->setProperty("pair2", "ab:##icons##/icon40.png");
    // Each pair adds text, then icon, so the labels are children 0 and 2.
    auto* first = dynamic_cast<Label*>(params->getChildren().at(0));
    auto* second = dynamic_cast<Label*>(params->getChildren().at(2));
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(20, first->getTTFConfig().fontSize);
    EXPECT_FLOAT_EQ(40, second->getTTFConfig().fontSize);
    // An empty value counts as handled and sets the size to 0 rather than keeping 40.
    EXPECT_TRUE(params->setProperty(xmlLoader::kPropertyFontSize, ""));
    EXPECT_EQ(0, params->getFontSize());
    // The class does not take the position itself.
    EXPECT_FALSE(params->setProperty(xmlLoader::kPropertyPos, "1x1"));
    // Macros are global and this fixture does not clear them.
    xmlLoader::removeMacro("icons");
}

TEST(LogLayerTest, KeepsTheMostRecentLines) {
    platform::test::Harness harness;
    LogLayer& log = LogLayer::shared();
    EXPECT_EQ(&log, &Singlton<LogLayer>::shared());
    // Two lines more than the limit push out s:0 and s:1, so the oldest one kept is s:2.
    for (size_t i = 0; i < LogLayer::kMaxLines + 2; ++i) log.addLine("s:" + std::to_string(i));
    ASSERT_EQ(LogLayer::kMaxLines, log.getLines().size());
    EXPECT_EQ("s:2", log.getLines().front());
    EXPECT_EQ("s:" + std::to_string(LogLayer::kMaxLines + 1), log.getLines().back());
}

} // namespace
