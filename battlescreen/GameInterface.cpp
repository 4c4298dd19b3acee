/*
 * Runs the battle HUD: player input goes from cards, buttons and touches to the layer and its
 * board, and gears, waves and robot skills come back as changes to the piles. init() wires the
 * menu and listeners, onLoaded() finds the file's widgets, createCardStacks() fills the piles, and
 * onWaveStarted(0) opens those held back. A tapped or dragged card goes through prepareCard(),
 * which shows its targets, and dropCard(), which plays it. The `stacks` map, keyed by card or
 * skill name, links these paths; `enabled` gates the player's input and `passive` marks a HUD that
 * only shows.
 */
#include "battlescreen/GameInterface.h"

#include <algorithm>
#include <cstdio>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"
#include "battle/skills/UnitActiveSkill.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitRobot.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/WaveIcon.h"
#include "cards/CardsController.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/Language.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "framework/widgets/Scroller.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/shop/ShopLayer2.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

namespace {

const char* const kHeroButtonFile = "ini/gamescene/herobutton.xml";
const char* const kResurrectDialog = "ini/dialogs/heroresurrect.xml";
const char* const kHeroSkillButtonFile = "ini/gamescene/heroskillbutton.xml";
const int kDeckTypes = kCardTower | kCardHero | kCardAbility;

// The deck's cards of the types by name: the catalogue's own order puts rarity first.
std::map<std::string, CardData*> deckByName(int mask) {
    // The map sorts by name, and createCardStacks() hands out slots in this order, so renaming a
    // card can move its pile.
    std::map<std::string, CardData*> cards;
    for (const auto& entry : CardsController::shared().getDeckCards(mask)) cards[entry.first] = entry.second;
    return cards;
}

// The deck's piles of a kind that wait for the first wave: every ability, and the towers that
// say so with "disabled_on_first_wave".
std::vector<CardsStack*> firstWavePiles(const std::map<std::string, CardsStack*>& stacks, int kind) {
    std::vector<CardsStack*> piles;
    for (const auto& entry : deckByName(kind)) {
        auto it = stacks.find(entry.first);
        if (it == stacks.end()) continue;
        if (kind == kCardTower && !strTo<bool>(entry.second->params.get("disabled_on_first_wave", ""))) continue;
        piles.push_back(it->second);
    }
    return piles;
}

// An endless pile counts as usable whatever its use count says.
bool hasUses(const CardsStack* stack) { return stack && (stack->endless || stack->uses > 0); }

} // namespace

GameInterface::GameInterface() = default;

GameInterface::~GameInterface() {
    // The observer's function captures this object, so it must be gone before the object is. The
    // flag is needed because a passive HUD, or one without a layer, never subscribed.
    if (_gearsSubscribed) ScoreCounter::shared().getObserver(kScoreGears).remove(static_cast<int>(_ID));
    // Does nothing when onExit() has already unsubscribed, as the flag and the robot pointer are
    // cleared there.
    unsubscribeCardLists();
}

bool GameInterface::init(GameLayer* owner, GameScene* battle, bool isPassive) {
    if (!Node::init()) return false;
    setName("interface");
    layer = owner;
    scene = battle;
    passive = isPassive;
    if (layer) {
        // Made for the passive HUD too: onEnter() writes to it whenever the layer has a scroller.
        scrollInfo = newScrollTouchInfo();
        // The opponent's HUD only shows: no menu, no keys, no gears of its own.
        if (!passive) {
            menu = Menu::create();
            menu->setName("menu");
            // The menu takes no presses until setEnabled(true); cards and touches check `enabled`
            // on their own.
            menu->setEnabled(false);
            menu->setPosition(Vec2::ZERO);
            addChild(menu.get(), 99);
            buildDevMenu();

            auto* keys = EventListenerKeyboard::create();
            keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
                // The flag and the scene are looked at when the key is released, so
                // "dispatchbackbutton" can switch the key on or off at any time after init.
                if (code == EventKeyboard::KeyCode::KEY_ESCAPE && backButtonDispatched && scene) scene->openPause();
            };
            _keyboardListener = keys;
            // Scene-graph priority ties the listener to this node, so the dispatcher pauses it and
            // drops it along with the node.
            _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);

            ScoreCounter::shared().getObserver(kScoreGears).add(static_cast<int>(_ID),
                                                                 [this](int gears) { onGearsChanged(gears); });
            _gearsSubscribed = true;
        }
    }
    // The opponent's HUD of a duel only shows: its keys would toggle the speed and pick heroes a
    // second time.
    if (!passive) hotkeys.install(this);
    return true;
}

