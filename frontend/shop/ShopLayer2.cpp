/*
 * Runs the shop: fills its tiles from the catalogue, sells for store money or gold, and hands out
 * gifts and video rewards. A tile's callback text picks the action. Gold purchases finish at once,
 * while a store purchase is noted in PendingPurchases, sent off, and answered through
 * onPurchaseResult, which moves the answer to the main loop before anything is granted. The static
 * s_current tells such late answers whether a shop is still there. init has to set its macros
 * before it loads the layout, since the loader resolves them while it reads.
 */
#include "frontend/shop/ShopLayer2.h"

#include <cstdlib>
#include <deque>
#include <string>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "profile/AdsPlugin.h"
#include "profile/ScoreByTime.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "base/Scheduler.h"
#include "battlescreen/GameScene.h"
#include "cards/CardsController.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/Language.h"
#include "framework/services/MainThreadFunc.h"
#include "framework/services/Singlton.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/shop/ProductDescriptionLayer.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/ShowProductLayer.h"
#include "frontend/shop/NumberFormat.h"
#include "frontend/shop/SpecialOfferNode.h"

namespace cocos2d {

// Receives the score type and the catalogue amount of a granted purchase. The type is -1 when
// cards or a special offer were granted, so a listener must test it before using it as a score
// type.
Observer<void(int, int)> ShopLayer2::observerOnPurchase;
Observer<void()> ShopLayer2::observerOnFailed;
const char* const ShopLayer2::kPurchaseKey = "purchaseResultSafeThreadCallback";
// May stay unset: onEnter then opens the shop without adding a bar.
std::function<IntrusivePtr<Layer>()> ShopLayer2::makeCurrencyBar;

namespace {

// Room before, between and after the tiles of a scrolling row.
constexpr float kRowMargin = 10;

// Not owned. init sets it and the destructor clears it, so code that outlives a shop asks here
// instead of keeping a pointer.
ShopLayer2* s_current = nullptr;

// What a store purchase grants, fixed when the player asks for it: the answer may come after the
// shop, the card pack's description or the day's offer have gone, and must grant what was shown.
struct PendingGrant {
    bool hasOffer = false;
    SpecialOfferContainer offer;
    // Tells a pack whose draw came out empty from a request that recorded no cards; in the second
    // case the result handler draws again.
    bool hasCards = false;
    std::string packName;
    std::vector<PackCard> cards;
};

// Asked-for purchases by store id, oldest first. Belongs to one run of the engine.
struct PendingPurchases : public Singlton<PendingPurchases> {
    static constexpr bool kRebuiltBetweenTests = true;
    std::map<std::string, std::deque<PendingGrant>> byProduct;

