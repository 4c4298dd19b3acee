// Timelines with absurd numbers: frames and speeds in a file outside their bounds are refused with
// a log line; frames and speeds given by code as large as their types still play in range.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "cocostudio/CocoStudio.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "testing/Harness.h"

using namespace cocos2d;
using cocostudio::timeline::ActionTimeline;

namespace {

// The body goes after a lone root node inside a scene document, so a row has to spell out just its
// Timeline element.
ActionTimeline* timelineOf(const std::string& timelineBody) {
    std::string text = "<Scene version=\"1\"><Node class=\"Node\" name=\"root\"/>" + timelineBody + "</Scene>";
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return CSLoader::createTimeline(data, "bounds.csb");
}

// Puts a root and a child into a running scene. The child is named "a" because the tracks in these
// tests find their target by that name.
class StudioTimelineBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The step makes the scene current before root is added, so root enters at once and
        // actions run on it are not held paused.
        h.step();
        root = Node::create();
        child = Node::create();
        child->setName("a");
        root->addChild(child);
        scene->addChild(root);
    }

    platform::test::Harness h;
    Node* root = nullptr;
    Node* child = nullptr;
};

TEST_F(StudioTimelineBoundsTest, FileValuesOutOfBoundsAreRefusedWithALogLine) {
    // A null logged means the log must stay empty. The later fields give what the timeline holds
    // afterwards: a refused duration leaves 0 and a refused speed leaves 1.
    struct Row {
        const char* body;
        const char* logged;
        int duration;
        float speed;
        bool animation;
        size_t tracks;
        ssize_t events;
    };
    // Refusal is per item: a start of 2147483640 drops the animation "late" but keeps duration 10
    // and speed 100, while a bad first key costs the whole track, so tracks is 0.
    const Row rows[] = {
        {R"(<Timeline duration="60" speed="1e10"/>)", R"(speed="1e+10" outside 0..1000)", 60, 1, false, 0, 0},
        {R"(<Timeline duration="60" speed="-2"/>)", R"(speed="-2" outside 0..1000)", 60, 1, false, 0, 0},
        {R"(<Timeline duration="2147483647"/>)", R"(frame duration="2147483647" outside 0..16777216)", 0, 1, false,
         0, 0},
        {R"(<Timeline duration="10" speed="100"><Animation name="late" start="2147483640" end="2147483647"/></Timeline>)",
         R"(frame start="2147483640" outside)", 10, 100, false, 0, 0},
        {R"(<Timeline duration="10"><Event frame="-1" name="finish"/></Timeline>)", R"(frame frame="-1" outside)", 10,
         1, false, 0, 0},
        {R"(<Timeline duration="10"><Track node="a" property="Opacity"><Key frame="-2147483648" value="0"/>)"
         R"(<Key frame="2147483647" value="255"/></Track></Timeline>)",
         R"(frame frame="-2147483648" outside)", 10, 1, false, 0, 0},
        // At the bounds everything is kept.
        {R"(<Timeline duration="16777216" speed="1000"><Animation name="late" start="0" end="16777216"/>)"
         R"(<Event frame="16777216" name="finish"/><Track node="a" property="Opacity">)"
         R"(<Key frame="0" value="0"/><Key frame="16777216" value="255"/></Track></Timeline>)",
         nullptr, 16777216, 1000, true, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        // Messages from an earlier row would otherwise satisfy contains or break the empty check.
        platform::Log::clear();
        ActionTimeline* timeline = timelineOf(row.body);
        ASSERT_NE(nullptr, timeline);
        if (row.logged) EXPECT_TRUE(platform::Log::contains(row.logged));
        else EXPECT_TRUE(platform::Log::captured().empty());
        EXPECT_EQ(row.duration, timeline->getDuration());
        EXPECT_FLOAT_EQ(row.speed, timeline->getTimeSpeed());
        EXPECT_EQ(row.animation, timeline->IsAnimationInfoExists("late"));
        EXPECT_EQ(row.tracks, timeline->getTracks().size());
        EXPECT_EQ(row.events, timeline->getEventFrames().size());
    }
}

TEST_F(StudioTimelineBoundsTest, HugeFramesAndSpeedsPlayInRange) {
    struct Row {
        int start, end;
        float speed;
        bool loop;
        int frameAfterOneStep;
        bool playing;
    };
    // From 2147483640 to INT_MAX there are 7 frames, so a step at speed 100 goes past the end,
    // where int arithmetic would overflow. The expected frame is the end itself, whether the run
    // then stops or loops.
    const Row rows[] = {
        {0, 60, 1e10f, false, 60, false},
        {0, 60, 1e10f, true, 60, true},
        {2147483640, INT_MAX, 100, false, INT_MAX, false},
        {2147483640, INT_MAX, 100, true, INT_MAX, true},
        {0, INT_MAX, 1e30f, true, INT_MAX, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + ".." + std::to_string(row.end) + " x" + std::to_string(row.speed));
        ActionTimeline* timeline = ActionTimeline::create();
        int lastFrames = 0;
        // The count is checked right after the first step, before a looping run can reach its end
        // again. However far that step overshoots, one call is expected.
        timeline->setLastFrameCallFunc([&] { ++lastFrames; });
        root->runAction(timeline);
        timeline->setTimeSpeed(row.speed);
        timeline->gotoFrameAndPlay(row.start, row.end, row.loop);
        h.step();
        EXPECT_EQ(row.frameAfterOneStep, timeline->getCurrentFrame());
        EXPECT_EQ(1, lastFrames);
        h.steps(3);
        EXPECT_EQ(row.playing, timeline->isPlaying());
        // When end is INT_MAX, this lower check is the one that notices a frame wrapped round to a
        // negative value.
        EXPECT_GE(timeline->getCurrentFrame(), row.start);
        EXPECT_LE(timeline->getCurrentFrame(), row.end);
        // Ends this timeline before lastFrames, which its callback holds by reference, goes out of
        // scope, and leaves root free for the next row.
        root->stopAllActions();
    }
}

// The keys lie 4294967295 frames apart, more than an int holds. Frame 0 is halfway, so 0 to 254
// gives 127; the last key's own frame gives exactly 254.
TEST_F(StudioTimelineBoundsTest, KeysAtTheEndsOfIntInterpolate) {
    ActionTimeline* timeline = ActionTimeline::create();
    ActionTimeline::Track track;
    track.nodePath = "a";
    track.property = ActionTimeline::Property::Opacity;
    ActionTimeline::Key first, last;
    first.frame = INT_MIN;
    first.x = 0;
    last.frame = INT_MAX;
    last.x = 254;
    track.keys = {first, last};
    timeline->addTrack(track);
    root->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    EXPECT_EQ(127, child->getOpacity());
    timeline->gotoFrameAndPause(INT_MAX);
    EXPECT_EQ(254, child->getOpacity());
}

} // namespace
