/*
 * Builds atlas frames around a texture given outright or a file name that is loaded on demand, and
 * parses the brace strings that describe them. The factories end in one of two init methods, which
 * store the geometry unchecked and always return true. A frame holds one reference to its texture,
 * changed only through setTexture and given up in the destructor. The three string parsers share
 * numbers() and test only how many values it found.
 */
#include "2d/SpriteFrame.h"

#include <cstdlib>
#include <vector>

#include "base/Director.h"
#include "base/Macros.h"
#include "base/Numbers.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    return autoreleasedIf(f, f->initWithTextureFilename(filename, rect, rotated, offset, originalSize));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* f = new SpriteFrame();
    return autoreleasedIf(f, f->initWithTexture(texture, rect, rotated, offset, originalSize));
}

SpriteFrame::~SpriteFrame() { CC_SAFE_RELEASE(_texture); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    _textureFilename = filename;
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

// With neither a texture nor a file name this gives null. If the load yields null, _texture stays
// null and the next call tries again.
Texture2D* SpriteFrame::getTexture() {
    if (!_texture && !_textureFilename.empty())
        setTexture(Director::getInstance()->getTextureCache()->addImage(_textureFilename));
    return _texture;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // Retaining before releasing keeps the new texture alive even if the old one held the last
    // other reference to it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    copy->initWithTextureFilename(_textureFilename, _rect, _rotated, _offset, _originalSize);
    // Shares a texture already loaded, under a reference of the copy's own; while it is null, the
    // copy loads from the file name later.
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

namespace {
// The numbers of a brace string, in order.
std::vector<float> numbers(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            float v = 0;
            size_t used = platform::numbers::parseFloatPrefix(p, v);
            // When no number can be read here, step on by one character, or the loop would never
            // end.
            if (used == 0) { ++p; continue; }
            out.push_back(v);
            p += used;
        } else {
            ++p;
        }
    }
    return out;
}
} // namespace

Vec2 PointFromString(const std::string& text) {
    auto n = numbers(text);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size SizeFromString(const std::string& text) {
    auto n = numbers(text);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size::ZERO;
}

Rect RectFromString(const std::string& text) {
    auto n = numbers(text);
    // "{{10,20},{30,40}}" yields 10, 20, 30 and 40; fewer than four numbers give the zero
    // rectangle, and those beyond the fourth are ignored.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

} // namespace cocos2d