void GameInterface::setEnabled(bool on) {
    enabled = on;
    if (menu) menu->setEnabled(on);
}

void GameInterface::onLoaded() {
    NodeExt::onLoaded();
    // The three widgets are optional: a path that finds nothing leaves null, and the code using
    // them checks for it.
    timeRateOnButton = getNodeByPath<znMenuItem>(this, _params.get("pathto_timerate1", ""));
    timeRateOffButton = getNodeByPath<znMenuItem>(this, _params.get("pathto_timerate2", ""));
    heroesMenu = getNodeByPath<ScrollMenu>(this, _params.get("pathto_heroes_menu", ""));
}

bool GameInterface::setProperty(const std::string& name, const std::string& value) {
    if (name == "enablescaling") {
        scalingEnabled = strTo<bool>(value);
        return true;
    }
    if (name == "enabled") {
        setEnabled(strTo<bool>(value));
        return true;
    }
    if (name == "dispatchbackbutton") {
        backButtonDispatched = strTo<bool>(value);
        return true;
    }
    return NodeExt::setProperty(name, value);
}

std::function<void(Ref*)> GameInterface::getCallbackByDescription(const std::string& description) {
    if (startsWith(description, "shop:")) return ShopLayer2::createShopCallback(description);
    if (description == "openshop") return [this](Ref* sender) { if (scene) scene->openShop(sender, true); };
    if (description == "pause") return [this](Ref*) { if (scene) scene->openPause(); };
    const std::string timeRate = "timerate:";
    if (startsWith(description, timeRate)) {
        // Parsed once, when the button is bound: each such button stands for one fixed speed and
        // is not a toggle.
        const bool fast = strTo<bool>(description.substr(timeRate.size()));
        return [this, fast](Ref*) { setTimeRate(fast); };
    }
    return NodeExt::getCallbackByDescription(description);
}

void GameInterface::onEnter() {
    Node::onEnter();
    // Only the first entry places the map, so coming back to the scene keeps the place the player
    // scrolled to. The flag stays set until a layer with a scroller is there.
    if (firstEnter && layer && layer->getScroller()) {
        firstEnter = false;
        Node* content = layer->getScroller();
        scrollInfo->node = content;
        const Size size = layer->getContentSize();
        // The limits use the layer's scaled size: a layer 1000 wide at scale 0.8 is clamped as
        // 800.
        content->setPosition(scrollInfo->clampPosition(content->getPosition(), size.width * layer->getScaleX(),
                                                       size.height * layer->getScaleY()));
    }
    // Pairs with onExit(), so a HUD that is off the stage hears no card events. The passive HUD
    // never plays a card and stays out.
    if (!passive) subscribeCardLists();
}

void GameInterface::onExit() {
    // The cards' exit cancels a drag in progress: heard here, its targets leave the map.
    Node::onExit();
    unsubscribeCardLists();
}

void GameInterface::subscribeCardLists() {
    _cardListsSubscribed = true;
    CardsController& cards = CardsController::shared();
    // The same key serves every list and must be used again for removal.
    const int key = static_cast<int>(_ID);
    cards.observerCardTap.add(key, [this](UICard* card) { onCardTap(card); });
    cards.observerCardDragBegan.add(key, [this](UICard* card, Vec2 at) { onCardDragBegan(card, at); });
    cards.observerCardDragMoved.add(key, [this](UICard* card, Vec2 at) { onCardDragMoved(card, at); });
    cards.observerCardDragEnded.add(key, [this](UICard* card, Vec2 at) { onCardDragEnded(card, at); });
    cards.observerCardDragCancelled.add(key, [this](UICard* card) { onCardDragCancelled(card); });
    if (UnitRobot* robot = getRobot()) {
        // Remembered so that unsubscribing reaches this very robot, even if the board no longer
        // returns it by then.
        _skillRobot = robot;
        robot->skillActivated.add(key, [this](const std::string& skill) { onRobotSkillUsed(skill, true); });
        robot->skillReset.add(key, [this](const std::string& skill) { onRobotSkillUsed(skill, false); });
    }
}

