/*
 * Emulates a store: it answers product detail requests and completes purchases. A details request
 * is served from the cache, else from the installed provider, else from the built-in catalogue,
 * and every route ends in deliverDetails(), which caches the record and calls the details
 * callback. A purchase sleeps on a detached thread and then goes through handlePurchaseResult(),
 * the same path that requestResultsPurchase() uses for a textual answer. Both halves share one
 * Layer, whose lock covers the cache and the two callbacks and is released before a callback runs.
 */
#include "profile/InApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/Clock.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "framework/services/Config.h"
#include "framework/services/Singlton.h"
#include "profile/DetachedThread.h"

using cocos2d::Config;
using cocos2d::logMessage;

namespace inapp {

namespace {

// The key names a configuration value, and that value is the real product id. Lookups must
// therefore compare against Config's answer and not against the key.
struct Row {
    const char* key;
    const char* priceText;
    float price;
    const char* description;
};

const Row kSpecialOffers[] = {
    {"inappspecialoffer1", "7 emu", 7, ""},   {"inappspecialoffer2", "12 emu", 12, ""},
    {"inappspecialoffer3", "7 emu", 7, ""},   {"inappspecialoffer4", "32 emu", 32, ""},
    {"inappspecialoffer5", "7 emu", 7, ""},   {"inappspecialoffer6", "15 emu", 15, ""},
    {"inappspecialoffer7", "7 emu", 7, ""},   {"inappspecialoffer8", "7 emu", 7, ""},
    {"inappspecialoffer9", "7 emu", 7, ""},   {"inappspecialoffer10", "7 emu", 7, ""},
    {"inappspecialoffer11", "20 emu", 20, ""}, {"inappspecialoffer12", "7 emu", 7, ""},
    {"inappspecialoffer13", "20 emu", 20, ""}, {"inappspecialoffer14", "15 emu", 15, ""},
    {"inappspecialoffer15", "7 emu", 7, ""},
};

// Searched by getSkuDetails() only; buildCatalogue() does not include these rows, so without a
// provider their ids are unknown to loadDetails().
const Row kGold[] = {
    {"inappgold1", "$0.99", 0.99f, "40 Gems"},     {"inappgold2", "$3.99", 3.99f, "200 Gems"},
    {"inappgold3", "$7.99", 7.99f, "500 Gems"},    {"inappgold4", "$15.99", 15.99f, "1300 Gems"},
    {"inappgold5", "$31.99", 31.99f, "3000 Gems"},
};

// The store card packs of the shop, at the price the bundled catalogue shows for them.
const Row kCardPacks[] = {
    {"inappcardpack1", "$2.99", 2.99f, ""},
};

// Catalogue rows beside the special offers; the price is the number in the price text.
const Row kCatalogue[] = {
    {"inappCards1", "49.999 emu", 0, "8 Cards"},         {"inappCards2", "99.999 emu", 0, "8 Cards"},
    {"inappGold1", "4.99 emu", 0, "1540 Description"},   {"inappGold2", "6.99 emu", 0, "3390 Description"},
    {"inappGold3", "12.99 emu", 0, "5550 Description"},  {"inappGold4", "21.99 emu", 0, "8010 Description"},
    {"inappGold5", "24.99 emu", 0, "10780 Description"}, {"inappTicket1", "0.99 emu", 0, "20 Description"},
    {"inappTicket2", "1.49 emu", 0, "50 Description"},   {"inappTicket3", "150.999 emu", 0, "100 Description"},
    {"inappTicket4", "200.999 emu", 0, "150 Description"}, {"inappTicket5", "250.999 emu", 0, "200 Description"},
    {"inappGear1", "0.99 emu", 0, "300 Description"},    {"inappGear2", "1.99 emu", 0, "600 Description"},
    {"inappGear3", "3.99 emu", 0, "1200 Description"},   {"inappFuel1", "0.99 emu", 0, "250 Description"},
    {"inappFuel2", "1.99 emu", 0, "500 Description"},    {"inappAllHeroes", "7.99 emu", 0, "1 Description"},
    {"inappPackHeroes1", "7.99 emu", 0, "1 Description"},
};

// The price is passed separately because the catalogue rows carry 0 and have theirs read from the
// price text.
SkuDetails recordOf(const Row& row, float price) {
    SkuDetails details;
    details.price = price;
    details.priceText = row.priceText;
    details.productId = Config::shared().get(row.key);
    details.description = row.description;
    details.title = "Title";
    details.currencyCode = "USD";
    details.result = 0;
    return details;
}

// The layer's state. The purchase worker reads the cache and the purchase callback, which the
// main thread writes, so both are behind the lock.
struct Layer {
    std::mutex lock;
    DetailsCallback detailsCallback;
    PurchaseCallback purchaseCallback;
    // The provider, the catalogue and its built flag are used without the lock. The purchase
    // worker does not touch them, so their users must stay on one thread.
    DetailsProvider provider;
    // Holds records as they were delivered, before formatPrice(); a purchase result takes its
    // details from here.
    std::map<std::string, SkuDetails> cache;
    std::map<std::string, SkuDetails> catalogue;
    bool catalogueBuilt = false;
};

// Shared with the purchase threads, so that one still asleep at exit finds its state alive.
struct LayerHolder : public cocos2d::Singlton<LayerHolder> {
    static constexpr bool kRebuiltBetweenTests = true;
    std::shared_ptr<Layer> layer = std::make_shared<Layer>();
};

// The reference is good only while the holder keeps this layer. Work that may outlast it must copy
// the shared pointer, as startPurchaseThread() does.
Layer& layerState() { return *LayerHolder::shared().layer; }

// Runs once per layer, on the first lookup without a provider. If two keys are configured to the
// same product id, the later row replaces the earlier one, so kCatalogue wins over the special
// offers.
void buildCatalogue(Layer& layer) {
    layer.catalogueBuilt = true;
    for (const Row& row : kSpecialOffers) {
        SkuDetails details = recordOf(row, row.price);
        layer.catalogue[details.productId] = details;
    }
    for (const Row& row : kCatalogue) {
        // strtof stops at the first character that is not part of the number, so "49.999 emu"
        // gives 49.999.
        SkuDetails details = recordOf(row, std::strtof(row.priceText, nullptr));
        layer.catalogue[details.productId] = details;
    }
}

// A store's answer, already split into its fields.
void handlePurchaseResult(Layer& layer, const std::map<std::string, std::string>& fields) {
    auto field = [&fields](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    };
    logMessage("inapp::requestResultsPurchase 1");
    PurchaseResult result;
    std::string code = field("result");
    if (code == "ok") result.result = PurchaseResult::Ok;
    else if (code == "restored") result.result = PurchaseResult::Restored;
    else if (code == "failed") result.result = PurchaseResult::Failed;
    else result.result = PurchaseResult::Canceled;
    result.productId = field("id");
    // An absent error code gives empty text, which strtol turns into 0.
    result.errorCode = static_cast<int>(std::strtol(field("errorcode").c_str(), nullptr, 10));
    result.errorMessage = field("errormsg");
    logMessage("inapp::requestResultsPurchase 1");

    PurchaseCallback callback;
    {
        std::lock_guard<std::mutex> guard(layer.lock);
        // Details are filled in only for a product that was delivered earlier. Otherwise they keep
        // their defaults, price -1 and result 1, so a callback must not rely on them.
        if (fields.count("id")) {
            auto cached = layer.cache.find(result.productId);
            if (cached != layer.cache.end()) result.details = cached->second;
        }
        // Copied under the lock and called after its release: the mutex is not recursive, so a
        // callback that called setPurchaseCallback() or requestDetails() would otherwise deadlock.
        callback = layer.purchaseCallback;
    }
    logMessage("inapp::requestResultsPurchase 1");
    if (callback) {
        logMessage("call callback");
        callback(result);
    } else {
        logMessage("callback == null");
    }
}

} // namespace

void SkuDetails::formatPrice() {
    // Rounds to whole units, with halves going away from zero: 0.99 becomes "$ 1" and 12.25
    // becomes "$ 12". The price field itself keeps its fraction.
    long rounded = std::lround(price);
    char text[64];
    if (currencyCode == "RUB") {
        std::snprintf(text, sizeof(text), "%ld \xD1\x80\xD1\x83\xD0\xB1.", rounded);
        priceText = text;
    } else if (currencyCode == "USD") {
        std::snprintf(text, sizeof(text), "$ %ld", rounded);
        priceText = text;
    }
}

void requestDetails(const DetailsCallback& callback, const std::string& productId) {
    // With in-app purchases switched off, the callback is neither stored nor called.
    if (!Config::shared().getBool("useInapps")) return;
    Layer& layer = layerState();
    SkuDetails cached;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(layer.lock);
        // There is one callback slot: this request replaces the previous callback, and
        // deliverDetails() picks it up from here.
        layer.detailsCallback = callback;
        auto it = layer.cache.find(productId);
        if (it != layer.cache.end()) {
            cached = it->second;
            found = true;
        }
    }
    // Works on a copy outside the lock, because deliverDetails() takes the same lock itself.
    if (found) deliverDetails(cached);
    else loadDetails(productId);
}

