// ui widgets: the slider's percent and events, text sizes, button pictures, cascading.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Touch.h"
#include "renderer/Renderer.h"
#include "testing/Harness.h"
#include "testing/RecordingRenderer.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

// Points the harness at the fixture pictures and leaves the other options at their defaults. The
// tests rely on the picture sizes: bar.png is 200 x 20 and ball.png 10 x 10.
platform::test::HarnessOptions graphicsOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

TEST(SliderTest, SetPercentIsQuietAndClamped) {
    platform::test::Harness h(graphicsOptions());
    ui::Slider* slider = ui::Slider::create("bar.png", "ball.png");
    ASSERT_NE(nullptr, slider);
    int events = 0;
    slider->addEventListener([&events](Ref*, ui::Slider::EventType) { ++events; });
    struct Row { int set, expected; };
    // Covers a value in range, one below, one above, and a return to zero after the upper limit.
    for (const Row& row : {Row{40, 40}, Row{-5, 0}, Row{250, 100}, Row{0, 0}}) {
        slider->setPercent(row.set);
        EXPECT_EQ(row.expected, slider->getPercent()) << row.set;
    }
    // Setting the percent from code does not notify; only touches do, as the next test shows.
    EXPECT_EQ(0, events);
    // The slider takes its size from the bar, not from the ball.
    EXPECT_EQ(Size(200, 20), slider->getContentSize());
}

TEST(SliderTest, TouchesSetThePercentFromThePositionAndAlwaysReport) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ui::Slider* slider = ui::Slider::create("bar.png", "ball.png");
    // The progress picture is what the drawing check at the end looks for.
    slider->loadProgressBarTexture("bar.png");
    slider->setPosition(300, 100);   // anchor (0.5, 0.5): the bar spans x 200..400
    scene->addChild(slider);
    std::vector<int> reported;
    slider->addEventListener([&reported](Ref* sender, ui::Slider::EventType type) {
        if (type == ui::Slider::EventType::ON_PERCENTAGE_CHANGED)
            reported.push_back(static_cast<ui::Slider*>(sender)->getPercent());
    });
    struct Row { float worldX; int percent; };
    // The percent is the distance from the bar's left end over its width: 250 gives 50 / 200 = 25.
    // At 399 the result is 99.5, cut to 99, and points beyond either end clamp to 0 or 100.
    const Row rows[] = {{300, 50}, {300, 50}, {250, 25}, {150, 0}, {399, 99}, {500, 100}};
    for (const Row& row : rows) {
        slider->onTouchAt(Vec2(row.worldX, 100));
        EXPECT_EQ(row.percent, slider->getPercent()) << row.worldX;
    }
    // Every touch reports, the unchanged second one too; listeners filter.
    EXPECT_EQ((std::vector<int>{50, 50, 25, 0, 99, 100}), reported);
    // After the last touch, at 100 percent, the ball sits at the bar's right end and half its
    // height, in the slider's own space.
    EXPECT_EQ(Vec2(200, 10), slider->getSlidBallRenderer()->getPosition());

    slider->setPercent(30);
    // The new percent shows in the recorded draws only after a frame has been rendered.
    h.step();
    bool sawProgress = false;
    // The progress bar is recognised by its shape: the width of its texture cut and the world x of
    // its left edge.
    for (const auto& r : platform::render::lastFrame()) {
        // 30 % of the 200-wide bar, from its left end
        if (std::fabs(r.textureRect.size.width - 60) < 1e-3f && std::fabs(r.corners[0].x - 200) < 1e-3f)
            sawProgress = true;
    }
    EXPECT_TRUE(sawProgress);
}