    // Removes one request per answer, so two requests for the same id are answered in the order
    // they were made. When nothing waits under the id it returns false and leaves grant as it was.
    bool take(const std::string& id, PendingGrant& grant) {
        auto found = byProduct.find(id);
        if (found == byProduct.end() || found->second.empty()) return false;
        grant = std::move(found->second.front());
        found->second.pop_front();
        // Dropping the empty queue keeps the map to ids that still have a request waiting.
        if (found->second.empty()) byProduct.erase(found);
        return true;
    }
};

ShopLayer2::Dispatcher& catalogue() { return ShopLayer2::Dispatcher::shared(); }

// An empty path, or one that leads to no Label, changes nothing, so tiles may leave out the
// parameters they have no text for.
void setText(Node* root, const std::string& path, const std::string& text) {
    if (path.empty()) return;
    if (auto* label = getNodeByPath<Label>(root, path)) label->setString(text);
}

void sendPurchaseEvent(const inapp::PurchaseResult& result) {
    // Indexed by the result code, so the order is fixed: 0 is "PurchaseSuccessful" and 2 is
    // "PurchaseCanceled". A code outside 0 to 3 is sent as plain "Purchase".
    static const char* const kEvents[] = {"PurchaseSuccessful", "PurchaseFailed", "PurchaseCanceled",
                                          "PurchaseRestored"};
    ParamCollection event;
    bool known = result.result >= 0 && result.result <= 3;
    event.set("event", known ? kEvents[result.result] : "Purchase");
    event.set("level", toStr(UserData::shared().getInt("level_passed")));
    event.set("errormsg", result.errorMessage);
    event.set("errorcode", toStr(result.errorCode));
    event.set("value", result.result == 0 ? result.productId : result.result == 1 ? "failed" : "canceled");
    AdsPlugin::shared().sendStatistic(event);
}

void sendBonusItemEvent(const std::string& item) {
    ParamCollection event;
    event.set("event", "BonusitemPurchase");
    event.set("item", item);
    AdsPlugin::shared().sendStatistic(event);
}

// -1 marks an unknown name, for which takeGift pays nothing.
int scoreTypeOfGift(const std::string& name) {
    if (name == "gift_gold") return kScoreGold;
    if (name == "gift_fuel") return kScoreFuel;
    if (name == "gift_gear") return kScoreGears;
    if (name == "gift_ticket") return kScoreTickets;
    return -1;
}

// Takes the names that follow "video:" in a callback text. -1 marks an unknown one, for which
// onRewardVideo pays nothing but still reports the video.
int scoreTypeOfCurrency(const std::string& name) {
    if (name == "gear") return kScoreGears;
    if (name == "fuel") return kScoreFuel;
    if (name == "gold") return kScoreGold;
    if (name == "ticket") return kScoreTickets;
    return -1;
}

// Names the catalogue entry that sets how much a watched video pays. An unknown type gives an
// empty id, which goes out as such in the statistics.
std::string freeProductOf(int type) {
    switch (type) {
    case kScoreFuel: return "free_fuel";
    case kScoreGold: return "free_gold";
    case kScoreTickets: return "free_ticket";
    case kScoreGears: return "free_gear";
    default: return std::string();
    }
}

} // namespace

IntrusivePtr<ShopLayer2> ShopLayer2::create(int index, int tab) { return make<ShopLayer2>(index, tab); }

ShopLayer2* ShopLayer2::current() { return s_current; }

ShopLayer2::~ShopLayer2() {
    // A video handler installed by this shop must never reach it once it is gone.
    AdsPlugin::shared().getResultObserver().remove(static_cast<int>(_ID));
    // A newer shop may have taken over s_current before this one is destroyed; clearing it without
    // the test would hide the newer shop from store answers.
    if (s_current == this) s_current = nullptr;
}

bool ShopLayer2::init(int index, int tab) {
    if (!LayerExt::init()) return false;
    s_current = this;
    _specialOffer = SpecialOfferNode::current();
    createLoadingIndicator("other::loading.png");
    _dispatchBackButton = true;
    // This call and the next leave macros for the layout, so they come before the load below.
    loadBonusItems();
    setGiftMacro();
    xmlLoader::setMacro("internet_enabled", "yes");

    // Prices are macros only for the length of the load: a product kept as "gold1" supplies
    // "gold1_cost". The names are remembered so that exactly these macros are removed afterwards.
    std::vector<std::string> priceMacros;
    for (const auto& entry : catalogue().products()) {
        priceMacros.push_back(entry.first + "_cost");
        xmlLoader::setMacro(priceMacros.back(), entry.second.price);
    }
    NodeExt::load("ini/shop/layer" + toStr(index) + ".xml");
    for (const std::string& name : priceMacros) xmlLoader::removeMacro(name);

    // The tiles exist only from here on, so counts, tab and alignment have to follow the load.
    updateItemCounts();
    showTab(tab);
    requestProductDetails();
    // Repeats instead of running once, because store answers come in over time and the special
    // offer on show can change.
    schedule([this](float dt) { processProductDetails(dt); }, "ShopLayer2_details");
    alignScrollMenu();
    return true;
}

void ShopLayer2::loadBonusItems() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/bonusitems.xml");
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        // Nodes that are not elements, such as comments, hold no item.
        if (element.type() != pugi::node_element) continue;
        BonusItem item;
        item.cost = strTo<int>(element.attribute("cost").as_string());
        // The "default" attribute is the number under which UserData counts the item, while tiles
        // and callbacks know it by the element's name.
        item.number = strTo<int>(element.attribute("default").as_string());
        _bonusItems[element.name()] = item;
        xmlLoader::setMacro(std::string(element.name()) + "_cost", toStr(item.cost));
    }
}

void ShopLayer2::setGiftMacro() {
    std::string gift = UserData::shared().getString("shopgift");
    // With "gift_gold" stored, the layout sees "gift_gold_actived" as "yes".
    xmlLoader::setMacro(gift + "_actived", gift.empty() ? "no" : "yes");
}

void ShopLayer2::requestProductDetails() {
    std::vector<std::string> ids;
    for (const auto& entry : catalogue().products())
        if (entry.second.inapp) ids.push_back(entry.first);
    // The store may answer at once, on this thread: the answers only queue up here.
    for (const std::string& id : ids)
        inapp::requestDetails(id, [this](inapp::SkuDetails details) { _details.push(std::move(details)); });
    if (_specialOffer && _specialOffer->isActive()) _specialOffer->getOffer().requestDetails();
}

// Empties the queue into the catalogue, then rewrites the tiles even when nothing arrived, which
// also keeps the special offer's tile current.
void ShopLayer2::processProductDetails(float) {
    while (!_details.empty()) {
        catalogue().applyDetails(_details.front());
        _details.pop();
    }
    fillProductTiles();
}

