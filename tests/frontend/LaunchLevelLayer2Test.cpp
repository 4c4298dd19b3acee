// The level card: the values it shows through macros, the mode switch, and its reward views,
// which stay one per reward however often the card refreshes.
#include "FrontendTestUtil.h"

#include "cardscreens/UIReward.h"
#include "framework/loader/NodePath.h"
#include "frontend/LaunchLevelLayer2.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

// Seeds a profile through start, opens a level card on the running scene with openCard, and reads
// back what the card left in the shared macro table, its child nodes and its mode. start has to
// come first, since it builds the harness and the scene that openCard adds to. Levels count from
// zero, while modes are 1 for normal, 2 for hard and 3 for survival.
class LevelCard : public FrontTest {
protected:
    // Gives null when the card could not be made, so the tests assert on the result before using
    // it. The frame gives the added card one step before anything is read.
    IntrusivePtr<LaunchLevelLayer2> openCard(int level, int mode) {
        IntrusivePtr<LaunchLevelLayer2> card = LaunchLevelLayer2::create(level, mode);
        if (card) running()->addChild(card.get());
        frame();
        return card;
    }
    static int rewardViews(Node* card) {
        Node* holder = card->getChildByName("reward");
        int n = 0;
        if (holder)
            for (Node* child : holder->getChildren()) n += dynamic_cast<UIReward*>(child) != nullptr;
        return n;
    }
    static std::string macro(const std::string& name) {
        auto it = xmlLoader::macroses().find(name);
        return it == xmlLoader::macroses().end() ? "<none>" : it->second;
    }
};

TEST_F(LevelCard, StarsPriceAndNumberAreMacros) {
    start({{"level_1scores_", "2"}});
    IntrusivePtr<LaunchLevelLayer2> card = openCard(1, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(macro("star1_visible"), "yes");
    EXPECT_EQ(macro("star2_visible"), "yes");
    for (int k = 3; k <= 10; ++k) EXPECT_EQ(macro("star" + std::to_string(k) + "_visible"), "no") << k;
    // The macro counts from one: level index 1 is shown as 2.
    EXPECT_EQ(macro("levelindex"), "2");
    // Level 2 of the bundled campaign costs 2 fuel.
    EXPECT_EQ(macro("cost_level"), "2");
    EXPECT_TRUE(getNodeByPath(card.get(), "stars/star2")->isVisible());
    EXPECT_FALSE(getNodeByPath(card.get(), "stars/star3")->isVisible());
}

// The bundled reward views mark the rewards already obtained; once they had no such look.
TEST_F(LevelCard, RewardsAlreadyObtainedAreMarked) {
    start({{"levelreward_obtained0_1_0", "yes"}});
    IntrusivePtr<LaunchLevelLayer2> card = openCard(0, 1);
    ASSERT_TRUE(card);
    std::vector<UIReward*> views;
    for (Node* child : card->getChildByName("reward")->getChildren())
        if (auto* view = dynamic_cast<UIReward*>(child)) views.push_back(view);
    // At least two views are needed: the first has to show its mark and the second has to prove
    // that an unobtained reward keeps its mark hidden.
    ASSERT_GE(views.size(), 2u);
    for (size_t i = 0; i < views.size(); ++i) {
        Node* mark = views[i]->getChildByName("obtained");
        ASSERT_NE(mark, nullptr) << i;
        EXPECT_EQ(mark->isVisible(), i == 0) << i;
    }
}

TEST_F(LevelCard, WithoutFuelEveryLevelIsFree) {
    start();
    // Set before the card is made, because nothing refreshes the card afterwards.
    Config::shared().set("useFuel", "no");
    ASSERT_TRUE(openCard(2, 1));
    EXPECT_EQ(macro("cost_level"), "0");
}

TEST_F(LevelCard, TheModeSwitchShowsOneModeAtATime) {
    start();
    IntrusivePtr<LaunchLevelLayer2> card = openCard(0, 1);
    ASSERT_TRUE(card);
    auto shown = [&card](const char* path) { return getNodeByPath(card.get(), path)->isVisible(); };
    EXPECT_TRUE(shown("normal"));
    EXPECT_TRUE(shown("caption/normal"));
    EXPECT_FALSE(shown("hard"));
    EXPECT_FALSE(shown("caption/hard"));
    // Fetched by name and called with no sender, so the switch is tested without depending on the
    // button's place or state.
    card->getCallbackByDescription("hard")(nullptr);
    EXPECT_EQ(card->getMode(), 2);
    EXPECT_FALSE(shown("normal"));
    EXPECT_TRUE(shown("hard"));
    EXPECT_TRUE(shown("caption/hard"));
    card->getCallbackByDescription("normal")(nullptr);
    EXPECT_EQ(card->getMode(), 1);
    EXPECT_TRUE(shown("normal"));
}

TEST_F(LevelCard, RewardViewsStayOnePerRewardAcrossRefreshes) {
    start({{"levelreward_obtained0_1_0", "yes"}});
    IntrusivePtr<LaunchLevelLayer2> card = openCard(0, 1);
    ASSERT_TRUE(card);
    // Three bundled rewards for level 1, one per star.
    EXPECT_EQ(rewardViews(card.get()), 3);
    // Two mode switches and a plain refresh: if one of them added views without reusing or
    // removing the old ones, the count would pass 3.
    card->setHardMode(true);
    card->setHardMode(false);
    card->refresh();
    EXPECT_EQ(rewardViews(card.get()), 3);
    Node* holder = card->getChildByName("reward");
    std::vector<Vec2> positions;
    for (Node* child : holder->getChildren())
        if (dynamic_cast<UIReward*>(child)) positions.push_back(child->getPosition());
    // Three views, 60 apart and centred on the holder's origin, in child order.
    EXPECT_EQ(positions, (std::vector<Vec2>{Vec2(-60, 0), Vec2(0, 0), Vec2(60, 0)}));
}

TEST_F(LevelCard, CloseRunsItsDisappearance) {
    start();
    IntrusivePtr<LaunchLevelLayer2> card = openCard(0, 1);
    ASSERT_TRUE(card);
    card->getCallbackByDescription("close")(nullptr);
    // The closing gets two frames to take the card off its parent. The pointer held here keeps the
    // card alive, so its parent can still be asked for.
    frames(2);
    EXPECT_EQ(card->getParent(), nullptr);
}

TEST_F(LevelCard, ASurvivalCardStartsInSurvivalAndHidesBothModes) {
    start();
    IntrusivePtr<LaunchLevelLayer2> card = openCard(0, 3);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->getMode(), 3);
    EXPECT_EQ(getNodeByPath(card.get(), "normal"), nullptr);   // the survival card has no mode nodes
    for (const char* path : {"caption/normal", "caption/hard"}) EXPECT_FALSE(getNodeByPath(card.get(), path)->isVisible());
}

} // namespace
} // namespace fronttest
