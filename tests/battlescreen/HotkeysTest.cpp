// The battle's hot keys: the bindings file (a later line wins, unknown names), actions on the
// key's release only, hero cycling over the player's board (and nothing without one), zoom within
// the scroller's limits, a card picked up by a key, dragged by the mouse and dropped by any card
// key, and every key ignored while the deck selector, the pause menu or the shop is open.
#include "PanelsTestUtil.h"

#include "base/Input.h"
#include "battle/units/Hero.h"
#include "battlescreen/HotkeyBindings.h"
#include "battlescreen/HotkeysHandler.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/UICard.h"
#include "framework/services/KeyNames.h"
#include "framework/widgets/Scroller.h"

namespace panelstest {
namespace {

using KeyCode = EventKeyboard::KeyCode;

KeyCode key(const char* name) { return static_cast<KeyCode>(keyCodeByName(name)); }

class Hotkeys : public PanelsTest {
protected:
    // A running battle with the player's layer and HUD, its hot keys installed.
    GameInterface* play(int mode = 1) {
        start();
        bareBattle(0, mode);
        layer = addPlayerLayer(mode != 4);
        hud = layer->getInterface();
        hud->hotkeys.install(hud);
        return hud;
    }
    void tap(const char* name) {
        platform::input::keyPress(key(name));
        platform::input::keyRelease(key(name));
        frame();
    }
    IntrusivePtr<Hero> hero() {
        ScoreCounter::shared().setScore(kScoreGears, 1000, false);
        return layer->getBoard()->createHero("hero_y", Vec2(100, 100));
    }