UnitRobot* GameInterface::getRobot() const {
    return layer && layer->getBoard() ? layer->getBoard()->getRobot() : nullptr;
}

void GameInterface::onRobotSkillUsed(const std::string& skill, bool cooldown) {
    auto it = stacks.find(skill);
    // Activation and reset both arrive here and differ only in the cooldown flag; a skill without
    // a pile is ignored.
    if (it != stacks.end()) it->second->useCard(cooldown);
}

void GameInterface::unsubscribeCardLists() {
    if (_skillRobot) {
        _skillRobot->skillActivated.remove(static_cast<int>(_ID));
        _skillRobot->skillReset.remove(static_cast<int>(_ID));
        _skillRobot.reset();
    }
    if (!_cardListsSubscribed) return;
    _cardListsSubscribed = false;
    CardsController& cards = CardsController::shared();
    const int key = static_cast<int>(_ID);
    cards.observerCardTap.remove(key);
    cards.observerCardDragBegan.remove(key);
    cards.observerCardDragMoved.remove(key);
    cards.observerCardDragEnded.remove(key);
    cards.observerCardDragCancelled.remove(key);
}

// --- piles ---

void GameInterface::createCardStacks() {
    std::map<int, int> slots;
    // Each type counts its own slots from 0: towers A and B with hero C get 0, 1 and 0. The slot
    // later picks the "cardpos_" parameter.
    for (const auto& entry : deckByName(kDeckTypes)) addCard(entry.first, slots[entry.second->type]++);
    if (heroesMenu) heroesMenu->align(999);

    if (UnitRobot* robot = getRobot()) {
        CardsController& cards = CardsController::shared();
        // Robot skills work differently from deck cards: their piles already stand in the HUD's
        // file under "menu/", and a hangar card only names which one to use. A card without a
        // skill, or a skill without a pile there, is passed over.
        for (const auto& entry : deckByName(kCardHangar)) {
            const std::string skill = entry.second->params.get("skill", "");
            if (skill.empty()) continue;
            auto* pile = getNodeByPath<CardsStack>(this, "menu/" + skill);
            if (!pile) continue;
            // Loaded inside the HUD's file, the pile has not looked up its own parts (the
            // cooldown ring, the labels) yet.
            if (!pile->progress) pile->onLoaded();
            const CardData* skillCard = cards.getCard(skill);
            // The cooldown belongs to the skill's own card, not to the hangar card that names it;
            // without such a card it is 0.
            pile->setCooldown(skillCard ? strTo<float>(skillCard->params.get("cooldown", "0")) : 0.0f);
            pile->setVisible(true);
            // Stays locked until onWaveStarted(0) goes through _skillNames.
            pile->enabled = false;
            pile->updateCardsEnabled();
            for (const auto& widget : pile->cards) widget->setDraggable(pile->dragEnabled);
            stacks[pile->getName()] = pile;
            // Kept free of duplicates, since onWaveStarted() calls useCard() once per entry and a
            // repeated name would be charged twice.
            if (std::find(_skillNames.begin(), _skillNames.end(), pile->getName()) == _skillNames.end())
                _skillNames.push_back(pile->getName());
        }
        robot->buildParts();
        robot->applyPartsParams();
    }

    // Brings the new piles in line with the gears already held, without waiting for the next
    // change.
    onGearsChanged(ScoreCounter::shared().getScore(kScoreGears));

    // Has to follow the building above, because firstWavePiles() only finds piles that are already
    // in the map. onWaveStarted() walks the same two kinds to undo this lock.
    for (int kind : {kCardAbility, kCardTower}) {
        for (CardsStack* pile : firstWavePiles(stacks, kind)) {
            pile->enabled = false;
            pile->updateCardsEnabled();
        }
    }
}

// Null for a type without a list, such as a robot skill; callers then skip the slot bookkeeping.
std::vector<std::string>* GameInterface::namesOf(int type) {
    switch (type) {
    case kCardTower: return &towerNames;
    case kCardHero: return &heroNames;
    case kCardAbility: return &abilityNames;
    default: return nullptr;
    }
}

