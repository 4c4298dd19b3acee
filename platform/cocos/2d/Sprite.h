#pragma once
#include <memory>
#include <string>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/Renderer.h"

namespace cocos2d {

class SpriteFrame;
class Texture2D;

// A textured quad: a whole texture, a rectangle of it, or a sprite frame of an atlas.
class Sprite : public Node, public BlendProtocol {
public:
    static const int INDEX_NOT_INITIALIZED = -1;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);

    virtual void setTexture(const std::string& filename);
    virtual void setTexture(Texture2D* texture);
    virtual Texture2D* getTexture() const { return _texture; }
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual SpriteFrame* getSpriteFrame() const;
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    // Where the quad lies in node space (trimmed frames sit inside the content size).
    Rect getQuadRect() const { return Rect(_offsetPosition, _rect.size); }

    // Nine-slice drawing: the centre rectangle of the picture (points, origin at the texture
    // rectangle's top-left) stretches to fill the content size, its edges stretch along their own
    // direction and the four corners keep their size. An empty rectangle (the default) draws the
    // picture as one quad. A rotated atlas frame always draws as one quad.
    void setCenterRect(const Rect& rect);
    const Rect& getCenterRect() const { return _centerRect; }
    bool isNineSliced() const {
        return _centerRect.size.width > 0 && _centerRect.size.height > 0 && !_rectRotated;
    }

    void setFlippedX(bool flippedX);
    void setFlippedY(bool flippedY);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // The vertex colour: opacity also scales RGB for premultiplied textures.
    Color4B getQuadColor() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    Sprite();
    ~Sprite() override;
    void updateBlendFunc();
    void updateOffsetPosition();
    void drawSlices(Renderer* renderer, const Mat4& transform);

    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Rect _centerRect;
    // The other eight slices' commands, made when a centre rectangle is first set.
    std::unique_ptr<DrawCommand[]> _sliceCommands;
    // Filled again at each visit; made at the first draw, so that a sprite built and dropped
    // unseen (screens are built of thousands) is the smaller by it.
    std::unique_ptr<DrawCommand> _drawCommand;
    DrawCommand* ownCommand();
};

} // namespace cocos2d
