#pragma once
// The shop screen: one of the "ini/shop/layer<N>.xml" descriptions, opened on a tab. Products,
// purchases and offers come with the shop itself.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class ShopLayer2 : public LayerExt {
public:
    ShopLayer2() = default;
    // Empty when init fails. The caller pushes the layer on its smart scene.
    static IntrusivePtr<ShopLayer2> create(int index, int tab);

    using LayerExt::init;
    bool init(int index, int tab);

    // Runs the event list "showtab<tab>".
    void showTab(int tab);
};

} // namespace cocos2d