TEST(TextTest, ContentSizeFollowsTheText) {
    platform::test::Harness h(graphicsOptions());
    ui::Text* text = ui::Text::create("abcd", "Arial", 20);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(ui::Text::Type::SYSTEM, text->getType());
    // The expected sizes give system text half the font size per character and one font size in
    // height: four characters at 20 make 40 x 20, two at 10 make 10 x 10.
    EXPECT_EQ(Size(40, 20), text->getContentSize());
    text->setString("ab");
    EXPECT_EQ(Size(20, 20), text->getContentSize());
    text->setFontSize(10);
    EXPECT_EQ(Size(10, 10), text->getContentSize());
    // An explicit area replaces the measured size, even where the text needs less.
    text->setTextAreaSize(Size(30, 50));
    EXPECT_EQ(Size(30, 50), text->getContentSize());

    // This check needs the font file at this path on the machine; an unreadable font falls back to
    // system text, as the next case shows.
    ui::Text* ttf = ui::Text::create("ab", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    EXPECT_EQ(ui::Text::Type::TTF, ttf->getType());
    ui::Text* fallback = ui::Text::create("ab", "missing.ttf", 20);
    EXPECT_EQ(ui::Text::Type::SYSTEM, fallback->getType());
    // The fallback is measured like the system text above: two characters at 20.
    EXPECT_EQ(Size(20, 20), fallback->getContentSize());
}

// A widget's own pictures and texts live and pause with it: actions the game runs on them play
// while the widget is on stage.
TEST(WidgetTest, RenderersEnterAndLeaveWithTheirWidget) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The scene has to be running first, so that widgets added to it enter at once and the check
    // right after addChild holds.
    h.step();
    ui::Text* text = ui::Text::create("abcd", "Arial", 20);
    ui::Button* button = ui::Button::create("bar.png");
    ASSERT_TRUE(text && button);
    scene->addChild(text);
    scene->addChild(button);
    EXPECT_TRUE(text->getVirtualRenderer()->isRunning());
    text->getVirtualRenderer()->runAction(FadeTo::create(0.1f, 0));
    button->getTitleRenderer()->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // Read before any frame runs, so it is the position from which the move starts.
    Vec2 titleAt = button->getTitleRenderer()->getPosition();
    // Well past the 0.1 second actions, so both have finished and further frames have passed over
    // their results.
    h.run(0.5f);
    EXPECT_EQ(0, text->getVirtualRenderer()->getOpacity());
    // The moved title must keep its offset: a widget that laid it out again on each frame would
    // pull it back.
    EXPECT_EQ(titleAt + Vec2(10, 0), button->getTitleRenderer()->getPosition());

    // Keeps the text alive once the scene lets go of it, so its renderer can still be asked.
    text->retain();
    text->removeFromParentAndCleanup(false);
    EXPECT_FALSE(text->getVirtualRenderer()->isRunning());
    text->release();
}

TEST(ButtonTest, PicturesFollowTheStateAndTheNormalOneSetsTheSize) {
    platform::test::Harness h(graphicsOptions());
    // The button names its pictures as atlas frames, so the atlas has to be loaded first.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas3.plist");
    ui::Button* button = ui::Button::create("coin", "hero", "", ui::Widget::TextureResType::PLIST);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(Size(8, 8), button->getContentSize());
    // The state numbers seen here are 0 for the normal picture, 1 for the highlighted one and 2
    // for the disabled one.
    EXPECT_EQ(0, button->shownState());
    button->setHighlighted(true);
    EXPECT_EQ(1, button->shownState());
    button->setHighlighted(false);
    EXPECT_EQ(0, button->shownState());
    button->setEnabled(false);
    EXPECT_EQ(0, button->shownState()) << "no disabled picture: the normal one stays";
    // Loaded from a file rather than the atlas. The button is already disabled, so the picture
    // changes at once, without another setEnabled call.
    button->loadTextureDisabled("ball.png");
    EXPECT_EQ(2, button->shownState());

    button->setTitleText("Go");
    EXPECT_EQ("Go", button->getTitleText());
    // The middle of the 8 x 8 normal picture. The disabled picture is 10 x 10, so a size taken
    // from it would have put the title at (5, 5).
    EXPECT_EQ(Vec2(4, 4), button->getTitleRenderer()->getPosition());
}

