// The battle HUD over a map layer: piles from the deck by slot and name, returning cards, card
// taps with their hints, drops of heroes and abilities, the first wave's piles, resurrection,
// the connection notice, the passive HUD, and the map input: the picking table, selection with
// the tower menu and its preview, drawn paths, and touches that moved the map or were cancelled.
#include <algorithm>

#include <gtest/gtest.h>

#include "2d/Menu.h"
#include "base/Touch.h"
#include "profile/UserData.h"
#include "base/Application.h"
#include "battle/AStarGrid.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitCharger.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"
#include "battlescreen/WaveIcon.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"
#include "framework/services/DebugIDs.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/Scroller.h"
#include "tests/battlescreen/HudTestUtil.h"

using namespace cocos2d;
using hudtest::HudTest;

namespace {

// Runs a GameInterface and its GameLayer over a real board and the fixture level, with no card art
// or fingers needed. Each test calls hud() before it uses the layer or the interface, then acts in
// one of three ways: it pushes events into the card observers, calls the layer or HUD directly, or
// injects touches through the platform input. Results are read back from the piles, the layer's
// selection, the board's units and heroes, and the records that count() totals. Cards, scores and
// debug ids live in shared singletons, so a test sets the scores it depends on itself.
class HudInputTest : public HudTest {
protected:
    // A map layer over the fixture level with its HUD; the deck holds the given cards.
    GameInterface* hud(const std::vector<std::string>& deck, bool passive = false) {
        // The deck must be complete before createCardStacks() runs below: the piles are later
        // looked up by these card names.
        CardsController& cards = CardsController::shared();
        for (const std::string& name : deck) cards.addCard(name, 1);
        cards.setDeckCards(deck, 15);
        layer = make<GameLayer>(nullptr, board.get());
        // The board now reports to the real layer instead of the fixture's recording view.
        // TearDown() has to undo this before the layer is gone for good.
        board->setView(layer.get());
        interface = make<GameInterface>(layer.get(), nullptr, passive);
        if (!passive) interface->load("ini/gamescene/interface.xml");
        // The layer knows its interface, and both are in the scene, before the level loads. When
        // hud() returns, the HUD already holds the icon of the map's first wave.
        layer->interface = interface;
        layer->addChild(interface.get());
        scene->addChild(layer.get());
        board->loadLevel(0, 1);
        // A passive HUD skips the piles, the enabling and the touch listener, just as it skipped
        // its XML above, so getStacks() and getMenu() are of no use to a test that asks for one.
        if (!passive) {
            interface->createCardStacks();
            interface->setEnabled(true);
            interface->installTouchListener();
        }
        frame();
        return interface.get();
    }
    // The order matters. The board is cleared while the layer is still its view, then the layer
    // leaves the scene and both pointers are dropped. The recording view is put back before the
    // base TearDown(), which clears the board a second time and must not reach a released layer.
    void TearDown() override {
        if (board) board->clear();
        if (layer) layer->removeFromParent();
        interface.reset();
        layer.reset();
        board->setView(&view);
        HudTest::TearDown();
    }
    // Gives the front card of the pile, or null when the pile has run empty. The name must be one
    // from the deck passed to hud().
    UICard* topCard(const std::string& pile) {
        CardsStack* stack = interface->getStacks().at(pile);
        return stack->cards.empty() ? nullptr : stack->cards.front().get();
    }
    // Makes a bare unit by hand instead of through buildTower() or createHero(), so no card, gears
    // or tower place are involved. Name, type and position are all it gets; a test that needs
    // health or parameters sets them afterwards.
    IntrusivePtr<Unit> unitAt(const std::string& name, int type, const Vec2& at) {
        IntrusivePtr<Unit> unit = Unit::create();
        unit->setName(name);
        unit->setUnitType(type);
        unit->setPosition(at);
        unit->setBoard(board.get());
        layer->objects->addChild(unit.get());
        return unit;
    }
    // Two tower places of the fixture map, 200 apart.
    void addPlaces() {
        // The midpoint (400, 300) lies 100 from either place, and the drop tests use it as a spot
        // that belongs to neither.
        for (float x : {300.0f, 500.0f}) {
            TowerPlaceInfo info;
            info.position = Vec2(x, 300);
            info.active = true;
            IntrusivePtr<TowerPlace> place = TowerPlace::create(info);
            // The place goes into two containers: towerPlaces, which the tests index and compare
            // with selectedPlace, and objects, which makes it part of the map's node tree.
            layer->towerPlaces.push_back(place);
            layer->objects->addChild(place.get());
        }
    }
    // Where a map point shows on screen: the map sits scaled and scrolled in its scroller.
    Vec2 onScreen(const Vec2& mapPoint) const { return layer->scroller->convertToWorldSpace(mapPoint); }
    // A touch standing over the map point.
    IntrusivePtr<Touch> touchAt(const Vec2& mapPoint) const {
        IntrusivePtr<Touch> touch = makeIntrusive<Touch>();
        // A Touch stores UI coordinates, whose y runs down from the top, while onScreen() gives
        // world coordinates with y running up. Without this conversion the touch would land
        // mirrored vertically.
        const Vec2 ui = Director::getInstance()->convertToUI(onScreen(mapPoint));
        touch->setTouchInfo(0, ui.x, ui.y);
        return touch;
    }
    // Both pointers own their node. The interface is also a child of the layer, so taking the
    // layer out of the scene takes the HUD with it.
    IntrusivePtr<GameLayer> layer;
    IntrusivePtr<GameInterface> interface;
};

TEST_F(HudInputTest, PilesStandBySlotWithTheNewestNameFirst) {
    GameInterface* h = hud({"tower_a", "tower_b", "hero_a", "ability_a"});
    const auto& stacks = h->getStacks();
    ASSERT_EQ(stacks.size(), 4u);
    // Piles of one kind follow the deck order, here 150 apart: the first tower at x 100, the
    // second at 250. The hero and the ability stand in ranges of their own, at 600 and 800.
    EXPECT_EQ(stacks.at("tower_a")->getPosition(), Vec2(100, 100));
    EXPECT_EQ(stacks.at("tower_b")->getPosition(), Vec2(250, 100));
    EXPECT_EQ(stacks.at("hero_a")->getPosition(), Vec2(600, 100));
    EXPECT_EQ(stacks.at("ability_a")->getPosition(), Vec2(800, 100));
    // The list of names runs against the deck order, so tower_b, added last, comes first although
    // its pile stands second on screen.
    EXPECT_EQ(h->towerNames, (std::vector<std::string>{"tower_b", "tower_a"}));
    // The first hot key takes the first name.
    EXPECT_EQ(h->getCardStack(0), stacks.at("tower_b"));
    EXPECT_EQ(h->getCardStack(1), stacks.at("tower_a"));
    // Index 2 goes past the two tower names and reaches the hero pile, so hero keys follow the
    // towers.
    EXPECT_EQ(h->getCardStack(2), stacks.at("hero_a"));
    ASSERT_TRUE(h->getHeroButton("hero_a"));
}

TEST_F(HudInputTest, ASoldTowerReturnsToItsPile) {
    GameInterface* h = hud({"tower_a"});
    CardsStack* pile = h->getStacks().at("tower_a");
    const int uses = pile->uses;
    // The child count is taken before the return, because a second pile laid over the first would
    // look the same on screen and show only here.
    const size_t children = h->getChildrenCount();
    h->addCard("tower_a", -1);
    EXPECT_EQ(pile->uses, uses + 1);
    EXPECT_EQ(h->getStacks().size(), 1u);
    EXPECT_EQ(h->getChildrenCount(), children);
    EXPECT_EQ(h->towerNames.size(), 1u);
}

TEST_F(HudInputTest, TapCancelAndSwitchTheSelectedCard) {
    GameInterface* h = hud({"tower_a", "tower_b"});
    CardsController& cards = CardsController::shared();
    UICard* a = topCard("tower_a");
    UICard* b = topCard("tower_b");
    ASSERT_TRUE(a && b);
    // Tower cards point at the tower places: the places show their idle look while chosen.
    addPlaces();
    // Pushing the event stands in for a finger on the card: the HUD's observer gets the same call
    // without any hit testing.
    cards.observerCardTap.pushevent(a);
    EXPECT_EQ(h->selectedCard, cards.getCard("tower_a"));
    EXPECT_EQ(count("cancel_icon_tower_a"), 1);
    // One record for each of the two places. The records are not cleared during this test, so
    // every later count is a total since the start.
    EXPECT_EQ(count("show_idle"), 2);
    cards.observerCardTap.pushevent(b);
    EXPECT_EQ(h->selectedCard, cards.getCard("tower_b"));
    EXPECT_EQ(count("cancel_icon_tower_b"), 1);
    // Both cards are tower cards, so switching between them leaves the places lit: no hide_idle is
    // recorded, where a full deselect would have recorded two.
    EXPECT_EQ(count("hide_idle"), 0);
    // A tap on the card that is already selected cancels it, and only now do both places leave
    // their idle look.
    cards.observerCardTap.pushevent(b);
    EXPECT_EQ(h->selectedCard, nullptr);
    EXPECT_EQ(count("hide_idle"), 2);
}

TEST_F(HudInputTest, WaveIconsComeAndGoWithTheWaves) {
    GameInterface* h = hud({});
    // The map's first wave came with its own icon; this test follows one of its own.
    EXPECT_EQ(h->getWaveIcons().size(), 1u);
    h->removeWaveIcons();
    // Set before the icon is added. With a cooldown of 20 and a delay of 40 the icon waits for the
    // shorter one, 20 seconds, so the few short frames run here cannot show it by themselves.
    h->setWaveCooldown(20);
    h->addWaveIcon({Vec2(600, 400), Vec2(700, 400)}, 1, 40);
    ASSERT_EQ(h->getWaveIcons().size(), 1u);
    WaveIcon* icon = h->getWaveIcons().front().get();
    EXPECT_EQ(icon->getName(), "waveicon");
    EXPECT_EQ(icon->getParent(), h);
    EXPECT_EQ(icon->getLocalZOrder(), 100);
    // The entrance is the first point of the route given above, not its end at x 700.
    EXPECT_EQ(icon->getEntrance(), Vec2(600, 400));
    frame();
    // Hidden: the next-wave key does nothing yet.
    EXPECT_FALSE(h->startNextWave());
    // Finishing the wave moves the waiting icon's time forward, so the remaining cooldown is not
    // waited out.
    h->onWaveFinished();
    // Its time now stands at the appear delay: the next frame past it shows the icon.
    frame();
    frame();
    EXPECT_TRUE(icon->isVisible());
    EXPECT_TRUE(h->startNextWave());
    h->removeWaveIcons();
    // Removal has to empty the list and also detach the node. The raw icon pointer is not read
    // after this, which is why the node is looked up by name.
    EXPECT_TRUE(h->getWaveIcons().empty());
    EXPECT_EQ(h->getChildByName("waveicon"), nullptr);
}

TEST_F(HudInputTest, ThePreviewFollowsTheCardFromPlaceToPlace) {
    GameInterface* h = hud({"tower_a"});
    addPlaces();
    ASSERT_TRUE(layer->getTowerPlaceAt(layer->towerPlaces[0]->getPosition()));
    UICard* card = topCard("tower_a");
    CardsController& cards = CardsController::shared();
    const Vec2 first = layer->towerPlaces[0]->getPosition();
    const Vec2 second = layer->towerPlaces[1]->getPosition();
    // The card observers carry screen points, so map positions go through onScreen() first. A drag
    // is began, any number of moves, then ended.
    cards.observerCardDragBegan.pushevent(card, onScreen(first));
    cards.observerCardDragMoved.pushevent(card, onScreen(first));
    EXPECT_EQ(layer->selectedPlace, layer->towerPlaces[0]);
    ASSERT_TRUE(layer->preview);
    // The preview hangs under the place itself, so it takes its position from there and has to
    // change parent when the card moves on.
    EXPECT_EQ(layer->preview->getParent(), layer->towerPlaces[0].get());
    cards.observerCardDragMoved.pushevent(card, onScreen(second));
    EXPECT_EQ(layer->selectedPlace, layer->towerPlaces[1]);
    EXPECT_EQ(layer->preview->getParent(), layer->towerPlaces[1].get());
    // Two records in total, one for each place the card was over: the second move at the first
    // place's successor builds a new preview, while staying over one place does not.
    EXPECT_EQ(count("preview_tower_tower_a"), 2);
    // Released between the two, nothing is built.
    const Vec2 between = (first + second) * 0.5f;
    cards.observerCardDragMoved.pushevent(card, onScreen(between));
    EXPECT_FALSE(layer->selectedPlace);
    // With 1000 gears at hand, a shortage cannot be the reason that nothing is built.
    setScore(kScoreGears, 1000);
    cards.observerCardDragEnded.pushevent(card, onScreen(between));
    EXPECT_TRUE(board->getUnits().empty());
    (void)h;
}

TEST_F(HudInputTest, ADropAwayFromAnyPlaceBuildsNothingAndSoundsTheFailure) {
    GameInterface* h = hud({"tower_a"});
    addPlaces();
    // The macro supplies the path of the failure sound. The base TearDown() clears all macros, so
    // it does not carry over into the next test.
    xmlLoader::setMacro("sound_failcreateunit", "audio/fail.wav");
    // Building the HUD may already have played something, so the call list starts empty here and
    // what is found below belongs to the drop.
    platform::audio::clearCalls();
    setScore(kScoreGears, 1000);
    const int uses = h->getStacks().at("tower_a")->uses;
    EXPECT_FALSE(h->dropCard(CardsController::shared().getCard("tower_a"), Vec2(400, 300), true));
    EXPECT_TRUE(board->getUnits().empty());
    // A failed drop must not use up the card.
    EXPECT_EQ(h->getStacks().at("tower_a")->uses, uses);
    EXPECT_FALSE(platform::audio::calls().empty());
}

TEST_F(HudInputTest, AHeroOnABlockedCellFailsWithItsSound) {
    GameInterface* h = hud({"hero_a"});
    xmlLoader::setMacro("sound_failcreateunit", "audio/fail.wav");
    platform::audio::clearCalls();
    AStarGrid* grid = board->getGrid();
    ASSERT_TRUE(grid);
    // Checks the fixture map itself: if cell (0, 0) ever became free, the test would stop here and
    // not at a misleading drop result.
    ASSERT_FALSE(grid->isPassable(0, 0));
    CardData* hero = CardsController::shared().getCard("hero_a");
    EXPECT_FALSE(h->dropCard(hero, grid->getCellPosition(0, 0), true));
    EXPECT_TRUE(board->getHeroes().empty());
    const auto& calls = platform::audio::calls();
    // The sound is searched for among all calls and by part of its path, so other sounds or a
    // prefix before the path do not matter.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const platform::audio::Call& call) {
        return call.path.find("audio/fail.wav") != std::string::npos;
    }));
    // On a free cell the hero comes, its button gets it and the pile gives one up.
    const int uses = h->getStacks().at("hero_a")->uses;
    EXPECT_TRUE(h->dropCard(hero, grid->getCellPosition(5, 5), true));
    ASSERT_EQ(board->getHeroes().size(), 1u);
    EXPECT_EQ(h->getHeroButton("hero_a")->getHero().get(), board->getHeroes().front().get());
    // uses was read after the failed drop, so the difference of one belongs to the successful drop
    // alone.
    EXPECT_EQ(h->getStacks().at("hero_a")->uses, uses - 1);
}

