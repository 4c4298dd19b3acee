// The special offers list: any bytes in "ini/map/notifications/special_offers_list.xml" must read
// (or give no offer) without harm, for every saved offer index and through a full round of offers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/shop/SpecialOfferContainer.h"
#include "fuzz/support/FuzzEngine.h"
#include "profile/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource(SpecialOfferContainer::kListFile, std::string(reinterpret_cast<const char*>(data), size));
    for (int saved : {-2147483647 - 1, 0, 1, 3, 2147483647}) {
        UserData::shared().setInt("specialoffer_num", saved);
        SpecialOfferContainer offers;
        offers.load();
        // One round and one more: the index wraps after the last offer.
        for (int i = 0; i <= offers.count && i < 64; ++i) offers.next(true);
        for (const SpecialOfferEntry& entry : offers.entries) (void)entry.text.size();
    }
    engine.harness().steps(2);
    return 0;
}
