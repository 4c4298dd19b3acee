/*
 * Loads the slider's textures by image name and splits the engine's single slider event into a
 * change callback and a release callback. The texture setters pass their name through prepare,
 * which picks the texture type and, for a frame, registers it in the engine's cache before the
 * load call looks it up there. Both callback setters end in listen, whose one listener reads the
 * two stored callbacks when an event arrives.
 */
#include "framework/widgets/znSlider.h"

#include "2d/SpriteFrameCache.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {
namespace {

// The engine looks frame names up in its shared cache, where the image manager's frames are
// not: the frame is made known there under its key before the slider asks for it.
// A key loaded again after an unload names a new frame: the engine's entry is replaced.
ui::Widget::TextureResType prepare(const std::string& image) {
    ui::Widget::TextureResType type = znSlider::textureTypeFor(image);
    if (type == ui::Widget::TextureResType::PLIST) {
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->removeSpriteFrameByName(image);
        cache->addSpriteFrame(ImageManager::shared().getSpriteFrame(image), image);
    }
    return type;
}

} // namespace

znSlider::~znSlider() = default;

IntrusivePtr<znSlider> znSlider::create() { return create("", "", "", "", "", Callback()); }

IntrusivePtr<znSlider> znSlider::create(const std::string& bar, const std::string& progressBar,
                                        const std::string& ballNormal, const std::string& ballPressed,
                                        const std::string& ballDisabled, const Callback& callback) {
    return make<znSlider>(bar, progressBar, ballNormal, ballPressed, ballDisabled, callback);
}

bool znSlider::init(const std::string& bar, const std::string& progressBar, const std::string& ballNormal,
                    const std::string& ballPressed, const std::string& ballDisabled, const Callback& callback) {
    // The engine's init creates the bar and ball renderers that the texture setters below load
    // into, so it has to come first.
    ui::Slider::init();
    setCallback(callback);
    setBarTexture(bar);
    setProgressBarTexture(progressBar);
    setBallNormalTexture(ballNormal);
    setBallPressedTexture(ballPressed);
    setBallDisabledTexture(ballDisabled);
    return true;
}

void znSlider::setCallback(const Callback& callback) {
    _changed = callback;
    listen();
}

void znSlider::setReleaseCallback(const Callback& callback) {
    _released = callback;
    listen();
}

void znSlider::listen() {
    // The slider holds a single listener, so installing it again replaces the old one and no
    // callback is told twice. Either callback may be empty; the press of the ball itself is passed
    // to neither.
    addEventListener([this](Ref*, EventType type) {
        if (type == EventType::ON_PERCENTAGE_CHANGED) {
            if (_changed) _changed(this);
        } else if (type == EventType::ON_SLIDEBALL_UP || type == EventType::ON_SLIDEBALL_CANCEL) {
            if (_released) _released(this);
        }
    });
}

ui::Widget::TextureResType znSlider::textureTypeFor(const std::string& image) {
    // A name without a frame in the image manager is taken as a file path, so nothing is
    // registered for it in the engine's cache.
    return ImageManager::shared().getSpriteFrame(image) ? TextureResType::PLIST : TextureResType::LOCAL;
}

void znSlider::setBarTexture(const std::string& image) { loadBarTexture(image, prepare(image)); }

void znSlider::setProgressBarTexture(const std::string& image) { loadProgressBarTexture(image, prepare(image)); }

void znSlider::setBallNormalTexture(const std::string& image) { loadSlidBallTextureNormal(image, prepare(image)); }

void znSlider::setBallPressedTexture(const std::string& image) { loadSlidBallTexturePressed(image, prepare(image)); }

void znSlider::setBallDisabledTexture(const std::string& image) {
    loadSlidBallTextureDisabled(image, prepare(image));
}

} // namespace cocos2d
