// Bundled levels played through the loading screen and the real battle scene by injected input
// alone (keys, pointer, taps), with what the recording backend drew checked: the counters, every
// tower kind's shot effect, damage numbers, creep tints on the drawn skin, highlight marks, towers
// built by the card hot keys, the hero's skill from its button and the duel's pause menu.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/ProgressTimer.h"
#include "app/GameTypes.h"
#include "profile/ScoreCounter.h"
#include "base/Director.h"
#include "base/Input.h"
#include "battle/GameBoard.h"
#include "battle/skills/UnitActiveSkill.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/ScoreNode.h"
#include "battlescreen/ShootsEffectLaser.h"
#include "battlescreen/ShootsEffectHealing.h"
#include "battlescreen/ShootsEffectsBullet.h"
#include "battlescreen/ShootsEffectsFreezing.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/WaveIcon.h"
#include "cards/CardsController.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "audio/include/AudioEngine.h"
#include "cards/Reward.h"
#include "framework/widgets/Highlighter.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "framework/widgets/Scroller.h"
#include "frontend/Cutscene.h"
#include "network/HttpClient.h"
#include "testing/RecordingRenderer.h"
#include "tests/battlescreen/BundledPlayTestUtil.h"

namespace {

using namespace cocos2d;
using platform::render::DrawRecord;
using KeyCode = EventKeyboard::KeyCode;
using bundledplay::kDt;
using bundledplay::middleOnScreen;
using bundledplay::onScreen;

// Every node of the tree, the root included.
void collect(Node* node, std::set<const Node*>& out) {
    out.insert(node);
    for (Node* child : node->getChildren()) collect(child, out);
}

// What the played battle has shown so far, read from the recorded frames.
struct Seen {
    int splashes = 0;     // the gun's bullet hits
    int freezings = 0;    // the ice tower's frost on a slowed creep
    int lasers = 0;       // the sniper's beam
    int glows = 0;        // the medic's healing
    int damageNumbers = 0;
    std::set<std::string> tints;   // "fire", "ice", "electro" seen on a creep's drawn skin
};

class PlayedBattle : public bundledplay::BundledPlayTest {
protected:
    void play(int level, const std::function<void()>& setDeck) { playLoaded(level, setDeck); }

    // One frame, and what it drew.
    void frame() {
        run.h().step(kDt);
        look();
    }
    void look() {
        drawn.clear();
        for (const DrawRecord& record : platform::render::lastFrame()) drawn.insert(record.node);
        // Effects and numbers still in the tree after the frame are alive: only they are read.
        for (Node* child : layer->getObjects()->getChildren()) {
            if (!isDrawn(child)) continue;
            if (dynamic_cast<ShootsEffectsBullet*>(child)) ++seen.splashes;
            if (dynamic_cast<ShootsEffectsFreezing*>(child)) ++seen.freezings;
            if (dynamic_cast<ShootsEffectHealing*>(child)) ++seen.glows;
            if (dynamic_cast<ShootsEffectLaser*>(child)) ++seen.lasers;
        }
        for (const auto& unit : board->getUnits()) {
            auto* creep = dynamic_cast<UnitWithFadeEffects*>(unit.get());
            if (!creep) continue;
            // The numbers are the creep's only labels.
            for (Node* child : creep->getChildren())
                if (dynamic_cast<Label*>(child) && isDrawn(child)) ++seen.damageNumbers;
            Node* skin = creep->getChildByName("skin");
            if (!skin) continue;
            for (const DrawRecord& record : platform::render::lastFrame()) {
                if (record.node != skin || record.color == Color3B::WHITE) continue;
                if (creep->isFireTint()) seen.tints.insert("fire");
                if (creep->isIceTint()) seen.tints.insert("ice");
                if (creep->isElectroTint()) seen.tints.insert("electro");
            }
        }
    }
    // The node or one of its children was drawn in the last frame.
    bool isDrawn(Node* node) const {
        std::set<const Node*> tree;
        collect(node, tree);
        for (const Node* n : tree)
            if (drawn.count(n)) return true;
        return false;
    }
    // The text the label was drawn with in the last frame; "<not drawn>" otherwise.
    static std::string drawnText(Label* label) {
        for (const DrawRecord& record : platform::render::lastFrame())
            if (record.node == label && record.kind == DrawRecord::Kind::Label) return record.text;
        return "<not drawn>";
    }
    static int gears() { return ScoreCounter::shared().getScore(kScoreGears); }
    static int health() { return ScoreCounter::shared().getScore(kScoreHealth); }

