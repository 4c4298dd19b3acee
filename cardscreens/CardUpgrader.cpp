/*
 * Runs the screen where two equal cards merge into one of the next level. Hooks on the deck
 * controller gather the pair, upgrade() starts the wait, update() polls the time left and
 * collect() takes the result. setState() carries the screen through not started, in progress and
 * finished. The running upgrade is held by CardsController, not by this layer, so onLoaded() can
 * pick it up again when the screen is reopened.
 */
#include "cardscreens/CardUpgrader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/MenuItem.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "cards/CardsController.h"
#include "cardscreens/UICard.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/DialogLayer.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

namespace {

const char* const kDescription = "ini/cardsUpgrader/layer.xml";
const char* const kDefaultTimeFormat = "%d:%d";

void tutorialEvent(const char* name) { TutorialManager::shared().onEvent(name); }

// Equal means the same catalogue name at the same level. A missing widget or record matches
// nothing, not even another missing one.
bool sameCard(const UICard* a, const UICard* b) {
    return a && b && a->card && b->card && a->getLevel() == b->getLevel() && a->card->name == b->card->name;
}

template <class T>
T* nodeAt(Node* root, const std::string& path) {
    // An empty path means the description names no such node; the callers treat null as a part
    // that is absent.
    return path.empty() ? nullptr : getNodeByPath<T>(root, path);
}

} // namespace

IntrusivePtr<CardUpgrader> CardUpgrader::create() { return make<CardUpgrader>(); }

// Sent from the destructor, so the event goes out whichever way the layer was closed.
CardUpgrader::~CardUpgrader() { tutorialEvent("cardupgrader_closed"); }

bool CardUpgrader::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    NodeExt::load(kDescription);
    // Queued as an action, so the event goes out once the layer is running on stage and not in the
    // middle of init().
    runAction(CallFunc::create([] { tutorialEvent("cardupgrader_opened"); }));
    mouseListener = EventListenerMouse::create();
    mouseListener->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
    // Scene graph priority ties the listener to this node, and the dispatcher drops it with the
    // node. The callback captures this and relies on that.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(mouseListener, this);
    return true;
}

void CardUpgrader::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

// The format comes from the layer's parameters and goes to snprintf with two ints, so at most two
// conversions may stand in it and each must end in d. "%02d:%02d" passes; "%s", "%ld" and a lone
// '%' at the end fail.
bool CardUpgrader::isTimeFormatSafe(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        // "%%" prints a percent sign and takes no argument, so it is not counted.
        if (i < format.size() && format[i] == '%') continue;
        // Flags, a width and a precision may stand before the d ("%02d"); a '*' would take
        // one more argument, so it is not among them.
        while (i < format.size() && std::strchr("-+ 0#", format[i])) ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        if (i >= format.size() || format[i] != 'd') return false;
        ++conversions;
    }
    // Fewer than two is allowed, because printf ignores surplus arguments: "%d" alone shows just
    // the minutes.
    return conversions <= 2;
}

void CardUpgrader::onLoaded() {
    LayerExt::onLoaded();
    const ParamCollection& params = getParamCollection();
    deckController = nodeAt<DeckController>(this, params.get("path_deckcontroller", "deckcontroller"));
    cardInfo = nodeAt<UICardInfo>(this, params.get("path_cardinfo", "cardinfo"));
    timeLabel = nodeAt<Label>(this, params.get("path_label_time", "time"));
    fastPriceLabel = nodeAt<Label>(this, params.get("path_label_fast_upgrade", ""));
    timeFormat = params.get("time_format", kDefaultTimeFormat);
    if (!isTimeFormatSafe(timeFormat)) {
        logMessage("CardUpgrader: time_format [%s] takes only %%d, the default is used", timeFormat.c_str());
        timeFormat = kDefaultTimeFormat;
    }
    animationTime = strTo<float>(params.get("upgrade_animation_time_sec", "1"));
    fastPrice = static_cast<int>(std::strtol(params.get("upgrade_fast_price", "10").c_str(), nullptr, 10));
    // Zero marks that no fast finish is sold. fastFinishPrice() divides by this value, so it must
    // be tested for zero before that division.
    if (fastPrice <= 0) {
        logMessage("CardUpgrader: upgrade_fast_price is %d, no fast finish is offered", fastPrice);
        fastPrice = 0;
    }

    if (deckController) {
        // The hooks bring the deck's add and remove requests here, and this layer then calls the
        // controller to carry them out.
        deckController->setAddToDeckHook([this](IntrusivePtr<UICard> card) { onCardAdded(card); });
        deckController->setRemoveFromDeckHook([this](IntrusivePtr<UICard> card) { onCardRemoved(card); });
    }
    CardsController& cards = CardsController::shared();
    // The saved state must be loaded before the screen's state is chosen. An upgrade whose wait
    // ran out meanwhile still enters as in progress, and the first update() moves it on to
    // finished.
    cards.loadUpgradeState();
    setState(cards.upgradeInProgress ? kInProgress : kNotStarted);
}

