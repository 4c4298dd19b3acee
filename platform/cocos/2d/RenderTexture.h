#pragma once
#include "2d/Node.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

class Sprite;

// An off-screen target. begin() and end() are queued commands: what is visited between them
// draws into the texture (world points, one pixel per design point). The texture's sprite is
// not a child; visiting the render texture draws it centred on its origin.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 GLuint depthStencilFormat = 0);
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat = 0);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void end();
    void clear(float r, float g, float b, float a);
    void clear(const Color4F& color) { clear(color.r, color.g, color.b, color.a); }

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    // The id draw records carry while drawing into this target.
    int getTargetId() const { return _targetId; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;
    void addClear(const Color4F& color);

    Sprite* _sprite = nullptr;
    Texture2D* _texture = nullptr;
    int _targetId = 0;
    int _openGroups = 0;
};

} // namespace cocos2d
