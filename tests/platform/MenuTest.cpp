// Menu touch handling and the item kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::test::Harness;
namespace input = platform::input;

namespace {

using Log = std::vector<std::string>;

// Checks which menu item a touch reaches and in what order the item is told, then how sprite
// items, label items and menu layout behave. LoggingItem and the background listener of
// MenuFixture write to one shared log, so a test can compare the whole sequence: "1:selected" and
// "1:unselected" for the state calls, "1!" for the callback, "bg:" entries for touches the menu
// did not claim. The touch tests send simulated input to a running scene; the item and layout
// tests call the methods directly and read back the state.
class LoggingItem : public MenuItem {
public:
    // The callback copies the log pointer and the name, so it does not reach into the item. The
    // item is autoreleased: a parent must take it to keep it past the current pool.
    static LoggingItem* create(Log* log, const std::string& name) {
        auto* item = new LoggingItem();
        item->_log = log;
        item->_itemName = name;
        item->initWithCallback([log, name](Ref*) { log->push_back(name + "!"); });
        item->setContentSize(Size(100, 40));
        item->autorelease();
        return item;
    }
    void selected() override {
        // The base call comes first because it makes the real state change; without it the item
        // would log a selection it never entered.
        MenuItem::selected();
        _log->push_back(_itemName + ":selected");
    }
    void unselected() override {
        MenuItem::unselected();
        _log->push_back(_itemName + ":unselected");
    }

private:
    // Not owned; the log must outlive the item.
    Log* _log = nullptr;
    std::string _itemName;
};

// Two items in a menu at the window centre: item 1 covers (633..733, 364..404), item 2 sits
// 100 points higher. A background all-at-once listener hears what the menu leaves.
struct MenuFixture {
    Log log;   // before the harness: items may log while it tears down
    Harness harness;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Menu* menu = nullptr;
    LoggingItem* one = nullptr;
    LoggingItem* two = nullptr;

    MenuFixture() {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Makes the scene running, so the layer and menu added below enter at once.
        harness.step();
        layer = Layer::create();
        scene->addChild(layer);
        one = LoggingItem::create(&log, "1");
        two = LoggingItem::create(&log, "2");
        // Relative to the menu at (683, 384), so item 2 is centred on (683, 484) and covers
        // 464..504 in height.
        two->setPosition(0, 100);
        menu = Menu::create(one, two, nullptr);
        layer->addChild(menu);
        auto* bg = EventListenerTouchAllAtOnce::create();
        // Both callbacks hold this fixture's address, so it must stay where it was built.
        bg->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { log.push_back("bg:began"); };
        bg->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) { log.push_back("bg:ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(bg, scene);
    }
};

} // namespace

TEST(MenuTouches, ActivationOnlyByAReleaseOnAnEnabledItem) {
    struct Script {
        const char* name;
        // Left empty when the script uses the menu as built; the loop tests for that before
        // calling it.
        std::function<void(MenuFixture&)> setup;
        std::function<void()> run;
        Log expected;
    };
    const Vec2 onOne(683, 384), onTwo(683, 484), nowhere(100, 100);
    // Bounds are inclusive: (733, 404) is the exact corner of item 1 and still hits. The slide
    // crosses the gap from 404 to 464 that belongs to neither item, and the release activates the
    // item it ends on, not the one where it began.
    const std::vector<Script> scripts = {
        {"tap on an item", nullptr, [=] { input::tap(onOne); }, {"1:selected", "1:unselected", "1!"}},
        {"tap on the item's edge", nullptr, [=] { input::tap({733, 404}); }, {"1:selected", "1:unselected", "1!"}},
        {"release outside the item", nullptr, [=] { input::drag(onOne, nowhere, 1); },
         {"1:selected", "1:unselected"}},
        {"slide onto another item", nullptr, [=] { input::drag(onOne, onTwo, 2); },
         {"1:selected", "1:unselected", "2:selected", "2:unselected", "2!"}},
        {"cancelled", nullptr, [=] {
             input::touchBegan(1, onOne);
             input::touchCancelled(1, onOne);
         },
         {"1:selected", "1:unselected"}},
        {"off every item: the menu does not claim", nullptr, [=] { input::tap(nowhere); }, {"bg:began", "bg:ended"}},
        {"disabled item", [](MenuFixture& f) { f.one->setEnabled(false); }, [=] { input::tap(onOne); },
         {"bg:began", "bg:ended"}},
        {"invisible item", [](MenuFixture& f) { f.one->setVisible(false); }, [=] { input::tap(onOne); },
         {"bg:began", "bg:ended"}},
        {"disabled menu", [](MenuFixture& f) { f.menu->setEnabled(false); }, [=] { input::tap(onOne); },
         {"bg:began", "bg:ended"}},
        {"hidden ancestor", [](MenuFixture& f) { f.layer->setVisible(false); }, [=] { input::tap(onOne); },
         {"bg:began", "bg:ended"}},
        // Item 2 moved down to overlap item 1 over 384..404: the topmost in drawing order wins.
        {"overlap: the later item is on top", [](MenuFixture& f) { f.two->setPosition(0, 20); },
         [=] { input::tap({683, 395}); }, {"2:selected", "2:unselected", "2!"}},
        {"overlap: a higher z is on top", [](MenuFixture& f) {
             // Same layout and tap point as the row above, so the z order alone turns the result
             // round.
             f.two->setPosition(0, 20);
             f.one->setLocalZOrder(1);
         },
         [=] { input::tap({683, 395}); }, {"1:selected", "1:unselected", "1!"}},
        {"a second touch while one is tracked is refused", nullptr, [=] {
             // Touch 2 goes to the background from start to end, even though it is on an item, and
             // touch 1 still activates its own item afterwards.
             input::touchBegan(1, onOne);
             input::touchBegan(2, onTwo);
             input::touchEnded(2, onTwo);
             input::touchEnded(1, onOne);
         },
         {"1:selected", "bg:began", "bg:ended", "1:unselected", "1!"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // Built anew for each script, so the log starts empty and no setup leaks into the next
        // row.
        MenuFixture f;
        if (s.setup) s.setup(f);
        s.run();
        EXPECT_EQ(f.log, s.expected);
    }
}

TEST(MenuTouches, ItemMovedWithItsMenuIsHitWhereItIsDrawn) {
    MenuFixture f;
    f.menu->setPosition(100, 100);   // the menu's corner; item 1 now covers (50..150, 80..120)
    f.menu->setScale(1);
    // Far from the window centre where item 1 was first laid out, so a hit test on the old place
    // would miss.
    input::tap({60, 85});
    EXPECT_EQ(f.log, (Log{"1:selected", "1:unselected", "1!"}));
}

TEST(MenuTouches, CallbackMayRemoveTheMenu) {
    MenuFixture f;
    int calls = 0;
    f.one->setCallback([&](Ref*) {
        ++calls;
        // Runs while the menu is still handling the release, so the menu must survive losing its
        // parent there.
        f.menu->removeFromParent();
    });
    input::tap({683, 384});
    EXPECT_EQ(calls, 1);
    // Lets a frame pass so that the removal has taken full effect before the same spot is tapped
    // again.
    f.harness.step();
    input::tap({683, 384});
    EXPECT_EQ(calls, 1);
}

TEST(MenuItems, SpriteItemShowsTheImageOfItsState) {
    Harness h;
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    auto image = [](float w, float h) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        return n;
    };
    Node* normal = image(80, 30);
    Node* selected = image(90, 35);
    Node* disabled = image(70, 20);
    auto* item = MenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getContentSize(), Size(80, 30));
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::NORMAL_TAG), normal);
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::SELECTED_TAG), selected);
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::DISABLED_TAG), disabled);
    EXPECT_EQ(normal->getAnchorPoint(), Vec2::ZERO);
    // One letter per visible image, so a single letter also proves that the other two are hidden.
    auto shown = [&] {
        std::string s;
        if (normal->isVisible()) s += "n";
        if (selected->isVisible()) s += "s";
        if (disabled->isVisible()) s += "d";
        return s;
    };
    EXPECT_EQ(shown(), "n");
    item->selected();
    EXPECT_EQ(shown(), "s");
    // Disabled while still selected: the disabled image takes precedence.
    item->setEnabled(false);
    EXPECT_EQ(shown(), "d");
    item->setEnabled(true);
    item->unselected();
    EXPECT_EQ(shown(), "n");

    Node* wider = image(120, 30);
    item->setNormalImage(wider);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(120, 30));
}