TEST_F(HudInputTest, AbilityPilesWaitForTheFirstWave) {
    GameInterface* h = hud({"ability_a", "tower_late", "tower_a"});
    CardsStack* ability = h->getStacks().at("ability_a");
    CardsStack* late = h->getStacks().at("tower_late");
    EXPECT_FALSE(ability->enabled);
    EXPECT_FALSE(late->enabled);
    EXPECT_TRUE(h->getStacks().at("tower_a")->enabled);
    // Waves count from 0, so 1 is the second wave. Its start unlocks nothing, which shows that the
    // piles wait for the first wave in particular and not for just any.
    h->onWaveStarted(1);
    EXPECT_FALSE(ability->enabled);
    h->onWaveStarted(0);
    EXPECT_TRUE(ability->enabled);
    // Enabled does not mean ready: the ability pile opens with its cooldown already running.
    EXPECT_TRUE(ability->coolingDown);
    EXPECT_TRUE(late->enabled);
}

TEST_F(HudInputTest, ResurrectionIsForADeadHeroOnceAndAsksForTheShopBelowThePrice) {
    GameInterface* h = hud({"hero_a"});
    IntrusivePtr<Hero> hero = board->createHero("hero_a", Vec2(500, 500));
    ASSERT_TRUE(hero);
    // Counts the dialogs that are direct children of the scene. The totals below are cumulative,
    // since nothing here closes a dialog.
    auto dialogs = [this] {
        int found = 0;
        for (Node* child : scene->getChildren()) found += dynamic_cast<DialogLayer*>(child) != nullptr;
        return found;
    };
    // A living hero is not for sale: no gold goes, no shop is offered.
    setScore(kScoreGold, 100);
    h->resurrectHero(hero.get());
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100);
    EXPECT_FALSE(hero->isResurrectRequested());
    EXPECT_EQ(dialogs(), 0);

    // The hero is brought to death by hand: health goes to 0 and the state is entered directly, as
    // no frame runs in between. The check below makes sure the state took hold, since resurrection
    // depends on it.
    hero->setHealth(0);
    hero->enterState(Unit::kStateDeath);
    ASSERT_EQ(hero->getCurrentStateId(), Unit::kStateDeath);
    // One below the price of 100: the gold stays and the shop opens instead.
    setScore(kScoreGold, 99);
    h->resurrectHero(hero.get());
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 99);
    EXPECT_EQ(dialogs(), 1);
    // Exactly the price is enough: 100 goes down to 0.
    setScore(kScoreGold, 100);
    h->resurrectHero(hero.get());
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    // The payment also reaches the stored profile. The default of -1 tells a missing entry apart
    // from a stored 0.
    EXPECT_EQ(UserData::shared().getInt("scores_1", -1), 0);
    // Still the one dialog from the attempt with 99 gold; the paid one adds none.
    EXPECT_EQ(dialogs(), 1);
    // A second press before the revival pays nothing more.
    setScore(kScoreGold, 100);
    h->resurrectHero(hero.get());
    // The gold is full again, so only the pending request can be what stops a second payment.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100);
    EXPECT_TRUE(hero->isResurrectRequested());
}

