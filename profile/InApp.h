#pragma once
// The game's interface to a platform store. No store exists on this platform: details come from
// an installed provider (or a built-in catalogue) and every purchase succeeds half a second
// later on a worker thread. Switched by the configuration value "useInapps".
#include <functional>
#include <map>
#include <string>

namespace inapp {

struct SkuDetails {
    float price = -1.0f;
    std::string priceText;
    std::string productId;   // key of the details cache
    std::string description;
    std::string title;
    std::string currencyCode;
    int result = 1;          // 0 in every record the emulation makes; carried only

    // Rewrites the price text from the price for "RUB" and "USD"; other codes keep their text.
    void formatPrice();
};

struct PurchaseResult {
    enum { Ok = 0, Failed = 1, Canceled = 2, Restored = 3 };
    int result = Failed;
    std::string productId;
    std::string errorMessage;
    int errorCode = 0;
    SkuDetails details;
};

using DetailsCallback = std::function<void(SkuDetails)>;
using PurchaseCallback = std::function<void(PurchaseResult)>;
using DetailsProvider = std::function<SkuDetails(const std::string&)>;

// The callback runs before this returns, on the caller's thread.
void requestDetails(const DetailsCallback& callback, const std::string& productId);
void requestDetails(const std::string& productId, const DetailsCallback& callback);
// Answers later, on a worker thread, through the purchase callback.
void purchase(const std::string& productId);
// Called on the purchase worker thread: it must hand the result to the main thread itself.
void setPurchaseCallback(const PurchaseCallback& callback);
void setDetailsProvider(const DetailsProvider& provider);
// A store's answer as a parameter text: "result", "id", "errorcode", "errormsg".
void requestResultsPurchase(const std::string& text);

void loadDetails(const std::string& productId);
void deliverDetails(const SkuDetails& details);
void startPurchaseThread(const std::string& productId);

} // namespace inapp

// The emulated price table the start-up installs as the details provider.
inapp::SkuDetails getSkuDetails(const std::string& productId);
