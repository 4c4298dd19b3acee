#pragma once
// The shop screen: one of the "ini/shop/layer<N>.xml" descriptions, opened on a tab. Its tiles
// show the catalogue's prices and descriptions and bonus-item counts; their callback names
// ("purchase:gold1", "item:bomb", ...) buy, give or play what the tile offers.
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"
#include "frontend/shop/PackCard.h"
#include "profile/InApp.h"

namespace cocos2d {

class ScrollMenu;
class SpecialOfferContainer;
class SpecialOfferNode;

class ShopLayer2 : public LayerExt {
public:
    class Dispatcher;

    struct BonusItem {
        int cost = 0;
        int number = 0;
    };

    // Told after a granted store purchase: score type (1 for gold packs, -1 otherwise), amount.
    static Observer<void(int, int)> observerOnPurchase;
    // Told after a failed or cancelled store purchase.
    static Observer<void()> observerOnFailed;

    static const char* const kPurchaseKey;   // "purchaseResultSafeThreadCallback"

    // Makes the currency bar a shop shows when its scene has none ("scorelayer"); installed by
    // the currency bar's own code. Without it the shop shows no bar.
    static std::function<IntrusivePtr<Layer>()> makeCurrencyBar;

    ShopLayer2() = default;
    ~ShopLayer2() override;
    // Empty when init fails. The caller pushes the layer on its smart scene.
    static IntrusivePtr<ShopLayer2> create(int index, int tab);
    // The open shop, or null.
    static ShopLayer2* current();

    // "shop:2,index:N,tab:M" -> a callback opening that shop; empty for any other name.
    static std::function<void(Ref*)> createShopCallback(const std::string& name);
    static void openShop(int index, int tab);

    using LayerExt::init;
    bool init(int index, int tab);
    void onEnter() override;
    void onExit() override;
    // The special offer's one-second tick.
    void update(float dt) override;

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using LayerExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    // Runs the event list "showtab<tab>".
    void showTab(int tab);
    virtual void layoutItems();
    void setSpecialOfferVisible(bool visible);
    void updateItemCounts();
    void fillProductTiles();
    void processProductDetails(float dt);

    // Tile handlers.
    void purchase(const std::string& name);
    void buyBonusItem(const std::string& name);
    void takeGift(const std::string& name);
    void buyCardPack(const std::string& key);
    void buySpecialOffer();
    // Grants the active offer (paid in gold unless bought in the store) and shows its cards on
    // the running scene; false when inactive or not affordable.
    static bool applySpecialOffer(const std::string& id);
    void fillSpecialOfferTile(Node* tile);
    // The timer text of the first "specialoffer" tile of the tabs, or null.
    Node* findSpecialOfferTimer();
    void openDescription(const std::string& id);
    static void playRewardVideo(const std::string& currency, LayerExt* layer);
    static void onRewardVideo(bool watched, int type, LayerExt* layer);

    // Store plumbing: the first runs on the store's worker thread and only hands a copy over.
    static void onPurchaseResult(const inapp::PurchaseResult& result);
    static void purchaseResultSafeThread(const inapp::PurchaseResult& result);
    static bool isProductOfFamily(const std::string& id, const std::string& prefix);

    const std::map<std::string, BonusItem>& getBonusItems() const { return _bonusItems; }
    bool isUseDialog() const { return _useDialog; }
    void hideLoadingIndicator();

private:
    void loadBonusItems();
    void setGiftMacro();
    void requestProductDetails();
    void alignScrollMenu();
    ScrollMenu* findScrollMenu();
    // Visits the menu-item children of tab1, tab2, ... while such a node exists.
    void forEachTile(const std::function<void(Node*)>& visit);
    // The card pack's cards, with the gold price paid or not (a store purchase pays in money).
    void grantCardPack(const std::string& key, bool payInGold);
    // The offer's cards and gold, shown over the running scene; paid in gold when asked.
    static bool grantOffer(const SpecialOfferContainer& offer, const std::string& id, bool payInGold);
    // A store card pack's cards, shown over the running scene.
    static void grantCards(const std::string& key, const std::vector<PackCard>& cards);
    // The cards a fresh draw of the pack's description holds.
    static std::vector<PackCard> rollCardPack(const std::string& name);
    // The product name ("cardpack1") of a family's store id, or empty.
    static std::string familyMemberName(const std::string& id, const std::string& prefix);

    std::map<std::string, BonusItem> _bonusItems;
    std::queue<inapp::SkuDetails> _details;
    bool _useDialog = false;
    IntrusivePtr<SpecialOfferNode> _specialOffer;
    IntrusivePtr<Layer> _currencyBar;
};

} // namespace cocos2d