TEST_F(HudInputTest, ALostConnectionIsToldOnce) {
    GameInterface* h = hud({});
    platform::app::clearMessageBoxes();
    h->setConnected(true);
    EXPECT_TRUE(platform::app::messageBoxes().empty());
    h->setConnected(false);
    // The same report may arrive again while the connection is down; the repeat adds no second
    // box.
    h->setConnected(false);
    EXPECT_EQ(platform::app::messageBoxes().size(), 1u);
}

TEST_F(HudInputTest, APassiveHudTakesNoInput) {
    setScore(kScoreGears, 10);
    GameInterface* h = hud({}, true);
    EXPECT_FALSE(h->getMenu());
    EXPECT_FALSE(h->hasKeyboardListener());
    // Observers are keyed by the node's id, so this asks about this HUD alone, whatever else
    // listens to the score.
    EXPECT_FALSE(ScoreCounter::shared().getObserver(kScoreGears).has(static_cast<int>(h->_ID)));
    EXPECT_FALSE(CardsController::shared().observerCardTap.has(static_cast<int>(h->_ID)));
    h->addWaveIcon({Vec2(10, 10), Vec2(20, 20)}, 1, 10);
    EXPECT_TRUE(h->getWaveIcons().empty());
    // hud() left this call out for a passive HUD. Making it here shows that the HUD itself
    // declines the listener, not just the set-up.
    h->installTouchListener();
    IntrusivePtr<Unit> tower = unitAt("tower_a", Unit::kTypeTower, Vec2(300, 300));
    // The selection serves as a probe: with an active HUD a tap like the one below would clear it.
    layer->selectedUnit = tower;
    platform::input::tap(Vec2(700, 500));
    frame();
    EXPECT_EQ(layer->selectedUnit, tower);
}