TEST(WidgetTest, ClicksComeOnlyFromReleasesInsideAndColourCascades) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ui::ImageView* image = ui::ImageView::create("ball.png");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(Size(10, 10), image->getContentSize());
    EXPECT_FALSE(image->isTouchEnabled());
    image->setTouchEnabled(true);
    EXPECT_TRUE(image->isTouchEnabled());

    std::vector<std::string> log;
    image->addTouchEventListener([&log](Ref*, ui::Widget::TouchEventType type) {
        log.push_back(type == ui::Widget::TouchEventType::ENDED ? "ended" : "other");
    });
    image->addClickEventListener([&log](Ref*) { log.push_back("click"); });
    image->raiseTouchEvent(ui::Widget::TouchEventType::BEGAN);
    image->raiseTouchEvent(ui::Widget::TouchEventType::CANCELED);
    // The false marks a release outside the widget: the touch listener hears it, but no click
    // follows. The next call uses the default and yields both, the click last.
    image->raiseTouchEvent(ui::Widget::TouchEventType::ENDED, false);
    image->raiseTouchEvent(ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ((std::vector<std::string>{"other", "other", "ended", "ended", "click"}), log);

    image->setPosition(50, 50);
    // The picture is 10 x 10 and centred on (50, 50), so it covers 45 to 55 on both axes.
    EXPECT_TRUE(image->hitTest(Vec2(46, 54)));
    EXPECT_FALSE(image->hitTest(Vec2(56, 50)));

    Sprite* child = Sprite::create("ball.png");
    child->setName("child");
    image->addChild(child);
    image->setName("image");
    scene->addChild(image);
    // Set on the parent alone; the child can show these values in its draw record only if they
    // cascade.
    image->setOpacity(100);
    image->setColor(Color3B(0, 255, 0));
    h.step();
    const auto& frame = platform::render::lastFrame();
    // One draw for the image and one for its child; the count is asserted because the second
    // record is indexed below.
    ASSERT_EQ(2u, frame.size());
    for (const auto& r : frame) {
        EXPECT_EQ(100, r.opacity) << r.name;
        EXPECT_EQ(Color3B(0, 255, 0), r.color) << r.name;
    }
    // The child is drawn after the widget's own picture, so it lies on top.
    EXPECT_EQ("child", frame[1].name);
}

} // namespace

namespace {

// A touch at a GL point (bottom-left origin) of the 1366 x 768 design.
Touch* touchAt(float x, float y) {
    auto* t = new Touch();
    // Touch input measures y from the top, hence the flip: a GL y of 100 is passed as 668. This
    // holds only while the harness keeps its default design height.
    t->setTouchInfo(0, x, 768 - y);
    // The pool owns the touch from here on, so pass it straight to a handler and do not keep it
    // across a step.
    t->autorelease();
    return t;
}

// Scale-9 on: the picture fills the widget's size as a panel with unscaled corners; off: the
// picture keeps its own size in the middle of the widget.
TEST(ImageViewTest, Scale9DrawsThePictureAsAPanelOfTheWidgetsSize) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ui::ImageView* image = ui::ImageView::create("ball.png");
    ASSERT_NE(nullptr, image);
    // With the anchor at the corner, widget coordinates and world coordinates coincide below.
    image->setAnchorPoint(Vec2::ZERO);
    // On the 10 x 10 picture this centre rectangle leaves a border of 3 on each side.
    image->setCapInsets(Rect(3, 3, 4, 4));
    image->setScale9Enabled(true);
    image->setContentSize(Size(40, 20));
    scene->addChild(image);
    h.step();
    // A copy, since a later step records a new frame.
    std::vector<platform::render::DrawRecord> drawn = platform::render::lastFrame();
    ASSERT_EQ(9u, drawn.size());
    // Bottom-left corner 3x3, centre stretched to 34x14, top-right corner 3x3.
    EXPECT_EQ(Vec2(0, 0), drawn[0].corners[0]);
    EXPECT_EQ(Vec2(3, 3), drawn[0].corners[2]);
    // Patches run from the bottom left to the top right, so index 4 is the centre. It ends at 40 -
    // 3 = 37 and 20 - 3 = 17.
    EXPECT_EQ(Vec2(37, 17), drawn[4].corners[2]);
    // The source cut stays at the inset rectangle; only the drawn area stretches.
    EXPECT_EQ(Rect(3, 3, 4, 4), drawn[4].textureRect);
    EXPECT_EQ(Vec2(37, 17), drawn[8].corners[0]);
    EXPECT_EQ(Vec2(40, 20), drawn[8].corners[2]);

