/*
 * Moves a target node so that another node appears at the window centre, optionally held within a
 * boundary. The followed node is retained for the action's lifetime, and step and isDone rely on
 * initWithTarget having succeeded.
 */
#include "2d/Follow.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/Macros.h"

namespace cocos2d {

Follow::~Follow() { CC_SAFE_RELEASE(_followedNode); }

Follow* Follow::create(Node* followedNode, const Rect& rect) {
    auto* f = new Follow();
    return autoreleasedIf(f, f->initWithTarget(followedNode, rect));
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    if (!followedNode) return false;
    // Retained before the old one is released, so passing the same node again cannot free it.
    followedNode->retain();
    CC_SAFE_RELEASE(_followedNode);
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    return true;
}

Follow* Follow::clone() const { return create(_followedNode, _worldRect); }
Follow* Follow::reverse() const { return clone(); }

void Follow::step(float) {
    if (!_target) return;
    Size win = Director::getInstance()->getWinSize();
    Vec2 wanted = Vec2(win.width / 2, win.height / 2) - _followedNode->getPosition();
    if (!_boundarySet) {
        _target->setPosition(wanted);
        return;
    }
    auto clampAxis = [](float v, float lo, float hi) {
        if (lo > hi) return (lo + hi) / 2;   // boundary narrower than the window: centre it
        return std::min(hi, std::max(lo, v));
    };
    // With a window 480 wide and a boundary from 0 to 1000, x may run from -520 to 0. A node at
    // 700 wants 240 - 700 = -460 and gets it; at 900 it wants -660 and gets -520.
    float minX = win.width - _worldRect.getMaxX(), maxX = -_worldRect.getMinX();
    float minY = win.height - _worldRect.getMaxY(), maxY = -_worldRect.getMinY();
    _target->setPosition(Vec2(clampAxis(wanted.x, minX, maxX), clampAxis(wanted.y, minY, maxY)));
}

bool Follow::isDone() const { return !_followedNode->isRunning(); }

void Follow::stop() { Action::stop(); }

} // namespace cocos2d