TEST_F(HudInputTest, PickingTableHeroesFirstWithinFifty) {
    hud({"hero_a"});
    IntrusivePtr<Hero> hero = board->createHero("hero_a", Vec2(500, 500));
    ASSERT_TRUE(hero);
    // 39 to the right of the hero, so the reach of the two overlaps and a point between or beyond
    // them can belong to both.
    IntrusivePtr<Unit> tower = unitAt("tower_a", Unit::kTypeTower, Vec2(539, 500));
    IntrusivePtr<Unit> lone = unitAt("tower_b", Unit::kTypeTower, Vec2(900, 200));
    struct Case {
        Vec2 point;
        Unit* expected;
    };
    // Being nearest does not decide between the kinds: the first point is closer to the tower, yet
    // the hero wins because it is within reach. The reach is exclusive, so 950 - 900 = 50 misses
    // and 49 hits.
    const Case cases[] = {{Vec2(549, 500), hero.get()},   // 49 from the hero, 10 from the tower
                          {Vec2(950, 200), nullptr},      // exactly 50
                          {Vec2(949, 200), lone.get()},   // 49
                          {Vec2(560, 500), tower.get()}}; // the hero is 60 away
    for (const Case& c : cases) EXPECT_EQ(layer->getUnitAt(c.point), c.expected) << c.point.x;
}

