#include "2d/ActionInstant.h"

#include "2d/Node.h"
#include "2d/Sprite.h"

namespace cocos2d {

namespace {
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}
} // namespace

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
void ToggleVisibility::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(!_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* a = new RemoveSelf();
    a->_isNeedCleanUp = isNeedCleanUp;
    return autoreleased(a);
}
void RemoveSelf::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}
RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }
RemoveSelf* RemoveSelf::reverse() const { return create(_isNeedCleanUp); }

Place* Place::create(const Vec2& pos) {
    auto* a = new Place();
    a->_position = pos;
    return autoreleased(a);
}
void Place::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setPosition(_position);
}
Place* Place::clone() const { return create(_position); }
Place* Place::reverse() const { return create(_position); }

FlipX* FlipX::create(bool x) {
    auto* a = new FlipX();
    a->_flipX = x;
    return autoreleased(a);
}
void FlipX::update(float time) {
    ActionInstant::update(time);
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipX);
}
FlipX* FlipX::clone() const { return create(_flipX); }
FlipX* FlipX::reverse() const { return create(!_flipX); }

FlipY* FlipY::create(bool y) {
    auto* a = new FlipY();
    a->_flipY = y;
    return autoreleased(a);
}
void FlipY::update(float time) {
    ActionInstant::update(time);
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedY(_flipY);
}
FlipY* FlipY::clone() const { return create(_flipY); }
FlipY* FlipY::reverse() const { return create(!_flipY); }

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* a = new CallFunc();
    a->_function = func;
    return autoreleased(a);
}
void CallFunc::execute() {
    if (_function) _function();
}
void CallFunc::update(float time) {
    ActionInstant::update(time);
    // Keep ourselves alive: the callback may stop every action of the target.
    retain();
    execute();
    release();
}
CallFunc* CallFunc::clone() const { return create(_function); }
CallFunc* CallFunc::reverse() const { return clone(); }

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* a = new CallFuncN();
    a->_functionN = func;
    return autoreleased(a);
}
void CallFuncN::execute() {
    if (_functionN) _functionN(_target);
}
CallFuncN* CallFuncN::clone() const { return create(_functionN); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

} // namespace cocos2d
