/*
 * Exercises the emulated store: looking up product details, formatting prices and buying. Details
 * come from a provider, or from the catalogue if there is none, and are cached by product id; a
 * later purchase attaches the cached record to its answer. Lookups answer before the call returns,
 * while purchases answer on a worker thread. Purchase results are therefore collected under a
 * mutex and read only after the service threads have ended.
 */
#include "profile/InApp.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "AppTestUtil.h"
#include "base/PlatformLog.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs on the worker, so it locks, and it notes the thread's id for the test that checks
        // where answers come from.
        inapp::setPurchaseCallback([this](inapp::PurchaseResult result) {
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(result);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Waits first and locks second. The other way round, a worker stuck on the mutex could never
    // finish and the wait would not end. The result is a copy, so callers read it without the
    // lock.
    std::vector<inapp::PurchaseResult> purchased() {
        apptest::waitForServiceThreads();
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }
    std::vector<inapp::SkuDetails> details;
    inapp::DetailsCallback keep = [this](inapp::SkuDetails d) { details.push_back(d); };

    ProfileFolder folder;
    GameRun run{folder};
    std::mutex mutex;
    std::vector<inapp::PurchaseResult> results;
    std::vector<std::thread::id> threads;
};

TEST_F(Store, TheProviderAnswersOnceAndTheCacheAfterwardsBothFormatted) {
    int asked = 0;
    inapp::setDetailsProvider([&](const std::string& id) {
        ++asked;
        return getSkuDetails(id);
    });
    inapp::requestDetails(keep, "offer.one");
    // The other overload, with its arguments swapped. The provider was asked once, so this answer
    // comes from the cache, and it must be formatted like the first.
    inapp::requestDetails("offer.one", keep);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(details.size(), 2u);
    for (const auto& d : details) {
        EXPECT_EQ(d.priceText, "$ 7");
        EXPECT_FLOAT_EQ(d.price, 7);
        EXPECT_EQ(d.productId, "offer.one");
        EXPECT_EQ(d.title, "Title");
        EXPECT_EQ(d.currencyCode, "USD");
        EXPECT_EQ(d.result, 0);
    }
}

TEST_F(Store, TheEmulatedPriceTableMatchesIdsByTheirConfiguredKeys) {
    inapp::SkuDetails gold = getSkuDetails("gold.one");
    // A direct lookup returns the table's own text. Rounding to whole units, which would give "$
    // 1" here, happens only on the way through requestDetails.
    EXPECT_EQ(gold.priceText, "$0.99");
    EXPECT_EQ(gold.description, "40 Gems");
    EXPECT_EQ(getSkuDetails("offer.two").priceText, "12 emu");
    inapp::SkuDetails unknown = getSkuDetails("nothing.like.it");
    // A price of -1 with result 1 marks a product that was not found, and even the id stays empty.
    EXPECT_FLOAT_EQ(unknown.price, -1.0f);
    EXPECT_EQ(unknown.result, 1);
    EXPECT_EQ(unknown.productId, "");
}

TEST_F(Store, PricesAreRoundedHalfAwayFromZeroForUsdAndRub) {
    // 0.5 and 2.5 are exact in binary, so they really test the half: 2.5 becomes 3, where rounding
    // to even would give 2. Other currencies, or none, leave the given text alone.
    struct Case {
        float price;
        const char* code;
        const char* text;
    } cases[] = {
        {0.5f, "USD", "$ 1"},   {49.999f, "USD", "$ 50"}, {7.0f, "USD", "$ 7"},
        {2.5f, "RUB", "3 \xD1\x80\xD1\x83\xD0\xB1."},     {3.0f, "EUR", "as given"},
        {3.0f, "", "as given"},
    };
    for (const auto& c : cases) {
        inapp::SkuDetails d;
        d.price = c.price;
        d.currencyCode = c.code;
        d.priceText = "as given";
        d.formatPrice();
        EXPECT_EQ(d.priceText, c.text) << c.price << " " << c.code;
    }
}

TEST_F(Store, WithoutAProviderTheCatalogueAnswersAndUnknownIdsGetADefaultRecord) {
    inapp::setDetailsProvider(nullptr);
    inapp::requestDetails(keep, "cards.one");
    inapp::requestDetails(keep, "ticket.three");
    inapp::requestDetails(keep, "no.such.product");
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[0].priceText, "$ 50");
    EXPECT_EQ(details[0].description, "8 Cards");
    EXPECT_NEAR(details[1].price, 150.999f, 0.001f);
    // Unlike a direct lookup, the default record carries the requested id, so the caller can tell
    // which product failed.
    EXPECT_EQ(details[2].productId, "no.such.product");
    EXPECT_EQ(details[2].priceText, "");
    EXPECT_EQ(details[2].result, 1);
}

