#pragma once
#include <functional>
#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
class Sprite;
}

namespace cocos2d::ui {

// A bar with a progress part and a ball. setPercent moves it quietly; a touch or drag on the
// bar sets the percent from the position and raises ON_PERCENTAGE_CHANGED every time, changed
// or not (listeners filter).
class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    bool init() override;

    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);

    void setPercent(int percent);
    int getPercent() const { return _percent; }
    void setMaxPercent(int percent) { _maxPercent = percent > 0 ? percent : 100; }
    int getMaxPercent() const { return _maxPercent; }
    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }

    // The percent a point in node space stands for (clamped).
    int percentFromPosition(const Vec2& nodePoint) const;
    // A touch began or moved at a world point: the percent follows it and the event is raised.
    void onTouchAt(const Vec2& worldPoint);
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    // Raise ON_SLIDEBALL_UP and ON_SLIDEBALL_CANCEL when the touch ends.
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Sprite* getSlidBallRenderer() const { return _slidBallNormalRenderer; }
    std::string getDescription() const override { return "<Slider>"; }

protected:
    Slider() = default;
    void updateLayout();

    Sprite* _barRenderer = nullptr;
    Sprite* _progressBarRenderer = nullptr;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Size _progressBarTextureSize;
    Rect _progressBarRect;
    int _percent = 0;
    int _maxPercent = 100;
    ccSliderCallback _eventCallback;
};

} // namespace cocos2d::ui