TEST_F(HudInputTest, TapsSelectTowersOpenTheMenuAndCloseIt) {
    hud({"tower_a"});
    setScore(kScoreGears, 1000);
    TowerPlaceInfo info;
    info.position = Vec2(300, 300);
    // This place stands alone, outside the layer's towerPlaces; it only gives buildTower() a spot
    // to build on.
    IntrusivePtr<Node> place = TowerPlace::create(info);
    IntrusivePtr<Unit> tower = board->buildTower("tower_a", place.get());
    ASSERT_TRUE(tower);
    layer->objects->addChild(tower.get());
    // The tap is 5 beside the tower's centre, well inside the picking reach of 50.
    layer->onTap(onScreen(Vec2(305, 300)));
    EXPECT_EQ(layer->selectedUnit, tower);
    ASSERT_TRUE(layer->towerMenu);
    EXPECT_EQ(layer->towerMenu->getTower(), tower.get());
    EXPECT_EQ(layer->towerMenu->layer, layer.get());
    EXPECT_TRUE(layer->preview);
    // Any tap with a selection closes the menu and selects nothing.
    layer->onTap(onScreen(Vec2(305, 300)));
    EXPECT_FALSE(layer->selectedUnit);
    EXPECT_FALSE(layer->towerMenu);

    // A tower that asks for no preview gets its menu alone.
    layer->preview.reset();
    // In spite of its name this parameter governs the preview: with "no" the menu still opens and
    // only the preview stays away.
    tower->getParamCollection().set("showmenu", "no");
    layer->selectUnit(tower.get());
    EXPECT_TRUE(layer->towerMenu);
    EXPECT_FALSE(layer->preview);
}

