#pragma once
// The shop's catalogue: everything sold or given away, keyed by the store id for in-app products
// and by the name for the others. Read once from "ini/shop/default_params.xml"; store details
// later overwrite description, amount and price.
#include <map>
#include <string>

#include <pugixml.hpp>

#include "profile/InApp.h"
#include "frontend/shop/ShopLayer2.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class ShopLayer2::Dispatcher : public Singlton<ShopLayer2::Dispatcher> {
public:
    // Read under the resource roots and the profile.
    static constexpr bool kRebuiltBetweenTests = true;
    static const char* const kFileName;   // "ini/shop/default_params.xml"

    struct Product {
        int value = 0;
        std::string description;
        std::string price;
        bool inapp = false;
    };
    using Products = std::map<std::string, Product>;

    Dispatcher() = default;
    void onCreate() override;

    // The products under a root element, in document order; later keys overwrite earlier ones.
    void readProducts(const pugi::xml_node& root);
    // Only a record whose result is 0 changes anything; its description is kept in the profile
    // under "purchased_value" + product id, which is also where the load reads it back.
    void applyDetails(const inapp::SkuDetails& details);

    // Null when missing; the table stays as it is.
    const Product* find(const std::string& key) const;
    // Adds an empty record when missing.
    Product& get(const std::string& key);
    const Products& products() const { return _products; }

    // A flag of the shop's data files: true when the first character is 1, t, T, y or Y.
    static bool readFlag(const pugi::xml_attribute& attribute, bool absent);
    // Store id for in-app products ("inapp" + name in the configuration), else the name.
    static std::string productKey(const std::string& name, bool inapp);

private:
    Products _products;
};

} // namespace cocos2d