    std::vector<TowerPlace*> activePlaces() const {
        std::vector<TowerPlace*> places;
        for (const auto& place : layer->getTowerPlaces())
            if (place->isActive()) places.push_back(place.get());
        return places;
    }
    std::vector<Unit*> towers() const {
        std::vector<Unit*> found;
        for (const auto& unit : board->getUnits())
            if (unit->getUnitType() == Unit::kTypeTower) found.push_back(unit.get());
        return found;
    }

    // The card hot key of the pile, held with the pointer over the place, then let go there: a
    // tower of that pile's card stands on the place. While the key is held the places show their
    // marks. Keys 1 to 0 go to the piles that have uses left, in the HUD's order.
    void buildByKey(const std::string& pileName, TowerPlace* place) {
        const KeyCode keys[] = {KeyCode::KEY_1, KeyCode::KEY_2, KeyCode::KEY_3, KeyCode::KEY_4, KeyCode::KEY_5,
                                KeyCode::KEY_6, KeyCode::KEY_7, KeyCode::KEY_8, KeyCode::KEY_9, KeyCode::KEY_0};
        int slot = -1;
        for (int i = 0; i < 10 && slot < 0; ++i)
            if (CardsStack* pile = hud->getCardStack(i))
                if (pile->getName() == pileName) slot = i;
        ASSERT_GE(slot, 0) << pileName;
        const KeyCode key = keys[slot];
        frame();
        platform::input::pointerMove(onScreen(place));
        platform::input::keyPress(key);
        frame();
        frame();
        checkHighlightMarks();
        platform::input::keyRelease(key);
        frame();
    }
    // The highlighter's texture is drawn at half opacity.
    void checkHighlightMarks() {
        Highlighter* highlighter = layer->getHighlighter();
        ASSERT_TRUE(highlighter && highlighter->getRenderTexture());
        const std::string key = "rendertarget#" + std::to_string(highlighter->getRenderTexture()->getTargetId());
        int shown = 0;
        for (const DrawRecord& record : platform::render::lastFrame()) {
            if (record.textureKey != key || record.kind != DrawRecord::Kind::Quad) continue;
            ++shown;
            EXPECT_EQ(record.opacity, 128);
        }
        EXPECT_EQ(shown, 1);
        ++highlightChecks;
    }
    // Every wave called as soon as its icon shows (or only the first one), until the condition holds or the battle ends.
    template <class Condition>
    bool playUntil(Condition condition, float seconds, bool callEarly = true) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (condition()) return true;
            if (board->isFinished()) break;
            for (const auto& icon : std::vector<IntrusivePtr<WaveIcon>>(hud->getWaveIcons())) {
                if (!icon->isVisible() || !icon->isEnabled()) continue;
                if (!callEarly && board->isWaveStarted()) break;
                platform::input::tap(middleOnScreen(icon->getButton()));
                break;
            }
            frame();
        }
        return condition();
    }

    std::set<const Node*> drawn;
    Seen seen;
    int highlightChecks = 0;
};

void deckOf(const std::vector<std::string>& towers, const std::vector<std::string>& others = {}, int otherType = 0) {
    CardsController& cards = CardsController::shared();
    for (const std::string& name : towers) cards.addCard(name, 1);
    cards.setDeckCards(towers, kCardTower);
    for (const std::string& name : others) cards.addCard(name, 1);
    if (!others.empty()) cards.setDeckCards(others, otherType);
}

