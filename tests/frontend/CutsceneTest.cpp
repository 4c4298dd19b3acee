// Cutscenes: the groups of lines read from their file, typing and the two-tap advance, pauses of
// the timeline, taps switched off, lines whose speaker is missing, the end, the boss and skipping.
#include "FrontendTestUtil.h"

#include "frontend/Cutscene.h"
#include "framework/loader/NodePath.h"
#include "ui/UIText.h"

namespace fronttest {
namespace {

// Each test puts a cutscene on top of a plain scene and moves it on with timeline events, taps or
// the skip button. Events are handed straight to onFrameEvent, so a test chooses their moment and
// need not wait for the animation. Progress is read from the speakers' bubbles, the remaining
// groups and the timeline. When the cutscene pops, the plain scene runs again, which is how the
// tests recognise that it has left.
class CutsceneFlow : public FrontTest {
protected:
    // The plain scene goes in first, so that a later pop has somewhere to return to. The director
    // switches scenes on the next frame, hence a frame after each change. The fixture keeps its
    // own reference, so the returned pointer stays valid after the pop; it is null when loading
    // fails.
    Cutscene* play(const std::string& data) {
        start({}, "cutscene");
        below = Scene::create();
        Director::getInstance()->replaceScene(below.get());
        frame();
        scene = loadCutscene("cocoscenes/cutscenes/talk.csb", "ini/cutscenes/" + data + ".xml");
        if (!scene) return nullptr;
        Director::getInstance()->pushScene(scene.get());
        frame();
        return scene.get();
    }
    void TearDown() override {
        scene.reset();
        below.reset();
        FrontTest::TearDown();
    }
    std::string bubbleText(const std::string& speaker) {
        auto* label = dynamic_cast<ui::Text*>(getNodeByPath(scene.get(), "background/" + speaker + "/speechBubble/textLabel"));
        return label ? label->getString() : "<none>";
    }
    // False means hidden or not there at all; only true proves that the bubble exists.
    bool bubbleShown(const std::string& speaker) {
        Node* bubble = getNodeByPath(scene.get(), "background/" + speaker + "/speechBubble");
        return bubble && bubble->isVisible();
    }
    void tap() {
        platform::input::tap(Vec2(20, 20));
        frame();
    }

