// The HUD counters: crystals and gears counting to each new value, health shown at once with one
// pulse at a time, the survival score, the waves text by mode and format, and the unsubscription.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/ScoreNode.h"
#include "tests/battlescreen/HudTestUtil.h"

using namespace cocos2d;
using hudtest::HudTest;

namespace {

// Builds a real layer, board and counter node, changes scores through the shared counter, and
// reads the labels back as time is stepped. Values reach the node through its subscriptions, so a
// test sets a score or pushes a wave event and never calls the node to update it. Counting labels
// need time to run before their final text can be read, while health and waves are checked at
// once.
class HudCountersTest : public HudTest {
protected:
    // The order matters: the board gets its view before the level loads, and the node is made
    // last, from the finished layer. The fixture keeps the ownership; the result is null if
    // creation fails, so callers assert it first.
    ScoreNode* counters(int mode = 1, const char* file = "ini/gamescene/scorenode.xml") {
        layer = make<GameLayer>(nullptr, board.get());
        board->setView(layer.get());
        board->loadLevel(0, mode);
        node = ScoreNode::create(layer.get(), file);
        if (node) scene->addChild(node.get());
        return node.get();
    }
    // The node leaves first, and the board gets the fixture's own view back before the layer is
    // released, so it is not left pointing at a destroyed one.
    void TearDown() override {
        if (node) node->removeFromParent();
        node.reset();
        if (board) board->clear();
        board->setView(&view);
        layer.reset();
        HudTest::TearDown();
    }
    void run(float seconds) { harness.run(seconds); }
    // A missing label gives a text that no test expects, so the comparison fails readably and
    // nothing is dereferenced.
    static std::string text(Label* label) { return label ? label->getString() : std::string("<none>"); }
    IntrusivePtr<GameLayer> layer;
    IntrusivePtr<ScoreNode> node;
};

TEST_F(HudCountersTest, GoldCountsToItsValueAndBelowOneShowsZero) {
    setScore(kScoreGold, 40);
    ScoreNode* score = counters();
    ASSERT_TRUE(score);
    run(0.3f);
    EXPECT_EQ(text(score->crystalsLabel.get()), "40");

    setScore(kScoreGold, -5);
    run(0.3f);
    EXPECT_EQ(text(score->crystalsLabel.get()), "0");
    // The stored value is held at zero as well as the text, so the next count starts from 0 and
    // not from -5.
    EXPECT_EQ(score->shownValues[kScoreGold], 0);

    // Half-way through the 0.2 s count the label stands between the two values.
    setScore(kScoreGold, 100);
    run(0.1f);
    const int halfway = std::atoi(text(score->crystalsLabel.get()).c_str());
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 100);
    // 0.1 s and 0.11 s make 0.21 s, just past the end of the count.
    run(0.11f);
    EXPECT_EQ(text(score->crystalsLabel.get()), "100");
}

TEST_F(HudCountersTest, AnEqualGearValueRunsNoNewCount) {
    ScoreNode* score = counters();
    ASSERT_TRUE(score);
    setScore(kScoreGears, 70);
    Action* first = score->gearsLabel->getActionByTag(1);
    ASSERT_TRUE(first);
    // Adding 0 leaves the value at 70. A restarted count would put another action under tag 1, so
    // the same pointer means the first is still running.
    ScoreCounter::shared().addScore(kScoreGears, 0);
    EXPECT_EQ(score->gearsLabel->getActionByTag(1), first);
    run(0.3f);
    EXPECT_EQ(text(score->gearsLabel.get()), "70");
}

TEST_F(HudCountersTest, HealthShowsAtOnceAndPulsesOnceWithinHalfASecond) {
    ScoreNode* score = counters();
    ASSERT_TRUE(score);
    setScore(kScoreHealth, 18);
    EXPECT_EQ(text(score->healthLabel.get()), "18");
    // 18 is the pulse's tag here and only happens to equal the health: the same tag finds it again
    // below, when health is -2.
    Action* pulse = score->healthIcon->getActionByTag(18);
    ASSERT_TRUE(pulse);
    run(0.3f);
    setScore(kScoreHealth, -2);
    EXPECT_EQ(text(score->healthLabel.get()), "0");
    // Only 0.3 s have passed, so the second change updates the text but leaves the running pulse
    // alone.
    EXPECT_EQ(score->healthIcon->getActionByTag(18), pulse);
    run(1.0f);
    run(0.1f);
    EXPECT_FALSE(score->healthIcon->getActionByTag(18));
    // A finished pulse must bring the icon back to its normal size.
    EXPECT_FLOAT_EQ(score->healthIcon->getScale(), 1.0f);
}

TEST_F(HudCountersTest, ADamageListReplacesThePulse) {
    ScoreNode* score = counters(1, "ini/gamescene/scorenode_damaged.xml");
    ASSERT_TRUE(score);
    setScore(kScoreHealth, 5);
    EXPECT_EQ(count("damaged"), 1);
    // The change ran the file's list once and started no pulse beside it.
    EXPECT_FALSE(score->healthIcon->getActionByTag(18));
}

TEST_F(HudCountersTest, WavesTextByModeAndFormat) {
    struct Case {
        int mode;
        const char* file;
        const char* text;
        float rotation;
    };
    const Case cases[] = {
        {1, "ini/gamescene/scorenode.xml", "3/12", 0},
        // No infinity format and no infinity picture: an eight on its side.
        {3, "ini/gamescene/scorenode.xml", "8", 90},
        // A format from the file fills only its numbers; a stray conversion stays text.
        {1, "ini/gamescene/scorenode_damaged.xml", "wave 3 of 12 %s", 0},
        {3, "ini/gamescene/scorenode_damaged.xml", "wave 3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(c.mode));
        ScoreNode* score = counters(c.mode, c.file);
        ASSERT_TRUE(score);
        // The event is pushed by hand, wave 3 of 12, so no wave has to be played. Mode 3 leaves
        // the total out: the same event gives "wave 3 of 12 %s" in mode 1 and "wave 3" in mode 3.
        board->getWaveGenerator().waveObserver.pushevent(3, 12);
        EXPECT_EQ(text(score->wavesLabel.get()), c.text);
        EXPECT_FLOAT_EQ(score->wavesLabel->getRotation(), c.rotation);
        // Each case takes its node and level down before counters() builds the next ones.
        node->removeFromParent();
        node.reset();
        board->clear();
    }
}

TEST_F(HudCountersTest, SurvivalCountsAndADestroyedNodeHearsNothing) {
    ScoreNode* score = counters(3);
    ASSERT_TRUE(score);
    setScore(kScoreLevel, 250);
    // Survival counts more slowly than gold: at 0.5 s it is still between 0 and 250, and at 1.1 s
    // it has arrived.
    run(0.5f);
    const int midway = std::atoi(text(score->survivalLabel.get()).c_str());
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 250);
    run(0.6f);
    EXPECT_EQ(text(score->survivalLabel.get()), "250");

    node->removeFromParent();
    // The scene and the fixture each held a reference, so the node is destroyed only here, and
    // score must not be used after it.
    node.reset();
    // Neither the counters nor the board's wave schedule reach the gone node.
    setScore(kScoreGold, 7);
    setScore(kScoreHealth, 3);
    // No expectation follows: the test passes if these three notifications run without touching
    // the destroyed node.
    board->getWaveGenerator().waveObserver.pushevent(1, 2);
}

} // namespace