void ShopLayer2::onEnter() {
    LayerExt::onEnter();
    Scene* running = Director::getInstance()->getRunningScene();
    // A scene with a "scorelayer" of its own gets no second bar. _currencyBar then stays null, and
    // onExit removes just what was added here.
    if (running && !running->getChildByName("scorelayer") && makeCurrencyBar) {
        _currencyBar = makeCurrencyBar();
        if (_currencyBar) running->addChild(_currencyBar, 999);
    }
    bool active = false;
    if (_specialOffer) {
        // Registered under the shop's _ID, which is also the key onExit removes them by.
        _specialOffer->setCallbacks(
            static_cast<int>(_ID),
            [this] {
                // The label is looked up at every call rather than kept, and a missing tile or
                // timer is passed over.
                if (auto* timer = dynamic_cast<Label*>(findSpecialOfferTimer()))
                    timer->setString(_specialOffer->getTimeText(true));
            },
            [this](bool visible) { setSpecialOfferVisible(visible); });
        active = _specialOffer->isActive();
    }
    setSpecialOfferVisible(active);
    // Needed even after the call above, which returns early when the tile's visibility did not
    // change and would leave the row unplaced.
    layoutItems();
    scheduleUpdate();
}

void ShopLayer2::onExit() {
    // The offer must not call into a shop that has left.
    if (_specialOffer) _specialOffer->removeCallbacks(static_cast<int>(_ID));
    unscheduleUpdate();
    if (_currencyBar) {
        _currencyBar->removeFromParent();
        _currencyBar = nullptr;
    }
    LayerExt::onExit();
}

// Between onEnter and onExit the shop passes its frame time on to the special offer.
void ShopLayer2::update(float dt) { SpecialOfferNode::tick(dt); }

// Takes the first tile named "specialoffer"; the visitor cannot stop the walk, so it ignores later
// ones. The result is null when there is no such tile or when it names no timer.
Node* ShopLayer2::findSpecialOfferTimer() {
    Node* tile = nullptr;
    forEachTile([&tile](Node* candidate) {
        if (!tile && candidate->getName() == "specialoffer") tile = candidate;
    });
    if (!tile) return nullptr;
    std::string path = dynamic_cast<NodeExt*>(tile)->getParamCollection().get("pathto_timer");
    return path.empty() ? nullptr : getNodeByPath(tile, path);
}

void ShopLayer2::fillSpecialOfferTile(Node* tile) {
    if (!_specialOffer || !_specialOffer->isActive()) return;
    const SpecialOfferContainer& offer = _specialOffer->getOffer();
    const ParamCollection& params = dynamic_cast<NodeExt*>(tile)->getParamCollection();
    auto slotNode = [&](const char* key, int slot) -> Node* {
        // The layout gives one path pattern for the slots: "slot%d/icon" becomes "slot2/icon" for
        // slot 2. A refused pattern comes back empty and counts as no node.
        std::string path = formatWithNumber(params.get(key), slot);
        return path.empty() ? nullptr : getNodeByPath(tile, path);
    };
    // Slots count from 1 and entries from 0, so slot 2 shows entries[1]. With two entries the
    // third slot is left as the layout made it.
    for (int slot = 1; slot <= 3 && slot <= static_cast<int>(offer.entries.size()); ++slot) {
        const SpecialOfferEntry& entry = offer.entries[slot - 1];
        bool card = entry.type == "card";
        if (Node* icon = slotNode("pathto_item_icon", slot)) xmlLoader::setProperty(icon, "image", entry.image);
        if (auto* desc = dynamic_cast<Label*>(slotNode("pathto_item_desc", slot))) xmlLoader::setProperty(desc, "text", entry.text);
        // These parts belong to cards. They are set both ways, so a slot that showed a card before
        // does not keep its frame for another kind of entry.
        for (const char* key : {"pathto_item_background", "pathto_item_border", "pathto_item_count_border", "pathto_item_count"})
            if (Node* node = slotNode(key, slot)) node->setVisible(card);
        if (!card) continue;
        if (auto* count = dynamic_cast<Label*>(slotNode("pathto_item_count", slot))) count->setString(toStr(entry.count));
        const CardData* data = CardsController::shared().getCard(entry.sysname);
        // The image templates count from 1 where rarities start at 0: an epic card, rarity 3,
        // takes picture 4. A name without a card falls back to 1.
        int rarity = data ? data->rarity + 1 : 1;
        if (Node* background = slotNode("pathto_item_background", slot))
            xmlLoader::setProperty(background, "image", formatWithNumber(params.get("item_background_image_template"), rarity));
        if (Node* border = slotNode("pathto_item_border", slot))
            xmlLoader::setProperty(border, "image", formatWithNumber(params.get("item_border_image_template"), rarity));
    }
    setText(tile, params.get("pathto_specialoffername"), offer.name);
    setText(tile, params.get("pathto_cost"), offer.cost);
    std::string crystal = params.get("pathto_cost_crystal");
    // Shown for offers paid from the gold score, hidden when the store charges.
    if (Node* icon = crystal.empty() ? nullptr : getNodeByPath(tile, crystal)) icon->setVisible(!offer.inapp);
}

