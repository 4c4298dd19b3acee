#pragma once
// Shows one reward: a card with its count or an amount of a currency, small or big. The look
// comes from "ini/rewards/", which reads the reward's values as macros.
#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Reward;

class UIReward : public Node, public NodeExt {
public:
    // Null for a null reward.
    static IntrusivePtr<UIReward> create(Reward* reward, bool big);

    bool init() override;
    virtual bool init(Reward* reward, bool big);

    // The "open" and "obtained" event lists.
    void setOpen();
    void setObtained();
};

} // namespace cocos2d
