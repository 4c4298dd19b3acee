#pragma once
// What was just bought: the card-pack opening over the granted cards; closes when it ends.
#include <string>
#include <vector>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "frontend/shop/PackCard.h"

namespace cocos2d {

class CardpackOpeningNode;

class ShowProductLayer : public LayerExt {
public:
    ShowProductLayer() = default;
    // Empty when init fails.
    static IntrusivePtr<ShowProductLayer> create(const std::string& name, const std::vector<PackCard>& cards);

    using LayerExt::init;
    bool init(const std::string& name, const std::vector<PackCard>& cards);

    // "green" for names ending in 1, else "gold".
    static std::string packColour(const std::string& name);
    CardpackOpeningNode* getOpening() const { return _opening.get(); }

private:
    IntrusivePtr<CardpackOpeningNode> _opening;
};

} // namespace cocos2d
