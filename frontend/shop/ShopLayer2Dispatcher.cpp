/*
 * Fills the product table in two stages: the file's elements become records on creation, and
 * successful store details later overwrite them. The two meet in the profile, where the
 * description saved from the store is read back as the amount on the next load. Lookups use the
 * key that productKey builds, so an in-app product is found by its store id.
 */
#include "frontend/shop/ShopLayer2Dispatcher.h"

#include <cstdlib>

#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "profile/UserData.h"

namespace cocos2d {

const char* const ShopLayer2::Dispatcher::kFileName = "ini/shop/default_params.xml";

namespace {

const char* const kSavedValue = "purchased_value";

} // namespace

void ShopLayer2::Dispatcher::onCreate() {
    pugi::xml_document doc;
    readProducts(xmlLoader::readDocument(doc, kFileName));
}

bool ShopLayer2::Dispatcher::readFlag(const pugi::xml_attribute& attribute, bool absent) {
    // An attribute that is present but empty reads as false, not as the default, because its first
    // character is the terminating zero.
    if (!attribute) return absent;
    char first = attribute.value()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

std::string ShopLayer2::Dispatcher::productKey(const std::string& name, bool inapp) {
    return inapp ? Config::shared().get("inapp" + name) : name;
}

void ShopLayer2::Dispatcher::readProducts(const pugi::xml_node& root) {
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        std::string name = element.attribute("name").as_string();
        bool inapp = readFlag(element.attribute("inapp"), true);
        int value = strTo<int>(element.attribute("value").as_string());
        std::string key = productKey(name, inapp);
        std::string saved = UserData::shared().getString(kSavedValue + key);
        // A saved amount wins over the file's: with 100 in the file and "150" saved, the record
        // starts at 150.
        if (!saved.empty()) value = strTo<int>(saved);
        Product& product = _products[key];
        product.inapp = inapp;
        product.value = value;
        product.price = element.attribute("price").as_string();
    }
}

void ShopLayer2::Dispatcher::applyDetails(const inapp::SkuDetails& details) {
    if (details.result != 0) return;
    if (!details.description.empty()) {
        Product& product = _products[details.productId];
        product.description = details.description;
        product.value = strTo<int>(details.description);
        product.price = details.priceText;
    }
    // This runs for an empty description too: the record stays as it was, but the next load finds
    // nothing saved and uses the file's value.
    UserData::shared().setString(kSavedValue + details.productId, details.description);
}

const ShopLayer2::Dispatcher::Product* ShopLayer2::Dispatcher::find(const std::string& key) const {
    auto it = _products.find(key);
    return it == _products.end() ? nullptr : &it->second;
}

ShopLayer2::Dispatcher::Product& ShopLayer2::Dispatcher::get(const std::string& key) { return _products[key]; }

} // namespace cocos2d
