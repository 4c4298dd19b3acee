/*
 * Checks how a released key travels from the director's event dispatcher through the shared
 * keyboard service to its numbered subscribers, and how key names and a hotkey file are turned
 * into key codes. The service hears nothing until it is enabled. It then offers the key to
 * subscribers from the lowest number up, until one returns true. Service and hotkey table are both
 * shared state, so tests remove their subscriptions and clear the table. Handlers refer to
 * variables of the test, so a subscription must not receive keys once that test is over.
 */
#include "framework/services/KeyboardListener.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "framework/services/HotkeyTable.h"
#include "framework/services/KeyNames.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

using KeyCode = EventKeyboard::KeyCode;

// The false flag marks the event as a release. Dispatch finishes before it returns, so an event on
// the stack is enough.
void release(KeyCode key) {
    EventKeyboard event(key, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

class KeyboardListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();
        // The service is shared, so it is put into a known state; tests that expect to hear keys
        // must enable it themselves.
        KeyboardListener::shared().setEnabled(false);
    }
    void TearDown() override {
        // Handlers left behind would keep references to logs that no longer exist.
        auto& observer = KeyboardListener::shared().observer();
        for (int key : keys) observer.remove(key);
    }
    void subscribe(int key, std::vector<std::string>& log, const std::string& name, bool takes) {
        // Remembered for TearDown. The number is both the subscription's identity and its place in
        // the order of offers.
        keys.push_back(key);
        // The name and verdict are copied into the handler, but the log is only referenced, so it
        // must outlive any release sent to it.
        KeyboardListener::shared().observer().add(key, [&log, name, takes](KeyCode) {
            log.push_back(name);
            return takes;
        });
    }

    platform::test::Harness harness;
    Scene* scene = nullptr;
    std::vector<int> keys;
};

