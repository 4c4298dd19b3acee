// The bundled card upgrader, as the player reaches it, state by state: which of its buttons show,
// and what each command does in each state. A command acts only where it means something: the
// wait cannot be skipped, restarted or paid for once over, and nothing merges for free.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "2d/MenuItem.h"
#include "DeckTestUtil.h"
#include "profile/ScoreCounter.h"
#include "cardscreens/CardUpgrader.h"
#include "framework/loader/NodePath.h"

using namespace cocos2d;
using decktest::DeckTest;

namespace {

const int64_t kNoon = apptest::GameRun::kNoon;

class BundledCardUpgrader : public DeckTest {
protected:
    const char* root() const override { return "Resources"; }
    void TearDown() override {
        upgrader.reset();
        DeckTest::TearDown();
    }

    enum class State { Empty, OneCard, Pair, Waiting, Finished };

    // Opens the upgrader of a player with three copies of the gun at level 1 and brings it into
    // the state.
    void openIn(State state, const std::string& collection = "tower_gun|no|1x3,hero_knight|no|1x1") {
        start({{"cards_collection", collection}, {"scores_1", "100"}, {"level_passed", "12"}});
        upgrader = CardUpgrader::create();
        ASSERT_TRUE(upgrader);
        scene->pushLayer(upgrader.get(), true);
        frame(0);
        if (state >= State::OneCard) intoDeck(rowCard("tower_gun"));
        if (state >= State::Pair) intoDeck(rowCard("tower_gun"));
        if (state >= State::Waiting) {
            setNow(kNoon);
            command("upgrade");
            ASSERT_EQ(upgrader->getState(), CardUpgrader::kInProgress);
            ASSERT_EQ(cards().getUpgradeTimeLeft(), 60);
        }
        settle(1.5f);   // the cards fly into place, a merge shows its new card
        // Whole seconds, as the saved end time has them: 50 s left while waiting.
        setNow(kNoon + (state == State::Finished ? 70 : state == State::Waiting ? 10 : 0));
        frame(0);
        if (state == State::Finished) ASSERT_EQ(upgrader->getState(), CardUpgrader::kFinished);
    }
    DeckController* area() { return upgrader->deckController.get(); }
    void intoDeck(UICard* widget) {
        ASSERT_TRUE(widget);
        drag(widget, area()->convertToWorldSpace(Vec2(450, 375)));
    }
    UICard* rowCard(const std::string& name) {
        for (const auto& widget : area()->collectionWidgets())
            if (widget->card->name == name) return widget.get();
        return nullptr;
    }
    void command(const std::string& name) { upgrader->getCallbackByDescription(name)(nullptr); }
    std::set<std::string> shownButtons() {
        std::set<std::string> shown;
        for (const char* name : {"upgrade", "instant", "collect", "close"}) {
            auto* item = getNodeByPath<MenuItem>(upgrader.get(), std::string("buttons/") + name);
            if (item && item->isVisible()) shown.insert(name);
        }
        return shown;
    }
    int gold() { return ScoreCounter::shared().getScore(kScoreGold); }

    IntrusivePtr<CardUpgrader> upgrader;
};

TEST_F(BundledCardUpgrader, EachStateShowsOnlyItsOwnButtons) {
    const std::pair<State, std::set<std::string>> cases[] = {
        {State::Empty, {"close"}},
        {State::OneCard, {"close"}},
        {State::Pair, {"upgrade", "close"}},
        {State::Waiting, {"instant", "close"}},
        {State::Finished, {"collect", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        openIn(c.first);
        EXPECT_EQ(shownButtons(), c.second);
        upgrader.reset();
    }
}

TEST_F(BundledCardUpgrader, EachCommandActsOnlyInItsOwnState) {
    using Levels = std::map<int, int>;
    const Levels untouched{{1, 3}};
    struct Case {
        State state;
        const char* command;
        CardUpgrader::State after;
        int timeLeft;   // -1: nothing runs
        int gold;
        Levels levels;
        bool newCardShown;
    };
    const Case cases[] = {
        {State::Empty, "upgrade", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::Empty, "upgrade_instant", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::Empty, "collect", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::OneCard, "upgrade", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::OneCard, "upgrade_instant", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::OneCard, "collect", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::Pair, "upgrade", CardUpgrader::kInProgress, 60, 100, untouched, false},
        {State::Pair, "upgrade_instant", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        {State::Pair, "collect", CardUpgrader::kNotStarted, -1, 100, untouched, false},
        // Waiting: the timer is not restarted, nothing merges before its end; 50 s cost 6 gold.
        {State::Waiting, "upgrade", CardUpgrader::kInProgress, 50, 100, untouched, true},
        {State::Waiting, "upgrade_instant", CardUpgrader::kFinished, 0, 94, untouched, true},
        {State::Waiting, "collect", CardUpgrader::kInProgress, 50, 100, untouched, true},
        // Over: no new wait, no gold for nothing; collecting merges and clears the screen.
        {State::Finished, "upgrade", CardUpgrader::kFinished, 0, 100, untouched, true},
        {State::Finished, "upgrade_instant", CardUpgrader::kFinished, 0, 100, untouched, true},
        {State::Finished, "collect", CardUpgrader::kNotStarted, -1, 100, Levels{{1, 1}, {2, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " " + c.command);
        openIn(c.state);
        command(c.command);
        frame(0);
        EXPECT_EQ(upgrader->getState(), c.after);
        cards().loadUpgradeState();
        EXPECT_EQ(cards().upgradeInProgress, c.timeLeft >= 0);
        if (c.timeLeft >= 0) EXPECT_EQ(cards().getUpgradeTimeLeft(), c.timeLeft);
        EXPECT_EQ(gold(), c.gold);
        EXPECT_EQ(cards().getCard("tower_gun")->levels, c.levels);
        EXPECT_EQ(upgrader->getChildByName("new_card") != nullptr, c.newCardShown);
        upgrader.reset();
    }
}

// A second collect, with two copies of the next level owned, merges nothing more.
TEST_F(BundledCardUpgrader, ASecondCollectMergesNothing) {
    openIn(State::Finished, "tower_gun|no|1x2|2x1");
    command("collect");
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (std::map<int, int>{{1, 0}, {2, 2}}));
    command("collect");
    upgrader->collect();
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (std::map<int, int>{{1, 0}, {2, 2}}));
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kNotStarted);
}

} // namespace
