#pragma once
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Geometry.h"

namespace cocos2d {

class Image;

// A texture. Headless it keeps size, format and parameters, no pixels; its key (the file's full
// path, or "rendertarget#n") names it in the recorded draw list.
class Texture2D : public Ref {
public:
    enum class PixelFormat { AUTO, BGRA8888, RGBA8888, RGB888, RGB565, A8, I8, AI88, RGBA4444, RGB5A1, NONE };

    struct TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    Texture2D();
    ~Texture2D() override;

    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // A blank texture of a size (render targets); data may be null.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return _contentSize; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    GLuint getName() const { return _name; }

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _texParams; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // Where the texture came from (full path) or its render-target name.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

private:
    Size _contentSize;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    bool _premultiplied = false;
    PixelFormat _pixelFormat = PixelFormat::NONE;
    GLuint _name = 0;
    TexParams _texParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    std::string _path;
};

} // namespace cocos2d
