/*
 * Redirects drawing into a texture by queueing commands, not by switching targets at once. begin()
 * opens a render group and queues the target's start, and end() queues the matching stop and
 * closes the group, so the two must be paired. The texture and the sprite that shows it are made
 * at init; visit() draws that sprite under this node's transform.
 */
#include "2d/RenderTexture.h"

#include <memory>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "renderer/Renderer.h"

namespace cocos2d {

using platform::render::Command;
using platform::render::Kind;

namespace {
// Ids start at 1, so the default _targetId of 0 is not handed out first to a target.
int nextTargetId() {
    static int counter = 0;
    return ++counter;
}
} // namespace

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    auto* rt = new RenderTexture();
    return autoreleasedIf(rt, rt->initWithWidthAndHeight(w, h, format, depthStencilFormat));
}

RenderTexture::~RenderTexture() {
    CC_SAFE_RELEASE(_sprite);
    CC_SAFE_RELEASE(_texture);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint) {
    if (!Node::init() || w <= 0 || h <= 0) return false;
    _targetId = nextTargetId();
    _texture = new Texture2D();
    _texture->setPath("rendertarget#" + std::to_string(_targetId));
    if (!_texture->initWithData(nullptr, 0, format, w, h, Size(static_cast<float>(w), static_cast<float>(h))))
        return false;
    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) return false;
    sprite->setFlippedY(true);
    // What is drawn into a target is premultiplied.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setOpacityModifyRGB(true);
    // setSprite() takes the reference that keeps the sprite alive with this node.
    setSprite(sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_sprite);
    _sprite = sprite;
}

void RenderTexture::begin() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    // A group keeps the target's commands together wherever the queue sorts them.
    auto group = std::make_unique<GroupCommand>();
    group->init(_globalZOrder);
    // Read before the move below, which leaves the pointer empty.
    int queue = group->getRenderQueueID();
    // Added before pushGroup(), so the group itself goes to the enclosing queue and the later
    // commands go inside it.
    renderer->addOwnedCommand(std::move(group));
    renderer->pushGroup(queue);
    ++_openGroups;
    Command r;
    r.kind = Kind::TargetBegin;
    r.node = this;
    r.texture = _texture;
    r.targetId = _targetId;
    renderer->addOwnedDraw(r);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    addClear(Color4F(r, g, b, a));
}

void RenderTexture::addClear(const Color4F& color) {
    Command r;
    r.kind = Kind::Clear;
    r.node = this;
    r.texture = _texture;
    r.clearColor = color;
    Director::getInstance()->getRenderer()->addOwnedDraw(r);
}

void RenderTexture::end() {
    // Popping without a matching begin() would close a group that someone else opened.
    if (_openGroups == 0) {
        log("RenderTexture::end without begin");
        return;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    Command r;
    r.kind = Kind::TargetEnd;
    r.node = this;
    r.texture = _texture;
    r.targetId = _targetId;
    // Queued before popGroup(), so that the stop is the last command in the target's own group.
    renderer->addOwnedDraw(r);
    renderer->popGroup();
    --_openGroups;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !_sprite) return;
    _modelViewTransform = parentTransform * getNodeToParentTransform();
    // Only the sprite is visited here; children added to this node are not.
    _sprite->visit(renderer, _modelViewTransform, parentFlags);
}

} // namespace cocos2d
