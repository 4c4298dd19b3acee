// The currency bar: its texts, what it shows or hides, and that it follows the currency counter
// with at most one redraw per frame.
#include "FrontendTestUtil.h"

#include "framework/loader/NodePath.h"
#include "framework/nodes/Text.h"
#include "frontend/ScoreLayer.h"
#include "profile/ScoreCounter.h"

namespace fronttest {
namespace {

// Puts a currency bar on the running scene, changes the shared score counter and reads back the
// bar's labels, visibility and progress widths. Stored scores go in through start() before
// makeBar() builds the bar, so the first texts come from the profile; later changes go through
// ScoreCounter. The label texts wait for the next frame, so tests of texts run frame() between a
// change and its check. The progress bars are measured by their scale or bounding box.
class ScoreBar : public FrontTest {
protected:
    IntrusivePtr<ScoreLayer> makeBar(bool useAction = false) {
        IntrusivePtr<ScoreLayer> bar = ScoreLayer::create();
        if (!bar) return bar;
        bar->setProperty("useaction", useAction ? "yes" : "no");
        running()->addChild(bar.get());
        // This frame lets the bar write its first texts, which tests read right after makeBar().
        frame();
        return bar;
    }
    static std::string text(Node* bar, const std::string& path) {
        Text* label = getNodeByPath<Text>(bar, path);
        // The marker keeps a missing label apart from a label whose text is empty.
        return label ? label->getString() : "<none>";
    }
    static bool shown(Node* bar, const std::string& path) {
        Node* node = getNodeByPath(bar, path);
        // False covers both a hidden node and a path that finds nothing.
        return node && node->isVisible();
    }
};

TEST_F(ScoreBar, FuelTimeTexts) {
    // A zero part is left out but the space after the minutes stays: 120 gives "2m ", while 125 is
    // 2 * 60 + 5 and gives "2m 5s".
    const std::pair<int, const char*> cases[] = {{0, ""}, {59, "59s"}, {60, "1m "}, {61, "1m 1s"}, {120, "2m "}, {125, "2m 5s"}};
    for (const auto& c : cases) EXPECT_EQ(ScoreLayer::fuelTimeText(c.first), c.second) << c.first;
}

TEST_F(ScoreBar, ShowsTheCountdownOnTheNextFrame) {
    start({{"scores_3", "3"}});
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    ScoreCounter::shared().setScore(kScoreFuelTimer, 125);
    frame();
    EXPECT_EQ(text(bar.get(), "valuetime"), "2m 5s");
}

TEST_F(ScoreBar, SeveralChangesInOneFrameGiveOneRefreshWithTheLatestValues) {
    start({{"scores_1", "100"}});
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(text(bar.get(), "valuegold"), "100");
    ScoreCounter& counter = ScoreCounter::shared();
    counter.addScore(kScoreGold, 5);
    counter.addScore(kScoreGold, 20);
    counter.addScore(kScoreTickets, 2);
    // Nothing is drawn until the frame.
    EXPECT_TRUE(bar->isDirty());
    // The label still has the old value although the bar is marked dirty; the frame then shows 100
    // + 5 + 20 = 125 in one go.
    EXPECT_EQ(text(bar.get(), "valuegold"), "100");
    frame();
    EXPECT_FALSE(bar->isDirty());
    EXPECT_EQ(text(bar.get(), "valuegold"), "125");
    EXPECT_EQ(text(bar.get(), "valueticket"), "2");
}

TEST_F(ScoreBar, GoldCountsTowardsTheNewValueWithTheAction) {
    start({{"scores_1", "100"}});
    IntrusivePtr<ScoreLayer> bar = makeBar(true);
    ASSERT_TRUE(bar);
    ASSERT_EQ(text(bar.get(), "valuegold"), "100");
    ScoreCounter::shared().addScore(kScoreGold, 50);
    frame();
    harness->run(0.25f);
    // Sampled in the middle of the count, so the text must be a whole number strictly between 100
    // and 150. After 0.55 seconds in all the count has to have arrived.
    const int halfway = std::stoi(text(bar.get(), "valuegold"));
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 150);
    harness->run(0.3f);
    EXPECT_EQ(text(bar.get(), "valuegold"), "150");
}

TEST_F(ScoreBar, CountdownShownOnlyBelowTheMaximumAndTheProgressNeverBeyondFull) {
    // The bundled fuel maximum is 10.
    start({{"scores_3", "10"}});
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(shown(bar.get(), "valuetime"));
    EXPECT_FALSE(shown(bar.get(), "fueltimeadvanced"));
    // The checks follow with no frame in between, so visibility and progress must answer the
    // counter directly, unlike the gold text.
    ScoreCounter::shared().setScore(kScoreFuel, 9);
    EXPECT_TRUE(shown(bar.get(), "valuetime"));
    EXPECT_TRUE(shown(bar.get(), "fueltimeadvanced"));
    // Shares of the width the bundled bar describes ("scale 3x1"): once drawn at a third of it.
    Node* progress = getNodeByPath(bar.get(), "fuel/progress");
    const float full = progress->getContentSize().width * 3.0f;
    EXPECT_FLOAT_EQ(progress->getBoundingBox().size.width, 0.9f * full);
    // 25 of 10 would be two and a half widths; the share is capped at one.
    ScoreCounter::shared().setScore(kScoreFuel, 25);
    EXPECT_FLOAT_EQ(progress->getBoundingBox().size.width, full);
}

TEST_F(ScoreBar, FuelProgressIsFullWhenTheMaximumIsZero) {
    start({{"scores_3", "0"}, {"max_fuel_value", "0"}});
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    Node* progress = getNodeByPath(bar.get(), "fuel/progress");
    ASSERT_NE(progress, nullptr);
    // Zero out of zero counts as full, so the share must not come from a plain division.
    EXPECT_FLOAT_EQ(progress->getScaleX(), 3.0f);   // the whole described width
}

TEST_F(ScoreBar, WithoutFuelTheFuelTextsStayHidden) {
    start({{"scores_3", "2"}});
    Config::shared().set("useFuel", "no");
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    // One fuel is below the bundled maximum, the case that shows the countdown in the earlier
    // test, so here it is useFuel that keeps it hidden.
    ScoreCounter::shared().setScore(kScoreFuel, 1);
    frame();
    EXPECT_FALSE(shown(bar.get(), "valuefuel"));
    EXPECT_FALSE(shown(bar.get(), "valuetime"));
    EXPECT_FALSE(shown(bar.get(), "fueltimeadvanced"));
}

TEST_F(ScoreBar, StarsCountTowardsThreePerCampaignLevel) {
    start({{"scores_5", "3"}});
    IntrusivePtr<ScoreLayer> bar = makeBar();
    ASSERT_TRUE(bar);
    // Twelve bundled campaign levels.
    EXPECT_EQ(text(bar.get(), "star/max"), "/36");
    // Twelve levels at three stars make 36, so 3 stars fill 3/36 of the full scale of 3, which is
    // 0.25.
    EXPECT_FLOAT_EQ(getNodeByPath(bar.get(), "star/progress")->getScaleX(), 3.0f * 3.0f / 36.0f);
    EXPECT_EQ(text(bar.get(), "valuestar"), "3");
}

TEST_F(ScoreBar, TheTicketLabelMayBeMissingButTheGoldLabelMayNot) {
    // Each start() brings up another fixture, in which the bar's description lacks one label. A
    // missing gold label makes create() give null.
    start({}, "bar_without_tickets");
    EXPECT_TRUE(ScoreLayer::create());
    start({}, "bar_without_gold");
    EXPECT_FALSE(ScoreLayer::create());
}

TEST_F(ScoreBar, StopsFollowingTheCounterWhenDestroyed) {
    start();
    {
        // The inner scope drops the last reference held here; removeFromParent() alone would leave
        // the bar alive through this pointer.
        IntrusivePtr<ScoreLayer> bar = makeBar();
        ASSERT_TRUE(bar);
        bar->removeFromParent();
    }
    // A change after the bar went must reach nobody.
    ScoreCounter::shared().addScore(kScoreGold, 1);
    // Runs whatever refresh the change might have queued for the destroyed bar.
    frame();
}

} // namespace
} // namespace fronttest
