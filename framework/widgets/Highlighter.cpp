/*
 * Paints shapes into an off-screen texture and shows that texture as a child. Each draw method
 * builds a temporary DrawNode in canvas coordinates and hands it to paint, which makes the texture
 * on first use and renders the node into it at once. Marks therefore pile up over several calls
 * until clear or a new canvas removes them. The sprite's opacity is set when the texture is made
 * and again whenever the displayed opacity changes.
 */
#include "framework/widgets/Highlighter.h"

#include <cmath>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "framework/loader/NodeProperties.h"
#include "framework/services/Config.h"
#include "renderer/Renderer.h"

namespace cocos2d {

namespace {
const float kPi = 3.14159265358979f;

float isometricValue() { return Singlton<Config>::shared().get<float>("isometricValue"); }
} // namespace

IntrusivePtr<Highlighter> Highlighter::create() { return make<Highlighter>(); }

bool Highlighter::init() {
    if (!Node::init()) return false;
    _shaderName = "shaders/bloom";
    setOpacity(128);
    return true;
}

void Highlighter::onEnter() {
    Node::onEnter();
    // The texture shows at the highlighter's own opacity.
    setCascadeOpacityEnabled(true);
    if (_rebuildOnEnter) createRenderTexture();
}

void Highlighter::updateDisplayedOpacity(GLubyte parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_renderTexture && _renderTexture->getSprite()) _renderTexture->getSprite()->setOpacity(getDisplayedOpacity());
}

void Highlighter::clear(const Color4F& color) {
    if (!_renderTexture) return;
    _renderTexture->clear(color);
    xmlLoader::setProperty(_renderTexture->getSprite(), "shaderprogram", _shaderName);
}

void Highlighter::createRenderTexture() {
    if (_renderTexture) removeChild(_renderTexture, true);
    // The size is cut to whole pixels: at a downscale of 4, 1366 by 768 becomes 341 by 192, which
    // is shown 1364 wide. A downscale of 0 would divide by zero.
    int width = static_cast<int>(_canvasSize.width / _downscale);
    int height = static_cast<int>(_canvasSize.height / _downscale);
    _renderTexture = RenderTexture::create(width, height);
    _renderTexture->setPosition(_canvasSize.width * 0.5f, _canvasSize.height * 0.5f);
    _renderTexture->setName("renderer");
    _renderTexture->setScale(_downscale);
    _renderTexture->setCascadeOpacityEnabled(true);
    addChild(_renderTexture);
    xmlLoader::setProperty(_renderTexture->getSprite(), "shaderprogram", _shaderName);
    _renderTexture->getSprite()->setOpacity(getDisplayedOpacity());
}

void Highlighter::paint(DrawNode* marks) {
    IntrusivePtr<DrawNode> hold(marks);
    if (!_renderTexture) createRenderTexture();
    // Shrinks canvas coordinates to texture pixels: at a downscale of 4, a point at x 400 is
    // painted at 100, and the texture's own scale shows it at 400 again.
    marks->setScale(1.0f / _downscale);
    _renderTexture->begin();
    marks->visit();
    _renderTexture->end();
    // The marks must be in the texture before the call returns: the draw node goes with it.
    Director::getInstance()->getRenderer()->render();
}

void Highlighter::drawPolyline(const std::vector<Vec2>& points, float width, const Color4F& color) {
    DrawNode* marks = DrawNode::create(static_cast<GLfloat>(static_cast<int>(width)));
    // Writing the test as i + 1 keeps an empty list from wrapping the unsigned size; fewer than
    // two points draw no segment.
    for (size_t i = 0; i + 1 < points.size(); ++i) marks->drawSegment(points[i], points[i + 1], width, color);
    paint(marks);
}

void Highlighter::drawCircles(const std::vector<Vec2>& points, float radius, const Color4F& color) {
    float iso = isometricValue();
    DrawNode* marks = DrawNode::create(2);
    // The height is divided by the isometric value to lay the circle on the ground: with a value
    // of 2, a radius of 100 reaches 100 sideways and 50 up.
    for (const Vec2& point : points) marks->drawSolidCircle(point, radius, 0, 36, 1.0f, 1.0f / iso, color);
    paint(marks);
}

void Highlighter::drawSector(const Vec2& centre, float radius, float direction, float span, const Color4F& color) {
    float iso = isometricValue();
    // A sixteenth of the span, so the arc has 17 points and the polygon 18 with the centre.
    // Direction 0 and span 90 run from -45 to 45 in steps of 5.625.
    float step = span * 0.0625f;
    float start = direction - span * 0.5f;
    std::vector<Vec2> polygon;
    polygon.reserve(18);
    polygon.push_back(centre);
    for (int i = 0; i <= 16; ++i) {
        float angle = (i * step + start) * kPi / 180.0f;
        // The negative sign makes angles grow clockwise, as y points up: direction 90 aims down
        // the screen, flattened like the circles.
        polygon.push_back(centre + Vec2(std::cos(angle) * radius, std::sin(angle) * radius * (-1.0f / iso)));
    }
    DrawNode* marks = DrawNode::create(2);
    marks->drawPolygon(polygon.data(), static_cast<int>(polygon.size()), color, 2, color);
    paint(marks);
}

} // namespace cocos2d