// The switch itself is an event of the layout: tab 1 runs "showtab1".
void ShopLayer2::showTab(int tab) { runEvent("showtab" + toStr(tab)); }

// Tabs must be named tab1, tab2 and so on without a gap, as the walk ends at the first missing
// number. Tiles are the znMenuItem nodes directly under a tab. The walk goes over the tab's child
// list, so visit must not add or remove tiles.
void ShopLayer2::forEachTile(const std::function<void(Node*)>& visit) {
    for (int number = 1;; ++number) {
        Node* tab = getNodeByPath(this, "tab" + toStr(number));
        if (!tab) break;
        for (Node* child : tab->getChildren())
            if (dynamic_cast<znMenuItem*>(child)) visit(child);
    }
}

void ShopLayer2::fillProductTiles() {
    forEachTile([this](Node* tile) {
        if (tile->getName() == "specialoffer") {
            fillSpecialOfferTile(tile);
            return;
        }
        // A tile without a store id is no in-app tile, whatever the empty key may hold.
        std::string key = Config::shared().get("inapp" + tile->getName());
        if (key.empty()) return;
        const Dispatcher::Product* product = catalogue().find(key);
        // A product not sold through the store keeps the texts it got from the load.
        if (!product || !product->inapp) return;
        const ParamCollection& params = dynamic_cast<NodeExt*>(tile)->getParamCollection();
        // Until a description is known the tile shows the bare value, so a product worth 500 reads
        // "500".
        setText(tile, params.get("pathto_desc"),
                product->description.empty() ? toStr(product->value) : product->description);
        setText(tile, params.get("pathto_cost"), product->price);
    });
}

void ShopLayer2::updateItemCounts() {
    forEachTile([this](Node* tile) {
        const ParamCollection& params = dynamic_cast<NodeExt*>(tile)->getParamCollection();
        auto item = _bonusItems.find(tile->getName());
        // A tile that is no bonus item counts as 0 and would read "x0", but without a
        // "pathto_count" setText leaves it alone.
        int count = item == _bonusItems.end() ? 0 : UserData::shared().getBonusItem(item->second.number);
        setText(tile, params.get("pathto_count"), "x" + toStr(count));
    });
}

// A layout need not have a scrolling row: the result is then null, and the callers do nothing.
ScrollMenu* ShopLayer2::findScrollMenu() {
    std::string path = getParamCollection().get("path_scrollmenu");
    return path.empty() ? nullptr : getNodeByPath<ScrollMenu>(this, path);
}

void ShopLayer2::alignScrollMenu() {
    if (ScrollMenu* menu = findScrollMenu()) menu->align(strTo<int>(getParamCollection().get("scrollmenu_columns", "999")));
}

void ShopLayer2::layoutItems() {
    ScrollMenu* menu = findScrollMenu();
    if (!menu) return;
    // From a margin at the row's left, each tile placed by its own anchor, so none starts cut off.
    float x = kRowMargin;
    for (Node* child : menu->getChildren()) {
        const float width = child->getContentSize().width;
        // With a width of 100 and an anchor of 0.5, the first tile stands at 10 + 50 = 60 and the
        // next one starts at x = 120.
        child->setPosition(Vec2(x + width * child->getAnchorPoint().x, child->getPosition().y));
        // A hidden tile takes no room, so the row closes up when the special offer goes.
        if (child->isVisible()) x += width + kRowMargin;
    }
    alignScrollMenu();
}

// Looks for the tile directly in the scrolling menu, so a "specialoffer" tile elsewhere is not
// touched.
void ShopLayer2::setSpecialOfferVisible(bool visible) {
    ScrollMenu* menu = findScrollMenu();
    if (!menu) return;
    Node* tile = menu->getChildByName("specialoffer");
    if (!tile || tile->isVisible() == visible) return;
    tile->setVisible(visible);
    layoutItems();
}

bool ShopLayer2::setProperty(const std::string& name, const std::string& value) {
    if (name == "useDialog" || name == "usedialog") {
        // The layout's wish alone is not enough: "useDialogs" in the config must be on as well.
        _useDialog = strTo<bool>(value) && Config::shared().getBool("useDialogs");
        return true;
    }
    return LayerExt::setProperty(name, value);
}

