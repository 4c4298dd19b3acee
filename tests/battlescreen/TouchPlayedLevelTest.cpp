// The first bundled level played through the real battle scene by injected touches alone: tower
// cards dragged onto places, a tower upgraded and another sold through the tower menu, waves
// started early through their icons, until the level is won.
#include "tests/battlescreen/BundledPlayTestUtil.h"

#include "2d/Menu.h"
#include "base/Touch.h"
#include "battle/units/Unit.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/TowerPlace.h"
#include "cards/CardsController.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "profile/ScoreCounter.h"

namespace {

using namespace cocos2d;
using namespace bundledplay;

class TouchPlayedLevel : public BundledPlayTest {
protected:
    void SetUp() override {
        play(0, [] {
            // The player's deck: one card of each bundled tower; a tower card builds one tower.
            CardsController& cards = CardsController::shared();
            for (const char* name : {"tower_gun", "tower_ice"}) cards.addCard(name, 1);
            cards.setDeckCards(std::vector<std::string>{"tower_gun", "tower_ice"}, kCardTower);
            // And the charger, a road mover sent along a path the player draws.
            cards.addCard("charger", 1);
            cards.setDeckCards(std::vector<std::string>{"charger"}, kCardAbility);
        });
    }
    // The top card of the pile dragged onto the place.
    void dragCard(const std::string& pile, TowerPlace* place) {
        CardsStack* stack = hud->getStacks().at(pile);
        ASSERT_FALSE(stack->cards.empty());
        // A card the gears have just come to pay for takes touches from the next frame on.
        frame();
        platform::input::drag(middleOnScreen(stack->cards.front().get()), onScreen(place), 8);
        frame();
    }
    std::vector<IntrusivePtr<Unit>> towers() const {
        std::vector<IntrusivePtr<Unit>> found;
        for (const auto& unit : board->getUnits())
            if (unit->getUnitType() == Unit::kTypeTower) found.push_back(unit);
        return found;
    }
    Node* menuNode(const std::string& key) {
        MenuTowerUpgrade* menu = layer->getTowerMenu();
        return menu ? getNodeByPath(menu, menu->getParamCollection().get(key)) : nullptr;
    }
    static int gears() { return ScoreCounter::shared().getScore(kScoreGears); }
};

TEST_F(TouchPlayedLevel, BuildUpgradeStartEarlySellAndWin) {
    ASSERT_TRUE(hud->getStacks().count("tower_gun") && hud->getStacks().count("tower_ice"));
    std::vector<IntrusivePtr<TowerPlace>> places;
    for (const auto& place : layer->getTowerPlaces())
        if (place->isActive()) places.push_back(place);
    ASSERT_GE(places.size(), 3u);
    // Each tower card dragged onto a place of its own.
    const int start = gears();
    dragCard("tower_gun", places[0].get());
    ASSERT_EQ(towers().size(), 1u);
    dragCard("tower_ice", places[1].get());
    ASSERT_EQ(towers().size(), 2u);
    EXPECT_EQ(gears(), start - 70 - 90);
    IntrusivePtr<Unit> gun = towers()[0];
    IntrusivePtr<Unit> ice = towers()[1];
    EXPECT_EQ(gun->getName(), "tower_gun");

    // The gun tower through its menu: a branch, then its confirmation.
    tap(onScreen(gun.get()));
    ASSERT_EQ(layer->getSelectedUnit(), gun.get());
    ASSERT_TRUE(layer->getTowerMenu());
    run.h().run(0.3f, kDt);
    const int levelBefore = gun->getUpgradeBranches().at(0).current;
    tapButton(menuNode("pathto_upgrade1"));
    ASSERT_TRUE(layer->getTowerMenu());
    EXPECT_EQ(layer->getTowerMenu()->selectedBranch, 0);
    const int beforeUpgrade = gears();
    tapButton(menuNode("pathto_confirm"));
    EXPECT_EQ(gun->getUpgradeBranches().at(0).current, levelBefore + 1);
    EXPECT_EQ(gears(), beforeUpgrade - 40);
    EXPECT_FALSE(layer->getTowerMenu());

    // The first wave waits for the player: its icon starts it.
    WaveIcon* icon = shownWaveIcon();
    ASSERT_TRUE(icon);
    EXPECT_FALSE(board->getWaveGenerator().running);
    tapButton(icon->getButton());
    EXPECT_TRUE(board->getWaveGenerator().running);

    // The ice tower sold: its place comes back and the card returns to its pile.
    const size_t placesBefore = layer->getTowerPlaces().size();
    tap(onScreen(ice.get()));
    ASSERT_EQ(layer->getSelectedUnit(), ice.get());
    frame();
    tapButton(layer->getTowerMenu() ? getNodeByPath(layer->getTowerMenu(), "menu/sell") : nullptr);
    const int beforeSale = gears();
    tapButton(menuNode("pathto_sellconfirm"));
    EXPECT_EQ(towers().size(), 1u);
    EXPECT_EQ(gears(), beforeSale + static_cast<int>(0.6f * 90));
    EXPECT_EQ(layer->getTowerPlaces().size(), placesBefore + 1);
    ASSERT_EQ(hud->getStacks().at("tower_ice")->uses, 1);
    // Built again on the third place once the kills pay for it.
    for (int i = 0; i < 20 * 120 && gears() < 90; ++i) frame();
    ASSERT_GE(gears(), 90);
    dragCard("tower_ice", places[2].get());
    EXPECT_EQ(towers().size(), 2u);

    // The rest of the level: each wave is called early as soon as its icon shows, which pays
    // the unspent share of the bonus.
    int frames = 0;
    int earlyBonus = 0;
    while (!board->isFinished() && frames < 20 * 900) {
        for (const auto& waiting : std::vector<IntrusivePtr<WaveIcon>>(hud->getWaveIcons())) {
            if (!waiting->isVisible() || !waiting->isEnabled()) continue;
            const int before = gears();
            platform::input::tap(middleOnScreen(waiting->getButton()));
            earlyBonus += gears() - before;
            break;
        }
        frame();
        ++frames;
    }
    EXPECT_GT(earlyBonus, 0);
    ASSERT_TRUE(board->isFinished());
    EXPECT_GT(board->getResult().healths, 0);
    run.h().run(1.6f, kDt);
    ASSERT_TRUE(scene->statisticsLayer);
    EXPECT_EQ(scene->statisticsLayer->result, 1);
}

TEST_F(TouchPlayedLevel, ARoadMoverCardIsDroppedAndSentAlongADrawnPath) {
    ASSERT_TRUE(hud->getStacks().count("charger"));
    // Abilities wait one cooldown after the first wave starts.
    WaveIcon* icon = shownWaveIcon();
    ASSERT_TRUE(icon);
    tapButton(icon->getButton());
    run.h().run(25.5f, kDt);
    CardsStack* pile = hud->getStacks().at("charger");
    ASSERT_FALSE(pile->coolingDown);

    // Dropped on the road: the charger waits there for its path.
    ASSERT_FALSE(board->getRoutes().empty());
    const std::vector<Vec2>& road = board->getRoutes().front().main;
    ASSERT_GE(road.size(), 3u);
    const Vec2 from = road[1];
    const Vec2 to = from + (road[2] - from).getNormalized() * 300;
    frame();
    platform::input::drag(middleOnScreen(pile->cards.front().get()), mapOnScreen(from), 8);
    frame();
    Unit* mover = layer->getSelectedUnit();
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->getUnitType(), Unit::kTypeRoadmover);
    EXPECT_TRUE(layer->isDrawingPath());

    // A path drawn along the road and ended by a tap: the charger starts on its first point.
    platform::input::drag(mapOnScreen(from), mapOnScreen(to), 12);
    frame();
    if (layer->isDrawingPath()) tap(mapOnScreen(to));
    EXPECT_FALSE(layer->isDrawingPath());
    EXPECT_FALSE(layer->getSelectedUnit());
    IntrusivePtr<Unit> held(mover);
    const Vec2 start = mover->getPosition();
    EXPECT_LT(start.distance(from), 80.0f);
    run.h().run(1.0f, kDt);
    EXPECT_GT(mover->getPosition().distance(start), 50.0f);
    // The card went: its pile cools down.
    EXPECT_TRUE(pile->coolingDown);
}

} // namespace
