#include "frontend/shop/ShopLayer2.h"

#include <string>

namespace cocos2d {

IntrusivePtr<ShopLayer2> ShopLayer2::create(int index, int tab) { return make<ShopLayer2>(index, tab); }

bool ShopLayer2::init(int index, int tab) {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    NodeExt::load("ini/shop/layer" + std::to_string(index) + ".xml");
    showTab(tab);
    return true;
}

void ShopLayer2::showTab(int tab) { runEvent("showtab" + std::to_string(tab)); }

} // namespace cocos2d
