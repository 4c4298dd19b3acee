#pragma once
// What the notifications need of the world map: a map that shows badges refreshes them when
// a card upgrade finishes while it is on screen.
namespace cocos2d {

class MapBadges {
public:
    virtual ~MapBadges() = default;
    virtual void updateBadges() = 0;
};

} // namespace cocos2d
