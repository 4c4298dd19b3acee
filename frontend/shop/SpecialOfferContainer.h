#pragma once
// The running special offer as read from "ini/map/notifications/special_offers_list.xml": its
// place in the list (saved as "specialoffer_num"), its entries and its price.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "profile/InApp.h"

namespace cocos2d {

struct SpecialOfferEntry {
    std::string type;
    std::string sysname;
    std::string text;
    std::string image;
    int count = 0;
};

class SpecialOfferContainer {
public:
    static const char* const kListFile;

    // Reads the number of offers and the saved index (at most the last offer).
    SpecialOfferContainer();

    std::string getName() const { return name; }
    std::string getSysName() const { return sysname; }
    std::string getCost() const { return cost; }

    // With advance, the next offer (after the last the first), saved; then loaded.
    void next(bool advance);
    void load();
    // The offer at `index` under a list's root element.
    void loadFrom(const pugi::xml_node& root);
    void requestDetails();
    void onDetails(const inapp::SkuDetails& details);

    std::string indexKey = "specialoffer_num";
    int count = 0;
    int index = 0;
    std::vector<SpecialOfferEntry> entries;
    std::string cost;
    std::string sysname;
    std::string name;
    bool inapp = false;
};

} // namespace cocos2d