// Turns a tile's callback text into an action: "gift:gift_fuel" matches the prefix "gift:" and
// calls takeGift with "gift_fuel". Text that matches no prefix here goes to the base class.
std::function<void(Ref*)> ShopLayer2::getCallbackByDescription(const std::string& description) {
    struct Prefix {
        const char* text;
        std::function<void(ShopLayer2*, const std::string&)> run;
    };
    static const Prefix kPrefixes[] = {
        {"purchase:", [](ShopLayer2* shop, const std::string& arg) { shop->purchase(arg); }},
        {"video:", [](ShopLayer2* shop, const std::string& arg) { playRewardVideo(arg, shop); }},
        {"item:", [](ShopLayer2* shop, const std::string& arg) { shop->buyBonusItem(arg); }},
        {"gift:", [](ShopLayer2* shop, const std::string& arg) { shop->takeGift(arg); }},
        {"opendesc:", [](ShopLayer2* shop, const std::string& arg) { shop->openDescription(arg); }},
        {"cardpack_for_gems:", [](ShopLayer2* shop, const std::string& arg) { shop->buyCardPack(arg); }},
    };
    // The running offer decides what is bought, so whatever follows the colon is ignored.
    if (startsWith(description, "specialoffer:")) return [this](Ref*) { buySpecialOffer(); };
    for (const Prefix& prefix : kPrefixes) {
        if (!startsWith(description, prefix.text)) continue;
        std::string argument = description.substr(std::char_traits<char>::length(prefix.text));
        auto run = prefix.run;
        // The callbacks live in the shop's own items, so a plain pointer is enough.
        return [this, run, argument](Ref*) { run(this, argument); };
    }
    return LayerExt::getCallbackByDescription(description);
}

// Serves texts that begin with "shop:" and whose "shop" value is 2, and answers others with an
// empty function. The callback holds two numbers and no shop, so it can sit in a menu outside the
// shop.
std::function<void(Ref*)> ShopLayer2::createShopCallback(const std::string& name) {
    if (!startsWith(name, "shop:")) return nullptr;
    ParamCollection params(name);
    if (strTo<int>(params.get("shop")) != 2) return nullptr;
    int index = strTo<int>(params.get("index"));
    int tab = strTo<int>(params.get("tab"));
    return [index, tab](Ref*) { openShop(index, tab); };
}

void ShopLayer2::openShop(int index, int tab) {
    auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    if (!scene) return;
    // An open shop is switched to the wanted tab instead of getting a second one on top, and its
    // index stays as it is. This relies on the layer bearing the name "shop".
    if (auto* open = dynamic_cast<ShopLayer2*>(scene->getChildByName("shop"))) {
        open->showTab(tab);
        return;
    }
    // A battle has a shop of its own ("ini/shop/layer2.xml"), which the battle scene opens.
    if (auto* battle = dynamic_cast<GameScene*>(scene)) {
        battle->openShop(nullptr, false);
        return;
    }
    IntrusivePtr<ShopLayer2> shop = create(index, tab);
    if (shop) scene->pushLayer(shop, true);
}

void ShopLayer2::hideLoadingIndicator() {
    if (_loadingOverlay && _loadingOverlay->getParent()) _loadingOverlay->removeFromParent();
}

// --- purchases ---

void ShopLayer2::purchase(const std::string& name) {
    showLoadingIndicator(30.0f);
    inapp::setPurchaseCallback(&ShopLayer2::onPurchaseResult);
    std::string id = Config::shared().get("inapp" + name);
    if (!id.empty()) {
        // Noted before the store is called, so that the answer finds it. Products of other
        // families leave an entry with neither flag set, which keeps requests and answers paired
        // one to one.
        PendingGrant grant;
        if (isProductOfFamily(id, "inappspecialoffer")) {
            SpecialOfferNode* state = SpecialOfferNode::current();
            // An offer that has ended or is paid in gold is not recorded, since a store purchase
            // cannot mean it.
            if (state && state->isActive() && state->getOffer().inapp) {
                grant.hasOffer = true;
                grant.offer = state->getOffer();
            }
        } else if (isProductOfFamily(id, "inappcardpack")) {
            grant.hasCards = true;
            grant.packName = name;
            SmartScene* scene = getSmartScene();
            auto* description =
                scene ? dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer")) : nullptr;
            // An open description has shown the player its cards, so exactly those are kept;
            // without one a draw is made now.
            if (description) grant.cards = description->getCards();
            else grant.cards = rollCardPack(name);
        }
        PendingPurchases::shared().byProduct[id].push_back(std::move(grant));
    }
    inapp::purchase(id);
}

std::vector<PackCard> ShopLayer2::rollCardPack(const std::string& name) {
    // Off screen: only the draw of its description is wanted.
    IntrusivePtr<ProductDescriptionLayer> description = ProductDescriptionLayer::create(name);
    return description ? description->getCards() : std::vector<PackCard>();
}

