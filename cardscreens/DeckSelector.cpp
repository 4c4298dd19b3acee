/*
 * Runs the deck screen from its XML description: the deck controller found there moves the cards,
 * while this code limits its slots, marks the locked ones and answers buttons and card taps. Order
 * matters in init: the slot limit comes first because the markers are counted from it, then
 * surplus cards are dropped, then the controller is rebuilt. Start and cancel both end in
 * disappearance() and differ in the cancelled flag. Observers are keyed by the layer's _ID and
 * hold a raw this, so they have to be removed before the layer dies.
 */
#include "cardscreens/DeckSelector.h"

#include <algorithm>

#include "2d/ActionInstant.h"
#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "base/Director.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelSummaryLayer.h"
#include "cards/CardsController.h"
#include "cardscreens/HangarLayer.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/SmartScene.h"
#include "profile/AdsPlugin.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

namespace {

const char* const kDescription = "ini/deckSelector/deck_selector.xml";
const char* const kLockMarker = "ini/deckSelector/deck_selector_lock.xml";
const char* const kAdsMarker = "ini/deckSelector/deck_selector_ads_lock.xml";
const char* const kEmptyDeckDialog = "ini/dialogs/emptydeck.xml";
// Robot parts are outside this mask, so a deck holding nothing else still counts as empty in
// start().
const int kBattleCards = kCardTower | kCardHero | kCardAbility;

// The static empty string lets a missing widget or card return a reference that outlives the call.
// Such entries sort before every named card, so they are dropped first.
const std::string& cardName(const IntrusivePtr<UICard>& widget) {
    static const std::string none;
    return widget && widget->card ? widget->card->name : none;
}

} // namespace

DeckSelector::~DeckSelector() {
    // The video observer is added in watchVideo and stays through onExit, so it has to go here; a
    // later result would otherwise call into a destroyed layer.
    AdsPlugin::shared().getResultObserver().remove(static_cast<int>(_ID));
    CardsController::shared().observerCardTap.remove(static_cast<int>(_ID));
}

bool DeckSelector::init(GameScene* scene) {
    gameScene = scene;
    if (!LayerExt::init()) return false;
    createLoadingIndicator("other::loading.png");
    _dispatchBackButton = true;
    NodeExt::load(kDescription);
    // Both lookups need the children that load() has just made. A missing card info only turns the
    // tap display off, while a missing controller makes init fail.
    deckController = dynamic_cast<DeckController*>(getChildByName("deckcontroller"));
    cardInfo = dynamic_cast<UICardInfo*>(getChildByName("cardinfo"));
    if (!deckController) {
        // Nothing to choose a deck with.
        logMessage("DeckSelector: no deckcontroller in %s", kDescription);
        return false;
    }
    DeckController* controller = deckController.get();

    // With 10 drawn slots, 5 unlocked and a description maximum of 10, usable is min(10, 5 + 1) =
    // 6, leaving 4 locked. The sum is done in long long so that it cannot overflow, and the drawn
    // count brings it back into int range.
    const int unlocked = CardsController::shared().getUnlockedDeckSlots();
    // One slot above the star table, within the drawn slots and the description's maximum.
    const long long usable = std::min<long long>(controller->getDeckCount(),
                                                 std::min(unlocked, controller->getMaxDeckSlots()) + 1LL);
    controller->setMaxDeckSlots(static_cast<int>(usable));
    // The hook is stored inside the controller, so it captures a raw pointer; an owning one would
    // make the controller keep itself alive.
    controller->setAddToDeckHook([controller](IntrusivePtr<UICard> widget) {
        TutorialManager::shared().onEvent("deckselector_card_added_to_deck");
        controller->addCardToDeck(widget);
    });
    placeLockMarkers();
    // The deck is ordered by address, so taking its first card would drop different cards on every
    // run (a new player could lose the only tower); the first by name is the same card each time.
    while (static_cast<int>(controller->deck.size()) > unlocked) {
        // An owning copy, not a reference into the set, because the removal takes that element out
        // while the widget is still in use.
        IntrusivePtr<UICard> first = *std::min_element(
            controller->deck.begin(), controller->deck.end(),
            [](const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b) { return cardName(a) < cardName(b); });
        controller->removeCardFromDeck(first);
    }
    controller->rebuild();

    // Level 4 gives deckselector_opened_5, and no battle gives deckselector_opened_1. The action
    // runs only once the layer is on stage, after init has returned, so the name is captured by
    // value.
    const std::string opened = "deckselector_opened_" + toStr<int>((scene ? scene->getLevel() : 0) + 1);
    runAction(CallFunc::create([opened] { TutorialManager::shared().onEvent(opened); }));
    return true;
}

void DeckSelector::placeLockMarkers() {
    DeckController* controller = deckController.get();
    const int locked = controller->getDeckCount() - controller->getMaxDeckSlots();
    // Ten slots on a row 1100 wide stand 100 apart, as the width is split into count + 1 steps.
    const float step = controller->deckRect.size.width / (static_cast<float>(controller->getDeckCount()) + 1);
    Vec2 position = controller->getLastSlotPosition();
    const bool useAds = Config::shared().getBool("useAds");
    const auto& slots = CardsController::shared().slots;
    for (int i = 0; i < locked; ++i, position.x -= step) {
        // Markers go from the last slot leftwards, so the final pass reaches the locked slot next
        // to the usable ones. With 10 drawn and 6 usable that is i = 3, slot index 6.
        const bool ads = i == locked - 1 && useAds;
        IntrusivePtr<Node> marker = xmlLoader::loadXmlNode(ads ? kAdsMarker : kLockMarker);
        // The loop header still moves the position, so a marker that fails to load leaves a gap
        // and the others keep their places.
        if (!marker) continue;
        marker->setPosition(position);
        addChild(marker.get());
        if (ads) {
            adsSlot = marker;
            for (Node* child : marker->getChildren())
                if (auto* item = dynamic_cast<MenuItem*>(child)) item->setCallback([this](Ref*) { watchVideo(); });
            continue;
        }
        // The table gives the stars at which a count of slots opens: this slot (index
        // deckCount - i - 1) opens with deckCount - i of them.
        auto stars = slots.find(controller->getDeckCount() - i);
        if (auto* label = getNodeByPath<Label>(marker.get(), "count_stars/label_count"))
            label->setString(toStr<int>(stars == slots.end() ? 0 : stars->second));
    }
}