TEST_F(HudInputTest, PathsAreStraightenedAndShortened) {
    hud({});
    struct Case {
        // cells is the path as drawn, kept is what should be left of it.
        std::vector<std::pair<int, int>> cells;
        std::vector<std::pair<int, int>> kept;
    };
    // In the first row each step goes the same way, so the inner cells carry no turn and drop out.
    // In the second, (2, 3) already borders the start (2, 2), so the detour over (3, 3) goes. The
    // third has a turn at its middle cell and no such shortcut.
    const Case cases[] = {
        {{{2, 2}, {2, 3}, {2, 4}, {2, 5}}, {{2, 2}, {2, 5}}},   // along a row
        {{{2, 2}, {3, 3}, {2, 3}}, {{2, 2}, {2, 3}}},           // doubling back next to the start
        {{{2, 2}, {4, 6}, {7, 1}}, {{2, 2}, {4, 6}, {7, 1}}},   // nothing to take
    };
    for (const Case& c : cases) {
        layer->pathCells = c.cells;
        // Points and cells run in parallel, one point for each cell, so both lists must start at
        // the same length. Only the count of points matters here, not their values.
        layer->pathPoints.assign(c.cells.size(), Vec2::ZERO);
        // The result tells whether anything was removed: 4 cells becoming 2 gives true, 3 staying
        // 3 gives false.
        EXPECT_EQ(layer->simplifyPath(), c.kept.size() != c.cells.size());
        EXPECT_EQ(layer->pathCells, c.kept);
        EXPECT_EQ(layer->pathPoints.size(), c.kept.size());
    }
}