// Goes from a store id back to the product's name. If "inappcardpack2" holds the id, the result is
// "cardpack2", the name the description files use. The search ends at the first unset key, so a
// family must be numbered from 1 without gaps.
std::string ShopLayer2::familyMemberName(const std::string& id, const std::string& prefix) {
    for (long long i = 1; i <= 2147483647LL; ++i) {
        std::string key = prefix + std::to_string(i);
        std::string value = Config::shared().get(key);
        if (value.empty()) return std::string();
        if (value == id) return key.substr(std::char_traits<char>::length("inapp"));
    }
    return std::string();
}

void ShopLayer2::onPurchaseResult(const inapp::PurchaseResult& result) {
    // Worker thread: the scheduler belongs to the main loop, so even the registration is queued.
    inapp::PurchaseResult copy = result;
    MainThreadFunc::shared().push([copy] {
        // A bare node that serves as the scheduler's target. Each answer gets its own, so two
        // answers waiting under the same key do not disturb each other, and the callback's
        // reference keeps the node alive until the call is made.
        IntrusivePtr<Node> target = Node::create();
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        scheduler->schedule(
            [copy, target](float) {
                // Locals first: unscheduling destroys this callback and what it holds.
                inapp::PurchaseResult result = copy;
                IntrusivePtr<Node> keep = target;
                Director::getInstance()->getScheduler()->unschedule(kPurchaseKey, keep.get());
                purchaseResultSafeThread(result);
            },
            target.get(), 0.0f, 0, 0.0f, false, kPurchaseKey);
    });
}

// An empty id matches nothing, because an unset key ends the search before the comparison. The
// wide counter can step past the upper bound without overflowing.
bool ShopLayer2::isProductOfFamily(const std::string& id, const std::string& prefix) {
    for (long long i = 1; i <= 2147483647LL; ++i) {
        std::string value = Config::shared().get(prefix + std::to_string(i));
        if (value.empty()) return false;
        if (value == id) return true;
    }
    return false;
}

void ShopLayer2::purchaseResultSafeThread(const inapp::PurchaseResult& result) {
    platform::Log::write("ShopLayer2::purchaseResultSafeThread");
    ShopLayer2* shop = s_current;
    if (shop) shop->hideLoadingIndicator();
    const std::string& id = result.productId;
    if (result.result != inapp::PurchaseResult::Ok && result.result != inapp::PurchaseResult::Restored) {
        // The request is taken off the queue although nothing is granted; left there, it would be
        // handed to the next successful purchase of the same id.
        PendingGrant dropped;
        PendingPurchases::shared().take(id, dropped);
        observerOnFailed.pushevent();
    } else {
        // Paid for: granted from what was asked for, whether or not the shop is still open.
        PendingGrant grant;
        bool asked = PendingPurchases::shared().take(id, grant);
        // Pays the gold family below; for cards and offers it is merely the number passed to the
        // observers.
        int amount = catalogue().get(id).value;
        int type = -1;
        bool granted = true;
        if (isProductOfFamily(id, "inappspecialoffer")) {
            if (!asked || !grant.hasOffer) {
                // A store answer nobody asked for in this run (a restore): only the running
                // offer can be meant, and only when it is the store offer of that id.
                SpecialOfferNode* state = SpecialOfferNode::current();
                grant.hasOffer = state && state->getOffer().inapp &&
                                 Config::shared().get("inapp" + state->getOffer().sysname) == id;
                if (grant.hasOffer) grant.offer = state->getOffer();
            }
            // The store has already charged for the offer, so the last argument keeps gold from
            // being spent.
            if (grant.hasOffer) grantOffer(grant.offer, id, false);
            else platform::Log::writef("ShopLayer2: no special offer to grant for %s", id.c_str());
        } else if (isProductOfFamily(id, "inappcardpack")) {
            // With no cards on record the id is turned back into a pack name, and that pack's
            // description is drawn anew.
            if (!asked || !grant.hasCards) grant.cards = rollCardPack(familyMemberName(id, "inappcardpack"));
            grantCards(id, grant.cards);
        } else if (isProductOfFamily(id, "inappgold")) {
            ScoreCounter::shared().addScore(kScoreGold, amount, true);
            type = kScoreGold;
        } else {
            // An id of no known family changes nothing, so the sound, the observers and the save
            // are left out as well.
            granted = false;
        }
        if (granted) {
            AudioEngine::shared().playEffect("##sound_purchase##");
            observerOnPurchase.pushevent(type, amount);
            UserData::shared().setBool("was_purchase", true);
            UserData::shared().save();
        }
    }
    // Asks s_current again instead of using the pointer from the top, as the observers called
    // above could have closed the shop.
    if (s_current) sendPurchaseEvent(result);
}

