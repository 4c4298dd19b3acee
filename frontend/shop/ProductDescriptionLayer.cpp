/*
 * Works out which cards a pack holds and fills in its store price. init loads the pack's
 * description, sorts the available cards into pools by rarity, then draws for the rarities the
 * description names, so the pools must be built before the draw. The drawn lines stay in _cards,
 * where the shop reads them to grant what was shown. The price comes separately, by a store
 * request whose answer rewrites one label.
 */
#include "frontend/shop/ProductDescriptionLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "2d/Label.h"
#include "base/PlatformLog.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Config.h"

namespace cocos2d {

namespace {

// The numbers are the keys of _pools and match the 0 to 3 that buildCardPools accepts. An unknown
// name gives -1, which init skips.
int rarityByName(const std::string& name) {
    if (name == "common") return 0;
    if (name == "uncommon") return 1;
    if (name == "rare") return 2;
    if (name == "epic") return 3;
    return -1;
}

} // namespace

IntrusivePtr<ProductDescriptionLayer> ProductDescriptionLayer::create(const std::string& id) {
    return make<ProductDescriptionLayer>(id);
}

bool ProductDescriptionLayer::init(const std::string& id) {
    if (!LayerExt::init()) return false;
    NodeExt::load("ini/shop/descriptions/" + id + ".xml");
    _dispatchBackButton = true;
    buildCardPools();
    ParamCollection contents(getParamCollection().get("cards"));
    for (const auto& pair : contents) {
        int rarity = rarityByName(pair.first);
        if (rarity >= 0) rollCards(rarity, strTo<int>(pair.second));
    }
    for (const PackCard& card : _cards)
        platform::Log::writef("**  %i:%s lev:%i  **", card.count, card.name.c_str(), card.level);
    std::string productKey = getParamCollection().get("inapp_product");
    if (!productKey.empty()) {
        inapp::requestDetails(Config::shared().get(productKey),
                              [this](inapp::SkuDetails details) { onProductDetails(details); });
    }
    return true;
}

void ProductDescriptionLayer::buildCardPools() {
    _pools.clear();
    // Name order, whatever order the catalogue map keeps.
    std::map<std::string, const CardData*> byName;
    for (const auto& entry : CardsController::shared().getCardsByType(kCardTower | kCardHero | kCardAbility | kCardHangar))
        if (entry.second && entry.second->availabled) byName[entry.first] = entry.second;
    for (const auto& entry : byName) {
        int rarity = entry.second->rarity;
        if (rarity >= 0 && rarity <= 3) _pools[rarity].push_back(entry.first);
    }
}

void ProductDescriptionLayer::rollCards(int rarity, int count) {
    auto found = _pools.find(rarity);
    if (found == _pools.end() || found->second.empty()) return;
    const std::vector<std::string>& pool = found->second;
    // Nine or ten cards come from three draws, three or fewer from one. A count of zero still uses
    // up one random number but yields no line, because the loop below does not run.
    int names = count > 0 ? static_cast<int>(std::floor(std::sqrt(static_cast<double>(count)))) : 0;
    if (names < 1) names = 1;
    std::vector<std::string> drawn;
    drawn.reserve(names);
    // A name can be drawn twice and then makes two lines.
    for (int i = 0; i < names; ++i) drawn.push_back(pool[compat::rand() % pool.size()]);
    while (count > 0 && !drawn.empty()) {
        int k = static_cast<int>(drawn.size());
        int share = count;
        if (k != 1) {
            float r = static_cast<float>(compat::rand()) / compat::kRandMax;
            // The random part is cut to a whole number from -2 to 2. With 10 cards and 3 names, r
            // = 0.5 gives 3 - 0 = 3; with 7 left for 2 names, r = 0.1 gives 3 - 1 = 2; the last
            // name takes the remaining 5, so the total stays 10.
            share = count / k - static_cast<int>(2.0f * (1.0f - 2.0f * r));
            // The adjustment may overshoot what is left: a share never takes cards away.
            if (share < 0) share = 0;
        }
        const std::string name = drawn.back();
        const CardData* card = CardsController::shared().getCard(name);
        PackCard line;
        line.name = name;
        line.type = card ? cardTypeToString(card->type) : std::string("tower");
        line.count = share;
        line.level = 1 + compat::rand() % 2;
        line.rarity = rarity;
        _cards.push_back(line);
        drawn.pop_back();
        count -= share;
    }
}

void ProductDescriptionLayer::onProductDetails(const inapp::SkuDetails& details) {
    std::string path = getParamCollection().get("pathto_price");
    Label* label = path.empty() ? nullptr : getNodeByPath<Label>(this, path);
    if (!label) return;
    // A store that knows no price for the pack leaves the catalogue's price standing.
    if (details.priceText.empty() && details.price < 0) return;
    if (!details.priceText.empty()) {
        label->setString(details.priceText);
        return;
    }
    // Without a ready text, a price of 4.99 with the code USD reads "4.99USD".
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f", details.price);
    label->setString(buffer + details.currencyCode);
}

} // namespace cocos2d
