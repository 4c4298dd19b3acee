/*
 * Records shapes as lists of points and turns them into render commands when the node is drawn.
 * The draw calls compute their points in node space and pass them to add, which appends one
 * primitive. Nothing reaches the renderer until draw walks the list, moves the points to the world
 * and submits one command per primitive. The list persists between frames, so a shape is drawn
 * again at each visit until clear is called.
 */
#include "2d/DrawNode.h"

#include <cmath>

#include "renderer/Renderer.h"

namespace cocos2d {

using namespace platform::render;

DrawNode* DrawNode::create(GLfloat defaultLineWidth) {
    auto* d = new DrawNode();
    const bool ok = d->init();
    if (ok) d->_lineWidth = defaultLineWidth;
    return autoreleasedIf(d, ok);
}

bool DrawNode::init() { return Node::init(); }

// Appends at the end, and draw submits in the same order, so later shapes follow earlier ones. The
// points come by value and are moved on, which spares a second copy of the list.
void DrawNode::add(int kind, std::vector<Vec2> points, const Color4F& color, float size, const Color4F& borderColor) {
    Primitive p;
    p.kind = kind;
    p.points = std::move(points);
    p.color = color;
    p.size = size;
    p.borderColor = borderColor;
    _primitives.push_back(std::move(p));
}

// Spreads the points evenly from angle, in radians, without repeating the first at the end. Four
// segments of radius 10 around (0, 0) at angle 0 give about (10, 0), (0, 10), (-10, 0) and (0,
// -10). The scales stretch along the node's axes after the angle is applied.
std::vector<Vec2> DrawNode::circlePoints(const Vec2& center, float radius, float angle, unsigned int segments,
                                         float scaleX, float scaleY) {
    std::vector<Vec2> pts;
    // Keeps the division below from having a zero divisor; the result is an empty list.
    if (segments == 0) return pts;
    const float step = 2 * static_cast<float>(M_PI) / static_cast<float>(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        float a = step * static_cast<float>(i) + angle;
        pts.emplace_back(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
    }
    return pts;
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    add(PRIMITIVE_DOT, {pos}, color, radius);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    add(PRIMITIVE_LINE, {origin, destination}, color, _lineWidth);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    add(PRIMITIVE_SEGMENT, {from, to}, color, radius);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    auto pts = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // The centre goes last, after the final point of the ring.
    if (drawLineToCenter) pts.push_back(center);
    add(PRIMITIVE_CIRCLE, std::move(pts), color, _lineWidth);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1, 1, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
    add(PRIMITIVE_SOLID_CIRCLE, circlePoints(center, radius, angle, segments, scaleX, scaleY), color, radius);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1, 1, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // A null array or a count of zero or less records nothing. Otherwise the vertices are copied,
    // so the caller may free its array after the call.
    if (!verts || count <= 0) return;
    add(PRIMITIVE_POLYGON, std::vector<Vec2>(verts, verts + count), fillColor, borderWidth, borderColor);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color) {
    if (!poli || numberOfPoints == 0) return;
    std::vector<Vec2> pts(poli, poli + numberOfPoints);
    // Repeats the first point to close the line: a, b, c becomes a, b, c, a.
    if (closePolygon) pts.push_back(poli[0]);
    add(PRIMITIVE_POLY, std::move(pts), color, _lineWidth);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The outline needs five points to return to its start: (0, 0) to (4, 3) gives (0, 0), (4, 0),
    // (4, 3), (0, 3), (0, 0). The solid version lists the four corners once.
    add(PRIMITIVE_RECT,
        {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), origin}, color,
        _lineWidth);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    add(PRIMITIVE_SOLID_RECT, {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)},
        color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    // Uses the polygon kind with no border, since size stays at its default of 0.
    add(PRIMITIVE_POLYGON, {p1, p2, p3}, color);
}

void DrawNode::clear() { _primitives.clear(); }

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Grows but does not shrink, so commands left over after clear are there to be used again.
    if (_commands.size() < _primitives.size()) _commands.resize(_primitives.size(), DrawCommand(RenderCommand::Type::PRIMITIVE_COMMAND));
    for (size_t i = 0; i < _primitives.size(); ++i) {
        const Primitive& p = _primitives[i];
        DrawCommand* command = renderer->commandFor(&_commands[i]);
        command->points.clear();
        for (const Vec2& v : p.points) command->points.push_back(transform.transformPoint2(v));
        platform::render::Command& r = command->command;
        // The command may still hold values from an earlier draw, so it is reset before being
        // filled.
        r = platform::render::Command();
        r.kind = platform::render::Kind::Primitive;
        Renderer::fillFromNode(&r, this, transform, Rect(0, 0, _contentSize.width, _contentSize.height));
        r.primitive = p.kind;
        r.size = p.size;
        r.borderColor = p.borderColor;
        r.color = Color3B(p.color);
        // Combines the shape's alpha with the node's opacity: alpha 0.5 and opacity 128 give 127.5
        // x 128 / 255 = 64.
        r.opacity = static_cast<GLubyte>(p.color.a * 255.0f * _displayedOpacity / 255.0f);
        r.blend = _blendFunc;
        // The record only points into command->points. It is taken after the last push_back, which
        // could have moved the buffer, and that list must stay unchanged while the record is in
        // use.
        r.points = command->points.data();
        r.pointCount = command->points.size();
        renderer->addDraw(command);
    }
}

} // namespace cocos2d