void ShopLayer2::grantCards(const std::string& key, const std::vector<PackCard>& cards) {
    auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    // The description that sold the pack has done its work.
    if (Node* description = scene ? scene->getChildByName("product_description_layer") : nullptr)
        description->removeFromParent();
    {
        // The batch ends with this block, so the cards are written before the display is built.
        UserData::WriteBatch batch;
        // Cards are added one at a time: a line with count 3 makes three calls, and a line with
        // count 0 makes none.
        for (const PackCard& card : cards)
            for (int i = 0; i < card.count; ++i) CardsController::shared().addCard(card.name, card.level);
    }
    // Shown over whatever runs: a store result may arrive after the shop has closed.
    IntrusivePtr<ShowProductLayer> display = ShowProductLayer::create(key, cards);
    // Without a SmartScene the cards are still granted; just the display is left out.
    if (display && scene) scene->pushLayer(display, true);
}

// --- gold-paid items, gifts, videos ---

void ShopLayer2::buyBonusItem(const std::string& name) {
    auto found = _bonusItems.find(name);
    if (found == _bonusItems.end()) return;
    const BonusItem item = found->second;
    // Nothing is changed when the gold falls short. The player is led to tab 1 instead, after a
    // yes to the dialog if dialogs are on.
    if (ScoreCounter::shared().getScore(kScoreGold) < item.cost) {
        if (_useDialog) {
            // The dialog lives above the shop, which it cannot outlast while pushed over it.
            DialogLayer::show("ini/dialogs/shop_gold.xml", [this](bool yes) {
                if (yes) showTab(1);
            });
        } else {
            showTab(1);
        }
        return;
    }
    UserData::shared().addBonusItem(item.number, 1);
    updateItemCounts();
    ScoreCounter::shared().spendScore(kScoreGold, item.cost, true, "itemshop." + name);
    UserData::shared().save();
    runEvent("bonusitem_purchased_" + name);
    sendBonusItemEvent(name);
}

void ShopLayer2::takeGift(const std::string& name) {
    int type = scoreTypeOfGift(name);
    if (type >= 0) {
        ScoreCounter::shared().addScore(type, catalogue().get(name).value, true);
        // With the stored name cleared, setGiftMacro no longer activates this gift. The macro it
        // set earlier has to be turned off here, because init leaves it standing after the load.
        UserData::shared().setString("shopgift", "");
        xmlLoader::setMacro(name + "_actived", "no");
    }
    // Closes the shop whether or not the name was a known gift.
    disappearance();
}

void ShopLayer2::playRewardVideo(const std::string& currency, LayerExt* layer) {
    int type = scoreTypeOfCurrency(currency);
    if (layer) layer->showLoadingIndicator(10.0f);
    // The shop's _ID lets its destructor withdraw the handler; a video started with no shop open
    // is kept under 0.
    int key = s_current ? static_cast<int>(s_current->_ID) : 0;
    auto& results = AdsPlugin::shared().getResultObserver();
    results.add(key, [key, type, layer](bool watched) {
        // Told once: a later video pays through its own handler.
        AdsPlugin::shared().getResultObserver().remove(key);
        onRewardVideo(watched, type, layer);
    });
    AdsPlugin::shared().showRewardVideo();
}

void ShopLayer2::onRewardVideo(bool watched, int type, LayerExt* layer) {
    if (layer) {
        if (auto* shop = dynamic_cast<ShopLayer2*>(layer)) shop->hideLoadingIndicator();
    }
    std::string product = freeProductOf(type);
    if (watched && type >= 0) {
        int held = ScoreCounter::shared().getScore(type);
        int amount = catalogue().get(product).value;
        // A catalogue value of 0 counts as unset and pays 10.
        if (amount == 0) amount = 10;
        if (type == kScoreFuel) {
            // Fuel stops at its maximum: with 95 of 100 held, 10 becomes 5. A player above the
            // maximum has a negative room, which the second test turns into 0 so that no fuel is
            // taken away.
            int room = ScoreByTime::shared().getMaxFuel() - held;
            if (amount > room) amount = room;
            if (amount < 0) amount = 0;
        }
        ScoreCounter::shared().addScore(type, amount, true);
        // Reached by fuel alone, since the default above replaces a zero for the other types.
        if (amount == 0) {
            std::string text = Language::shared().string("fuel_not_incremented");
            if (!text.empty()) MessageBox(text.c_str(), "");
        }
    }
    // Sent whether or not the video counted as watched, with the difference in "value".
    ParamCollection event;
    event.set("event", "AdsRewardVideo");
    event.set("value", watched ? "yes" : "no");
    event.set("place", "shop");
    event.set("product", product);
    event.set("network", Config::shared().get("adsTypeRewardVideo"));
    event.set("internet", "yes");
    event.set("player_progress", toStr(UserData::shared().getInt("level_passed")));
    AdsPlugin::shared().sendStatistic(event);
}

// --- card packs ---

