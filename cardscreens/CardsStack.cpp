/*
 * Keeps a deque of card widgets in step with a counter of uses. initWithCard takes the uses and
 * the cooldown from the card's data, then loads the layout; onLoaded finds the labels and fills
 * the deque. useCard takes the front widget and either removes it or puts it back underneath,
 * while an action on the progress node keeps the pile disabled until it ends. Drags are heard
 * through the shared controller, under the node's id as key, from init until the destructor.
 */
#include "cardscreens/CardsStack.h"

#include <cstdlib>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionProgressTimer.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "cardscreens/UICard.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "profile/ScoreCounter.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

namespace {

const char* const kStackFile = "ini/cards/cards_stack.xml";

// Looks up a node by a path that is itself a parameter of the layout. A missing parameter gives an
// empty pointer, which is why the labels, the counters and the progress node are tested before
// use.
template <class T>
IntrusivePtr<T> findByParam(Node* root, const ParamCollection& params, const char* key) {
    const std::string path = params.get(key, "");
    if (path.empty()) return IntrusivePtr<T>();
    return IntrusivePtr<T>(getNodeByPath<T>(root, path));
}

} // namespace

IntrusivePtr<CardsStack> CardsStack::create() { return make<CardsStack>(); }

CardsStack::~CardsStack() {
    // The running cooldown calls back into this pile; the action manager would keep it going.
    if (progress) progress->stopAllActions();
    CardsController& controller = CardsController::shared();
    controller.observerCardDragBegan.remove(static_cast<int>(_ID));
    controller.observerCardDragEnded.remove(static_cast<int>(_ID));
    controller.observerCardDragCancelled.remove(static_cast<int>(_ID));
}

bool CardsStack::init() {
    if (!Node::init()) return false;
    // Builds the cooldown action too, so that useCard has one to run even if no other cooldown is
    // set.
    setCooldown(1);
    CardsController& controller = CardsController::shared();
    const int key = static_cast<int>(_ID);
    // The controller reports drags of cards in general, not just of this pile, so the handlers
    // must compare the widget with their own.
    controller.observerCardDragBegan.add(key, [this](UICard* widget, Vec2 location) { onCardDragBegan(widget, location); });
    controller.observerCardDragEnded.add(key, [this](UICard* widget, Vec2 location) { onCardDragEnded(widget, location); });
    // A drag cut off (a pushed layer, a disabled card) frees the pile just as a drop does.
    controller.observerCardDragCancelled.add(key, [this](UICard* widget) { onCardDragEnded(widget, Vec2::ZERO); });
    return true;
}

bool CardsStack::initWithCard(CardData* card_) {
    if (!init()) return false;
    card = card_;
    // A null card is accepted: the pile stays empty and no layout is loaded.
    if (!card) return true;
    const int level = card->getMaxLevel();
    if (card->type == kCardTower || card->type == kCardHero) {
        endless = false;
        uses = 1;
        UnitUpgrader& upgrader = UnitUpgrader::shared();
        // Levels count from 1 and the table from 0, so level 3 reads cardLevels[2]. A level of 0,
        // one beyond the table, or an entry without "use_count" leaves the single use set above.
        if (upgrader.hasUpgrades(card->name) && level >= 1) {
            const UnitUpgradeInfo* info = upgrader.getInfo(card->name);
            if (info && static_cast<size_t>(level) <= info->cardLevels.size()) {
                const auto& values = info->cardLevels[static_cast<size_t>(level - 1)];
                auto found = values.find("use_count");
                if (found != values.end()) uses = strTo<int>(found->second);
            }
        }
    } else if (card->type == kCardAbility) {
        endless = true;
        // As long as uses equals cardsShow, the test in useCard finds no shortage and the played
        // widget returns to the bottom of the pile.
        uses = cardsShow;
    }
    setCooldown(static_cast<float>(card->getParamInt("cooldown")));
    MacroScope macros{{"card_type", card->getTypeName()},
                      {"card_name", card->name},
                      {"card_level", toStr<int>(level)},
                      {"card_rarity", toStr<int>(card->rarity)}};
    // Uses and cooldown are set before the load because onLoaded creates widgets from uses, and
    // properties in the layout, such as "cardcount", may still replace them.
    load(kStackFile);
    return true;
}