    GameLayer* layer = nullptr;
    GameInterface* hud = nullptr;
};

TEST_F(Hotkeys, TheDefaultsFileBindsKeysALaterLineWinningAndUnknownNamesBindingNothingUseful) {
    start();
    HotkeyBindings& bindings = HotkeyBindings::shared();
    EXPECT_EQ(bindings.actionForKey(keyCodeByName("S")), HotkeyBindings::kSpeed);
    EXPECT_EQ(bindings.actionForKey(keyCodeByName("1")), HotkeyBindings::kCardSlotFirst);
    EXPECT_EQ(bindings.actionForKey(keyCodeByName("X")), HotkeyBindings::kZoomIn);
    // An unknown action binds its key to nothing, an unknown key name binds code 0.
    EXPECT_EQ(bindings.getKeyToAction().at(keyCodeByName("Y")), -1);
    EXPECT_EQ(bindings.getKeyToAction().at(0), HotkeyBindings::kRobotSkill1);
    EXPECT_EQ(bindings.actionForKey(keyCodeByName("Z")), -1);
    EXPECT_EQ(bindings.keyForAction(HotkeyBindings::kRobotSkill1), 0);
    EXPECT_EQ(bindings.keyForAction(HotkeyBindings::kHeroResurrect), 0);

    struct Case {
        const char* actionKey;
        int index;
    };
    const Case cases[] = {
        {"setting_controls_options_value", 0},       {"setting_controls_wawe_next_value", 1},
        {"setting_controls_select_slot_1_value", 3}, {"setting_controls_select_slot_10_value", 12},
        {"setting_controls_robot_skill_2_value", 14}, {"setting_controls_speed_value", 18},
        {"setting_controls_hero_skill_value", 19},
        {"Setting_controls_speed_value", -1},        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotkeyBindings::actionIndex(c.actionKey), c.index) << c.actionKey;
        if (c.index >= 0) EXPECT_EQ(bindings.actionKey(c.index), c.actionKey);
    }
    EXPECT_EQ(bindings.actionKey(20), "");
    EXPECT_EQ(bindings.actionKey(-1), "");
}

TEST_F(Hotkeys, AMissingDefaultsFileBindsNothing) {
    start();
    HotkeyBindings& bindings = HotkeyBindings::shared();
    bindings.load("ini/maings/no_such_file.xml");
    EXPECT_TRUE(bindings.getKeyToAction().empty());
    EXPECT_EQ(bindings.actionForKey(keyCodeByName("S")), -1);
}

TEST_F(Hotkeys, SpeedTogglesOnTheKeysReleaseOnly) {
    play();
    EXPECT_FALSE(layer->isFastSpeed());
    platform::input::keyPress(key("S"));
    frame();
    EXPECT_FALSE(layer->isFastSpeed());
    platform::input::keyRelease(key("S"));
    frame();
    EXPECT_TRUE(layer->isFastSpeed());
    tap("S");
    EXPECT_FALSE(layer->isFastSpeed());
    // A second install for the same HUD adds no second listener.
    hud->hotkeys.install(hud);
    tap("S");
    EXPECT_TRUE(layer->isFastSpeed());
}

TEST_F(Hotkeys, TheHudInstallsItsKeysAndAPassiveHudNone) {
    start();
    bareBattle(0, 4);
    layer = addPlayerLayer(false);
    // An opponent's HUD over the same layer: were its keys live, "S" would toggle twice.
    IntrusivePtr<GameInterface> opponent = makeIntrusive<GameInterface>();
    ASSERT_TRUE(opponent->init(layer, nullptr, true));
    layer->addChild(opponent.get());
    frame();
    tap("S");
    EXPECT_TRUE(layer->isFastSpeed());
}

TEST_F(Hotkeys, EveryKeyIsIgnoredWhileAMenuIsOpen) {
    play();
    IntrusivePtr<Layer> panel(Layer::create());
    battle->pauseLayer = panel;
    tap("S");
    battle->pauseLayer.reset();
    battle->shopLayer = panel;
    tap("S");
    battle->shopLayer.reset();
    battle->deckSelector = makeIntrusive<DeckSelector>();
    tap("S");
    IntrusivePtr<Hero> h1 = hero();
    tap("H");
    EXPECT_EQ(layer->getSelectedUnit(), nullptr);
    EXPECT_FALSE(layer->isFastSpeed());
    battle->deckSelector.reset();
    tap("S");
    EXPECT_TRUE(layer->isFastSpeed());
}

TEST_F(Hotkeys, HeroSelectionCyclesThroughTheHeroesAndNothing) {
    play();
    IntrusivePtr<Hero> h1 = hero();
    IntrusivePtr<Hero> h2 = hero();
    IntrusivePtr<Hero> h3 = hero();
    ASSERT_TRUE(h1 && h2 && h3);
    ASSERT_EQ(layer->getBoard()->getHeroes().size(), 3u);
    std::vector<Unit*> seen;
    for (int i = 0; i < 5; ++i) {
        tap("H");
        seen.push_back(layer->getSelectedUnit());
    }
    EXPECT_EQ(seen, (std::vector<Unit*>{h1.get(), h2.get(), h3.get(), nullptr, h1.get()}));
}

TEST_F(Hotkeys, InADuelTheFirstLayersBoardGivesTheHeroesAndWithoutALayerNothingHappens) {
    play(4);
    // The scene lists no boards in a duel.
    ASSERT_TRUE(battle->boards.empty());
    IntrusivePtr<Hero> h1 = hero();
    tap("H");
    EXPECT_EQ(layer->getSelectedUnit(), h1.get());

    // A HUD whose scene has no layer at all: the key does nothing and nothing breaks.
    std::vector<IntrusivePtr<GameLayer>> layers;
    layers.swap(battle->layers);
    tap("H");
    EXPECT_EQ(layer->getSelectedUnit(), h1.get());
    layers.swap(battle->layers);
}

TEST_F(Hotkeys, ZoomStepsAtTheCursorAndStopsAtTheLimits) {
    play();
    IntrusivePtr<Scroller> scroller = Scroller::create();
    scroller->setViewSize(Size(100, 100));
    scroller->setScrollContentSize(Size(200, 200));
    scroller->setMaxScale(2.0f);
    scroller->setScaleTarget(1.95f);
    layer->scroller = scroller;
    platform::input::pointerMove(Vec2(50, 50));
    tap("=");
    EXPECT_FLOAT_EQ(scroller->getScaleTarget(), 2.0f);
    tap("=");
    EXPECT_FLOAT_EQ(scroller->getScaleTarget(), 2.0f);
    tap("-");
    EXPECT_NEAR(scroller->getScaleTarget(), 1.9f, 1e-5);
    scroller->setScaleTarget(0.55f);
    tap("-");
    EXPECT_FLOAT_EQ(scroller->getScaleTarget(), 0.5f);
}

class HotkeyCards : public Hotkeys {
protected:
    // A pile of one enabled card, 100 x 100, centred on (300, 300) in the running battle.
    CardsStack* makePile(const std::string& name) {
        IntrusivePtr<CardsStack> pile = makeIntrusive<CardsStack>();
        pile->init();
        pile->setName(name);
        pile->setContentSize(Size(100, 100));
        pile->setAnchorPoint(Vec2(0.5f, 0.5f));
        pile->setPosition(Vec2(300, 300));
        IntrusivePtr<UICard> card = UICard::create();
        card->setName(name + "_card");
        card->setContentSize(Size(100, 100));
        card->setTouchEnabled(true, false);
        card->observerDropBegan.add(1, [this](DraggableItem*, Vec2) { drops.push_back("began"); });
        card->observerDropMoved.add(1, [this](DraggableItem*, Vec2) { drops.push_back("moved"); });
        card->observerDropEnded.add(1, [this](DraggableItem*, Vec2 at) {
            drops.push_back("ended");
            droppedAt = at;
        });
        pile->cards.push_back(card);
        pile->addChild(card.get());
        hud->addChild(pile.get());
        frame();
        return pile.get();
    }