// Each bundled tower kind, built by its card's hot key, shows its own shot effect on the level's
// creeps; the counters on screen follow the gears spent and the health lost.
struct TowerLevel {
    const char* name;
    int level;
    std::vector<std::string> deck;
};

class PlayedTowerLevel : public PlayedBattle, public ::testing::WithParamInterface<TowerLevel> {};

TEST_P(PlayedTowerLevel, TowersBuiltByHotKeysShowTheirShotsAndTheCountersFollow) {
    const TowerLevel& c = GetParam();
    play(c.level, [&] { deckOf(c.deck); });
    ScoreNode* counters = scene->scoreNode.get();
    ASSERT_TRUE(counters);
    frame();
    EXPECT_EQ(drawnText(counters->gearsLabel.get()), std::to_string(gears()));
    EXPECT_EQ(drawnText(counters->healthLabel.get()), std::to_string(health()));

    // Enough gears for one tower of each card; each key of the deck's piles builds its card.
    ScoreCounter::shared().setScore(kScoreGears, 1000);
    const std::vector<TowerPlace*> places = activePlaces();
    ASSERT_GE(places.size(), c.deck.size());
    for (size_t i = 0; i < c.deck.size(); ++i) {
        SCOPED_TRACE(c.deck[i]);
        const size_t before = towers().size();
        const int gearsBefore = gears();
        buildByKey(c.deck[i], places[i]);
        ASSERT_EQ(towers().size(), before + 1);
        EXPECT_EQ(towers().back()->getName(), c.deck[i]);
        EXPECT_LT(gears(), gearsBefore);
        run.h().run(0.5f, kDt);
        look();
        EXPECT_EQ(drawnText(counters->gearsLabel.get()), std::to_string(gears()));
    }
    EXPECT_EQ(highlightChecks, static_cast<int>(c.deck.size()));

    // Waves called early until each tower kind's hit has shown.
    const bool gun = std::count(c.deck.begin(), c.deck.end(), "tower_gun") > 0;
    const bool ice = std::count(c.deck.begin(), c.deck.end(), "tower_ice") > 0;
    const bool sniper = std::count(c.deck.begin(), c.deck.end(), "tower_sniper") > 0;
    playUntil([&] {
        return (!gun || seen.splashes) && (!ice || (seen.freezings && seen.tints.count("ice"))) &&
               (!sniper || seen.lasers) && seen.damageNumbers;
    }, 180);
    if (gun) EXPECT_GT(seen.splashes, 0);
    if (ice) EXPECT_GT(seen.freezings, 0);
    if (ice) EXPECT_TRUE(seen.tints.count("ice"));
    if (sniper) EXPECT_GT(seen.lasers, 0);
    EXPECT_GT(seen.damageNumbers, 0);
}

INSTANTIATE_TEST_SUITE_P(Bundled, PlayedTowerLevel,
                         ::testing::Values(TowerLevel{"EveryTowerKind", 0, {"tower_gun", "tower_ice", "tower_sniper"}},
                                           TowerLevel{"TheRobotLevel", 1, {"tower_gun", "tower_ice"}}),
                         [](const ::testing::TestParamInfo<TowerLevel>& info) { return info.param.name; });

// A level with medics and ragers: the medic's healing glow shows on the creeps it heals.
TEST_F(PlayedBattle, TheMedicsHealingShows) {
    play(4, [] { deckOf({"tower_gun", "tower_ice"}); });
    ScoreCounter::shared().setScore(kScoreGears, 1000);
    const std::vector<TowerPlace*> places = activePlaces();
    ASSERT_GE(places.size(), 2u);
    buildByKey("tower_gun", places[0]);
    buildByKey("tower_ice", places[1]);
    ASSERT_EQ(towers().size(), 2u);
    bool medic = false;
    bool rager = false;
    EXPECT_TRUE(playUntil([&] {
        for (const auto& unit : board->getUnits()) {
            medic = medic || unit->getName() == "creep_medic";
            rager = rager || unit->getName() == "creep_rager";
        }
        return seen.glows > 0 && medic && rager;
    }, 240));
    EXPECT_TRUE(medic);
    EXPECT_TRUE(rager);
}

