/*
 * Keeps the offer's countdown running while this layer is on stage. Each frame goes to the offer's
 * static tick, which counts whole seconds and calls back the lambda installed in onEnter. The
 * layer's _ID is the owner key that pairs this installation with its removal in onExit.
 */
#include "frontend/shop/SpecialOfferLayer.h"

#include "2d/Label.h"
#include "framework/loader/NodePath.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/shop/SpecialOfferNode.h"

namespace cocos2d {

IntrusivePtr<SpecialOfferLayer> SpecialOfferLayer::create() { return make<SpecialOfferLayer>(); }

void SpecialOfferLayer::onEnter() {
    LayerExt::onEnter();
    scheduleUpdate();
    if (SpecialOfferNode* offer = SpecialOfferNode::current()) {
        offer->setCallbacks(
            static_cast<int>(_ID),
            [] {
                // Everything is looked up again on each call, so a missing map, ribbon or label
                // just skips the write.
                NotificationsLayer* notifications = NotificationsLayer::ofRunningMap();
                NotificationNode* ribbon = notifications ? notifications->getSpecialOfferRibbon() : nullptr;
                auto* timer = ribbon ? getNodeByPath<Label>(ribbon, "menu/timer") : nullptr;
                if (timer && SpecialOfferNode::current()) timer->setString(SpecialOfferNode::current()->getTimeText(false));
            },
            nullptr);
    }
}

void SpecialOfferLayer::onExit() {
    if (SpecialOfferNode* offer = SpecialOfferNode::current()) offer->removeCallbacks(static_cast<int>(_ID));
    unscheduleUpdate();
    LayerExt::onExit();
}

void SpecialOfferLayer::update(float dt) { SpecialOfferNode::tick(dt); }

} // namespace cocos2d