    IntrusivePtr<Scene> below;
    IntrusivePtr<Cutscene> scene;
};

TEST_F(CutsceneFlow, GroupsFollowTheirNumbersAndEmptyOnesAreDropped) {
    Cutscene* cut = play("groups");
    ASSERT_NE(cut, nullptr);
    // The groups hold 2, 0 and 1 lines. The empty one is still in the list after loading and goes
    // only when its turn comes.
    ASSERT_EQ(cut->getGroups().size(), 3u);
    EXPECT_EQ(cut->getGroups()[0].size(), 2u);
    EXPECT_TRUE(cut->getGroups()[1].empty());
    EXPECT_EQ(cut->getGroups()[2].size(), 1u);
    EXPECT_EQ(cut->getEndAnimation(), "outro");

    cut->onFrameEvent("startDialog");
    EXPECT_TRUE(bubbleShown("a"));
    cut->onFrameEvent("endDialog");
    EXPECT_TRUE(bubbleShown("b"));
    EXPECT_FALSE(bubbleShown("a"));
    // The group is over: the bubble goes and the next group waits for its start.
    cut->onFrameEvent("endDialog");
    EXPECT_FALSE(bubbleShown("b"));
    EXPECT_FALSE(cut->isEnding());
    cut->onFrameEvent("startDialog");
    harness->run(1.0f);
    EXPECT_EQ(bubbleText("a"), "third line");
    // The second start passed over the empty group and opened the third. A group stays in the list
    // while it is being spoken, so one is left.
    EXPECT_EQ(cut->getGroups().size(), 1u);
}

TEST_F(CutsceneFlow, ATapCompletesTheLineAndTheNextTapMovesOn) {
    Cutscene* cut = play("groups");
    ASSERT_NE(cut, nullptr);
    cut->onFrameEvent("startDialog");
    frame();
    frame();
    const std::string partial = bubbleText("a");
    // "first line" has 10 characters and needs 0.2 s, so after two short frames it is still being
    // typed.
    EXPECT_LT(partial.size(), std::string("first line").size());
    tap();
    EXPECT_EQ(bubbleText("a"), "first line");
    EXPECT_FALSE(bubbleShown("b"));
    tap();
    EXPECT_TRUE(bubbleShown("b"));
    EXPECT_FALSE(bubbleShown("a"));
    // Typing ends by itself at 0.02 s a character.
    harness->run(0.3f);
    // 11 characters take 0.22 s, within the 0.3 s that were run.
    EXPECT_EQ(bubbleText("b"), "second line");
}

TEST_F(CutsceneFlow, APausedLineStopsTheTimelineUntilALineWithoutPauseFollows) {
    Cutscene* cut = play("pauses");
    ASSERT_NE(cut, nullptr);
    auto* timeline = cut->getTimeline();
    ASSERT_NE(timeline, nullptr);
    cut->onFrameEvent("startDialog");
    EXPECT_FALSE(timeline->isPlaying());
    // The frame number is compared half a second later, which shows that the timeline really
    // stands still and does not merely report it.
    const int frameAtPause = timeline->getCurrentFrame();
    harness->run(0.5f);
    EXPECT_EQ(timeline->getCurrentFrame(), frameAtPause);
    tap();
    tap();   // the next line pauses too
    EXPECT_TRUE(bubbleShown("b"));
    EXPECT_FALSE(timeline->isPlaying());
    tap();
    tap();   // a line without pause: the timeline goes on
    EXPECT_TRUE(bubbleShown("a"));
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(CutsceneFlow, WithTapsSwitchedOffOnlyTheTimelineMovesTheLinesOn) {
    Cutscene* cut = play("noskip");
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->isUserSkipEnabled());
    cut->onFrameEvent("startDialog");
    harness->run(0.5f);
    // Two taps would complete a line and leave it if they were heard; speaker a still showing
    // means that neither was.
    tap();
    tap();
    EXPECT_TRUE(bubbleShown("a"));
    cut->onFrameEvent("endDialog");
    EXPECT_TRUE(bubbleShown("b"));
}

TEST_F(CutsceneFlow, ALineWithoutItsSpeakerIsSkipped) {
    Cutscene* cut = play("ghost");
    ASSERT_NE(cut, nullptr);
    cut->onFrameEvent("startDialog");
    harness->run(0.5f);
    EXPECT_EQ(bubbleText("a"), "someone says this");
    // One tap is enough because the line is already complete: its 17 characters take 0.34 s of the
    // half second.
    tap();
    // Group 1 over; group 2 has only a speaker without a bubble: it ends at once, and so does the
    // scene's dialog.
    EXPECT_FALSE(cut->isEnding());
    // No tap or endDialog follows, so the group has to close within this call.
    cut->onFrameEvent("startDialog");
    EXPECT_TRUE(cut->isEnding());
    EXPECT_TRUE(cut->getGroups().empty());
}

TEST_F(CutsceneFlow, AfterTheLastLineTheEndPlaysAndTapsAreNoLongerHeard) {
    Cutscene* cut = play("noskip");
    ASSERT_NE(cut, nullptr);
    cut->onFrameEvent("startDialog");
    cut->onFrameEvent("endDialog");
    // This file has two lines: the first endDialog moves to the second line, and this one finds
    // none left and begins the end.
    cut->onFrameEvent("endDialog");
    EXPECT_TRUE(cut->isEnding());
    auto* timeline = cut->getTimeline();
    EXPECT_TRUE(timeline->isPlaying());
    // Hardly any time has passed since the scene opened, so a position this far on comes from a
    // jump to the end animation.
    EXPECT_GE(timeline->getCurrentFrame(), 501);
    EXPECT_EQ(cut->getBoss(), "brute");
    EXPECT_NE(getNodeByPath(cut, "background/brute"), nullptr);
    // The scene pops on "finish".
    cut->onFrameEvent("finish");
    frame();
    EXPECT_EQ(running(), below.get());
}

TEST_F(CutsceneFlow, TheSkipButtonLeavesFromAnyState) {
    Cutscene* cut = play("groups");
    ASSERT_NE(cut, nullptr);
    cut->onFrameEvent("startDialog");
    // The handler is looked up by name and runs without a sender, so it must not rely on one.
    EXPECT_TRUE(cut->onLocateClickCallback("onSkipPressed"));
    cut->onLocateClickCallback("onSkipPressed")(nullptr);
    frame();
    EXPECT_EQ(running(), below.get());
}

TEST_F(CutsceneFlow, TheBundledFirstLevelCutscenePlaysToItsEnd) {
    start();
    below = Scene::create();
    Director::getInstance()->replaceScene(below.get());
    frame();
    scene = loadCutscene("cocoscenes/cutscenes/level1.csb", "ini/cutscenes/level1.xml");
    ASSERT_TRUE(scene);
    Director::getInstance()->pushScene(scene.get());
    frame();
    // The rounds are limited to 20, about 10 s of play, so a cutscene that never pops fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 20 && running() == scene.get(); ++i) {
        harness->run(0.5f);
        tap();
    }
    EXPECT_EQ(running(), below.get());
}

} // namespace
} // namespace fronttest