// No tower: creeps walk through, the health counter on screen goes down with the health; a
// burning, a frozen and an electrified creep are drawn tinted.
TEST_F(PlayedBattle, HealthLostShowsAndEffectsTintTheDrawnSkin) {
    play(0, [] { deckOf({"tower_gun"}); });
    ScoreNode* counters = scene->scoreNode.get();
    ASSERT_TRUE(counters);
    const int start = health();
    std::vector<UnitWithFadeEffects*> creeps;
    ASSERT_TRUE(playUntil([&] {
        creeps.clear();
        for (const auto& unit : board->getUnits())
            if (auto* creep = dynamic_cast<UnitWithFadeEffects*>(unit.get()))
                if (creep->getHealth() > 0) creeps.push_back(creep);
        return creeps.size() >= 3;
    }, 120));
    // Fire, ice and electro, one on each of three creeps, from a plain striker.
    const char* const kinds[] = {"fire", "ice", "electro"};
    for (size_t i = 0; i < 3; ++i) {
        IntrusivePtr<Unit> striker = Unit::create();
        UnitDamageParams& params = striker->getDamageParams();
        params.setParam("damage", "1");
        params.setParam(std::string(kinds[i]) + "Rate", "0.5");
        params.setParam(std::string(kinds[i]) + "Time", "3");
        Unit::applyDamage(creeps[i], 1.0f, striker.get(), false);
    }
    for (int i = 0; i < 20 && seen.tints.size() < 3; ++i) frame();
    EXPECT_EQ(seen.tints, (std::set<std::string>{"electro", "fire", "ice"}));

    EXPECT_TRUE(playUntil([&] { return health() < start; }, 300));
    frame();
    EXPECT_EQ(drawnText(counters->healthLabel.get()), std::to_string(health()));
}

// The knight dropped from its card; its skill button starts the skill, shows the cooldown and
// refuses while it runs down.
TEST_F(PlayedBattle, TheHerosSkillIsUsedFromItsButton) {
    play(0, [] {
        deckOf({"tower_gun"}, {"hero_knight"}, kCardHero);
    });
    ASSERT_TRUE(hud->getStacks().count("hero_knight"));
    CardsStack* pile = hud->getStacks().at("hero_knight");
    ASSERT_FALSE(pile->cards.empty());
    // Dropped on the road, where its skill finds a route.
    const Vec2 road = board->getRoutes().front().main[1];
    frame();
    platform::input::drag(middleOnScreen(pile->cards.front().get()), mapOnScreen(road), 8);
    frame();
    ASSERT_EQ(board->getHeroes().size(), 1u);
    Hero* hero = board->getHeroes().front().get();
    HeroButton* button = hud->getHeroButton("hero_knight");
    ASSERT_TRUE(button);
    znMenuItem* skillButton = button->getSkillButton();
    ASSERT_TRUE(skillButton);
    frame();
    ASSERT_TRUE(isDrawn(skillButton));
    ASSERT_FALSE(hero->getActiveSkills().empty());
    UnitActiveSkill* skill = hero->getActiveSkills().front().get();

    const size_t unitsBefore = board->getUnits().size();
    const int gearsBefore = gears();
    platform::input::tap(middleOnScreen(skillButton));
    EXPECT_TRUE(skill->isActive());
    EXPECT_EQ(gears(), gearsBefore - skill->getCost());
    run.h().run(3.0f, kDt);
    look();
    EXPECT_FALSE(skill->isActive());
    bool party = false;
    for (const auto& unit : board->getUnits()) party = party || unit->getName() == "desant_party";
    EXPECT_TRUE(party);
    EXPECT_GT(board->getUnits().size(), unitsBefore);

    // Cooling down: the ring is drawn part full and a tap or the key does nothing.
    ASSERT_GT(skill->getCooldownLeft(), 0);
    auto* ring = dynamic_cast<ProgressTimer*>(skillButton->getChildByName("cooldown"));
    ASSERT_TRUE(ring);
    bool ringDrawn = false;
    for (const DrawRecord& record : platform::render::lastFrame())
        if (record.node == ring && record.percentage > 0 && record.percentage < 100) ringDrawn = true;
    EXPECT_TRUE(ringDrawn);
    const int gearsCooling = gears();
    platform::input::tap(middleOnScreen(skillButton));
    platform::input::keyTap(KeyCode::KEY_F);
    frame();
    EXPECT_FALSE(skill->isActive());
    EXPECT_EQ(gears(), gearsCooling);

    // Cooled down, the key starts it.
    run.h().run(skill->getCooldownLeft() + 0.2f, kDt);
    ScoreCounter::shared().setScore(kScoreGears, 500);
    platform::input::keyTap(KeyCode::KEY_F);
    EXPECT_TRUE(skill->isActive());
}

