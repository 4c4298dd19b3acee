// The whole journey of a first level, by the player's own taps and drags: title, world map, level
// card, loading scene (and the level's cutscene), the deck selector, a battle won with towers built
// from the deck's cards and waves called early, the statistics closed, and the map again with the
// next level open.
#include "FrontendTestUtil.h"

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/WaveIcon.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/Cutscene.h"
#include "frontend/LaunchLevelLayer2.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

class PlayedJourney : public FrontTest {
protected:
    static GameScene* battle() { return dynamic_cast<GameScene*>(running()); }
    // Where a node stands on the screen: map things are touched at their position.
    static Vec2 standing(Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }
    static Vec2 middle(Node* node) {
        const Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    static size_t towerCount(GameBoard* board) {
        size_t count = 0;
        for (const auto& unit : board->getUnits())
            if (unit->getUnitType() == Unit::kTypeTower) ++count;
        return count;
    }
    // The top card of a tower pile dragged onto a free place, when the pile has one to give.
    bool buildOn(GameLayer* layer, TowerPlace* place) {
        GameBoard* board = layer->getBoard();
        for (const auto& pile : layer->getInterface()->getStacks()) {
            CardsStack* stack = pile.second;
            if (!stack || stack->cards.empty() || !stack->cards.front()->isVisible()) continue;
            const size_t before = towerCount(board);
            platform::input::drag(middle(stack->cards.front().get()), standing(place), 8);
            frame();
            if (towerCount(board) > before) return true;
        }
        return false;
    }
};

TEST_F(PlayedJourney, TitleMapCardLoadingBattleWonStatisticsAndTheMapWithTheNextLevelOpen) {
    // A player whose deck fits the three slots a first level gives, so that the deck selector
    // keeps it whole.
    start({{"scores_3", "10"},
           {"CardsController_loadDefaultDecks_ignore", "yes"},
           {"cards_collection", "tower_gun|yes|1.00x1.00,hero_knight|yes|1.00x1.00,hangar_gun_0|yes"}});
    IntrusivePtr<Scene> title = showTitle();
    ASSERT_TRUE(title);

    // Title -> map -> the first level's card -> its Play.
    tapNode(getNodeByPath(title.get(), "TitleLayer/mainmenu/play"));
    frame();
    MapLayer* mapLayer = runningMap();
    ASSERT_NE(mapLayer, nullptr);
    IntrusivePtr<Scene> mapScene(running());
    EXPECT_EQ(mapLayer->getFlagsMenu()->getItemByName("flag1"), nullptr);
    harness->run(1.0f);
    tapNode(mapLayer->getFlagsMenu()->getItemByName("flag0"));
    frame();
    auto* card = dynamic_cast<LaunchLevelLayer2*>(running()->getChildByName("choose"));
    ASSERT_NE(card, nullptr);
    harness->run(0.5f);
    tapNode(getNodeByPath(card, "normal/play"));
    frame();
    IntrusivePtr<LoadLevelScene> loading(dynamic_cast<LoadLevelScene*>(running()));
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->getLevel(), 0);

    // Loading, then the level's cutscene, its lines tapped through.
    const Vec2 screenMiddle(Director::getInstance()->getVisibleSize() / 2);
    bool cutsceneShown = false;
    for (int i = 0; i < 600 && !battle(); ++i) {
        if (dynamic_cast<Cutscene*>(running())) {
            cutsceneShown = true;
            platform::input::tap(screenMiddle);
        }
        frame(0.05f);
    }
    EXPECT_TRUE(cutsceneShown);
    IntrusivePtr<GameScene> scene(battle());
    ASSERT_TRUE(scene);
    frame();

    // The deck selector's start, the deck kept as it is.
    ASSERT_TRUE(scene->deckSelector);
    harness->run(0.5f);
    tapNode(getNodeByPath(scene->deckSelector.get(), "menu/start"));
    harness->steps(3);
    ASSERT_FALSE(scene->deckSelector);
    GameLayer* layer = scene->layers.front().get();
    GameBoard* board = layer->getBoard();
    GameInterface* hud = layer->getInterface();
    ASSERT_TRUE(board && hud);
    ASSERT_TRUE(hud->getStacks().count("tower_gun"));
    harness->run(3.0f);   // the level-start pan hands the map its touches

    // Towers on the places the deck and the gears pay for; each wave called as soon as its icon shows.
    size_t built = 0;
    for (int frames = 0; !board->isFinished() && frames < 60 * 900; ++frames) {
        if (frames % 30 == 0) {
            for (const auto& place : std::vector<IntrusivePtr<TowerPlace>>(layer->getTowerPlaces())) {
                if (!place->isActive()) continue;
                if (buildOn(layer, place.get())) ++built;
                break;
            }
        }
        for (const auto& icon : std::vector<IntrusivePtr<WaveIcon>>(hud->getWaveIcons())) {
            if (!icon->isVisible() || !icon->isEnabled()) continue;
            platform::input::tap(middle(icon->getButton()));
            break;
        }
        frame();
    }
    EXPECT_GT(built, 0u);
    ASSERT_TRUE(board->isFinished());
    EXPECT_GT(board->getResult().healths, 0);

    // The statistics of a victory, closed by its button.
    for (int i = 0; i < 200 && !scene->statisticsLayer; ++i) frame(0.05f);
    ASSERT_TRUE(scene->statisticsLayer);
    EXPECT_EQ(scene->statisticsLayer->result, 1);
    harness->run(1.0f);
    EXPECT_EQ(running(), scene.get());
    tapNode(getNodeByPath(scene->statisticsLayer.get(), "menu/close"));

    // The loading scene steps back to the map after its pause.
    for (int i = 0; i < 100 && running() != mapScene.get(); ++i) frame(0.05f);
    ASSERT_EQ(running(), mapScene.get());
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 1);
    EXPECT_EQ(UserData::shared().getInt("lastgameresult", -1), 2);
    auto* next = dynamic_cast<znMenuItem*>(mapLayer->getFlagsMenu()->getItemByName("flag1"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getImageNormal(), "images/map/flag_new.png");
    // The new level's card opens from its flag, once the new path and the flag have appeared.
    harness->run(5.0f);
    tapNode(next);
    frame();
    auto* nextCard = dynamic_cast<LaunchLevelLayer2*>(running()->getChildByName("choose"));
    ASSERT_NE(nextCard, nullptr);
    EXPECT_EQ(nextCard->getLevel(), 1);
}

} // namespace
} // namespace fronttest
