#pragma once
// A card pack before it is bought: "ini/shop/descriptions/<id>.xml" with the cards the pack will
// hold, drawn once when the layer is made, and the pack's store price.
#include <map>
#include <string>
#include <vector>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "frontend/shop/PackCard.h"
#include "profile/InApp.h"

namespace cocos2d {

class ProductDescriptionLayer : public LayerExt {
public:
    ProductDescriptionLayer() = default;
    // Empty when init fails.
    static IntrusivePtr<ProductDescriptionLayer> create(const std::string& id);

    using LayerExt::init;
    bool init(const std::string& id);

    std::vector<PackCard> getCards() const { return _cards; }
    // Names drawn with the seeded generator: max(1, floor(sqrt(count))) of the rarity's pool,
    // sharing the count, the last drawn first.
    void rollCards(int rarity, int count);
    void buildCardPools();
    void onProductDetails(const inapp::SkuDetails& details);

private:
    std::vector<PackCard> _cards;
    std::map<int, std::vector<std::string>> _pools;
};

} // namespace cocos2d