TEST_F(HudInputTest, DrawingPastTheDistanceStartsTheMoverAndAnEmptyPathRemovesIt) {
    hud({});
    AStarGrid* grid = board->getGrid();
    IntrusivePtr<Unit> mover = unitAt("mover", Unit::kTypeRoadmover, Vec2(0, 0));
    mover->setHealth(10);
    const Vec2 a = grid->getCellPosition(5, 5);
    const Vec2 b = grid->getCellPosition(5, 9);
    // The limit is one unit short of the way from a to b, so the first point keeps the drawing
    // open and the second one goes past it.
    mover->getParamCollection().set("available_distance", toStr(a.distance(b) - 1));
    layer->drawingPath = true;
    layer->selectedUnit = mover;
    // Tapping before any point is drawn does nothing.
    layer->onTap(Vec2(10, 10));
    EXPECT_TRUE(layer->drawingPath);
    IntrusivePtr<Touch> touch = touchAt(a);
    layer->onDrag({touch.get()});
    EXPECT_EQ(layer->pathPoints.size(), 1u);
    EXPECT_TRUE(layer->drawingPath);
    touch = touchAt(b);
    layer->onDrag({touch.get()});
    // Going over the limit ends the drawing without a tap: the selection is let go and the mover
    // is set on the first point of its path, still alive.
    EXPECT_FALSE(layer->drawingPath);
    EXPECT_FALSE(layer->selectedUnit);
    EXPECT_EQ(mover->getPosition(), a);
    EXPECT_GT(mover->getHealth(), 0);

    IntrusivePtr<Unit> idle = unitAt("mover", Unit::kTypeRoadmover, Vec2(0, 0));
    idle->setHealth(10);
    layer->drawingPath = true;
    layer->selectedUnit = idle;
    // Nothing was drawn for this second mover, so there is no road to send it on; its health is
    // set to 0 to take it away.
    layer->finishPath();
    EXPECT_EQ(idle->getHealth(), 0);
}

TEST_F(HudInputTest, ARoadMoversOwnDistanceBoundsTheDrawing) {
    // Road movers take "available_distance" as a property, not as a parameter.
    hud({});
    AStarGrid* grid = board->getGrid();
    IntrusivePtr<UnitCharger> mover = UnitCharger::create();
    mover->setUnitType(Unit::kTypeRoadmover);
    mover->setBoard(board.get());
    layer->objects->addChild(mover.get());
    mover->setHealth(10);
    const Vec2 a = grid->getCellPosition(5, 5);
    const Vec2 b = grid->getCellPosition(5, 9);
    mover->setProperty("available_distance", toStr(a.distance(b) - 1));
    // Makes sure the parameter of the same name is empty, so the limit that ends the drawing below
    // can only come from the property.
    ASSERT_TRUE(mover->getParamCollection().get("available_distance", "").empty());
    layer->drawingPath = true;
    layer->selectedUnit = mover;
    IntrusivePtr<Touch> touch = touchAt(a);
    layer->onDrag({touch.get()});
    EXPECT_TRUE(layer->drawingPath);
    touch = touchAt(b);
    layer->onDrag({touch.get()});
    EXPECT_FALSE(layer->drawingPath);
}

TEST_F(HudInputTest, OnlyATouchThatStayedIsATap) {
    hud({"tower_a"});
    // A scroller of known size replaces the layer's own. Its content of 3000 x 2000 is larger than
    // the view of 1366 x 768, which leaves the drag room to move the map.
    layer->scroller = Scroller::create();
    layer->scroller->setViewSize(Size(1366, 768));
    layer->scroller->setScrollContentSize(Size(3000, 2000));
    layer->addChild(layer->scroller.get());
    IntrusivePtr<Unit> tower = unitAt("tower_a", Unit::kTypeTower, Vec2(300, 300));
    // Any tap with a selection clears it, so a selection that survives means that no tap was seen.
    layer->selectedUnit = tower;

    // Dragging the map is no tap: the selection stays.
    platform::input::drag(Vec2(820, 500), Vec2(700, 500), 6);
    frame();
    EXPECT_EQ(layer->selectedUnit, tower);

    // Neither is a touch the system took back.
    platform::input::touchBegan(0, Vec2(700, 500));
    platform::input::touchCancelled(0, Vec2(700, 500));
    frame();
    EXPECT_EQ(layer->selectedUnit, tower);

    // A touch that stayed where it began is a tap: the selection goes.
    platform::input::tap(Vec2(700, 500));
    frame();
    EXPECT_FALSE(layer->selectedUnit);

    // A cancelled touch drops no chosen card either.
    CardsController::shared().observerCardTap.pushevent(topCard("tower_a"));
    ASSERT_TRUE(interface->selectedCard);
    platform::input::touchBegan(0, Vec2(700, 500));
    platform::input::touchCancelled(0, Vec2(700, 500));
    frame();
    EXPECT_TRUE(interface->selectedCard);
}