    std::vector<std::string> drops;
    Vec2 droppedAt;
};

TEST_F(HotkeyCards, APickedUpCardFollowsTheMouseAndAnyCardKeyDropsIt) {
    play();
    CardsStack* pile = makePile("pile1");
    UICard* card = pile->cards.front();
    platform::input::pointerMove(Vec2(600, 500));
    frame();
    hud->hotkeys.pressCard(pile, nullptr);
    EXPECT_TRUE(hud->hotkeys.isHolding());
    EXPECT_EQ(hud->hotkeys.getPressedCard(), card);
    // The card jumped to the cursor at once: the press became a drag.
    EXPECT_EQ(card->getDragState(), DraggableItem::Dragging);

    // A second card key while one is held does nothing.
    CardsStack* other = makePile("pile2");
    hud->hotkeys.pressCard(other, nullptr);
    EXPECT_EQ(hud->hotkeys.getPressedCard(), card);
    EXPECT_EQ(other->cards.front()->getDragState(), DraggableItem::Idle);

    platform::input::pointerMove(Vec2(700, 450));
    frame();
    // Released by the slot-2 key, though slot 1's card is held.
    platform::input::keyPress(key("2"));
    platform::input::keyRelease(key("2"));
    frame();
    EXPECT_FALSE(hud->hotkeys.isHolding());
    EXPECT_EQ(hud->hotkeys.getPressedCard(), nullptr);
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ(drops.front(), "began");
    EXPECT_EQ(drops.back(), "ended");
    EXPECT_NE(std::find(drops.begin(), drops.end(), "moved"), drops.end());
    EXPECT_EQ(droppedAt, Vec2(700, 450));
}

TEST_F(HotkeyCards, AnEmptyCoolingOrDisabledPileGivesNothingToPickUp) {
    play();
    CardsStack* pile = makePile("pile1");
    hud->hotkeys.pressCard(nullptr, nullptr);
    EXPECT_FALSE(hud->hotkeys.isHolding());
    pile->coolingDown = true;
    hud->hotkeys.pressCard(pile, nullptr);
    EXPECT_FALSE(hud->hotkeys.isHolding());
    pile->coolingDown = false;
    pile->cards.front()->setTouchEnabled(false, false);
    frame();
    hud->hotkeys.pressCard(pile, nullptr);
    EXPECT_FALSE(hud->hotkeys.isHolding());
    IntrusivePtr<UICard> keep = pile->cards.front();
    pile->cards.clear();
    hud->hotkeys.pressCard(pile, nullptr);
    EXPECT_FALSE(hud->hotkeys.isHolding());
    // A card key over a slot without a pile does nothing either.
    platform::input::keyPress(key("1"));
    frame();
    EXPECT_FALSE(hud->hotkeys.isHolding());
    EXPECT_TRUE(drops.empty());
}

} // namespace
} // namespace panelstest
