#pragma once
// Something the player is given: an amount of a currency or copies of a card. Described by an
// XML element whose "type" names the reward class in the Factory.
#include <pugixml.hpp>

#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Reward : public Ref {
public:
    enum Type { kScore = 0, kCard = 1 };

    ~Reward() override = default;
    virtual int getType() const = 0;
    virtual void apply() = 0;
    virtual void load(const pugi::xml_node& xml) = 0;
    // Draws the random parts again.
    virtual void randomize() = 0;
};

// Null (logged) when "type" names no reward class.
IntrusivePtr<Reward> createReward(const pugi::xml_node& xml);

} // namespace cocos2d
