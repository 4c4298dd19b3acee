/*
 * Shows a rectangle of a texture as one quad, or as up to nine when a centre rectangle is set. The
 * init paths meet in the three-argument initWithTexture(), and later picture changes pass through
 * setTextureRect(), which stores the rectangle and content size and then recomputes where a
 * trimmed picture sits inside that size. Texture and frame are retained by the sprite. draw()
 * changes none of this state; it turns it into commands for the renderer, offering it the sprite's
 * own command objects for reuse.
 */
#include "2d/Sprite.h"

#include <algorithm>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    auto* s = new Sprite();
    return autoreleasedIf(s, spriteFrame && s->initWithSpriteFrame(spriteFrame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite::Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    CC_SAFE_RELEASE(_spriteFrame);
    CC_SAFE_RELEASE(_texture);
}

// A sprite without a texture is valid: it has zero size, and draw() skips it until it gets a
// picture.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // The size comes from the texture, so null fails here. The overload that takes a rectangle
    // accepts null, and init() relies on that.
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Set directly, without the flip setters, because setTextureRect() below recomputes the offset
    // anyway.
    _flippedX = _flippedY = false;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    // The key made once: screens make sprites by the thousand.
    static const std::string kProgram = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(kProgram));
    setTexture(texture);
    updateBlendFunc();   // also for no texture, or the one this sprite had
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    bool ok = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    // Runs after initWithTexture(), which clears the offset and takes the trimmed size as content
    // size. For a 40x30 picture trimmed from 50x50, this step brings the content size from 40x30
    // to 50x50 and restores the offset.
    setSpriteFrame(spriteFrame);
    return ok;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    return frame && initWithSpriteFrame(frame);
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return;   // logged by the cache; keep the old picture
    setTexture(texture);
    // The whole picture: no trim offset left over from an atlas frame.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

// Swaps the texture only. The rectangle and content size stay as they were, so a texture with
// another layout also needs setTextureRect(), as the overload taking a file name does.
void Sprite::setTexture(Texture2D* texture) {
    // Only a new texture brings its default blend back; a chosen blend survives the same one.
    if (texture == _texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
}

// Keeps blend and colour in step. Premultiplied blending adds the source colour unscaled, so
// getQuadColor() must then multiply the opacity into it; with straight alpha the blend does that
// itself, and doing both would darken the picture twice.
void Sprite::updateBlendFunc() {
    if (!_texture || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // An unknown name leaves the current picture in place.
    if (frame) setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) return;
    // Setting the held frame again skips only the reference change. The rectangle and size are
    // still applied below, since setTextureRect() may have altered them in the meantime.
    if (newFrame != _spriteFrame) {
        newFrame->retain();
        CC_SAFE_RELEASE(_spriteFrame);
        _spriteFrame = newFrame;
    }
    // Must come before setTextureRect(), which works out the final position from this offset.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture) setTexture(texture);
    setTextureRect(newFrame->getRect(), newFrame->isRotated(), newFrame->getOriginalSize());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The held frame counts only while it still matches what is shown. After a direct setTexture()
    // or setTextureRect() it may not, and a new frame is built from the current state.
    if (_spriteFrame && _spriteFrame->getRect().equals(_rect) && _spriteFrame->getTexture() == _texture)
        return _spriteFrame;
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetPositionFromCenter,
                                          _contentSize);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    // Compares what is shown, not the pointer, so a different frame object with the same
    // rectangle, texture and offset also counts as displayed.
    return frame->getRect().equals(_rect) && frame->getTexture() == _texture &&
           frame->getOffset() == _unflippedOffsetPositionFromCenter;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    // Both sizes have to be stored before updateOffsetPosition(), which uses their difference.
    setContentSize(untrimmedSize);
    _rect = rect;
    updateOffsetPosition();
}

void Sprite::updateOffsetPosition() {
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    // Lower left corner of the trimmed picture inside the content size. With content width 50,
    // picture width 40 and offset 3 it is 3 + 5 = 8; flipped in x it is -3 + 5 = 2, so the gaps of
    // 8 and 2 change sides.
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;
}

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    updateOffsetPosition();
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    updateOffsetPosition();
}

Color4B Sprite::getQuadColor() const {
    Color4B c(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        // The product is an int, so it does not overflow a byte, and the division rounds down: 200
        // at opacity 128 gives 25600 / 255 = 100.
        c.r = static_cast<GLubyte>(c.r * _displayedOpacity / 255);
        c.g = static_cast<GLubyte>(c.g * _displayedOpacity / 255);
        c.b = static_cast<GLubyte>(c.b * _displayedOpacity / 255);
    }
    return c;
}

void Sprite::setCenterRect(const Rect& rect) {
    _centerRect = rect;
    // Eight more commands join ownCommand() to make one for each of nine slices. They are
    // allocated once and kept, even if the centre rectangle is emptied later.
    if (_centerRect.size.width > 0 && _centerRect.size.height > 0 && !_sliceCommands)
        _sliceCommands = std::make_unique<DrawCommand[]>(8);
}

