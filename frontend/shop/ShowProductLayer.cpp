/*
 * Shows the cards of a pack in an opening animation whose end callback closes the layer through
 * disappearance().
 */
#include "frontend/shop/ShowProductLayer.h"

#include "cardscreens/CardpackOpeningNode.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

IntrusivePtr<ShowProductLayer> ShowProductLayer::create(const std::string& name, const std::vector<PackCard>& cards) {
    return make<ShowProductLayer>(name, cards);
}

std::string ShowProductLayer::packColour(const std::string& name) {
    // "cardpack1" gives green and "cardpack2" gold; the empty check must come first, as back() on
    // an empty string is undefined.
    return !name.empty() && name.back() == '1' ? "green" : "gold";
}

bool ShowProductLayer::init(const std::string& name, const std::vector<PackCard>& cards) {
    if (!LayerExt::init()) return false;
    _opening = loadCardpackOpeningNode("reward/DailyReward.csb");
    // Without a loaded node, init still succeeds and the layer has no animation.
    if (_opening) {
        _opening->setPosition(strTo<Point>("frame:0.5x0"));
        _opening->showPack(packColour(name), cards, [this] { disappearance(); });
        addChild(_opening);
    }
    _dispatchBackButton = true;
    return true;
}

} // namespace cocos2d