// The knight far from every road: its skill refuses, takes no gears and says why on its button.
TEST_F(PlayedBattle, AHerosSkillAwayFromTheRoadsSaysWhyItRefuses) {
    play(0, [] { deckOf({"tower_gun"}, {"hero_knight"}, kCardHero); });
    CardsStack* pile = hud->getStacks().at("hero_knight");
    const Vec2 away(700, 700);
    frame();
    platform::input::drag(middleOnScreen(pile->cards.front().get()), mapOnScreen(away), 8);
    frame();
    ASSERT_EQ(board->getHeroes().size(), 1u);
    Hero* hero = board->getHeroes().front().get();
    ASSERT_GT(hero->getPosition().y, 600.0f);
    znMenuItem* skillButton = hud->getHeroButton("hero_knight")->getSkillButton();
    ASSERT_TRUE(skillButton);
    UnitActiveSkill* skill = hero->getActiveSkills().front().get();
    ScoreCounter::shared().setScore(kScoreGears, 500);
    const size_t units = board->getUnits().size();
    platform::input::tap(middleOnScreen(skillButton));
    frame();
    EXPECT_FALSE(skill->isActive());
    EXPECT_EQ(skill->getRefusal(), UnitActiveSkill::kNoRoute);
    EXPECT_EQ(gears(), 500);
    EXPECT_EQ(board->getUnits().size(), units);
    auto* said = dynamic_cast<Label*>(skillButton->getChildByName("noroad"));
    ASSERT_TRUE(said);
    EXPECT_EQ(drawnText(said), "No road near the hero");
}

// In a duel the pause menu is drawn above both boards, and the sounds it paused play again once
// it closes.
TEST_F(PlayedBattle, TheDuelsPauseMenuIsDrawnAboveTheOpponentsBoard) {
    prepare();
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    scene = GameScene::create(0, 4, true);
    ASSERT_TRUE(scene);
    GameScene* duel = scene.get();
    Director::getInstance()->pushScene(duel);
    run.h().steps(3, kDt);
    ASSERT_EQ(duel->layers.size(), 2u);
    duel->openPause();
    run.h().steps(4, kDt);
    ASSERT_TRUE(duel->pauseLayer);
    std::set<const Node*> opponent;
    std::set<const Node*> pause;
    collect(duel->layers[1].get(), opponent);
    collect(duel->pauseLayer.get(), pause);
    int lastOpponent = -1;
    int firstPause = -1;
    const std::vector<DrawRecord>& records = platform::render::lastFrame();
    for (size_t i = 0; i < records.size(); ++i) {
        if (opponent.count(records[i].node)) lastOpponent = static_cast<int>(i);
        if (pause.count(records[i].node) && firstPause < 0) firstPause = static_cast<int>(i);
    }
    ASSERT_GE(lastOpponent, 0);
    ASSERT_GE(firstPause, 0);
    EXPECT_GT(firstPause, lastOpponent);

    // The menu paused a playing effect a moment after it opened; its resume plays it on (the
    // duel's menu freezes nothing, so no layer enters again to do it).
    const int sound = AudioEngine::shared().playEffect("audio/sound/game_start.mp3", true);
    ASSERT_NE(sound, -1);
    Node* resume = getNodeByPath(duel->pauseLayer.get(), "main/resume");
    ASSERT_TRUE(resume);
    platform::input::tap(middleOnScreen(resume));
    run.h().steps(3, kDt);
    ASSERT_FALSE(duel->pauseLayer);
    duel->openPause();
    run.h().run(0.3f, kDt);
    ASSERT_TRUE(duel->pauseLayer);
    EXPECT_EQ(experimental::AudioEngine::getState(sound), experimental::AudioState::PAUSED);
    platform::input::tap(middleOnScreen(getNodeByPath(duel->pauseLayer.get(), "main/resume")));
    run.h().run(0.3f, kDt);
    EXPECT_FALSE(duel->pauseLayer);
    EXPECT_EQ(experimental::AudioEngine::getState(sound), experimental::AudioState::PLAYING);
    experimental::AudioEngine::stop(sound);
}