TEST_F(Store, APurchaseIsAnsweredOnAWorkerWithTheCachedDetails) {
    inapp::setDetailsProvider(getSkuDetails);
    inapp::requestDetails(keep, "gold.one");
    inapp::purchase("gold.one");
    inapp::purchase("never.asked");
    auto answered = purchased();
    ASSERT_EQ(answered.size(), 2u);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
    // Each purchase has its own worker and either may answer first, so the two results are told
    // apart by id and not by position.
    const inapp::PurchaseResult& gold = answered[0].productId == "gold.one" ? answered[0] : answered[1];
    const inapp::PurchaseResult& other = answered[0].productId == "gold.one" ? answered[1] : answered[0];
    EXPECT_EQ(gold.result, inapp::PurchaseResult::Ok);
    EXPECT_EQ(gold.errorCode, 0);
    EXPECT_EQ(gold.errorMessage, "");
    EXPECT_EQ(gold.details.priceText, "$0.99");   // the cache keeps the record unformatted
    EXPECT_EQ(other.productId, "never.asked");
    // This product's details were never requested, so the cache has nothing and the answer carries
    // the default price.
    EXPECT_FLOAT_EQ(other.details.price, -1.0f);
}

TEST_F(Store, AProductIdWithSeparatorsStaysOneValue) {
    // The id looks like fields of a store answer. If it were pasted into such a text and split
    // again, the purchase would come back as failed with code 9 and a shortened id.
    inapp::purchase("pack,result:failed,errorcode:9");
    inapp::purchase("a:b");
    auto answered = purchased();
    ASSERT_EQ(answered.size(), 2u);
    for (const auto& r : answered) {
        EXPECT_EQ(r.result, inapp::PurchaseResult::Ok) << r.productId;
        EXPECT_EQ(r.errorCode, 0) << r.productId;
    }
    std::set<std::string> ids{answered[0].productId, answered[1].productId};
    EXPECT_EQ(ids, (std::set<std::string>{"pack,result:failed,errorcode:9", "a:b"}));
}

TEST_F(Store, AStoreAnswerTextIsReadField) {
    // The numbers are 0 for ok, 1 for failed, 2 for canceled and 3 for restored. The last row has
    // no result field and counts as canceled, so an incomplete answer never passes for a purchase.
    struct Case {
        const char* text;
        int result;
        int errorCode;
        const char* message;
    } cases[] = {
        {"result:ok,id:x", 0, 0, ""},
        {"result:canceled,id:x", 2, 0, ""},
        {"result:restored,id:x", 3, 0, ""},
        {"result:failed,id:x,errorcode:7,errormsg:no money", 1, 7, "no money"},
        {"id:x", 2, 0, ""},
    };
    for (const auto& c : cases) {
        inapp::requestResultsPurchase(c.text);
        auto answered = purchased();
        ASSERT_FALSE(answered.empty());
        // Results pile up over the loop, so only the newest belongs to the current row.
        EXPECT_EQ(answered.back().result, c.result) << c.text;
        EXPECT_EQ(answered.back().errorCode, c.errorCode) << c.text;
        EXPECT_EQ(answered.back().errorMessage, c.message) << c.text;
        EXPECT_EQ(answered.back().productId, "x");
    }
    // With no callback the answer is dropped and leaves just a log line.
    inapp::setPurchaseCallback(nullptr);
    inapp::requestResultsPurchase("result:ok,id:x");
    EXPECT_TRUE(platform::Log::contains("callback == null"));
}

TEST(StoreSwitchedOff, NothingIsAskedOrAnswered) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/nofuel");
    int calls = 0;
    inapp::setPurchaseCallback([&](inapp::PurchaseResult) { ++calls; });
    inapp::setDetailsProvider(getSkuDetails);
    inapp::requestDetails([&](inapp::SkuDetails) { ++calls; }, "x");
    inapp::purchase("x");
    // Waiting gives a worker started by mistake time to answer; without it, a count of 0 could
    // simply be too early.
    apptest::waitForServiceThreads();
    EXPECT_EQ(calls, 0);
}

} // namespace