TEST(MenuItems, LabelItemZoomsWhenSelectedAndGreysWhenDisabled) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Node* label = Node::create();
    label->setContentSize(Size(50, 20));
    int calls = 0;
    auto* item = MenuItemLabel::create(label, [&](Ref*) { ++calls; });
    scene->addChild(Menu::create(item, nullptr));
    EXPECT_EQ(item->getContentSize(), Size(50, 20));
    item->selected();
    // The zoom runs over frames and needs the item in a running scene; 0.15 seconds is enough to
    // reach 1.2.
    h.steps(3, 0.05f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    // Activation restores the scale at once, with no frame in between.
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(calls, 1);
    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), Color3B(126, 126, 126));
    item->activate();
    EXPECT_EQ(calls, 1);
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
}

TEST(MenuLayout, AlignItemsVerticallyAndHorizontally) {
    Harness h;
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    auto* a = MenuItem::create();
    a->setContentSize(Size(100, 40));
    auto* b = MenuItem::create();
    b->setContentSize(Size(60, 60));
    auto* menu = Menu::create(a, b, nullptr);
    menu->alignItemsVertically();
    // Total height is 40 + 60 + a gap of 5 = 105, so the top is at 52.5. The centres are 52.5 - 20
    // = 32.5 and 52.5 - 40 - 5 - 30 = -22.5.
    EXPECT_EQ(a->getPosition(), Vec2(0, 32.5f));
    EXPECT_EQ(b->getPosition(), Vec2(0, -22.5f));
    menu->alignItemsHorizontallyWithPadding(10);
    // Total width is 100 + 60 + 10 = 170, starting at -85: the centres are -85 + 50 = -35 and -85
    // + 100 + 10 + 30 = 55. The vertical offsets return to 0.
    EXPECT_EQ(a->getPosition(), Vec2(-35, 0));
    EXPECT_EQ(b->getPosition(), Vec2(55, 0));
}
