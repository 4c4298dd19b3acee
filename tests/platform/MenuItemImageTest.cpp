// Image menu items made from files and frames, and label items changing their text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;
namespace input = platform::input;

namespace {

// Checks how image and label menu items react to touches, state changes and replaced content. Each
// test builds a Harness first, then runs a scene and steps one frame so that the scene is live
// before items are made. Items are driven by simulated touches or direct calls, and the outcome is
// read back from visible images, sizes, click counts or the log. The options here name the folder
// in which pictures such as bar.png are found.
HarnessOptions graphicsOptions() {
    HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

// Which state images show, by their pictures' sizes: normal bar.png 200x20, selected ball.png
// 10x10, disabled opaque.png 8x4.
std::string shownImages(MenuItemSprite* item) {
    std::string shown;
    for (Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()}) {
        // A state without a picture has a null image and adds nothing. Two images showing at once
        // would read "200x20 10x10 " and fail the comparison.
        if (!image || !image->isVisible()) continue;
        Size s = image->getContentSize();
        shown += std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height)) + " ";
    }
    return shown;
}

} // namespace

TEST(MenuItemImageTest, StatesShowTheirFilesAndOnlyAnEnabledItemClicks) {
    Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    int clicks = 0;
    auto* item = MenuItemImage::create("bar.png", "ball.png", "opaque.png", [&clicks](Ref*) { ++clicks; });
    ASSERT_NE(nullptr, item);
    scene->addChild(Menu::create(item, nullptr));   // the item sits at the window centre (683, 384)
    EXPECT_EQ(Size(200, 20), item->getContentSize());
    EXPECT_EQ(item->getNormalImage(), item->getChildByTag(MenuItemSprite::NORMAL_TAG));
    EXPECT_EQ(item->getSelectedImage(), item->getChildByTag(MenuItemSprite::SELECTED_TAG));
    EXPECT_EQ(item->getDisabledImage(), item->getChildByTag(MenuItemSprite::DISABLED_TAG));

    struct Step { const char* what; void (*act)(MenuItemImage*); const char* shown; int clicks; };
    // The steps build on one another: state and click count carry over. The item covers (583..783,
    // 374..394), so (780, 390) is inside it but outside a 10x10 picture; the release there still
    // clicks because the item's size is the hit area. (683, 400) lies 6 points above the top edge.
    const Step steps[] = {
        {"at rest", [](MenuItemImage*) {}, "200x20 ", 0},
        {"pressed", [](MenuItemImage*) { input::touchBegan(1, {780, 390}); }, "10x10 ", 0},
        {"released on it", [](MenuItemImage*) { input::touchEnded(1, {780, 390}); }, "200x20 ", 1},
        {"disabled", [](MenuItemImage* i) { i->setEnabled(false); }, "8x4 ", 1},
        {"tapped while disabled", [](MenuItemImage*) { input::tap({683, 384}); }, "8x4 ", 1},
        {"enabled and tapped", [](MenuItemImage* i) { i->setEnabled(true); input::tap({683, 384}); }, "200x20 ", 2},
        {"tapped beside it", [](MenuItemImage*) { input::tap({683, 400}); }, "200x20 ", 2},
    };
    for (const Step& s : steps) {
        s.act(item);
        EXPECT_EQ(s.shown, shownImages(item)) << s.what;
        EXPECT_EQ(s.clicks, clicks) << s.what;
    }
}

TEST(MenuItemImageTest, MissingFilesLeaveTheirStateEmptyAndFramesReplaceImages) {
    Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    auto* item = MenuItemImage::create("bar.png", "missing.png");
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(nullptr, item->getSelectedImage());
    // With no selected picture to switch to, the normal one stays visible.
    item->selected();
    EXPECT_EQ("200x20 ", shownImages(item));

    Node* oldNormal = item->getNormalImage();
    item->setNormalSpriteFrame(SpriteFrame::create("atlas.png", Rect(8, 0, 16, 8)));
    item->setSelectedSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 0, 8, 8)));
    // No frame may run before this check: with its parent gone, the old image is kept alive by the
    // autorelease pool.
    EXPECT_EQ(nullptr, oldNormal->getParent());
    EXPECT_EQ(Size(16, 8), item->getContentSize());
    auto* selected = dynamic_cast<Sprite*>(item->getChildByTag(MenuItemSprite::SELECTED_TAG));
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(Rect(0, 0, 8, 8), selected->getTextureRect());
    EXPECT_EQ("8x8 ", shownImages(item));   // still selected: the new selected image shows

    auto* empty = MenuItemImage::create();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(Size::ZERO, empty->getContentSize());
    // The first normal frame gives an empty item its size.
    empty->setNormalSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 0, 4, 6)));
    EXPECT_EQ(Size(4, 6), empty->getContentSize());
}

TEST(MenuItemLabelTest, SetStringGoesThroughTheLabelAndResizesTheItem) {
    Harness h;   // fixed metrics: 0.5 x size per character, line height = size
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    Label* label = Label::createWithSystemFont("ab", "Arial", 20);
    auto* item = MenuItemLabel::create(label);
    // Two characters at 0.5 x 20 make 20; the six set below make 60.
    EXPECT_EQ(Size(20, 20), item->getContentSize());
    item->setString("abcdef");
    EXPECT_EQ("abcdef", label->getString());
    EXPECT_EQ("abcdef", item->getString());
    EXPECT_EQ(Size(60, 20), item->getContentSize());

    // A node that is no label keeps its size; the attempt is logged.
    Node* plain = Node::create();
    plain->setContentSize(Size(5, 5));
    auto* other = MenuItemLabel::create(plain);
    // Cleared here so that the message captured below comes from setString, not from the setup.
    platform::Log::clear();
    other->setString("x");
    EXPECT_EQ(Size(5, 5), other->getContentSize());
    EXPECT_EQ("", other->getString());
    EXPECT_FALSE(platform::Log::captured().empty());
}
