// The shop catalogue reader: any bytes in "ini/shop/default_params.xml" must read (or read as no
// products) without harm, and store details applied afterwards must be safe.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "fuzz/FuzzTempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    FileUtils::getInstance()->setWritablePath(fuzzing::tempFolder("shop-catalogue-fuzz"));
    ShopLayer2::Dispatcher catalogue;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    catalogue.readProducts(root);
    // The first bytes also serve as a store description.
    inapp::SkuDetails details;
    details.result = 0;
    details.productId = "gold.one";
    details.description.assign(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    details.priceText = "$1";
    catalogue.applyDetails(details);
    for (const auto& entry : catalogue.products()) (void)catalogue.find(entry.first);
    return 0;
}