// Puts a card on its pile, building the pile, and for a hero also the buttons, when the name has
// none yet. A slot of -1 means the caller has no place in mind.
void GameInterface::addCard(const std::string& name, int slot) {
    CardData* card = CardsController::shared().getCard(name);
    if (!card) {
        logMessage("interface: card [%s] is not in the catalogue", name.c_str());
        return;
    }
    auto existing = stacks.find(card->name);
    // One pile per name: a further copy is pushed onto it, and neither its position nor the name
    // lists change.
    if (existing != stacks.end()) {
        existing->second->pushCard();
        return;
    }
    IntrusivePtr<CardsStack> stack = makeIntrusive<CardsStack>();
    if (!stack->initWithCard(card)) return;
    stack->setName(card->name);
    std::vector<std::string>* names = namesOf(card->type);
    // A card coming back without a pile takes the next free slot of its kind.
    if (slot == -1 && names) slot = static_cast<int>(names->size());
    if (slot != -1) {
        char key[64];
        std::snprintf(key, sizeof(key), "cardpos_%s_%d", cardTypeToString(card->type).c_str(), slot);
        stack->setPosition(strTo<Point>(_params.get(key, "")));
        // Added at the front, so A, B, C end up as C, B, A, and getCardStack() counts from the
        // latest one.
        if (names) names->insert(names->begin(), card->name);
    }
    // The map holds a plain pointer and addChild() is what keeps the pile alive after this method,
    // so a pile taken off the HUD for good must leave the map as well.
    stacks[card->name] = stack.get();
    addChild(stack.get());

    // A hero whose button is still in the menu keeps it, even when the pile is built again.
    if (card->type == kCardHero && heroesMenu && !heroesMenu->getItemByName(card->name)) {
        // Lives to the end of the block so that "hero_name" is defined while both the hero button
        // and the skill button are loaded.
        MacroScope macros{{"hero_name", card->name}};
        IntrusivePtr<HeroButton> button = xmlLoader::loadNode<HeroButton>(kHeroButtonFile);
        if (button) {
            // The callback captures the plain pointer: a counted one would make the button hold
            // itself and never be released.
            HeroButton* raw = button.get();
            button->setCallback([this, raw](Ref*) { onHeroButton(raw); });
            button->setName(card->name);
            heroesMenu->addItem(button);
            // The skill's own button, in the HUD's menu so that it takes touches of its own.
            IntrusivePtr<znMenuItem> skill = menu ? xmlLoader::loadNode<znMenuItem>(kHeroSkillButtonFile) : nullptr;
            if (skill) {
                // The lambda gets its own copy of the name, so it depends on neither the card nor
                // the pile later.
                const std::string hero = card->name;
                skill->setName(hero + "_skill");
                skill->setCallback([this, hero](Ref*) { useHeroSkill(hero); });
                menu->addChild(skill.get());
                button->setSkillButton(skill.get());
            }
        }
    }
}

void GameInterface::onGearsChanged(int) {
    const bool waveStarted = layer && layer->getBoard() && layer->getBoard()->isWaveStarted();
    for (const auto& entry : stacks) {
        CardsStack* stack = entry.second;
        if (!CardsController::shared().getCard(entry.first)) continue;
        // Before the first wave a locked pile is left alone, so earning gears cannot open it
        // early; once the wave has started, every pile with a catalogue card is refreshed.
        if (!stack->enabled && !waveStarted) continue;
        stack->updateCardsEnabled();
    }
}

void GameInterface::onWaveStarted(int wave) {
    // Waves count from 0, and only the first one opens piles.
    if (wave != 0) return;
    for (int kind : {kCardAbility, kCardTower}) {
        for (CardsStack* pile : firstWavePiles(stacks, kind)) {
            // Abilities become usable one cooldown after the wave starts.
            if (kind == kCardAbility) pile->useCard(true);
            // Towers open at once, with no cooldown in front.
            pile->enabled = true;
            pile->updateCardsEnabled();
        }
    }
    // The robot's skills too become usable one cooldown after the first wave starts.
    for (const std::string& skill : _skillNames) {
        auto it = stacks.find(skill);
        if (it == stacks.end()) continue;
        it->second->useCard(true);
        it->second->enabled = true;
        it->second->updateCardsEnabled();
    }
}