std::function<void(Ref*)> CardUpgrader::getCallbackByDescription(const std::string& description) {
    if (description == "upgrade") return [this](Ref*) { upgrade(); };
    if (description == "upgrade_instant") return [this](Ref*) { upgradeInstant(); };
    if (description == "collect") return [this](Ref*) { collect(); };
    // The whole text is captured, prefix included, because scroll() splits it by itself.
    if (description.compare(0, 7, "scroll:") == 0) return [this, description](Ref*) { scroll(description); };
    return LayerExt::getCallbackByDescription(description);
}

void CardUpgrader::setState(State state) {
    _state = state;
    switch (state) {
    case kNotStarted:
        // Clearing busy lets cards into the deck again and allows the next merge to play.
        busy = false;
        runEvent("upgrade_notstarted");
        unscheduleUpdate();
        break;
    case kInProgress:
        runEvent("upgrade_inprogress");
        playMerge();
        scheduleUpdate();
        // The pair is locked while the merge runs; the second false keeps the "disabled" event
        // lists from running.
        if (deckController)
            for (const auto& card : deckController->deck) card->setEnabled(false, false);
        break;
    case kFinished:
        runEvent("upgrade_finished");
        // Returns at once when the merge has already played on entering kInProgress, so the
        // animation does not run twice.
        playMerge();
        unscheduleUpdate();
        tutorialEvent("cardupgrader_upgrade_time_complite");
        break;
    }
}

void CardUpgrader::showAvailability() {
    // Two cards make a full pair. They are equal copies, so the first one's name and level serve
    // the info panel for both.
    if (deckController && deckController->deck.size() == 2) {
        runEvent("upgrade_available");
        const IntrusivePtr<UICard>& first = *deckController->deck.begin();
        if (cardInfo && first->card) {
            cardInfo->setCard(first->card->name);
            cardInfo->setLevel(first->getLevel());
            cardInfo->refresh();
        }
    } else {
        runEvent("upgrade_unavailable");
    }
}

void CardUpgrader::onCardAdded(IntrusivePtr<UICard> card) {
    // busy is set when the merge starts and cleared in kNotStarted, so no card joins the deck in
    // between.
    if (busy || !deckController) return;
    DeckController::Widgets& deck = deckController->deck;
    // A card that differs takes the place of the one lying there: with a level 2 card in the deck,
    // a level 3 card pushes it out and waits alone for its partner.
    if (deck.size() == 1 && !sameCard(deck.begin()->get(), card.get())) deckController->removeCardFromDeck(*deck.begin());
    deckController->addCardToDeck(card);
    showAvailability();
    tutorialEvent("cardupgrader_card_added_to_deck");
}

void CardUpgrader::onCardRemoved(IntrusivePtr<UICard> card) {
    if (!deckController) return;
    deckController->removeCardFromDeck(card);
    showAvailability();
}

void CardUpgrader::upgrade() {
    // Only a pair of equal copies waiting to start can begin a merge; a running or finished one
    // keeps its timer.
    if (_state != kNotStarted || busy || !deckController || deckController->deck.size() != 2) return;
    const IntrusivePtr<UICard>& first = *deckController->deck.begin();
    if (!first->card || !sameCard(first.get(), deckController->deck.rbegin()->get())) return;
    CardsController& cards = CardsController::shared();
    const int level = first->getLevel();
    // The wait is cut to whole seconds, 90.5 to 90. If the controller refuses the start, the
    // screen stays in kNotStarted and the pair stays in the deck.
    if (!cards.startUpgrade(first->card->name, level, static_cast<int>(cards.getUpgradeTime(level)))) return;
    setState(kInProgress);
    tutorialEvent("cardupgrader_upgrade");
}

// The price is one gold for each full fastPrice seconds left, plus one. At 10, 9 seconds cost 1,
// 10 seconds cost 2 and 95 seconds cost 10, so a running wait is not free even in its last second.
int CardUpgrader::fastFinishPrice(int secondsLeft) const { return fastPrice > 0 ? secondsLeft / fastPrice + 1 : 0; }

void CardUpgrader::upgradeInstant() {
    // Without a price there is no fast finish to buy.
    CardsController& cards = CardsController::shared();
    // Gold buys the end of a wait still running only: once it is over there is nothing to buy.
    if (fastPrice <= 0 || _state != kInProgress || !cards.upgradeInProgress) return;
    // Read once, so the check and the price rest on the same number of seconds.
    const int left = cards.getUpgradeTimeLeft();
    if (left <= 0) return;
    const int price = fastFinishPrice(left);
    ScoreCounter& scores = ScoreCounter::shared();
    if (scores.getScore(kScoreGold) < price) {
        DialogLayer::showWithShop("ini/dialogs/nogold.xml", 1);
    } else {
        scores.spendScore(kScoreGold, price, true, "CardUpgrader");
        // The state is not changed here: the next update() finds no time left and enters
        // kFinished, the same way as after a full wait.
        cards.finishUpgradeNow();
    }
    tutorialEvent("cardupgrader_upgrade_instant");
}

