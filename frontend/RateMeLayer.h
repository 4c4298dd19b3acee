#pragma once
// The one-time offer to rate the game in the store for 50 gold. Once paid it never opens again.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class RateMeLayer : public LayerExt {
public:
    RateMeLayer() = default;
    // Empty when the reward was paid already or the dialog is not unlocked.
    static IntrusivePtr<RateMeLayer> create();

    bool init() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& name) override;
    void rate();

    static constexpr int kReward = 50;
};

} // namespace cocos2d
