/*
 * Shows a value as a ball on a bar and lets touches change it. The touch handlers pass a world
 * point to onTouchAt, which turns it into a percent, stores it through setPercent and then tells
 * the listener. setPercent and successful texture loads end in updateLayout, the one place that
 * moves the ball and crops the progress picture. These steps use the sprites that init creates, so
 * init has to come first.
 */
#include "ui/UISlider.h"

#include "2d/Sprite.h"
#include "base/Touch.h"
#include "ui/UIImageView.h"

namespace cocos2d::ui {

Slider* Slider::create() {
    auto* s = new Slider();
    return autoreleasedIf(s, s->init());
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(barTextureName, resType);
    s->loadSlidBallTextureNormal(normalBallTextureName, resType);
    return s;
}

bool Slider::init() {
    if (!_barRenderer) {
        _barRenderer = Sprite::create();
        _progressBarRenderer = Sprite::create();
        // Anchored at the left middle, so narrowing the picture trims it on the right while its
        // left end stays at x = 0.
        _progressBarRenderer->setAnchorPoint(Vec2(0, 0.5f));
        _slidBallNormalRenderer = Sprite::create();
        _slidBallPressedRenderer = Sprite::create();
        _slidBallDisabledRenderer = Sprite::create();
        _slidBallPressedRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(false);
        addProtectedChild(_barRenderer);
        addProtectedChild(_progressBarRenderer);
        addProtectedChild(_slidBallNormalRenderer);
        addProtectedChild(_slidBallPressedRenderer);
        addProtectedChild(_slidBallDisabledRenderer);
    }
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    if (!loadSpriteTexture(_barRenderer, fileName, resType)) return;
    // The slider takes the bar's size, whose width is also the length percentFromPosition measures
    // against.
    setContentSize(_barRenderer->getContentSize());
    updateLayout();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    if (!loadSpriteTexture(_progressBarRenderer, fileName, resType)) return;
    // The full rectangle is kept because updateLayout crops the sprite; working from the sprite's
    // current rectangle would shrink it further at each update.
    _progressBarRect = _progressBarRenderer->getTextureRect();
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    updateLayout();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType resType) {
    loadSlidBallTextureNormal(normal, resType);
    loadSlidBallTexturePressed(pressed, resType);
    loadSlidBallTextureDisabled(disabled, resType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    loadSpriteTexture(_slidBallNormalRenderer, normal, resType);
    updateLayout();
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    loadSpriteTexture(_slidBallPressedRenderer, pressed, resType);
    updateLayout();
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    loadSpriteTexture(_slidBallDisabledRenderer, disabled, resType);
    updateLayout();
}

void Slider::setPercent(int percent) {
    // With a maximum of 100, 130 becomes 100 and -5 becomes 0.
    if (percent > _maxPercent) percent = _maxPercent;
    if (percent < 0) percent = 0;
    _percent = percent;
    updateLayout();
}

int Slider::percentFromPosition(const Vec2& nodePoint) const {
    float length = _contentSize.width;
    // A slider without width, for instance before a bar is loaded, would otherwise divide by zero.
    if (length <= 0) return 0;
    float percent = nodePoint.x / length * static_cast<float>(_maxPercent);
    if (percent < 0) percent = 0;
    if (percent > static_cast<float>(_maxPercent)) percent = static_cast<float>(_maxPercent);
    // The cast drops the fraction: x = 51 on a bar 200 wide with a maximum of 100 is 25.5 and
    // gives 25.
    return static_cast<int>(percent);
}

void Slider::onTouchAt(const Vec2& worldPoint) {
    setPercent(percentFromPosition(convertToNodeSpace(worldPoint)));
    retain();   // a listener may remove the slider
    if (_eventCallback) _eventCallback(this, EventType::ON_PERCENTAGE_CHANGED);
    release();
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // The base class decides whether the touch is claimed and raises BEGAN, so that callback runs
    // before the percent changes.
    if (!Widget::onTouchBegan(touch, event)) return false;
    onTouchAt(touch->getLocation());
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    // A drag keeps steering the ball, also off the bar (the percent is clamped).
    if (touch) onTouchAt(touch->getLocation());
    Widget::onTouchMoved(touch, event);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    retain();   // a listener may remove the slider
    // The base raises ENDED or CANCELED first. ON_SLIDEBALL_UP follows in both cases, so a drag
    // released off the bar still reports the ball as let go.
    Widget::onTouchEnded(touch, event);
    if (_eventCallback) _eventCallback(this, EventType::ON_SLIDEBALL_UP);
    release();
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    retain();
    Widget::onTouchCancelled(touch, event);
    if (_eventCallback) _eventCallback(this, EventType::ON_SLIDEBALL_CANCEL);
    release();
}

void Slider::updateLayout() {
    Size size = _contentSize;
    float fraction = _maxPercent > 0 ? static_cast<float>(_percent) / static_cast<float>(_maxPercent) : 0;
    _barRenderer->setPosition(size.width / 2, size.height / 2);
    Vec2 ball(size.width * fraction, size.height / 2);
    // The three balls share one position, so whichever is visible is in the right place.
    _slidBallNormalRenderer->setPosition(ball);
    _slidBallPressedRenderer->setPosition(ball);
    _slidBallDisabledRenderer->setPosition(ball);
    _progressBarRenderer->setPosition(0, size.height / 2);
    // The width stays 0 until a progress picture with some width has loaded; before that there is
    // nothing to crop.
    if (_progressBarTextureSize.width > 0) {
        Rect shown = _progressBarRect;
        // A rectangle 180 wide at 25 of 100 shows its first 45 units.
        shown.size.width = _progressBarRect.size.width * fraction;
        _progressBarRenderer->setTextureRect(shown, _progressBarRenderer->isTextureRectRotated(), shown.size);
    }
}

Node* Slider::getVirtualRenderer() { return _barRenderer; }
Size Slider::getVirtualRendererSize() const { return _barRenderer->getContentSize(); }

} // namespace cocos2d::ui
