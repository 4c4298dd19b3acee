/*
 * Records a texture's size, format, filters and path without storing or uploading pixels. Loading
 * from an image settles the format and premultiplied flag, then goes through initWithData, which
 * checks the size and gives the texture its name. The default alpha format is shared by all
 * textures and read when one is initialised, so changing it leaves existing ones as they are.
 */
#include "renderer/Texture2D.h"

#include <atomic>

#include "renderer/Image.h"

namespace cocos2d {
namespace {
Texture2D::PixelFormat g_defaultAlphaFormat = Texture2D::PixelFormat::RGBA8888;

// Counts from 1, leaving 0 to mean a texture not yet initialised.
GLuint nextName() {
    static std::atomic<GLuint> counter{0};
    return ++counter;
}
} // namespace

Texture2D::Texture2D() = default;
Texture2D::~Texture2D() = default;

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, PixelFormat::AUTO); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE)
        format = image->hasAlpha() ? g_defaultAlphaFormat : PixelFormat::RGB888;
    _premultiplied = image->hasPremultipliedAlpha();
    // A path set beforehand, such as the cache's key, wins over the image's own.
    if (_path.empty()) _path = image->getFilePath();
    return initWithData(nullptr, 0, format, image->getWidth(), image->getHeight(),
                        Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())));
}

bool Texture2D::initWithData(const void*, ssize_t, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    // Only AUTO is resolved here; NONE is stored as given, unlike in initWithImage.
    _pixelFormat = (format == PixelFormat::AUTO) ? g_defaultAlphaFormat : format;
    // Initialising again keeps the first name.
    if (_name == 0) _name = nextName();
    return true;
}

void Texture2D::setTexParameters(const TexParams& params) { _texParams = params; }

void Texture2D::setAntiAliasTexParameters() {
    _texParams.minFilter = GL_LINEAR;
    _texParams.magFilter = GL_LINEAR;
}

void Texture2D::setAliasTexParameters() {
    _texParams.minFilter = GL_NEAREST;
    _texParams.magFilter = GL_NEAREST;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaFormat; }

} // namespace cocos2d

namespace platform::services::detail {
void resetTextureDefaults() { cocos2d::g_defaultAlphaFormat = cocos2d::Texture2D::PixelFormat::RGBA8888; }
} // namespace platform::services::detail