void requestDetails(const std::string& productId, const DetailsCallback& callback) { requestDetails(callback, productId); }

void loadDetails(const std::string& productId) {
    Layer& layer = layerState();
    // An installed provider replaces the catalogue entirely; there is no fallback to it when the
    // provider does not know the id.
    if (layer.provider) {
        deliverDetails(layer.provider(productId));
        return;
    }
    if (!layer.catalogueBuilt) buildCatalogue(layer);
    auto it = layer.catalogue.find(productId);
    if (it == layer.catalogue.end()) {
        // An unknown id still gets an answer: a record with price -1, result 1 and no currency, so
        // formatPrice() leaves its text alone. It is kept in the catalogue for later lookups.
        SkuDetails unknown;
        unknown.productId = productId;
        it = layer.catalogue.emplace(productId, unknown).first;
    }
    deliverDetails(it->second);
}

void deliverDetails(const SkuDetails& details) {
    Layer& layer = layerState();
    DetailsCallback callback;
    {
        std::lock_guard<std::mutex> guard(layer.lock);
        // Filed under the record's own id, which a provider may set differently from the id
        // requested.
        layer.cache.emplace(details.productId, details);   // the first record of an id stays
        callback = layer.detailsCallback;
    }
    if (!callback) return;
    // Only the copy is reformatted. A special offer stays "7 emu" in the cache, while the callback
    // sees "$ 7" because its currency is USD.
    SkuDetails shown = details;
    shown.formatPrice();
    callback(shown);
}

