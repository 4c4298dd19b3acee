// Widgets in the touch dispatch: claiming, clicking, swallowing, and the slider's drag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;
namespace input = platform::input;

namespace {

using Log = std::vector<std::string>;

// Makes the graphics fixtures the resource root, so bare names such as bar.png and ball.png are
// looked up there; the other options keep the harness defaults.
HarnessOptions graphicsOptions() {
    HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

// The "?" after the switch is reached by a value outside the four cases, so an unexpected type
// shows up as a mismatch in the compared log.
const char* touchName(ui::Widget::TouchEventType type) {
    switch (type) {
    case ui::Widget::TouchEventType::BEGAN: return "began";
    case ui::Widget::TouchEventType::MOVED: return "moved";
    case ui::Widget::TouchEventType::ENDED: return "ended";
    case ui::Widget::TouchEventType::CANCELED: return "canceled";
    }
    return "?";
}

// A 200x20 button centred at (300, 200), covering (200..400, 190..210), inside a layer; a
// background all-at-once listener hears whatever the button leaves.
struct ButtonFixture {
    // Declared before the harness on purpose: members are destroyed in reverse order, so the log
    // outlives the engine whose listeners write to it.
    Log log;
    // Built before the constructor body runs, so the engine calls there already have a harness
    // behind them.
    Harness harness{graphicsOptions()};
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    ui::Button* button = nullptr;

    ButtonFixture() {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame lets the director take up the scene before nodes and listeners are added to
        // it.
        harness.step();
        layer = Layer::create();
        scene->addChild(layer);
        button = ui::Button::create("bar.png");
        button->setPosition(Vec2(300, 200));
        layer->addChild(button);
        button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) { log.push_back(touchName(type)); });
        button->addClickEventListener([this](Ref*) { log.push_back("click"); });
        auto* bg = EventListenerTouchAllAtOnce::create();
        bg->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { log.push_back("bg:began"); };
        bg->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) { log.push_back("bg:ended"); };
        // Tied to the scene itself, so the button, a descendant drawn later, gets a touch first
        // and can swallow it.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(bg, scene);
    }
};

} // namespace