namespace {
// A flipped picture swaps its quad's corners, so the texture runs the other way.
void flipCorners(platform::render::Command& r, bool flippedX, bool flippedY) {
    // Corners run round the quad: 0-1 and 2-3 are neighbours across, 0-3 and 1-2 are neighbours up
    // and down. With both flips each corner trades places with the opposite one.
    if (flippedX) {
        std::swap(r.corners[0], r.corners[1]);
        std::swap(r.corners[2], r.corners[3]);
    }
    if (flippedY) {
        std::swap(r.corners[0], r.corners[3]);
        std::swap(r.corners[1], r.corners[2]);
    }
}
} // namespace

DrawCommand* Sprite::ownCommand() {
    // Made on the first draw, so a sprite that is never drawn does not pay for a command.
    if (!_drawCommand) _drawCommand = std::make_unique<DrawCommand>();
    return _drawCommand.get();
}

void Sprite::drawSlices(Renderer* renderer, const Mat4& transform) {
    // The centre rectangle clamped into the picture; the borders it leaves are the fixed parts.
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    const float left = std::clamp(_centerRect.origin.x, 0.0f, w);
    const float top = std::clamp(_centerRect.origin.y, 0.0f, h);
    // What remains beyond the centre: a picture 30 wide with the centre at 10 and 12 wide leaves
    // 8. A centre that reaches past the edge leaves 0.
    const float right = std::clamp(w - left - _centerRect.size.width, 0.0f, w - left);
    const float bottom = std::clamp(h - top - _centerRect.size.height, 0.0f, h - top);
    // A content size smaller than both borders shrinks them alike rather than overlapping them.
    const float fitX = left + right > _contentSize.width && left + right > 0 ? _contentSize.width / (left + right) : 1;
    // Borders of 10 and 8 in a height of 9 give 0.5, so they are drawn 5 and 4 high and nothing
    // remains for the middle row.
    const float fitY = top + bottom > _contentSize.height && top + bottom > 0 ? _contentSize.height / (top + bottom) : 1;
    // Columns left to right and rows bottom to top, in node space and in the texture (whose y runs down).
    const float nodeX[4] = {0, left * fitX, _contentSize.width - right * fitX, _contentSize.width};
    // With borders of 10 below and 8 above in a height of 100, the rows start at 0, 10 and 92.
    // Only the middle one stretches as the height grows.
    const float nodeY[4] = {0, bottom * fitY, _contentSize.height - top * fitY, _contentSize.height};
    const float texX[4] = {_rect.origin.x, _rect.origin.x + left, _rect.origin.x + w - right, _rect.origin.x + w};
    const float texY[4] = {_rect.origin.y + h, _rect.origin.y + h - bottom, _rect.origin.y + top, _rect.origin.y};

    int slice = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col, ++slice) {
            const float nodeW = nodeX[col + 1] - nodeX[col];
            const float nodeH = nodeY[row + 1] - nodeY[row];
            const float texW = texX[col + 1] - texX[col];
            // texY falls as the row rises, so the subtraction is the other way round from nodeH,
            // and texY[row + 1] is the slice's top edge in the texture.
            const float texH = texY[row] - texY[row + 1];
            // An empty slice is skipped, but the loop still advances slice, so each place in the
            // grid keeps its own command from one draw to the next.
            if (nodeW <= 0 || nodeH <= 0 || texW <= 0 || texH <= 0) continue;
            DrawCommand* own = slice == 0 ? ownCommand() : &_sliceCommands[slice - 1];
            DrawCommand* command = renderer->commandFor(own);
            platform::render::Command& r = command->command;
            r = platform::render::Command();
            r.kind = platform::render::Kind::Quad;
            float x = nodeX[col];
            float y = nodeY[row];
            // A flipped panel mirrors its slices' places as well as their pictures.
            if (_flippedX) x = _contentSize.width - x - nodeW;
            // In a height of 100, a bottom row 10 high moves from y 0 to y 90.
            if (_flippedY) y = _contentSize.height - y - nodeH;
            Renderer::fillFromNode(&r, this, transform, Rect(x, y, nodeW, nodeH));
            flipCorners(r, _flippedX, _flippedY);
            r.texture = _texture;
            r.textureRect = Rect(texX[col], texY[row + 1], texW, texH);
            r.blend = _blendFunc;
            r.program = getGLProgram();
            renderer->addDraw(command);
        }
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Covers sprites made by init() alone as well as empty rectangles, before any command is
    // requested.
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    if (isNineSliced()) {
        drawSlices(renderer, transform);
        return;
    }
    DrawCommand* command = renderer->commandFor(ownCommand());
    platform::render::Command& r = command->command;
    // The command object may have been used before, so it is reset to keep old values out of
    // fields not set below.
    r = platform::render::Command();
    r.kind = platform::render::Kind::Quad;
    Renderer::fillFromNode(&r, this, transform, getQuadRect());
    flipCorners(r, _flippedX, _flippedY);
    r.texture = _texture;
    r.textureRect = _rect;
    r.rotated = _rectRotated;
    r.blend = _blendFunc;
    r.program = getGLProgram();
    renderer->addDraw(command);
}

std::string Sprite::getDescription() const { return "<Sprite | Tag = " + std::to_string(_tag) + ">"; }

} // namespace cocos2d