void purchase(const std::string& productId) {
    if (!Config::shared().getBool("useInapps")) return;
    startPurchaseThread(productId);
}

void startPurchaseThread(const std::string& productId) {
    std::shared_ptr<Layer> layer = LayerHolder::shared().layer;   // taken here, on the main thread
    // The layer pointer and the id are captured by value, since the caller's string may be gone by
    // the time the sleep ends.
    cocos2d::startDetachedThread([layer, productId] {
        platform::sleepFor(500);
        logMessage("inapp::requestResultsPurchase 1");
        // The fields are set directly: a product id holding "," or ":" stays one value.
        handlePurchaseResult(*layer, {{"result", "ok"}, {"id", productId}});
    });
}

void setPurchaseCallback(const PurchaseCallback& callback) {
    Layer& layer = layerState();
    std::lock_guard<std::mutex> guard(layer.lock);
    layer.purchaseCallback = callback;
}

// An empty function brings the catalogue back. Ids already cached keep their old record, because
// requestDetails() looks in the cache first.
void setDetailsProvider(const DetailsProvider& provider) { layerState().provider = provider; }

void requestResultsPurchase(const std::string& text) {
    logMessage("inapp::requestResultsPurchase 1");
    cocos2d::ParamCollection params(text);
    std::map<std::string, std::string> fields(params.begin(), params.end());
    handlePurchaseResult(layerState(), fields);
}

} // namespace inapp

// Tries special offers, gold and card packs in that order, and the first row whose configured id
// matches wins. The kCatalogue rows are not searched. Without a match the default record comes
// back, with price -1, result 1 and no product id.
inapp::SkuDetails getSkuDetails(const std::string& productId) {
    for (const auto& row : inapp::kSpecialOffers)
        if (productId == Config::shared().get(row.key)) return inapp::recordOf(row, row.price);
    for (const auto& row : inapp::kGold)
        if (productId == Config::shared().get(row.key)) return inapp::recordOf(row, row.price);
    for (const auto& row : inapp::kCardPacks)
        if (productId == Config::shared().get(row.key)) return inapp::recordOf(row, row.price);
    return inapp::SkuDetails();
}