// Counts usable piles only, towers first, then heroes, then abilities. If the first tower is
// spent, index 0 gives the second one, and every later pile moves up by one. An index past the end
// gives null.
CardsStack* GameInterface::getCardStack(int index) {
    int i = 0;
    for (const std::vector<std::string>* names : {&towerNames, &heroNames, &abilityNames}) {
        for (const std::string& name : *names) {
            auto it = stacks.find(name);
            if (it == stacks.end() || !hasUses(it->second)) continue;
            if (i++ == index) return it->second;
        }
    }
    return nullptr;
}

CardsStack* GameInterface::getSkillStack(int index) {
    int i = 0;
    for (const auto& entry : deckByName(kCardHangar)) {
        const std::string skill = entry.second->params.get("skill", "");
        if (skill.empty()) continue;
        // Unlike getCardStack(), this counts spent skills as well, so an index keeps meaning the
        // same skill. Index 1 is the second hangar card with a skill, or null while that one has
        // no uses.
        if (i++ != index) continue;
        auto it = stacks.find(skill);
        return it != stacks.end() && hasUses(it->second) ? it->second : nullptr;
    }
    return nullptr;
}

// --- cards ---

CardData* GameInterface::cardOf(UICard* card) {
    // The widget's own card comes first; a widget without one is looked up in the catalogue by its
    // node name.
    if (!card) return nullptr;
    return card->card ? card->card : CardsController::shared().getCard(card->getName());
}

void GameInterface::onCardTap(UICard* widget) {
    // A disabled HUD (paused, the level over) takes no card; a dragged one flies back to its pile.
    if (!enabled) return;
    CardData* card = cardOf(widget);
    if (!card) return;
    // A second tap on the selected card takes the selection back.
    if (card == selectedCard) {
        cancelSelectedCard();
    } else if (card->createUnitByTap) {
        // Such a card needs no place on the map, so it is played at once; passing false leaves the
        // pile uncharged here.
        dropCard(card, Vec2::ZERO, false);
    } else {
        prepareCard(card);
        // The card now waits for a touch on the map: onTouchesEnded() drops it there.
        selectedCard = card;
        widget->runEvent("showCancelIcon");
    }
}

void GameInterface::onCardDragBegan(UICard* widget, const Vec2&) {
    if (!enabled) return;
    // A drag replaces a selection made by tap. Cancelling first hides the old targets before the
    // new ones show; the other way round it could hide what prepareCard() has just shown.
    cancelSelectedCard();
    if (CardData* card = cardOf(widget)) prepareCard(card);
}

void GameInterface::onCardDragMoved(UICard*, const Vec2&) {}

void GameInterface::onCardDragEnded(UICard* widget, const Vec2& location) {
    CardData* card = cardOf(widget);
    if (!card || !layer) return;
    // The HUD was disabled during the drag: the card is not played, but its targets still have to
    // leave the map.
    if (!enabled) {
        layer->hideCardTargets(card);
        return;
    }
    // dropCard() expects map coordinates, so the screen point is converted first. As with a tap, a
    // card that creates its unit by tap is not charged here.
    dropCard(card, layer->toMapSpace(location), !card->createUnitByTap);
}

void GameInterface::onCardDragCancelled(UICard* widget) {
    CardData* card = cardOf(widget);
    if (!card) return;
    // Nothing is dropped: what the drag showed goes, and the card shows again.
    if (layer) layer->hideCardTargets(card);
    // Undoes the prepareSkill() that prepareCard() did when the drag began.
    if (card->type == kCardOther)
        if (UnitRobot* robot = getRobot()) robot->resetSkill();
    widget->showOrHide(true);
}

// Shows where the card can go and, for a robot skill, readies the robot. cancelSelectedCard() and
// onCardDragCancelled() undo both halves, so anything added here needs its counterpart in those
// two.
void GameInterface::prepareCard(CardData* card) {
    if (layer && card) layer->showCardTargets(card);
    if (card && card->type == kCardOther)
        if (UnitRobot* robot = getRobot()) robot->prepareSkill(card->name);
}