    image->setScale9Enabled(false);
    h.step();
    ASSERT_EQ(1u, platform::render::lastFrame().size());
    // The widget is still 40 x 20, so the 10 x 10 picture is centred on (20, 10).
    EXPECT_EQ(Vec2(15, 5), platform::render::lastFrame()[0].corners[0]);
    EXPECT_EQ(Vec2(25, 15), platform::render::lastFrame()[0].corners[2]);
}

TEST(WidgetTouchTest, HandlersClaimOnlyHitsAndClickOnlyOnReleasesInside) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The pressed picture is far wider than the normal one, yet the hit area stays 10 x 10: x =
    // 130 counts as off the button although it would fall within the bar.
    ui::Button* button = ui::Button::create("ball.png", "bar.png");
    button->setPosition(100, 100);   // 10 x 10 around (100, 100)
    scene->addChild(button);
    std::vector<std::string> log;
    button->addTouchEventListener([&log](Ref*, ui::Widget::TouchEventType type) {
        // Indexed by the event's enum value, so the order must match the enum.
        const char* names[] = {"began", "moved", "ended", "cancelled"};
        log.push_back(names[static_cast<int>(type)]);
    });
    button->addClickEventListener([&log](Ref*) { log.push_back("click"); });

    // A miss is refused and logs nothing, which is why the log below starts with the next touch.
    EXPECT_FALSE(button->onTouchBegan(touchAt(120, 100), nullptr));
    ASSERT_TRUE(button->onTouchBegan(touchAt(102, 98), nullptr));
    EXPECT_EQ(1, button->shownState());
    button->onTouchMoved(touchAt(130, 100), nullptr);
    EXPECT_EQ(0, button->shownState()) << "off the button: not pressed";
    // Released off the button, the touch reports a cancel instead of an end, and no click.
    button->onTouchEnded(touchAt(130, 100), nullptr);
    EXPECT_EQ((std::vector<std::string>{"began", "moved", "cancelled"}), log);

    log.clear();
    ASSERT_TRUE(button->onTouchBegan(touchAt(100, 100), nullptr));
    // The release may differ from the starting point; (104, 104) is still within 95 to 105.
    button->onTouchEnded(touchAt(104, 104), nullptr);
    EXPECT_EQ((std::vector<std::string>{"began", "ended", "click"}), log);

    log.clear();
    button->setEnabled(false);
    EXPECT_FALSE(button->onTouchBegan(touchAt(100, 100), nullptr));
    button->setEnabled(true);
    // Hiding the scene, not the button itself, shows that an invisible ancestor is enough to
    // refuse touches.
    scene->setVisible(false);
    EXPECT_FALSE(button->onTouchBegan(touchAt(100, 100), nullptr));
    EXPECT_TRUE(log.empty());
}

TEST(WidgetTouchTest, SliderDragsReportEveryStep) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ui::Slider* slider = ui::Slider::create("bar.png", "ball.png");
    slider->setPosition(300, 100);   // x 200..400
    scene->addChild(slider);
    std::vector<int> reported;
    // Percent changes by their percent, the ball let go as -1.
    slider->addEventListener([&reported, slider](Ref*, ui::Slider::EventType type) {
        reported.push_back(type == ui::Slider::EventType::ON_SLIDEBALL_UP ? -1 : slider->getPercent());
    });
    // The right x but the wrong height: the bar covers y 90 to 110.
    EXPECT_FALSE(slider->onTouchBegan(touchAt(300, 200), nullptr));
    // The press itself already sets the percent and reports it, before any move.
    ASSERT_TRUE(slider->onTouchBegan(touchAt(250, 100), nullptr));
    slider->onTouchMoved(touchAt(250, 100), nullptr);
    // Once claimed, the drag goes on outside the bar: the height no longer matters and x = 450
    // clamps to 100.
    slider->onTouchMoved(touchAt(450, 300), nullptr);
    slider->onTouchEnded(touchAt(450, 300), nullptr);
    // The release adds only the -1; it does not report the percent again.
    EXPECT_EQ((std::vector<int>{25, 25, 100, -1}), reported);
}

} // namespace