void CardUpgrader::update(float) {
    if (_state != kInProgress) return;
    CardsController& cards = CardsController::shared();
    // A clock set back meanwhile must not stretch the wait.
    cards.boundUpgradeEnd();
    const int left = cards.getUpgradeTimeLeft();
    if (left > 0) {
        // Minutes are not split into hours: 3725 seconds give 62 and 5, shown as "62:5" by the
        // default format.
        if (timeLabel) {
            char text[128];
            // The format was checked to take two ints at most.
            std::snprintf(text, sizeof(text), timeFormat.c_str(), left / 60, left % 60);
            timeLabel->setString(text);
        }
        if (fastPriceLabel && fastPrice > 0) fastPriceLabel->setString(toStr<int>(fastFinishPrice(left)));
        return;
    }
    setState(kFinished);
}

// Plays the meeting of the two cards once per upgrade: busy blocks a second run until the state
// returns to kNotStarted. When the screen opens on a running upgrade, setState() plays it again
// for the new layer.
void CardUpgrader::playMerge() {
    if (busy || !deckController) return;
    busy = true;
    Vec2 centre;
    const DeckController::Widgets& deck = deckController->deck;
    // The meeting point is the average of the positions: (100, 50) and (300, 50) give (200, 50).
    // An empty deck keeps the zero vector and skips the division.
    for (const auto& card : deck) centre += card->getPosition();
    if (!deck.empty()) centre = centre / static_cast<float>(deck.size());
    for (const auto& card : deck)
        card->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(animationTime, centre)), Hide::create()));
    runEvent("on_card_upgrade");
    // The cards meet in the controller's space; the new one stands on this layer.
    const Vec2 onLayer = convertToNodeSpace(deckController->convertToWorldSpace(centre));
    // The delay equals the cards' moving time, so the new card appears as they meet and hide. The
    // deck is tested again because it may have changed during that delay.
    runAction(Sequence::create(DelayTime::create(animationTime), CallFunc::create([this, onLayer] {
                                   if (!deckController || deckController->deck.empty()) return;
                                   const IntrusivePtr<UICard>& first = *deckController->deck.begin();
                                   if (!first->card) return;
                                   // A pair at level 3 shows a level 4 card. This widget is only a
                                   // picture; the upgrade itself is taken in collect().
                                   IntrusivePtr<UICard> made = UICard::createFor(*first->card, first->getLevel() + 1);
                                   if (!made) return;
                                   made->setPosition(onLayer);
                                   made->setRotation(0);
                                   // collect() finds the picture by this name to remove it, so the
                                   // two strings must stay the same.
                                   made->setName("new_card");
                                   made->setEnabled(false, false);
                                   addChild(made.get());
                                   runEvent("card_upgraded");
                               })));
}

void CardUpgrader::collect() {
    // The merged card is there to take once its wait is over, and only then.
    if (_state != kFinished || !CardsController::shared().collectUpgrade()) return;
    // The merge's picture goes with it: the row shows the new card now.
    while (Node* shown = getChildByName("new_card")) shown->removeFromParent();
    // Rebuilt after collectUpgrade() has succeeded, so that the row is made from the changed
    // collection.
    if (deckController) deckController->rebuild();
    setState(kNotStarted);
    runEvent("upgrade_unavailable");
    tutorialEvent("cardupgrader_collect");
    // CardsController leaves writing the profile's file to its callers, and this is the save point
    // for the collected card.
    UserData::shared().save();
}

// The text has three parts: "scroll:all:0.17" gives the target "all" and the step 0.17. With
// another number of parts nothing moves and both flags stay false, so both buttons are shown.
void CardUpgrader::scroll(const std::string& text) {
    std::vector<std::string> pieces;
    split(pieces, text, ':');
    bool atStart = false;
    bool atEnd = false;
    if (pieces.size() == 3 && deckController)
        deckController->scroll(static_cast<float>(std::strtod(pieces[2].c_str(), nullptr)), pieces[1], atStart, atEnd);
    const ParamCollection& params = getParamCollection();
    // Each button is hidden when the row has reached its end on that side, and shown again once it
    // has moved away.
    if (auto* left = nodeAt<MenuItem>(this, params.get("scroll_button_left", ""))) left->setVisible(!atStart);
    if (auto* right = nodeAt<MenuItem>(this, params.get("scroll_button_right", ""))) right->setVisible(!atEnd);
}

void CardUpgrader::onMouseScroll(EventMouse* event) {
    // A null event counts as no movement. The wheel uses a fixed step of 0.17 however far it
    // turned, and goes through scroll() so that the buttons are updated too.
    const float amount = event ? event->getScrollY() : 0.0f;
    // The wheel's sign is its direction; a zero step is no scroll at all.
    if (amount > 0) scroll("scroll:all:0.17");
    else if (amount < 0) scroll("scroll:all:-0.17");
}

} // namespace cocos2d