bool CardsStack::setProperty(const std::string& name, const std::string& value) {
    if (name == "cardcount") {
        uses = strTo<int>(value);
    } else if (name == "cardsshow") {
        cardsShow = strTo<int>(value);
    } else if (name == "endlessstack") {
        endless = strTo<bool>(value);
    } else if (name == "enabled") {
        enabled = strTo<bool>(value);
        // Applied to the present widgets at once; the other properties take effect when they are
        // next read.
        updateCardsEnabled();
    } else if (name == "dragEnabled") {
        dragEnabled = strTo<bool>(value);
    } else {
        return false;
    }
    return true;
}

bool CardsStack::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    // Tags other than "cards" go to the base class. Widgets listed here join the deque, so
    // onLoaded has fewer to create.
    if (tag != "cards") return NodeExt::loadXmlEntity(tag, xml);
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        IntrusivePtr<UICard> widget = xmlLoader::loadNode<UICard>(child, "", 1);
        if (!widget) {
            logMessage("cardstack: a child of \"cards\" is no card widget [%s]", xmlLoader::documentPath(child).c_str());
            continue;
        }
        addCardWidget(widget);
    }
    return true;
}

void CardsStack::onLoaded() {
    nodeCost = findByParam<Node>(this, _params, "path_node_cost");
    nodeCount = findByParam<Node>(this, _params, "path_node_count");
    labelCost = findByParam<Label>(this, _params, "path_label_cost");
    labelCount = findByParam<Label>(this, _params, "path_label_count");
    progress = findByParam<ProgressTimer>(this, _params, "path_progress");
    if (card) {
        // Tops the pile up to the smaller of uses and cardsShow: 5 uses with 3 shown make 3
        // widgets, 2 uses make 2. The break on a failed widget is needed, as the size would no
        // longer grow and the loop would not end.
        while (static_cast<int>(cards.size()) < uses && static_cast<int>(cards.size()) < cardsShow) {
            IntrusivePtr<UICard> widget = createWidget();
            if (!widget) break;
            addCardWidget(widget);
        }
    }
    updateLabels();
}

IntrusivePtr<UICard> CardsStack::createWidget() { return card ? UICard::createFor(*card, -1) : IntrusivePtr<UICard>(); }

// The z order falls with each widget, 0, then -1, then -2, so a later one lies beneath the earlier
// ones and the front of the deque is drawn on top.
void CardsStack::addCardWidget(const IntrusivePtr<UICard>& widget) {
    if (!widget) return;
    cards.push_back(widget);
    addChild(widget.get());
    widget->setLocalZOrder(zOrder);
    --zOrder;
}

void CardsStack::useCard(bool startCooldown) {
    // Nothing left to play: the call is ignored.
    if (cards.empty()) return;
    if (!endless) --uses;
    // After the last use there is nothing left to enable, so no cooldown is started.
    if (startCooldown && uses > 0) {
        if (progress && cooldown > 0) {
            // Set here already, because the action's own first step runs only when the action
            // manager next updates it; until then the pile would still be playable. Without a
            // progress node the flag stays clear, since no action would reset it.
            coolingDown = true;
            updateCardsEnabled();
        }
        if (progress) {
            // The same action object is used for each cooldown and must not be added while it is
            // still running, so the old run is stopped first.
            progress->stopAllActions();
            progress->runAction(cooldownAction.get());
        }
    }
    IntrusivePtr<UICard> widget = cards.front();
    cards.pop_front();
    // With 3 shown and 4 uses left before the call, 3 remain and the widget goes back underneath.
    // The next use leaves 2, fewer than can be shown, so the widget is removed.
    if (uses < cardsShow) {
        widget->runAction(RemoveSelf::create());
    } else {
        widget->setPosition(Vec2::ZERO);
        // Below the lowest so far: after widgets at 0, -1 and -2 the returning one gets -3.
        widget->setLocalZOrder(zOrder);
        --zOrder;
        cards.push_back(widget);
    }
    updateLabels();
}

