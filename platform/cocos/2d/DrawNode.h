/*
 * Declares a node that remembers shapes and draws them again at each visit. The draw calls fill a
 * list of primitives, and draw turns that list into commands kept alongside it. Line width is
 * fixed when a shape is recorded, while the blend function, opacity and transform are read at
 * drawing time and so affect shapes recorded earlier too.
 */
#pragma once
#include <vector>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/Renderer.h"

namespace cocos2d {

// Primitives in node space, each drawn as one record.
class DrawNode : public Node, public BlendProtocol {
public:
    static DrawNode* create(GLfloat defaultLineWidth = 2);
    bool init() override;

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The radius is half the thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void clear();

    // Applies to lines, outlines and open circles recorded from now on; earlier ones keep the
    // width stored in their size.
    void setLineWidth(GLfloat lineWidth) { _lineWidth = lineWidth; }
    GLfloat getLineWidth() const { return _lineWidth; }
    // One function serves the whole node, so a change also affects the shapes already recorded.
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // One recorded shape. It owns its points, so it does not depend on the arrays the caller
    // passed in.
    struct Primitive {
        int kind = 0;                 // a platform::render::PrimitiveKind
        std::vector<Vec2> points;     // node space
        Color4F color;                // fill (or line) colour
        Color4F borderColor;
        float size = 0;               // radius, half thickness or border width
    };
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    void add(int kind, std::vector<Vec2> points, const Color4F& color, float size = 0,
             const Color4F& borderColor = Color4F());
    // Shared by the open and the solid circles, so both place their points alike.
    static std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned int segments,
                                          float scaleX, float scaleY);

    std::vector<Primitive> _primitives;
    GLfloat _lineWidth = 2;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // Kept as members because the submitted records point into the point lists these commands
    // hold.
    std::vector<DrawCommand> _commands;   // one per primitive, kept from visit to visit
};

} // namespace cocos2d