void DeckSelector::onEnter() {
    if (cardInfo) {
        CardsController::shared().observerCardTap.add(static_cast<int>(_ID), [this](UICard* card) { onCardTapped(card); });
    }
    LayerExt::onEnter();
    // Pushing the hangar scene makes this layer exit and later enter again; the flag tells that
    // return from the first entry.
    if (_hangarOpen) {
        // Back from the hangar: a save of our old widgets would take off what was fitted there.
        _hangarOpen = false;
        if (deckController) deckController->rebuild();
    }
}

void DeckSelector::onExit() {
    CardsController::shared().observerCardTap.remove(static_cast<int>(_ID));
    LayerExt::onExit();
}

void DeckSelector::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

std::function<void(Ref*)> DeckSelector::getCallbackByDescription(const std::string& description) {
    if (description == "cancel") return [this](Ref*) { cancel(); };
    if (description == "level_summary") return [this](Ref*) { openLevelSummary(); };
    if (description == "hangar") return [this](Ref*) { openHangar(); };
    if (description == "start") return [this](Ref*) { start(); };
    return LayerExt::getCallbackByDescription(description);
}

// The flag starts as true and only start() clears it, after its deck check. Both set it before
// closing, so code run by the closing already sees the choice.
void DeckSelector::cancel() {
    cancelled = true;
    disappearance();
}

void DeckSelector::start() {
    // The catalogue is asked, not the widgets, since deck changes reach it at once. An empty deck
    // keeps the screen open even if the dialog cannot be shown.
    if (CardsController::shared().getDeckCards(kBattleCards).empty()) {
        IntrusivePtr<DialogLayer> dialog = DialogLayer::create(kEmptyDeckDialog, nullptr);
        SmartScene* scene = getSmartScene();
        if (dialog && scene) scene->pushLayer(dialog.get(), true);
        return;
    }
    TutorialManager::shared().onEvent("deckselector_closed");
    cancelled = false;
    disappearance();
}

void DeckSelector::openLevelSummary() {
    IntrusivePtr<LevelSummaryLayer> layer = makeIntrusive<LevelSummaryLayer>();
    if (!layer->init(gameScene)) return;
    auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    if (scene) scene->pushLayer(layer.get(), true);
}

void DeckSelector::openHangar() {
    IntrusivePtr<HangarLayer> hangar = HangarLayer::create();
    if (!hangar) return;
    IntrusivePtr<SmartScene> scene = SmartScene::create(hangar);
    if (!scene) return;
    _hangarOpen = true;
    Director::getInstance()->pushScene(scene.get());
}

void DeckSelector::onCardTapped(UICard* widget) {
    if (!cardInfo || !widget || !widget->card) return;
    const auto& levels = widget->card->levels;
    cardInfo->setCard(widget->card->name);
    // The levels are ordered by key, so the last one is the highest; a card without levels is
    // shown at 0.
    cardInfo->setLevel(levels.empty() ? 0 : levels.rbegin()->first);
    cardInfo->refresh();
    runEvent("card_info_show");
}

void DeckSelector::watchVideo() {
    // A rewarded video hides the slot, so a later call stops here and cannot add a second slot.
    if (!adsSlot || !adsSlot->isVisible()) return;
    AdsPlugin& ads = AdsPlugin::shared();
    // Subscribed before the video is requested, so a result delivered during the call is not lost.
    ads.getResultObserver().add(static_cast<int>(_ID), [this](bool rewarded) { onVideoResult(rewarded); });
    showLoadingIndicator(10);
    ads.showRewardVideo();
    ads.sendStatistic(videoStatistic("AdsVideoRequest", "ad_availabled", ads.isRewardVideoAvailable()));
}

void DeckSelector::onVideoResult(bool rewarded) {
    if (_loadingOverlay) _loadingOverlay->removeFromParent();
    if (rewarded) {
        if (adsSlot) adsSlot->setVisible(false);
        // The hidden marker stood on the first locked slot, which is the one this opens: a limit
        // of 6 becomes 7.
        if (deckController) deckController->setMaxDeckSlots(deckController->getMaxDeckSlots() + 1);
    }
    AdsPlugin::shared().sendStatistic(videoStatistic("AdsVideoResult", "result_reward", rewarded));
}

ParamCollection DeckSelector::videoStatistic(const std::string& event, const std::string& key, bool value) const {
    ParamCollection statistic;
    statistic.set("event", event);
    // The level is sent counting from 0, unlike in the tutorial event; without a battle both level
    // and mode fall back to 0.
    statistic.set("level", toStr<int>(gameScene ? gameScene->getLevel() : 0));
    statistic.set("level_mode", levelTypeName(gameScene ? gameScene->getMode() : 0));
    statistic.set("network", Config::shared().get("adsTypeRewardVideo"));
    statistic.set("internet", "yes");
    statistic.set("player_progress", toStr<int>(UserData::shared().getInt("level_passed", 0)));
    statistic.set(key, value ? "yes" : "no");
    statistic.set("place", "DeckSelector");
    return statistic;
}

} // namespace cocos2d