// A double click on the sale confirmation sells once: the closing menu takes one answer.
TEST_F(PlayedBattle, ADoubleClickOnTheSaleConfirmationSellsOnce) {
    play(0, [] { deckOf({"tower_gun"}); });
    const std::vector<TowerPlace*> places = activePlaces();
    ASSERT_FALSE(places.empty());
    buildByKey("tower_gun", places[0]);
    ASSERT_EQ(towers().size(), 1u);
    IntrusivePtr<Unit> gun(towers().front());
    platform::input::tap(onScreen(gun.get()));
    run.h().run(0.3f, kDt);
    MenuTowerUpgrade* menu = layer->getTowerMenu();
    ASSERT_TRUE(menu);
    Node* sell = getNodeByPath(menu, "menu/sell");
    ASSERT_TRUE(sell);
    platform::input::tap(middleOnScreen(sell));
    frame();
    Node* confirm = getNodeByPath(menu, menu->getParamCollection().get("pathto_sellconfirm"));
    ASSERT_TRUE(confirm && confirm->isVisible());
    const Vec2 at = middleOnScreen(confirm);
    const int before = gears();
    const size_t placesBefore = layer->getTowerPlaces().size();
    platform::input::tap(at);
    frame();
    platform::input::tap(at);
    frame();
    EXPECT_TRUE(towers().empty());
    EXPECT_EQ(gears(), before + static_cast<int>(0.6f * 70));
    EXPECT_EQ(layer->getTowerPlaces().size(), placesBefore + 1);
    EXPECT_EQ(hud->getStacks().at("tower_gun")->uses, 1);
}

// A second charger dropped while the first one's path is still being drawn takes the drawing
// over: it is sent along its own path instead of standing for ever.
TEST_F(PlayedBattle, ASecondRoadMoverDroppedWhileAPathIsDrawnGetsItsOwnPath) {
    play(0, [] { deckOf({"tower_gun"}, {"charger"}, kCardAbility); });
    WaveIcon* icon = nullptr;
    for (int i = 0; i < 20 * 60 && !icon; ++i) {
        for (const auto& each : hud->getWaveIcons())
            if (each->isVisible() && each->isEnabled()) icon = each.get();
        if (!icon) frame();
    }
    ASSERT_TRUE(icon);
    platform::input::tap(middleOnScreen(icon->getButton()));
    run.h().run(25.5f, kDt);
    ScoreCounter::shared().setScore(kScoreGears, 1000);
    CardsStack* pile = hud->getStacks().at("charger");
    ASSERT_FALSE(pile->coolingDown);
    const std::vector<Vec2>& road = board->getRoutes().front().main;
    frame();
    platform::input::drag(middleOnScreen(pile->cards.front().get()), mapOnScreen(road[1]), 8);
    frame();
    IntrusivePtr<Unit> first(layer->getSelectedUnit());
    ASSERT_TRUE(first);
    ASSERT_TRUE(layer->isDrawingPath());
    // The second card dropped on the road through the HUD's drop (a touch on the map would
    // draw the first mover's path).
    ASSERT_TRUE(hud->dropCard(CardsController::shared().getCard("charger"), road[2], true));
    frame();
    IntrusivePtr<Unit> second(layer->getSelectedUnit());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getUnitType(), Unit::kTypeRoadmover);
    EXPECT_TRUE(layer->isDrawingPath());
    // Its path drawn along the road and ended by a tap: it goes.
    const Vec2 from = second->getPosition();
    const Vec2 to = from + (road[3] - road[2]).getNormalized() * 250;
    platform::input::drag(mapOnScreen(from), mapOnScreen(to), 12);
    frame();
    if (layer->isDrawingPath()) platform::input::tap(mapOnScreen(to));
    frame();
    EXPECT_FALSE(layer->isDrawingPath());
    const Vec2 start = second->getPosition();
    run.h().run(1.0f, kDt);
    EXPECT_GT(second->getPosition().distance(start), 30.0f);
}