TEST_F(HudInputTest, TheTimeRateButtonsSwitchEachOther) {
    GameInterface* h = hud({});
    ASSERT_TRUE(h->timeRateOnButton && h->timeRateOffButton);
    EXPECT_EQ(h->timeRateOffButton->getParent(), h->getMenu());
    // Tapping the "off" button turns the fast speed on: the button visible at any time shows the
    // present state, and pressing it changes to the other one.
    tapNode(h->timeRateOffButton.get());
    EXPECT_TRUE(layer->isFastSpeed());
    EXPECT_TRUE(h->timeRateOnButton->isVisible());
    EXPECT_FALSE(h->timeRateOffButton->isVisible());
    // The direct call goes the same way back, so button and method must keep speed and visibility
    // in step.
    h->toggleTimeRate();
    EXPECT_FALSE(layer->isFastSpeed());
    EXPECT_FALSE(h->timeRateOnButton->isVisible());
    EXPECT_TRUE(h->timeRateOffButton->isVisible());
}

TEST_F(HudInputTest, ASelectedHeroWalksToTheNextTapAndIsLetGo) {
    hud({"hero_a"});
    AStarGrid* grid = board->getGrid();
    IntrusivePtr<Hero> hero = board->createHero("hero_a", grid->getCellPosition(5, 5));
    ASSERT_TRUE(hero);
    IntrusivePtr<Unit> tower = unitAt("tower_a", Unit::kTypeTower, grid->getCellPosition(5, 12));
    layer->onTap(onScreen(hero->getPosition()));
    EXPECT_EQ(layer->selectedUnit, hero);
    // A tap on a tower sends the hero there and selects nothing, the tower neither.
    layer->onTap(onScreen(tower->getPosition()));
    EXPECT_FALSE(layer->selectedUnit);
    EXPECT_FALSE(layer->towerMenu);
    EXPECT_TRUE(hero->isWalkingOnCommand());
    // A hero button selects its hero.
    HeroButton* button = interface->getHeroButton("hero_a");
    ASSERT_TRUE(button);
    interface->onHeroButton(button);
    EXPECT_EQ(layer->selectedUnit, hero);
}

TEST_F(HudInputTest, TheDeveloperMenuIsForDevelopersOnly) {
    GameInterface* player = hud({});
    EXPECT_FALSE(player->getChildByName("devMenuLevelNumber"));
    // The first HUD is taken down by hand, as hud() overwrites the layer and interface pointers
    // and a layer left in the scene would live on beside the new one.
    layer->removeFromParent();
    interface.reset();
    layer.reset();

    DebugIDs& debug = DebugIDs::shared();
    // Both the listed id and the mode are set before hud() builds the second HUD, since the menu
    // is looked up straight after that.
    debug.ids.insert(debug.getCurrentId());
    debug.developerMode = true;
    GameInterface* developer = hud({});
    Node* level = developer->getChildByName("devMenuLevelNumber");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getPosition(), Vec2(5, 100));
    setScore(kScoreGears, 5);
    developer->onDevCommand(GameInterface::kDevGears);
    // The command adds 1000 to the 5 gears set above.
    EXPECT_EQ(gears(), 1005);
    // The command asks again: switched off meanwhile, it does nothing.
    debug.developerMode = false;
    developer->onDevCommand(GameInterface::kDevGears);
    EXPECT_EQ(gears(), 1005);
}

} // namespace
