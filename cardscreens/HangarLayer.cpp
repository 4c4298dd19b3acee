/*
 * Lets the player fit parts onto the robot by replacing the deck controller's add, remove and
 * slot-position operations with ones that know part kinds. A kind is the card name up to its last
 * underscore; it names the slot node and the drag events, and a newly fitted part replaces those
 * of its kind. After each change the profile is saved and refreshRobot() replays the parts' events
 * and loads a fresh robot to read its values from. Card taps and drags arrive through the
 * catalogue's observers and clear the "new" marks.
 */
#include "cardscreens/HangarLayer.h"

#include <cmath>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/Label.h"
#include "base/Director.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "cards/NewCardsCollection.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/NodeParameters.h"
#include "framework/services/Config.h"
#include "framework/widgets/SmartScene.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

namespace {

const char* const kDescription = "ini/hangar/layer.xml";
const char* const kFireworks = "ini/effects/fireworks_0.xml";
// Pairs of a kind and the part that refills its slot. The first entry must equal partKind() of the
// second, otherwise the slot would still look empty after the refill.
const char* const kDefaultParts[][2] = {
    {"hangar_foot", "hangar_foot_0"},
    {"hangar_gun", "hangar_gun_0"},
    {"hangar_axe", "hangar_axe_0"},
};

// The cast drops the fraction and does not round: 12.9 gives "12".
std::string truncated(float value) { return toStr<int>(static_cast<int>(value)); }

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

// The subscriptions live from onEnter to onExit only.
HangarLayer::~HangarLayer() = default;

IntrusivePtr<HangarLayer> HangarLayer::create() { return make<HangarLayer>(); }

IntrusivePtr<Scene> HangarLayer::createScene() {
    IntrusivePtr<HangarLayer> layer = create();
    if (!layer) return IntrusivePtr<Scene>();
    return IntrusivePtr<Scene>(SmartScene::create(layer).get());
}

bool HangarLayer::init() {
    if (!LayerExt::init()) return false;
    NodeExt::load(kDescription);
    _dispatchBackButton = true;
    runAction(CallFunc::create([] { TutorialManager::shared().onEvent("hangar_opened"); }));
    return true;
}

void HangarLayer::onLoaded() {
    // The path is a parameter of the description and the controller one of its nodes, so neither
    // can be looked up before loading.
    deckController = getNodeByPath<DeckController>(this, _params.get("pathto_deckcontroller", ""));
    if (DeckController* controller = deckController.get()) {
        // The layer owns the controller and the controller owns these hooks, so they capture a
        // plain this; an owning pointer would close a cycle and keep both alive.
        controller->setAddToDeckHook([this](IntrusivePtr<UICard> widget) { onPartAdded(widget); });
        controller->setRemoveFromDeckHook([this](IntrusivePtr<UICard> widget) { onPartRemoved(widget); });
        controller->setSlotPositionHook([this](const std::string& name) { return getSlotPosition(name); });
    }
    NodeExt::onLoaded();
    refreshRobot();
    if (!deckController) return;
    // Looked up with find, since indexing would add an empty row to the controller's collection
    // when there are no hangar cards.
    auto hangar = deckController->collection.find(kCardHangar);
    if (hangar == deckController->collection.end()) return;
    const NewCardsCollection& marks = NewCardsCollection::shared();
    for (const auto& widget : hangar->second) {
        if (widget->card && marks.newHangarCards.count(widget->card->name)) widget->showNewMark();
    }
}

void HangarLayer::onEnter() {
    LayerExt::onEnter();
    CardsController& cards = CardsController::shared();
    const int key = static_cast<int>(_ID);
    // The observers share the layer's _ID as key and capture this, so onExit has to remove each
    // one added here.
    cards.observerCardTap.add(key, [this](UICard* widget) { onCardTap(widget); });
    cards.observerCardDragBegan.add(key, [this](UICard* widget, Vec2) { onCardDragBegan(widget); });
    cards.observerCardDragEnded.add(key, [this](UICard* widget, Vec2) { onCardDragEnded(widget); });
    // A cancelled drag ends the same way to the eye: the part goes back, its slot's hint goes.
    cards.observerCardDragCancelled.add(key, [this](UICard* widget) { onCardDragEnded(widget); });
}

void HangarLayer::onExit() {
    Node::onExit();
    CardsController& cards = CardsController::shared();
    const int key = static_cast<int>(_ID);
    cards.observerCardTap.remove(key);
    cards.observerCardDragBegan.remove(key);
    cards.observerCardDragEnded.remove(key);
    cards.observerCardDragCancelled.remove(key);
}

void HangarLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

void HangarLayer::disappearance() {
    // Emptied in memory only; the next save of the marks keeps it.
    NewCardsCollection::shared().newHangarCards.clear();
    // The hangar runs as a scene of its own, so closing it pops that scene and uncovers the one
    // below.
    Director::getInstance()->popScene();
}

// "hangar_gun_0" gives "hangar_gun"; a name without an underscore is its own kind.
std::string HangarLayer::partKind(const std::string& cardName) {
    const size_t last = cardName.rfind('_');
    return last == std::string::npos ? cardName : cardName.substr(0, last);
}

// --- the catalogue's card events ---

void HangarLayer::seen(UICard* widget) {
    if (!widget || !widget->card) return;
    const std::string& name = widget->card->name;
    // The mark is removed below, so fireworks play on the first touch only and later taps or drags
    // of that card stop here.
    if (!NewCardsCollection::shared().newHangarCards.count(name)) return;
    widget->playFireworks();
    NewCardsCollection::shared().removeHangar(name);
}

void HangarLayer::onCardTap(UICard* widget) {
    seen(widget);
    TutorialManager::shared().onEvent("hangar_card_tap");
}

void HangarLayer::onCardDragBegan(UICard* widget) {
    seen(widget);
    // Dragging "hangar_gun_2" runs "ondrag_began_hangar_gun", so one event list in the description
    // serves every part of a kind.
    if (widget && widget->card) runEvent("ondrag_began_" + partKind(widget->card->name));
    // The tutorial gets the tap event for a drag too, so a step waiting for a tap also passes when
    // the player drags at once.
    TutorialManager::shared().onEvent("hangar_card_tap");
}

void HangarLayer::onCardDragEnded(UICard* widget) {
    if (widget && widget->card) runEvent("ondrag_ended_" + partKind(widget->card->name));
}

// --- fitting ---

Vec2 HangarLayer::getSlotPosition(const std::string& cardName) {
    // The slot is the node named after the kind, and its position is relative to its own parent. A
    // missing container or slot gives the zero point.
    Node* slots = getNodeByPath(this, _params.get("pathto_deckslots", ""));
    Node* slot = slots ? getNodeByPath(slots, partKind(cardName)) : nullptr;
    return slot ? slot->getPosition() : Vec2();
}

void HangarLayer::saveFitting() { UserData::shared().save(); }

void HangarLayer::onPartAdded(IntrusivePtr<UICard> widget) {
    if (!deckController || !widget || !widget->card) return;
    DeckController* controller = deckController.get();
    const std::string kind = partKind(widget->card->name);
    // The search starts over after each removal, because removing changes the set being walked.
    // Dropping hangar_gun_2 while hangar_gun_0 is fitted takes the old gun off and leaves foot and
    // axe alone.
    for (;;) {
        IntrusivePtr<UICard> same;
        for (const auto& fitted : controller->deck) {
            if (fitted->card && partKind(fitted->card->name) == kind) {
                same = fitted;
                break;
            }
        }
        if (!same) break;
        // Goes straight to the controller and not through onPartRemoved, which would see the kind
        // empty and put the default part back in the middle of the swap.
        controller->removeCardFromDeck(same);
    }
    controller->addCardToDeck(widget);
    // Saved once, when the old part is off and the new one is on, so the half-done swap is not
    // written from here.
    saveFitting();
    refreshRobot();
    if (IntrusivePtr<Node> fireworks = xmlLoader::loadNode(kFireworks)) {
        fireworks->setPosition(getSlotPosition(widget->card->name));
        addChild(fireworks.get(), 999);
    }
    TutorialManager::shared().onEvent("hangar_card_added_to_deck");
}

void HangarLayer::onPartRemoved(IntrusivePtr<UICard> widget) {
    if (!deckController || !widget) return;
    DeckController* controller = deckController.get();
    controller->removeCardFromDeck(widget);
    // Every listed kind is checked, not just the one removed. Taking off hangar_gun_2 brings back
    // hangar_gun_0, and taking off hangar_gun_0 brings that same part back. Kinds outside the
    // table stay empty.
    for (const auto& part : kDefaultParts) {
        bool fitted = false;
        for (const auto& card : controller->deck) fitted = fitted || (card->card && partKind(card->card->name) == part[0]);
        // Only an empty slot of these kinds gets its default back; a default not owned stays away.
        if (!fitted) controller->addCardToDeckByName(part[1]);
    }
    saveFitting();
    refreshRobot();
}

// --- the robot view ---

void HangarLayer::refreshRobot() {
    const std::string robotName = _params.get("robot_name", "robot");
    // The clear event has to come before the part events, otherwise parts taken off since the last
    // refresh would stay visible on the robot.
    runEvent(robotName + "_clear");
    if (deckController) {
        // A copy: an event list may change the deck.
        const std::vector<IntrusivePtr<UICard>> fitted(deckController->deck.begin(), deckController->deck.end());
        for (const auto& widget : fitted) {
            if (!widget->card) continue;
            runEvent(robotName + "_" + widget->card->name);
            showSlotInfo(widget->card->name);
        }
    }
    // Macros are shared by all loaded descriptions, so this one's value is copied before the robot
    // is loaded and put back afterwards. If it was not set, it ends up holding its own name, such
    // as "robot_resource".
    const std::string macro = robotName + "_resource";
    auto& macros = xmlLoader::macroses();
    auto found = macros.find(macro);
    const std::string remembered = found == macros.end() ? macro : found->second;
    IntrusivePtr<Node> node = xmlLoader::loadNode("ini/units/" + robotName + "_45.xml");
    auto* robot = dynamic_cast<UnitRobot*>(node.get());
    // The parts have to be applied before showRobotValues() reads the robot, or the labels would
    // show it without them.
    if (robot) robot->applyPartsParams();
    xmlLoader::setMacro(macro, remembered);
    // If the description does not give a robot, the labels keep their previous text.
    if (robot) showRobotValues(robot);
    // A hero holds itself until its battle ends; this one never fights.
    if (auto* hero = dynamic_cast<Hero*>(node.get())) hero->releaseSelf();
}

// A label missing from the layout is skipped, so a description may leave some values out.
void HangarLayer::setLabel(const std::string& path, const std::string& text) {
    if (auto* label = getNodeByPath<Label>(this, path)) label->setString(text);
}

void HangarLayer::showRobotValues(UnitRobot* robot) {
    const UnitDamageParams& damage = robot->getDamageParams();
    const UnitDamageParams::EffectParams& electro = damage.params[UnitDamageParams::kElectro];
    // Rates are shown times ten, as a range only when the upper one is larger: 0.5 and 0.8 give
    // "5-8", two equal 0.5 give "5". The comparison uses the untruncated values, so 0.5 and 0.55
    // give "5-5".
    std::string rate = truncated(electro.rateL * 10);
    if (electro.rateR > electro.rateL) rate += "-" + truncated(electro.rateR * 10);
    setLabel("parameters/attack/value", truncated(damage.damageL) + "-" + truncated(damage.damageR));
    setLabel("parameters/armor/value", truncated(damage.armor));
    // Resistances and dexterity are fractions shown as percentages: 0.25 becomes "25".
    setLabel("parameters/shield_fire/value", truncated(damage.params[UnitDamageParams::kFire].resist * 100));
    setLabel("parameters/shield_electro/value", truncated(electro.resist * 100));
    setLabel("parameters/electro_rate/value", rate);
    setLabel("parameters/dexterity/value", truncated(damage.dexterity * 100));
    setLabel("parameters/health/value", truncated(robot->getMaxHealth()));
    setLabel("parameters/player_health/value", "0");
}

void HangarLayer::showSlotInfo(const std::string& cardName) {
    Node* slot = getNodeByPath(this, _params.get("pathto_deckslots", "") + "/" + partKind(cardName));
    if (!slot) return;
    if (auto* detail = getNodeByPath<Label>(slot, "desc/detail")) detail->setString(cardName + "_name");
    if (auto* text = getNodeByPath<Label>(slot, "desc/text")) text->setString(cardName + "_desc");
    auto* params = getNodeByPath<NodeParameters>(slot, "desc/params");
    if (!params) return;
    // This runs on every refresh, so the old pairs have to go first or they would pile up. It also
    // comes before the checks below, so a part without usable upgrade data shows an empty list.
    params->removeAllChildren();
    params->setContentSize(Size::ZERO);

    const CardData* card = CardsController::shared().getCard(cardName);
    const UnitUpgradeInfo* info = card ? UnitUpgrader::shared().getInfo(cardName) : nullptr;
    const int level = card ? card->getMaxLevel() : 0;
    // Levels count from 1 and the table from 0, so level 3 reads cardLevels[2]. An unknown card
    // has level 0 and stops here, as does a level beyond the table; testing below 1 first keeps a
    // negative level out of the unsigned comparison.
    if (!info || level < 1 || static_cast<size_t>(level) > info->cardLevels.size()) return;
    const std::string iconFolder = Config::shared().get("resourceCards") + "effect/";
    for (const auto& entry : info->cardLevels[level - 1]) {
        std::string key = entry.first;
        std::string value = entry.second;
        // The scale follows the kind of key: "addFireResist" with 0.25 gives "25", a key with
        // "Rate" and 0.5 gives "5", and other values stay as written. "Resist" is tested first and
        // wins if a key holds both words.
        if (key == "reflection" || key == "dexterity" || contains(key, "Resist"))
            value = truncated(strTo<float>(value) * 100);
        else if (contains(key, "Rate"))
            value = truncated(strTo<float>(value) * 10);
        // The prefix is cut so that added and multiplied forms share one icon: "addFireResist"
        // uses "FireResist.png". A key that is only a prefix becomes empty and is dropped by the
        // last check.
        if (key.compare(0, 3, "add") == 0 || key.compare(0, 3, "mul") == 0) key = key.substr(3);
        if (contains(key, "Time")) continue;
        if (!key.empty() && !value.empty()) params->addPair(value, iconFolder + key + ".png");
    }
}

} // namespace cocos2d
