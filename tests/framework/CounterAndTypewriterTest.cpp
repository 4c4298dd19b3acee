// The counter on a label and the typewriter, driven by the engine's action manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/nodes/ActionText.h"
#include "framework/nodes/TypeAction.h"
#include "testing/Harness.h"
#include "ui/UIText.h"

using namespace cocos2d;

namespace {

class CounterAndTypewriterTest : public ::testing::Test {
protected:
    CounterAndTypewriterTest() {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step(0);
    }
    Label* label(const std::string& text) {
        Label* made = Label::create();
        made->setString(text);
        scene->addChild(made);
        return made;
    }
    // What the label shows after each frame of dt, the first frame being the one that starts.
    std::vector<std::string> frames(Label* target, int count, float dt) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            harness.step(dt);
            shown.push_back(target->getString());
        }
        return shown;
    }

    platform::test::Harness harness;
    Scene* scene = nullptr;
};

TEST_F(CounterAndTypewriterTest, CounterModesAndLabels) {
    struct Row {
        const char* start;       // the label's text when the count starts
        float end;
        bool integerMode;
        const char* prefix;
        const char* suffix;
        std::vector<std::string> shown;   // after frames of 0.25 s over one second
    };
    const Row rows[] = {
        {"0", 100, true, "", "", {"0", "25", "50", "75", "100"}},
        {"0", -2.7f, true, "", "", {"0", "0", "-1", "-2", "-2"}},
        {"10", 15, false, "", "", {"10.00", "11.25", "12.50", "13.75", "15.00"}},
        {"7", 11, true, "$", " gold", {"$7 gold", "$8 gold", "$9 gold", "$10 gold", "$11 gold"}},
        // The whole text is read: a label starting with a letter counts from 0.
        {"x40", 4, true, "x", "", {"x0", "x1", "x2", "x3", "x4"}},
        {"no number", 8, true, "", "", {"0", "2", "4", "6", "8"}},
        // Counts past what an int holds stop at its end (already on the first step's hair of time).
        {"0", 1e20f, true, "", "", {"2147483647", "2147483647", "2147483647", "2147483647", "2147483647"}},
        {"0", -1e20f, true, "", "", {"-2147483648", "-2147483648", "-2147483648", "-2147483648", "-2147483648"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " -> " + std::to_string(row.end));
        Label* target = label(row.start);
        IntrusivePtr<ActionText> counter = ActionText::create(1.f, row.end, row.integerMode, row.prefix, row.suffix);
        ASSERT_TRUE(counter);
        target->runAction(counter);
        EXPECT_EQ(row.shown, frames(target, 5, 0.25f));
        EXPECT_EQ(0, target->getNumberOfRunningActions());
    }
}

TEST_F(CounterAndTypewriterTest, ReverseCountsBackToWhereTheFirstBegan) {
    Label* target = label("20");
    IntrusivePtr<ActionText> up = ActionText::create(0.5f, 30, true, "", "");
    target->runAction(up);
    harness.steps(4, 0.25f);
    ASSERT_EQ("30", target->getString());

    target->setString("50");
    IntrusivePtr<Action> back(up->reverse());
    target->runAction(back);
    // Counting down, whole numbers truncate toward zero, and the engine's first step already
    // counts a hair of time.
    EXPECT_EQ((std::vector<std::string>{"49", "34", "20"}), frames(target, 3, 0.25f));

    // A clone keeps the end value and reads its start again.
    IntrusivePtr<Action> again(up->clone());
    target->runAction(again);
    EXPECT_EQ((std::vector<std::string>{"20", "25", "30"}), frames(target, 3, 0.25f));
}

TEST_F(CounterAndTypewriterTest, TypewriterShowsWholeCharacters) {
    struct Row {
        const char* text;
        float duration;
        std::vector<std::string> shown;   // after each frame of 0.02 s
    };
    const Row rows[] = {
        {"hello", 0.1f, {"", "h", "he", "hel", "hell", "hello", "hello"}},
        // Two, three and four byte characters: never half of one.
        {"\xD0\xB4\xD0\xB0!", 0.06f, {"", "\xD0\xB4", "\xD0\xB4\xD0\xB0", "\xD0\xB4\xD0\xB0!", "\xD0\xB4\xD0\xB0!"}},
        {"\xE4\xBD\xA0\xF0\x9F\x98\x80", 0.04f, {"", "\xE4\xBD\xA0", "\xE4\xBD\xA0\xF0\x9F\x98\x80"}},
        // A stray byte is a character of its own.
        {"a\xFF" "b", 0.06f, {"", "a", "a\xFF", "a\xFF" "b"}},
        {"", 0.f, {"", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Label* target = label("old text");
        IntrusivePtr<TypeAction> typing = TypeAction::create(row.text, 0.02f);
        ASSERT_TRUE(typing);
        EXPECT_NEAR(row.duration, typing->getDuration(), 1e-5f);
        target->runAction(typing);
        EXPECT_EQ("", target->getString());
        EXPECT_EQ(row.shown, frames(target, static_cast<int>(row.shown.size()), 0.02f));
        EXPECT_EQ(0, target->getNumberOfRunningActions());
    }
}

TEST_F(CounterAndTypewriterTest, StoppingEarlyShowsTheWholeText) {
    Label* target = label("");
    IntrusivePtr<TypeAction> typing = TypeAction::create("hello", 0.02f);
    target->runAction(typing);
    harness.steps(3, 0.015f);
    EXPECT_EQ("h", target->getString());
    typing->stop();
    EXPECT_EQ("hello", target->getString());
    EXPECT_TRUE(typing->isDone());
    // The action manager's own stop finds no target and changes nothing.
    harness.step(0.02f);
    EXPECT_EQ("hello", target->getString());
    EXPECT_EQ(0, target->getNumberOfRunningActions());
}

TEST_F(CounterAndTypewriterTest, TypewriterWritesIntoStudioText) {
    ui::Text* text = ui::Text::create("old", "Arial", 12);
    scene->addChild(text);
    IntrusivePtr<Action> typing(TypeAction::create("ab", 0.02f)->clone());
    text->runAction(typing);
    EXPECT_EQ("", text->getString());
    harness.steps(4, 0.02f);
    EXPECT_EQ("ab", text->getString());
}

} // namespace