TEST(WidgetTouches, AButtonClicksOnlyOnAReleaseThatStaysOnIt) {
    struct Script {
        const char* name;
        // May be empty when the button is used as built; the loop tests it first, since calling an
        // empty std::function throws.
        std::function<void(ButtonFixture&)> setup;
        std::function<void()> run;
        Log expected;
    };
    // With the button covering x 200..400 and y 190..210, edge lies one unit inside its right and
    // top sides, and outside lies 20 above its top.
    const Vec2 inside(300, 200), edge(399, 209), outside(300, 230);
    const std::vector<Script> scripts = {
        {"tap inside", nullptr, [=] { input::tap(inside); }, {"began", "ended", "click"}},
        {"tap near the corner", nullptr, [=] { input::tap(edge); }, {"began", "ended", "click"}},
        {"tap outside: not claimed", nullptr, [=] { input::tap(outside); }, {"bg:began", "bg:ended"}},
        {"drag off the button", nullptr, [=] { input::drag(inside, outside, 2); },
         {"began", "moved", "moved", "canceled"}},
        {"drag off and back", nullptr, [=] {
             // The same touch id runs through all four calls, making one touch that leaves and
             // returns. Where it is released decides the click, so the excursion costs nothing.
             input::touchBegan(1, inside);
             input::touchMoved(1, outside);
             input::touchMoved(1, inside);
             input::touchEnded(1, inside);
         },
         {"began", "moved", "moved", "ended", "click"}},
        {"cancelled", nullptr, [=] {
             input::touchBegan(1, inside);
             input::touchCancelled(1, inside);
         },
         {"began", "canceled"}},
        {"disabled", [](ButtonFixture& f) { f.button->setEnabled(false); }, [=] { input::tap(inside); },
         {"bg:began", "bg:ended"}},
        {"hidden", [](ButtonFixture& f) { f.button->setVisible(false); }, [=] { input::tap(inside); },
         {"bg:began", "bg:ended"}},
        {"hidden ancestor", [](ButtonFixture& f) { f.layer->setVisible(false); }, [=] { input::tap(inside); },
         {"bg:began", "bg:ended"}},
        {"touch switched off", [](ButtonFixture& f) { f.button->setTouchEnabled(false); }, [=] { input::tap(inside); },
         {"bg:began", "bg:ended"}},
        {"touch switched off and on again", [](ButtonFixture& f) {
             // Switching touch off and on must leave the button registered once: a missing
             // registration would give the background's entries, a doubled one two "began"
             // entries.
             f.button->setTouchEnabled(false);
             f.button->setTouchEnabled(true);
         },
         [=] { input::tap(inside); }, {"began", "ended", "click"}},
        {"not swallowing: the background hears it too", [](ButtonFixture& f) { f.button->setSwallowTouches(false); },
         [=] { input::tap(inside); }, {"began", "bg:began", "ended", "click", "bg:ended"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // A new fixture for each script keeps a disabled or hidden button from leaking into the
        // next one.
        ButtonFixture f;
        if (s.setup) s.setup(f);
        s.run();
        EXPECT_EQ(f.log, s.expected);
    }
}

TEST(WidgetTouches, AButtonMovedWithItsParentIsHitWhereItIsDrawn) {
    ButtonFixture f;
    // The layer's shift moves the button from x 200..400 to 1200..1400, so the tap at 300 falls
    // through to the background and the tap at 1300 hits.
    f.layer->setPosition(1000, 0);
    input::tap({300, 200});
    input::tap({1300, 200});
    EXPECT_EQ(f.log, (Log{"bg:began", "bg:ended", "began", "ended", "click"}));
}

TEST(WidgetTouches, ASwallowingWidgetAboveAMenuKeepsTheTouchFromIt) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
        // Outlives the harness declared after it, because the callbacks below hold a reference to
        // it.
        Log log;
        Harness h(graphicsOptions());
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        h.step();
        auto* item = MenuItemImage::create("bar.png", "ball.png", [&log](Ref*) { log.push_back("item"); });
        scene->addChild(Menu::create(item, nullptr));   // item centred on the window, (683, 384)
        auto* button = ui::Button::create("bar.png");
        button->setPosition(Vec2(683, 384));
        button->setSwallowTouches(swallow);
        button->addClickEventListener([&log](Ref*) { log.push_back("button"); });
        scene->addChild(button);   // drawn after the menu: it hears touches first
        input::tap({683, 384});
        EXPECT_EQ(log, (swallow ? Log{"button"} : Log{"button", "item"}));
    }
}

TEST(WidgetTouches, SliderDragReportsThePercentOnEveryMove) {
    Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    ui::Slider* slider = ui::Slider::create("bar.png", "ball.png");
    slider->setPosition(Vec2(300, 100));   // the bar spans x 200..400, y 90..110
    scene->addChild(slider);
    std::vector<int> reported;
    slider->addEventListener([&reported](Ref* sender, ui::Slider::EventType type) {
        if (type == ui::Slider::EventType::ON_PERCENTAGE_CHANGED)
            reported.push_back(static_cast<ui::Slider*>(sender)->getPercent());
    });

    // The percentage is (x - 200) / 200 * 100 cut to a whole number: 275 gives 37.5, reported as
    // 37. The first of the five reports comes from the press, the other four from the moves.
    input::drag({250, 100}, {350, 100}, 4);   // began at 250, moves at 275, 300, 325, 350
    EXPECT_EQ((std::vector<int>{25, 37, 50, 62, 75}), reported);
    EXPECT_EQ(75, slider->getPercent());

    // Off the bar a drag keeps steering (clamped), and a move that changes nothing still reports.
    reported.clear();
    // Starting at 300 gives 50. x 500 would be 150 percent and is clamped to 100, and 600 gives
    // 100 again; y 150 is already above the bar, which ends at 110.
    input::touchBegan(1, {300, 100});
    input::touchMoved(1, {500, 150});
    input::touchMoved(1, {600, 150});
    input::touchEnded(1, {600, 150});
    EXPECT_EQ((std::vector<int>{50, 100, 100}), reported);

    // A touch beside the bar is not the slider's.
    reported.clear();
    // y 130 is 20 above the bar, so the press misses and the percentage stays at the 100 left by
    // the drag before.
    input::tap({300, 130});
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(100, slider->getPercent());
}
