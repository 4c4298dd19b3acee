#pragma once
// Minimal progress node: the percentage only. The drawing node replaces this file.
#include "2d/Node.h"

namespace cocos2d {

class Sprite;

class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sp);
    bool initWithSprite(Sprite* sp);
    Sprite* getSprite() const { return _sprite; }
    float getPercentage() const { return _percentage; }
    void setPercentage(float percentage);

protected:
    ProgressTimer() = default;
    Sprite* _sprite = nullptr;
    float _percentage = 0;
};

} // namespace cocos2d
