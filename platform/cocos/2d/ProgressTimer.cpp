#include "2d/ProgressTimer.h"

#include <algorithm>

namespace cocos2d {

ProgressTimer* ProgressTimer::create(Sprite* sp) {
    auto* p = new ProgressTimer();
    if (!p->initWithSprite(sp)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ProgressTimer::initWithSprite(Sprite* sp) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _sprite = sp;
    _percentage = 0;
    return true;
}

void ProgressTimer::setPercentage(float percentage) { _percentage = std::max(0.0f, std::min(100.0f, percentage)); }

} // namespace cocos2d