void GameInterface::cancelSelectedCard() {
    CardData* card = selectedCard;
    // Cleared before the calls below, so whatever they set off already finds no selection.
    selectedCard = nullptr;
    if (layer && card) layer->hideCardTargets(card);
    if (card && card->type == kCardOther)
        if (UnitRobot* robot = getRobot()) robot->resetSkill();
}

// Plays a card at a point in map space and returns whether it took effect. The targets are hidden
// in either case, but the pile is charged only on success and only if the caller asks.
bool GameInterface::dropCard(CardData* card, const Vec2& point, bool useCard) {
    if (!card || !layer) return false;
    layer->hideCardTargets(card);
    GameBoard* board = layer->getBoard();
    bool done = false;
    switch (card->type) {
    case kCardTower:
        done = layer->buildTowerAt(card, point) != nullptr;
        break;
    case kCardHero: {
        if (!board) break;
        AStarGrid* grid = board->getGrid();
        const std::pair<int, int> cell = grid ? grid->getNearestCell(point) : std::make_pair(-1, -1);
        // Heroes must land on a passable cell. Without a grid the test stops at its first half, so
        // the placeholder cell (-1, -1) is never looked up; both refusals sound the same.
        if (!grid || !grid->isPassable(cell.first, cell.second)) {
            AudioEngine::shared().playEffect("##sound_failcreateunit##");
            break;
        }
        IntrusivePtr<Hero> hero = board->createHero(card->name, point);
        if (!hero) break;
        if (HeroButton* button = getHeroButton(card->name)) {
            // Links the button to the new hero before telling it about the spawn.
            button->setHero(hero.get());
            button->onSpawn();
        }
        done = true;
        break;
    }
    case kCardAbility:
        done = board && board->createUnits(card->name, point, 999.0f, 0) != nullptr;
        break;
    case kCardOther:
        // The robot tells through its own lists whether the skill went off.
        if (UnitRobot* robot = getRobot()) robot->activateSkill(point);
        break;
    default:
        break;
    }
    // A robot skill never gets past this: `done` stays false for it and onRobotSkillUsed() charges
    // its pile, so charging here as well would count the use twice.
    if (done && useCard) {
        auto it = stacks.find(card->name);
        if (it != stacks.end()) it->second->useCard(true);
    }
    return done;
}

// --- heroes ---

HeroButton* GameInterface::getHeroButton(const std::string& name) const {
    return heroesMenu ? dynamic_cast<HeroButton*>(heroesMenu->getItemByName(name)) : nullptr;
}

// One button does two jobs: it revives its hero when dead and selects it otherwise. Hero and
// button are matched by name, and the first match ends the search.
void GameInterface::onHeroButton(HeroButton* button) {
    if (!button || !layer || !layer->getBoard()) return;
    for (const auto& hero : layer->getBoard()->getHeroes()) {
        if (hero->getName() != button->getName()) continue;
        if (button->isDead())
            resurrectHero(hero.get());
        else
            layer->selectUnit(hero.get());
        return;
    }
}

bool GameInterface::useHeroSkill(const std::string& heroName) {
    if (!enabled || !layer || !layer->getBoard()) return false;
    for (const auto& hero : layer->getBoard()->getHeroes()) {
        // Only the first active skill is used; a hero without one is passed over.
        if (hero->getName() != heroName || hero->getActiveSkills().empty()) continue;
        UnitActiveSkill* skill = hero->getActiveSkills().front().get();
        // A hero's skill acts where the hero stands.
        if (skill->activate(hero->getPosition())) return true;
        HeroButton* button = getHeroButton(heroName);
        znMenuItem* skillButton = button ? button->getSkillButton() : nullptr;
        // The refusal is read right after the failed activate(), and the button plays the event
        // that fits. The sound follows for any reason, including those without an event.
        if (skillButton && skill->getRefusal() == UnitActiveSkill::kNoRoute) skillButton->runEvent("on_refused_noroad");
        if (skillButton && skill->getRefusal() == UnitActiveSkill::kNoGears) skillButton->runEvent("on_refused_nogears");
        AudioEngine::shared().playEffect("##sound_failcreateunit##");
        return false;
    }
    return false;
}