void CardsStack::pushCard() {
    ++uses;
    // A widget is added only while the pile has room: going from 2 to 3 uses with 3 shown makes
    // one, going from 3 to 4 just raises the count.
    if (uses <= cardsShow) {
        IntrusivePtr<UICard> widget = createWidget();
        if (widget) {
            addCardWidget(widget);
            widget->setPosition(Vec2::ZERO);
        }
    }
    updateLabels();
    updateCardsEnabled();
}

void CardsStack::updateCardsEnabled() {
    const int gears = ScoreCounter::shared().getScore(kScoreGears);
    bool allowed = enabled && !coolingDown;
    for (const IntrusivePtr<UICard>& widget : cards) {
        if (widget->card) {
            const int cost = widget->card->getParamInt("cost");
            // A cost of zero or less needs no gears. With 40 gears, a card costing 50 is disabled
            // and one costing 40 is enabled.
            if (cost > 0) allowed = allowed && cost <= gears;
        }
        widget->setEnabled(allowed, true);
    }
}

void CardsStack::updateLabels() {
    if (card) {
        const int cost = card->getParamInt("cost");
        if (nodeCost) nodeCost->setVisible(cost > 0 && uses > 0);
        if (labelCost) labelCost->setString(toStr<int>(cost));
    }
    // The count is hidden for a single use as well as for an endless pile.
    if (nodeCount) nodeCount->setVisible(uses > 1 && !endless);
    if (labelCount) labelCount->setString(toStr<int>(uses));
}

// Replaces the action for later uses. A cooldown already running is held by the action manager and
// ends with its old length.
void CardsStack::setCooldown(float seconds) {
    cooldown = seconds;
    cooldownAction = Sequence::create(CallFunc::create([this] { onCooldownStarted(); }),
                                      ProgressFromTo::create(cooldown, 100, 0),
                                      CallFunc::create([this] { onCooldownFinished(); }), nullptr);
}

void CardsStack::onCooldownStarted() {
    // A zero cooldown does not disable the pile, but the sequence still reaches onCooldownFinished
    // and sends the tutorial event.
    if (cooldown <= 0) return;
    coolingDown = true;
    updateCardsEnabled();
}

void CardsStack::onCooldownFinished() {
    coolingDown = false;
    updateCardsEnabled();
    TutorialManager::shared().onEvent("cardsstack_progress_end_" + getName());
}

// While a card is dragged, the other widgets of this pile cannot be picked up. If the dragged card
// belongs to another pile, it matches none here and the whole pile is locked.
void CardsStack::onCardDragBegan(UICard* widget, const Vec2&) {
    for (const IntrusivePtr<UICard>& other : cards)
        if (other.get() != widget) other->setDraggable(false);
}

void CardsStack::onCardDragEnded(UICard* widget, const Vec2&) {
    // With dragging switched off, the widgets locked at the start of the drag stay locked and
    // nothing flies back.
    if (!dragEnabled) return;
    for (const IntrusivePtr<UICard>& other : cards)
        if (other.get() != widget) other->setDraggable(true);
    if (card && widget && widget->card == card) {
        Action* move = EaseBackOut::create(MoveTo::create(0.5f, Vec2::ZERO));
        // The tag lets the move be found or stopped apart from the widget's other actions.
        move->setTag(kFlyBackActionTag);
        widget->runAction(move);
    }
}

} // namespace cocos2d