// A hero's death lasts long enough to pay for its resurrection; a living hero is not for sale,
// and two presses on a dead one's button pay once.
TEST_F(PlayedBattle, ADeadHeroIsResurrectedOnceForOnePrice) {
    play(0, [] { deckOf({"tower_gun"}, {"hero_knight"}, kCardHero); });
    CardsStack* pile = hud->getStacks().at("hero_knight");
    const Vec2 road = board->getRoutes().front().main[1];
    frame();
    platform::input::drag(middleOnScreen(pile->cards.front().get()), mapOnScreen(road), 8);
    frame();
    ASSERT_EQ(board->getHeroes().size(), 1u);
    IntrusivePtr<Hero> hero = board->getHeroes().front();
    HeroButton* button = hud->getHeroButton("hero_knight");
    ASSERT_TRUE(button);
    ScoreCounter::shared().setScore(kScoreGold, 100, true);
    // Alive: R selects nothing to pay for.
    platform::input::tap(onScreen(hero.get()));
    platform::input::keyTap(KeyCode::KEY_R);
    frame();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100);

    hero->setHealth(0);
    run.h().run(0.5f, kDt);
    ASSERT_EQ(hero->getCurrentStateId(), Unit::kStateDeath);
    ASSERT_TRUE(button->isDead());
    // Dead, its skill is not to be had: the button is off and the key does nothing.
    znMenuItem* skillButton = button->getSkillButton();
    ASSERT_TRUE(skillButton);
    EXPECT_FALSE(skillButton->isEnabled());
    ScoreCounter::shared().setScore(kScoreGears, 500);
    platform::input::keyTap(KeyCode::KEY_F);
    EXPECT_FALSE(hero->getActiveSkills().front()->isActive());
    EXPECT_EQ(gears(), 500);
    // Five seconds later it is still dead: the offer stands.
    run.h().run(5.0f, kDt);
    ASSERT_EQ(hero->getCurrentStateId(), Unit::kStateDeath);
    platform::input::tap(middleOnScreen(button));
    platform::input::tap(middleOnScreen(button));
    const int price = Config::shared().getInt("heroResurrectionCost");
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100 - price);
    run.h().run(0.5f, kDt);
    EXPECT_NE(hero->getCurrentStateId(), Unit::kStateDeath);
    EXPECT_GT(hero->getHealth(), 0);
    EXPECT_FALSE(button->isDead());
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100 - price);
}