TEST_F(KeyboardListenerTest, HearsReleasedKeysBeforeSceneGraphListeners) {
    std::vector<std::string> log;
    auto* sceneListener = EventListenerKeyboard::create();
    sceneListener->onKeyReleased = [&](KeyCode, Event*) { log.push_back("scene"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(sceneListener, scene);

    KeyboardListener& keyboard = KeyboardListener::shared();
    keyboard.setEnabled(true);
    // This subscriber declines the key, so it does not stand in the way of the scene's listener.
    subscribe(1, log, "service", false);

    // Listeners with a negative fixed priority run before those attached to the scene graph.
    EXPECT_EQ(keyboard.getListener()->getFixedPriority(), -9999);
    release(KeyCode::KEY_SPACE);
    EXPECT_EQ(log, (std::vector<std::string>{"service", "scene"}));
}

TEST_F(KeyboardListenerTest, SilentWhileDisabled) {
    std::vector<std::string> log;
    subscribe(1, log, "service", true);
    release(KeyCode::KEY_ESCAPE);
    EXPECT_TRUE(log.empty());
    // The subscription made while disabled is still there and works from now on; the release
    // missed earlier is not replayed, so the log holds one entry.
    KeyboardListener::shared().setEnabled(true);
    release(KeyCode::KEY_ESCAPE);
    EXPECT_EQ(log, (std::vector<std::string>{"service"}));
}

TEST_F(KeyboardListenerTest, OnlyReleasesAreOffered) {
    std::vector<std::string> log;
    KeyboardListener::shared().setEnabled(true);
    subscribe(1, log, "service", true);
    // The service is enabled and has a willing subscriber, so silence can only be due to the key
    // being pressed, not released.
    EventKeyboard press(KeyCode::KEY_A, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&press);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyboardListenerTest, FirstSubscriberThatTakesTheKeyEndsTheOffer) {
    std::vector<std::string> log;
    KeyboardListener::shared().setEnabled(true);
    subscribe(20, log, "younger", true);
    // Added second but numbered lower, so it is asked first; because it takes the key, number 20
    // is not asked.
    subscribe(10, log, "older", true);
    release(KeyCode::KEY_F1);
    EXPECT_EQ(log, (std::vector<std::string>{"older"}));
}

TEST_F(KeyboardListenerTest, KeyCodeReachesTheHandler) {
    KeyboardListener::shared().setEnabled(true);
    KeyCode heard = KeyCode::KEY_NONE;
    // The handler is added without the helper, so its number has to be noted by hand for TearDown
    // to remove it.
    keys.push_back(1);
    KeyboardListener::shared().observer().add(1, [&](KeyCode key) { heard = key; return true; });
    release(KeyCode::KEY_F5);
    EXPECT_EQ(heard, KeyCode::KEY_F5);
}

// The same service must still hear keys after the director was torn down and brought back.
TEST(KeyboardListenerRestart, StillRegisteredAfterDirectorRestart) {
    {
        platform::test::Harness first;
        // Creates the service while the first director is alive; the end of this scope then tears
        // that director down.
        KeyboardListener::shared();
    }
    platform::test::Harness second;
    KeyboardListener& keyboard = KeyboardListener::shared();
    keyboard.setEnabled(true);
    bool heard = false;
    keyboard.observer().add(1, [&](KeyCode) { heard = true; return true; });
    release(KeyCode::KEY_TAB);
    // There is no fixture to clean up here, and the handler refers to a local variable, so it is
    // removed before the test returns.
    keyboard.observer().remove(1);
    EXPECT_TRUE(heard);
}

struct NameRow {
    const char* name;
    int code;
};

// Lets the test framework print a row readably, such as "F1"=47, when a case fails. It finds the
// operator because it sits in the same namespace as the row type.
std::ostream& operator<<(std::ostream& out, const NameRow& row) {
    return out << "\"" << row.name << "\"=" << row.code;
}

class KeyNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(KeyNames, NameGivesCode) {
    EXPECT_EQ(keyCodeByName(GetParam().name), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyNames,
                         ::testing::Values(NameRow{"ESCAPE", 6}, NameRow{"SHIFT", 12}, NameRow{"LEFT_SHIFT", 12},
                                           NameRow{"RIGHT_SHIFT", 13}, NameRow{"=", 89}, NameRow{"-", 73},
                                           NameRow{"SPACE", 59}, NameRow{"F1", 47}, NameRow{"F12", 58},
                                           NameRow{"TILDE", 153}, NameRow{"ENTER", 164}, NameRow{"GRAVE", 123},
                                           NameRow{"0", 76}, NameRow{"9", 85}, NameRow{"A", 124},
                                           NameRow{"Z", 149}, NameRow{"escape", 0}, NameRow{"", 0},
                                           NameRow{"F13", 0}));

class KeyCodes : public ::testing::TestWithParam<NameRow> {};

// Where names share a code, the first in alphabetical order is returned: 12 is both LEFT_SHIFT and
// SHIFT and gives LEFT_SHIFT. A code without a name gives an empty string.
TEST_P(KeyCodes, CodeGivesAlphabeticallyFirstName) {
    EXPECT_EQ(keyNameByCode(GetParam().code), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyCodes,
                         ::testing::Values(NameRow{"LEFT_SHIFT", 12}, NameRow{"ALT", 16}, NameRow{"CTRL", 14},
                                           NameRow{"ENTER", 164}, NameRow{"RETURN", 10}, NameRow{"M", 136},
                                           NameRow{"5", 81}, NameRow{"", 200}, NameRow{"", 0}));

TEST(KeyNames, EveryNameReadsBackToItsCode) {
    for (const auto& entry : keyNameTable()) {
        // The round trip compares codes, not names, since a name may come back as a synonym: SHIFT
        // gives 12, then LEFT_SHIFT, then 12 again.
        std::string name = keyNameByCode(entry.second);
        EXPECT_EQ(keyCodeByName(name), entry.second) << entry.first;
    }
    // Adding or removing a key name means changing this number as well.
    EXPECT_EQ(keyNameTable().size(), 71u);
}

class HotkeyTableTest : public ::testing::Test {
protected:
    // Static, so it can be called while the harness member is still being initialised.
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/framework"};
        return o;
    }
    // The table is static and would otherwise carry its bindings into whatever runs next.
    void TearDown() override { HotkeyTable::clear(); }
    platform::test::Harness harness{options()};
};

TEST_F(HotkeyTableTest, LoadsNamesAndPaths) {
    HotkeyTable::load("ini/hotkeys.xml");
    EXPECT_EQ(HotkeyTable::keyFor("pause"), 6);
    // A path is an ordinary key here and is looked up with its slashes exactly as written.
    EXPECT_EQ(HotkeyTable::keyFor("/gameScene/interface/menu/speed/"), 59);
    EXPECT_EQ(HotkeyTable::keyFor("digit"), 83);
}

TEST_F(HotkeyTableTest, UnknownKeyNameBindsNothing) {
    HotkeyTable::load("ini/hotkeys.xml");
    // Shows that the entry was loaded, so the 0 below comes from its unknown key name and not from
    // a missing entry.
    ASSERT_EQ(HotkeyTable::table().count("unknown"), 1u);
    EXPECT_EQ(HotkeyTable::keyFor("unknown"), 0);
    EXPECT_EQ(HotkeyTable::keyFor("lower"), 0);   // key names are case-sensitive
}

TEST_F(HotkeyTableTest, EntriesWithoutNameAreSkipped) {
    HotkeyTable::load("ini/hotkeys.xml");
    EXPECT_EQ(HotkeyTable::table().count(""), 0u);
    for (const auto& entry : HotkeyTable::table()) {
        // Looks for the codes under any name, which also catches an entry filed under something
        // other than an empty string.
        EXPECT_NE(entry.second, 47) << entry.first;   // F1 had an empty name
        EXPECT_NE(entry.second, 48) << entry.first;   // F2 had none
    }
}

TEST_F(HotkeyTableTest, LaterDuplicateWins) {
    HotkeyTable::load("ini/hotkeys.xml");
    // 58 is F12, the key of the last entry with this name; earlier ones are overwritten.
    EXPECT_EQ(HotkeyTable::keyFor("twice"), 58);
}

TEST_F(HotkeyTableTest, MissingFileEmptiesTheTable) {
    HotkeyTable::load("ini/hotkeys.xml");
    // Without this, the final check would also pass if the first load had read nothing.
    ASSERT_FALSE(HotkeyTable::table().empty());
    // A failed load does not keep the old bindings, so callers cannot count on them surviving.
    HotkeyTable::load("ini/no_such_hotkeys.xml");
    EXPECT_TRUE(HotkeyTable::table().empty());
}

} // namespace

namespace {

// The singleton's own accessor is the documented way in; the service must be listening after it.
// First use matters here: like every test, this one runs in a process of its own.
TEST(KeyboardListenerSingleton, ListensWhenMadeThroughTheSingletonAccessor) {
    platform::test::Harness harness;
    // Fetched through the base class's accessor, not the service's own name, so registration has
    // to happen on this route too.
    KeyboardListener& keyboard = Singlton<KeyboardListener>::shared();
    keyboard.setEnabled(true);
    bool heard = false;
    keyboard.observer().add(1, [&](KeyCode) { heard = true; return true; });
    release(KeyCode::KEY_TAB);
    keyboard.observer().remove(1);
    EXPECT_TRUE(heard);
}

} // namespace