void ShopLayer2::buyCardPack(const std::string& key) { grantCardPack(key, true); }

void ShopLayer2::grantCardPack(const std::string& key, bool payInGold) {
    SmartScene* scene = getSmartScene();
    if (!scene) return;
    // The reference keeps the description alive past its removal from the scene below. Without an
    // open description nothing is sold, as its cards are the ones the player saw.
    IntrusivePtr<ProductDescriptionLayer> description(
        dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer")));
    if (!description) return;
    std::vector<PackCard> cards = description->getCards();
    int cost = payInGold ? strTo<int>(catalogue().get(key).price) : 0;
    description->removeFromParent();
    // The description closes in either case, and a shortage of gold leaves cards and score
    // untouched.
    if (ScoreCounter::shared().getScore(kScoreGold) < cost) return;
    {
        // The cards and the gold they cost reach the save file in one write: never one alone.
        UserData::WriteBatch batch;
        for (const PackCard& card : cards)
            for (int i = 0; i < card.count; ++i) CardsController::shared().addCard(card.name, card.level);
        if (payInGold) ScoreCounter::shared().spendScore(kScoreGold, cost, true, key);
    }
    IntrusivePtr<ShowProductLayer> display = ShowProductLayer::create(key, cards);
    if (display) scene->pushLayer(display, true);
}

void ShopLayer2::openDescription(const std::string& id) {
    // A store product is kept under its store id, a gold product under its name.
    const Dispatcher::Product* product = catalogue().find(id);
    if (!product) product = catalogue().find(Dispatcher::productKey(id, true));
    // Meant for the description's load below. It is set even for an unknown product, as empty
    // text, and removed after the load so that it does not reach other layouts.
    xmlLoader::setMacro("gemscost", product ? product->price : std::string());
    xmlLoader::beginLoading(this);
    IntrusivePtr<ProductDescriptionLayer> description = ProductDescriptionLayer::create(id);
    xmlLoader::endLoading(this);
    xmlLoader::removeMacro("gemscost");
    SmartScene* scene = getSmartScene();
    if (description && scene) scene->pushLayer(description, true);
}

} // namespace cocos2d

namespace cocos2d {

void ShopLayer2::buySpecialOffer() {
    if (!_specialOffer || !_specialOffer->isActive()) return;
    const SpecialOfferContainer& offer = _specialOffer->getOffer();
    // An offer sold through the store goes the way of other store purchases and is granted when
    // the answer comes; one paid in gold is granted at once.
    if (offer.inapp) purchase(offer.sysname);
    else applySpecialOffer(offer.sysname);
}

bool ShopLayer2::applySpecialOffer(const std::string& id) {
    SpecialOfferNode* state = SpecialOfferNode::current();
    // With less than one second left the offer is refused even if it still calls itself active.
    if (!state || state->getSecondsLeft() < 1 || !state->isActive()) return false;
    return grantOffer(state->getOffer(), id, !state->getOffer().inapp);
}

// Shared by offers applied directly and by store answers. It returns false just when the gold
// falls short, before anything has been spent or granted; true does not promise that each entry
// was known.
bool ShopLayer2::grantOffer(const SpecialOfferContainer& offer, const std::string& id, bool payInGold) {
    // What the offer costs and what it gives reach the save file in one write.
    UserData::WriteBatch batch;
    if (payInGold) {
        int cost = strTo<int>(offer.cost);
        if (ScoreCounter::shared().getScore(kScoreGold) < cost) return false;
        ScoreCounter::shared().spendScore(kScoreGold, cost, true, id);
        UserData::shared().save();
        sendBonusItemEvent(id);
    }
    std::vector<PackCard> cards;
    for (const SpecialOfferEntry& entry : offer.entries) {
        if (entry.type == "card") {
            const CardData* card = CardsController::shared().getCard(entry.sysname);
            // An offer can name a card that CardsController does not have; that entry is skipped
            // and the rest is still granted.
            if (!card) continue;
            PackCard line;
            line.name = entry.sysname;
            line.type = card->getTypeName();
            line.count = entry.count;
            line.level = 1;
            line.rarity = card->rarity;
            cards.push_back(line);
        } else if (entry.type == "gold") {
            ScoreCounter::shared().addScore(kScoreGold, entry.count, true);
            UserData::shared().save();
        }
    }
    for (const PackCard& card : cards)
        for (int i = 0; i < card.count; ++i) CardsController::shared().addCard(card.name, card.level);
    // Shown over whatever runs: a store result may arrive after the shop has closed.
    auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    // The list holds cards alone, so gold from the offer is not part of what is handed to the
    // display.
    IntrusivePtr<ShowProductLayer> display = ShowProductLayer::create(id, cards);
    if (display && scene) scene->pushLayer(display, true);
    return true;
}

} // namespace cocos2d