void GameInterface::resurrectHero(Hero* hero) {
    // Only a dead hero can be brought back, and only once per death: a second press pays nothing.
    if (!hero || hero->getCurrentStateId() != Unit::kStateDeath || hero->isResurrectRequested()) return;
    const int price = Config::shared().getInt("heroResurrectionCost");
    ScoreCounter& scores = ScoreCounter::shared();
    // Having exactly the price is enough: with a price of 50, 50 gold pays, while 49 opens the
    // shop dialog and spends nothing.
    if (price > scores.getScore(kScoreGold)) {
        DialogLayer::showWithShop(kResurrectDialog, 0, 1);
        return;
    }
    scores.spendScore(kScoreGold, price, true, "Hero Resurrection");
    hero->resurrect();
}

void GameInterface::onHeroDestroyed(Unit* hero) {
    if (!hero) return;
    if (HeroButton* button = getHeroButton(hero->getName())) {
        // The button lets go of the hero here, whereas onHeroDied() leaves the link in place,
        // since a dead hero can still be brought back through its button.
        button->setHero(nullptr);
        button->onHeroDestroyed();
    }
}

void GameInterface::onHeroDied(Unit* hero) {
    if (HeroButton* button = hero ? getHeroButton(hero->getName()) : nullptr) button->onDie();
}

void GameInterface::onHeroRevived(Unit* hero) {
    if (HeroButton* button = hero ? getHeroButton(hero->getName()) : nullptr) button->onAlive();
}

// --- waves ---

void GameInterface::addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) {
    if (passive || lane.empty()) return;
    // The callback captures the layer and not this HUD, so it does not depend on the HUD's own
    // state.
    GameLayer* owner = layer;
    IntrusivePtr<WaveIcon> icon = WaveIcon::create(
        layer, lane.front(), waveCooldown,
        [owner](WaveIcon* activated, float elapsed, float duration) {
            if (owner) owner->onWaveIconActivated(activated, elapsed, duration);
        },
        routeType, delay);
    if (!icon) return;
    icon->setName("waveicon");
    waveIcons.push_back(icon);
    // One above the menu's 99, so the icons are drawn over it.
    addChild(icon.get(), 100);
}

void GameInterface::removeWaveIcons() {
    for (auto& icon : waveIcons) icon->removeFromParent();
    // Emptied together with the removal, so startNextWave() cannot pick an icon that has left the
    // screen.
    waveIcons.clear();
}

void GameInterface::onWaveFinished() {
    for (auto& icon : waveIcons) icon->raiseElapsed(icon->getAppearDelay());
}

bool GameInterface::startNextWave() {
    if (waveIcons.empty()) return false;
    // Only the first icon is asked: if it is hidden or disabled the call fails, whatever the
    // others could do. It is held because activating it reports to the layer, which may clear the
    // list.
    IntrusivePtr<WaveIcon> first = waveIcons.front();
    if (!first->isEnabled() || !first->isVisible()) return false;
    first->activate();
    return true;
}

// --- commands ---

void GameInterface::setTimeRate(bool fast) {
    if (timeRateOnButton) timeRateOnButton->setVisible(fast);
    if (timeRateOffButton) timeRateOffButton->setVisible(!fast);
    if (layer) layer->setFastSpeed(fast);
}

// Without a layer the speed counts as normal, so the toggle asks for fast.
void GameInterface::toggleTimeRate() { setTimeRate(!(layer && layer->isFastSpeed())); }

void GameInterface::setConnected(bool on) {
    // The message appears only when a connection is lost; repeated reports of no connection stay
    // silent.
    if (on != connected && !on) {
        Language& language = Language::shared();
        MessageBox(language.string("online_noconnection_text").c_str(),
                   language.string("online_noconnection_caption").c_str());
    }
    connected = on;
}

// --- touches ---

void GameInterface::installTouchListener() {
    // The second test makes repeated calls harmless: two listeners would handle each touch twice.
    if (passive || _touchListener) return;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesBegan(touches, event); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesMoved(touches, event); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesEnded(touches, event); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesCancelled(touches, event);
    };
    _touchListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void GameInterface::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (!enabled || !layer) return;
    // With scaling off the scroller gets no touches at all, while drags and taps still reach the
    // layer.
    if (scalingEnabled && layer->getScroller()) layer->getScroller()->touchesBegan(touches);
}

