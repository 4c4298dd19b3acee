// The daily reward file reader: any bytes in "ini/dailyReward/rewards.xml" must read (or read as
// no reward) without harm, for any level the panel may ask for.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "cardscreens/DailyRewardLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    for (int level : {-2147483647 - 1, -1, 0, 1, 2, 7, 8, 1000}) {
        for (const DailyRewardRule& rule : DailyRewardLayer::readRules(root, level)) {
            (void)rule.count;
            (void)rule.countText.size();
        }
    }
    return 0;
}