// Once the battle is over nothing of the HUD takes input, even after the pause menu opened and
// closed in the moment before the result.
TEST_F(PlayedBattle, AFinishedBattleTakesNoInputAfterThePauseMenu) {
    play(0, [] { deckOf({"tower_gun", "tower_ice"}); });
    ScoreCounter::shared().setScore(kScoreHealth, 1, false);
    ASSERT_TRUE(playUntil([&] { return board->isFinished(); }, 600));
    frame();
    EXPECT_FALSE(hud->isEnabled());
    scene->openPause();
    frame();
    ASSERT_TRUE(scene->pauseLayer);
    platform::input::tap(middleOnScreen(getNodeByPath(scene->pauseLayer.get(), "main/resume")));
    frame();
    ASSERT_FALSE(scene->pauseLayer);
    EXPECT_FALSE(hud->isEnabled());
    // A card dragged onto a place builds nothing.
    ScoreCounter::shared().setScore(kScoreGears, 1000);
    const size_t before = towers().size();
    CardsStack* pile = hud->getStacks().at("tower_ice");
    ASSERT_FALSE(pile->cards.empty());
    TowerPlace* free = nullptr;
    for (TowerPlace* place : activePlaces()) free = free ? free : place;
    ASSERT_TRUE(free);
    platform::input::drag(middleOnScreen(pile->cards.front().get()), onScreen(free), 8);
    frame();
    EXPECT_EQ(towers().size(), before);
}

// A level won with one star: the result screen gets the rewards prepared for one star, and the
// achievement of a first win shows its notice over the battle. Won through the developer
// menu's WIN with the health a rough battle leaves.
TEST_F(PlayedBattle, AOneStarWinHandsItsRewardsToTheResultScreenAndShowsTheAchievement) {
    DebugIDs& debug = DebugIDs::shared();
    debug.ids.insert(debug.getCurrentId());
    debug.developerMode = true;
    play(0, [] { deckOf({"tower_gun", "tower_ice"}); });
    ScoreCounter::shared().setScore(kScoreGears, 1000);
    const std::vector<TowerPlace*> places = activePlaces();
    ASSERT_GE(places.size(), 2u);
    buildByKey("tower_gun", places[0]);
    buildByKey("tower_ice", places[1]);
    ASSERT_TRUE(playUntil([&] { return board->getResult().wavesDone >= 1; }, 120));
    // Health below the second star's threshold: a win earns one star.
    ScoreCounter::shared().setScore(kScoreHealth, 5, false);
    Node* win = nullptr;
    for (Node* child : hud->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child))
            for (Node* item : menu->getChildren())
                if (auto* text = dynamic_cast<MenuItemTextBG*>(item))
                    if (text->getLabel() && text->getLabel()->getString() == "WIN") win = item;
    ASSERT_TRUE(win);
    platform::input::tap(middleOnScreen(win));
    bool notice = false;
    for (int i = 0; i < 10; ++i) {
        frame();
        if (Node* shown = scene->getChildByName("achievement_notice")) notice = notice || isDrawn(shown);
    }
    debug.developerMode = false;
    ASSERT_TRUE(board->isFinished());
    ASSERT_EQ(board->getResult().healths, 5);
    EXPECT_EQ(board->getResult().stars, 1);
    EXPECT_TRUE(notice);
    run.h().run(1.6f, kDt);
    ASSERT_TRUE(scene->statisticsLayer);
    // The very rewards the scene prepared when the level ended: the first of the level's list for
    // the one star, the others left out.
    const std::vector<IntrusivePtr<Reward>>& shown = scene->statisticsLayer->rewards;
    EXPECT_EQ(shown, scene->rewards);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(shown[0]);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_FALSE(shown[i]) << i;
}

// In developer mode the HUD's level label names the level being played.
TEST_F(PlayedBattle, TheDeveloperLevelLabelNamesTheLevel) {
    DebugIDs& debug = DebugIDs::shared();
    debug.ids.insert(debug.getCurrentId());
    debug.developerMode = true;
    play(2, [] { deckOf({"tower_gun"}); });
    auto* label = dynamic_cast<Label*>(hud->getChildByName("devMenuLevelNumber"));
    ASSERT_TRUE(label);
    frame();
    EXPECT_EQ(drawnText(label), "Level #3");
    debug.developerMode = false;
}

} // namespace
