/*
 * Keeps the current special offer of a rotating list, with its position saved in the profile. The
 * constructor only restores the position; next() moves it if asked and then reads the offer, so
 * the offer's fields are filled by that call. For an in-app offer the price from the file stands
 * until the store's answer replaces it.
 */
#include "frontend/shop/SpecialOfferContainer.h"

#include <cstdlib>

#include "base/Numbers.h"
#include "cards/CardsController.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "framework/services/Language.h"
#include "frontend/shop/NumberFormat.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "profile/UserData.h"

namespace cocos2d {

const char* const SpecialOfferContainer::kListFile = "ini/map/notifications/special_offers_list.xml";

SpecialOfferContainer::SpecialOfferContainer() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, kListFile);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) ++count;
    index = UserData::shared().getInt(indexKey, 0);
    // With an empty list this gives -1, which the check below turns into 0, so the index is never
    // negative.
    if (index > count - 1) index = count - 1;
    // A negative saved index reads as the first offer.
    if (index < 0) index = 0;
}

void SpecialOfferContainer::next(bool advance) {
    if (advance) {
        // Wraps after the last offer: with a count of 3, index 1 goes to 2 and index 2 goes back
        // to 0.
        index = index + 1 >= count ? 0 : index + 1;
        UserData::shared().setInt(indexKey, index);
        UserData::shared().save();
    }
    load();
}

void SpecialOfferContainer::load() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, kListFile);
    loadFrom(root);
    requestDetails();
}

void SpecialOfferContainer::loadFrom(const pugi::xml_node& root) {
    // Entries are appended below, so a reload without this would mix the previous offer's rewards
    // with the new ones.
    entries.clear();
    // The index-th "offer" child, the document's own order.
    pugi::xml_node offer;
    // If the root has another name or no offer sits at the index, the node stays null; pugixml
    // then yields empty attributes and no children, which blanks the fields and leaves the entries
    // empty.
    if (root && std::string(root.name()) == "offers") {
        int position = 0;
        for (pugi::xml_node child = root.child("offer"); child; child = child.next_sibling("offer"))
            if (position++ == index) {
                offer = child;
                break;
            }
    }
    inapp = ShopLayer2::Dispatcher::readFlag(offer.attribute("inapp"), false);
    cost = offer.attribute("cost").as_string();
    name = offer.attribute("name").as_string();
    sysname = offer.attribute("sysname").as_string();
    for (pugi::xml_node child = offer.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        SpecialOfferEntry entry;
        entry.type = child.attribute("type").as_string();
        entry.image = child.attribute("image").as_string();
        entry.count = platform::numbers::leadingInt(child.attribute("count").as_string());
        if (entry.type == "card") {
            entry.sysname = child.attribute("sysname").as_string();
            // The text of a card is a key built from its sysname, set only when the controller
            // knows the card; the gold branch stores finished text with the amount already in it.
            if (CardsController::shared().getCard(entry.sysname)) entry.text = entry.sysname + "_name";
        } else if (entry.type == "gold") {
            entry.text = formatWithNumber(Language::shared().string(child.attribute("name").as_string()), entry.count);
        }
        entries.push_back(entry);
    }
}

void SpecialOfferContainer::requestDetails() {
    if (!inapp) return;
    inapp::requestDetails(Config::shared().get("inapp" + sysname),
                          [this](inapp::SkuDetails details) { onDetails(details); });
}

void SpecialOfferContainer::onDetails(const inapp::SkuDetails& details) {
    // The id is compared again because the answer may come after next() has moved to another
    // offer, whose cost must not take this price.
    if (details.result == 0 && Config::shared().get("inapp" + sysname) == details.productId) cost = details.priceText;
}

} // namespace cocos2d
