#pragma once
// The framework's slider ("slider"): five textures given by image name (an image-manager frame
// or a file) and a callback told when the percent changes.
#include <functional>
#include <string>

#include "framework/services/IntrusivePtr.h"
#include "ui/UISlider.h"

namespace cocos2d {

class znSlider : public ui::Slider {
public:
    using Callback = std::function<void(Ref* sender)>;

    znSlider() = default;
    ~znSlider() override;
    static IntrusivePtr<znSlider> create();
    static IntrusivePtr<znSlider> create(const std::string& bar, const std::string& progressBar,
                                         const std::string& ballNormal, const std::string& ballPressed,
                                         const std::string& ballDisabled, const Callback& callback);

    using ui::Slider::init;
    bool init(const std::string& bar, const std::string& progressBar, const std::string& ballNormal,
              const std::string& ballPressed, const std::string& ballDisabled, const Callback& callback);

    // Told with this slider for percent changes only; an empty callback ignores them.
    void setCallback(const Callback& callback);
    // Told with this slider when its ball is let go (or the touch is cancelled).
    void setReleaseCallback(const Callback& callback);

    void setBarTexture(const std::string& image);
    void setProgressBarTexture(const std::string& image);
    void setBallNormalTexture(const std::string& image);
    void setBallPressedTexture(const std::string& image);
    void setBallDisabledTexture(const std::string& image);

    // A frame of the image manager, else a file.
    static TextureResType textureTypeFor(const std::string& image);

private:
    void listen();

    Callback _changed;
    Callback _released;
};

} // namespace cocos2d
