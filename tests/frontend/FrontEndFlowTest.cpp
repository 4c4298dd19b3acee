// The player's way through the bundled front end with taps only: title, world map, level card,
// the loading scene of the level; and back on the map after a won battle, the next level open.
// The battle itself comes with the battle screen: here its result is written as it would leave it.
#include "FrontendTestUtil.h"

#include "battlescreen/LoadLevelScene.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/LaunchLevelLayer2.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

class FrontEndFlow : public FrontTest {
protected:
    static MapLayer* map() { return runningMap(); }
};

TEST_F(FrontEndFlow, TitleToMapToLevelCardToLoadingAndBackWithTheNextLevelOpen) {
    start({{"scores_3", "10"}});
    IntrusivePtr<Scene> title = showTitle();
    ASSERT_TRUE(title);

    tapNode(getNodeByPath(title.get(), "TitleLayer/mainmenu/play"));
    frame();
    ASSERT_EQ(running()->getName(), "MapScene");
    MapLayer* mapLayer = map();
    ASSERT_NE(mapLayer, nullptr);
    EXPECT_NE(running()->getChildByName("scorelayer"), nullptr);
    // Only level 1 stands, and it is the newest.
    auto* flag0 = dynamic_cast<znMenuItem*>(mapLayer->getFlagsMenu()->getItemByName("flag0"));
    ASSERT_NE(flag0, nullptr);
    EXPECT_EQ(flag0->getImageNormal(), "images/map/flag_new.png");
    EXPECT_EQ(mapLayer->getFlagsMenu()->getItemByName("flag1"), nullptr);
    harness->run(1.0f);   // the flag's appearance

    tapNode(flag0);
    frame();
    auto* smart = dynamic_cast<SmartScene*>(running());
    auto* card = dynamic_cast<LaunchLevelLayer2*>(smart->getChildByName("choose"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLevel(), 0);
    harness->run(0.5f);

    tapNode(getNodeByPath(card, "normal/play"));
    frame();
    auto* loading = dynamic_cast<LoadLevelScene*>(running());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLevel(), 0);
    EXPECT_EQ(loading->getMode(), 1);
    EXPECT_EQ(UserData::shared().getInt("lastgameresult", -1), 0);

    // The battle was won: what the battle screen leaves behind.
    UserData::shared().setInt("lastgameresult", 2);
    UserData::shared().setLevelPassed(1);
    UserData::shared().setLevelScore(0, 3);
    UserData::shared().setInt("gamewincounter", 1);
    Director::getInstance()->popScene();
    frame();
    ASSERT_EQ(map(), mapLayer);
    auto* next = dynamic_cast<znMenuItem*>(mapLayer->getFlagsMenu()->getItemByName("flag1"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getImageNormal(), "images/map/flag_new.png");
    EXPECT_EQ(dynamic_cast<znMenuItem*>(mapLayer->getFlagsMenu()->getItemByName("flag0"))->getImageNormal(),
              "images/map/flag_0.png");
    // The new path pops up.
    EXPECT_FALSE(mapLayer->getPathDots().empty());
    harness->run(5.0f);
    EXPECT_NEAR(mapLayer->getPathDots().back()->getScale(), 1.0f, 0.001);
    // The card is gone; Escape goes back to the title.
    EXPECT_EQ(dynamic_cast<SmartScene*>(running())->getChildByName("choose"), nullptr);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    frame();
    EXPECT_EQ(running()->getName(), "TitleScene");
}

} // namespace
} // namespace fronttest
