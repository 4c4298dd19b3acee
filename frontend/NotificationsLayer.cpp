/*
 * Keeps a menu of ribbons in step with the cards, the shop and the special offer. Each entry
 * checks every kind and adds or removes its ribbon; between entries, update watches just for an
 * upgrade that has finished. The _ribbons map holds at most one ribbon per kind, and a change to
 * it goes with the same change to the menu and a new alignment.
 */
#include "frontend/NotificationsLayer.h"

#include <cctype>
#include <cstdlib>

#include "framework/loader/ValueText.h"
#include "profile/ScoreCounter.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "cards/CardsController.h"
#include "cards/NewCardsCollection.h"
#include "framework/loader/XmlLoader.h"
#include "frontend/MapBadges.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/SpecialOfferNode.h"

namespace cocos2d {

// Needs no upgrade in progress and a collected card with a fitting pair in levels: (3, 2) is
// enough, (3, 1) and (9, 5) are not. The state is loaded first because upgradeInProgress is read
// right after.
bool isCardUpgradeAvailable() {
    CardsController& cards = CardsController::shared();
    cards.loadUpgradeState();
    if (cards.upgradeInProgress) return false;
    for (const auto& entry : cards.getCollectedCards(15)) {
        if (!entry.second) continue;
        for (const auto& level : entry.second->levels)
            if (level.first < 9 && level.second >= 2) return true;
    }
    return false;
}

bool isCardPackPurchaseAvailable() {
    // Only a pack sold for gold has a gold price: "cardpack1" when it is one, else the cheapest
    // such pack. A store pack's price is money, and a pack with no price is no offer at all.
    const ShopLayer2::Dispatcher::Products& products = ShopLayer2::Dispatcher::shared().products();
    // Returns -1 for "no gold price", which also covers text that does not start with a digit.
    auto goldPrice = [](const ShopLayer2::Dispatcher::Product& product) {
        if (product.inapp || product.price.empty() || !std::isdigit(static_cast<unsigned char>(product.price[0]))) return -1;
        return strTo<int>(product.price);
    };
    int price = -1;
    auto named = products.find("cardpack1");
    if (named != products.end()) price = goldPrice(named->second);
    // Reached when "cardpack1" is absent or has no gold price. Prices of 500 and 300 leave 300; a
    // negative price means none found yet.
    if (price < 0) {
        for (const auto& entry : products) {
            int candidate = entry.first.compare(0, 8, "cardpack") == 0 ? goldPrice(entry.second) : -1;
            if (candidate >= 0 && (price < 0 || candidate < price)) price = candidate;
        }
    }
    // The first test matters: without it, the -1 of "no pack" would pass for a balance of 0.
    return price >= 0 && ScoreCounter::shared().getScore(kScoreGold) >= price;
}

namespace {

// A finished upgrade still counts as in progress, with no time left, so isCardUpgradeAvailable
// stays false meanwhile.
bool upgradeFinished() {
    const CardsController& cards = CardsController::shared();
    return cards.upgradeInProgress && cards.getUpgradeTimeLeft() == 0;
}

} // namespace

IntrusivePtr<NotificationsLayer> NotificationsLayer::create() { return make<NotificationsLayer>(); }

bool NotificationsLayer::init() {
    if (!ScrollMenu::init()) return false;
    // Fills the two lists that isShown tests for new cards.
    NewCardsCollection::shared().load();
    return true;
}

// Gives null when there is no running scene, no "maplayer" in it, or no "notifications" child of
// the right type.
NotificationsLayer* NotificationsLayer::ofRunningMap() {
    Scene* scene = Director::getInstance()->getRunningScene();
    Node* map = scene ? scene->getChildByName("maplayer") : nullptr;
    return map ? dynamic_cast<NotificationsLayer*>(map->getChildByName("notifications")) : nullptr;
}

bool NotificationsLayer::isShown(int kind) const {
    switch (kind) {
    case NotificationNode::kUpgradeAvailable: return isCardUpgradeAvailable();
    case NotificationNode::kUpgradeComplete: return upgradeFinished();
    case NotificationNode::kNewCards: return !NewCardsCollection::shared().newCards.empty();
    case NotificationNode::kNewHangarCards: return !NewCardsCollection::shared().newHangarCards.empty();
    case NotificationNode::kCardPackPurchaseAvailable: return isCardPackPurchaseAvailable();
    case NotificationNode::kSpecialOffer: {
        SpecialOfferNode* offer = SpecialOfferNode::current();
        return offer && offer->isActive();
    }
    default: return false;
    }
}

void NotificationsLayer::onEnter() {
    ScrollMenu::onEnter();
    scheduleUpdate();
    // The order counts: the check of kind 0 loads the upgrade state that kind 1 then reads.
    for (int kind = 0; kind <= 5; ++kind) {
        if (isShown(kind)) addRibbon(kind);
        else removeRibbon(kind);
    }
}

void NotificationsLayer::onExit() {
    // The ribbons stay in _ribbons, so the next onEnter can remove those no longer due.
    for (auto& entry : _ribbons) entry.second->runEvent("close_ribbon");
    unscheduleUpdate();
    ScrollMenu::onExit();
}

void NotificationsLayer::update(float) {
    // Once the ribbon is there this returns early, so the badges are not updated again each frame.
    if (!upgradeFinished() || _ribbons.count(NotificationNode::kUpgradeComplete)) return;
    addRibbon(NotificationNode::kUpgradeComplete);
    if (auto* map = dynamic_cast<MapBadges*>(getParent())) map->updateBadges();
}

void NotificationsLayer::addRibbon(int kind) {
    if (_ribbons.count(kind)) return;
    auto* parent = dynamic_cast<NodeExt*>(getParent());
    if (parent) xmlLoader::beginLoading(parent);
    IntrusivePtr<NotificationNode> ribbon = make<NotificationNode>(kind);
    // Comes before the null check, so that the loading begun on the parent is ended even when the
    // ribbon fails.
    if (parent) xmlLoader::endLoading(parent);
    if (!ribbon) return;
    _ribbons[kind] = ribbon;
    addItem(ribbon);
    align(1);
}

// A kind without a ribbon is ignored, so onEnter can call this freely.
void NotificationsLayer::removeRibbon(int kind) {
    auto found = _ribbons.find(kind);
    if (found == _ribbons.end()) return;
    IntrusivePtr<NotificationNode> ribbon = found->second;
    removeItem(ribbon);
    ribbon->removeFromParent();
    _ribbons.erase(found);
    align(1);
}

NotificationNode* NotificationsLayer::getRibbon(int kind) const {
    auto found = _ribbons.find(kind);
    return found == _ribbons.end() ? nullptr : found->second.get();
}

} // namespace cocos2d
