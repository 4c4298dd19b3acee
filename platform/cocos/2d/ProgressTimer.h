#pragma once
#include <vector>

#include "2d/Node.h"
#include "renderer/Renderer.h"

namespace cocos2d {

class Sprite;

// Shows part of a sprite: a radial sweep from 12 o'clock about the midpoint, or a bar growing
// from the midpoint by the change rate. The sprite is drawn by the timer, not as a child.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    void setType(Type type);
    Type getType() const { return _type; }
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    void setMidpoint(const Vec2& point);
    Vec2 getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    void setReverseProgress(bool reverse) { _reverseDirection = reverse; }
    bool isReverseDirection() const { return _reverseDirection; }

    // What is shown, in 0..1 of the sprite: the bar's rectangle, or the radial fan (midpoint,
    // then the boundary points in sweep order). Empty at 0 %.
    Rect barRect() const;
    std::vector<Vec2> radialPoints() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer();
    ~ProgressTimer() override;

    Type _type = Type::RADIAL;
    float _percentage = 0;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    bool _reverseDirection = false;
    Sprite* _sprite = nullptr;
    DrawCommand _drawCommand{RenderCommand::Type::TRIANGLES_COMMAND};
};

} // namespace cocos2d