void GameInterface::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!enabled || !layer) return;
    // Keeps the HUD alive to the end of the handler, in case the layer's reaction removes it.
    IntrusivePtr<GameInterface> self(this);
    layer->onDrag(touches);
    if (scalingEnabled && layer->getScroller()) layer->getScroller()->touchesMoved(touches);
}

void GameInterface::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!enabled || !layer || touches.empty()) return;
    IntrusivePtr<GameInterface> self(this);
    // Asked first: when the scroller claims the gesture, its end must not count as a tap or drop
    // the selected card, which stays selected.
    if (scalingEnabled && layer->getScroller() && layer->getScroller()->touchesEnded(touches)) return;
    if (selectedCard) {
        CardData* card = selectedCard;
        // The selection ends with this touch whether or not the card could be placed; a failed
        // drop has to start again from the pile.
        selectedCard = nullptr;
        dropCard(card, layer->toMapSpace(touches.front()->getLocation()), true);
        return;
    }
    for (Touch* touch : touches) layer->onTap(touch->getLocation());
}

void GameInterface::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
    // A cancelled gesture was never the player's: the scroller forgets it and nothing is tapped.
    if (!layer || !layer->getScroller()) return;
    // Passed on even while the HUD is disabled, so that the scroller does not keep touches that no
    // longer exist.
    if (scalingEnabled) layer->getScroller()->touchesEnded(touches);
}

// --- developer menu ---

void GameInterface::buildDevMenu() {
    DebugIDs& debug = DebugIDs::shared();
    if (!debug.isDebug() || !debug.developerMode) return;
    // A menu of its own, because the HUD's menu starts disabled and is switched with it; these
    // rows answer regardless.
    Menu* devMenu = Menu::create();
    devMenu->setPosition(Vec2::ZERO);
    addChild(devMenu);
    Label* level = Label::createWithSystemFont("Level #NN", "Arial", 12.9f);
    level->setName("devMenuLevelNumber");
    level->setAnchorPoint(Vec2(0, 0.5f));
    level->setPosition(Vec2(5, 100));
    addChild(level);
    struct Row {
        const char* text;
        float y;
        int command;
    };
    const Row rows[] = {{"R 1", 125.8f, kDevRate1},   {"R 5", 168.8f, kDevRate5},    {"R 9", 211.8f, kDevRate9},
                        {"R 0", 254.8f, kDevRate0},   {"R 99", 297.8f, kDevRate99}, {"WIN", 340.8f, kDevWin},
                        {"+GEARs", 426.8f, kDevGears}, {"+GEMs", 469.8f, kDevGems}};
    for (const Row& row : rows) {
        // The lambda needs a copy: the rows are local and gone by the time a button is pressed.
        const int command = row.command;
        MenuItemTextBG* item = MenuItemTextBG::create(row.text, [this, command](Ref*) { onDevCommand(command); },
                                                      Color3B::BLACK, Color4F(0.5f, 0.5f, 0.5f, 1.0f));
        if (!item) continue;
        item->setScale(1.5f);
        item->setPosition(Vec2(25, row.y));
        devMenu->addChild(item);
    }
}

void GameInterface::onDevCommand(int command) {
    DebugIDs& debug = DebugIDs::shared();
    // Checked again on each press, so rows built earlier stop working once the mode is switched
    // off.
    if (!debug.isDebug() || !debug.developerMode) return;
    // The time scale belongs to the director's scheduler, so it affects everything scheduled and
    // not just the battle. At 0 scheduled updates stand still, until another row sets a rate.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    switch (command) {
    case kDevRate1: scheduler->setTimeScale(1); break;
    case kDevRate5: scheduler->setTimeScale(5); break;
    case kDevRate9: scheduler->setTimeScale(9); break;
    case kDevRate0: scheduler->setTimeScale(0); break;
    case kDevRate99: scheduler->setTimeScale(99); break;
    case kDevWin:
        if (layer && layer->getBoard()) layer->getBoard()->finishLevel();
        break;
    case kDevGears: ScoreCounter::shared().addScore(kScoreGears, 1000, false); break;
    case kDevGems: ScoreCounter::shared().addScore(kScoreGold, 1000, false); break;
    default: break;
    }
}

} // namespace cocos2d
