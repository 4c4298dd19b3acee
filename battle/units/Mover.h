#pragma once
// Walks a unit along a route of points at isometric speed and turns the direction of travel
// into one of the unit's allowed angles.
#include <cstdint>
#include <functional>
#include <vector>

#include <pugixml.hpp>

#include "math/Vec2.h"

namespace cocos2d {

class Mover {
public:
    using OnMoved = std::function<void(const Vec2& position, const Vec2& direction)>;
    using OnFinished = std::function<void()>;

    Mover() = default;
    virtual ~Mover() = default;

    // The "mover" element: its "params" child with "allowangles" and "thresold".
    void load(const pugi::xml_node& xml);

    void setRoute(const std::vector<Vec2>& route);
    void update(float dt);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position, bool notify);
    // Picks the facing angle for a direction of travel.
    void setDirection(const Vec2& direction);
    const Vec2& getDirection() const { return _direction; }
    // The squared share of the current segment already covered.
    float getSegmentProgress() const;

    const std::vector<Vec2>& getRoute() const { return _route; }
    int getIndex() const { return _index; }
    int getSecondIndex() const { return _secondIndex; }
    void setSecondIndex(int index) { _secondIndex = index; }

    virtual float getVelocity() const { return _velocity; }
    virtual void setVelocity(float velocity) { _velocity = velocity; }
    virtual float getDefaultVelocity() const { return _defaultVelocity; }
    virtual void setDefaultVelocity(float velocity) { _defaultVelocity = velocity; }
    virtual const std::vector<uint32_t>& getAllowAngles() const { return _allowAngles; }
    virtual void setAllowAngles(const std::vector<uint32_t>& angles) {
        _allowAngles = angles;
        _choiceKnown = false;
    }
    virtual uint32_t getThreshold() const { return _threshold; }
    virtual void setThreshold(uint32_t threshold) {
        _threshold = threshold;
        _choiceKnown = false;
    }
    virtual uint32_t getAngle() const { return _angle; }
    virtual void setAngle(uint32_t angle) { _angle = angle; }
    virtual const OnMoved& getOnMoved() const { return _onMoved; }
    virtual void setOnMoved(const OnMoved& listener) { _onMoved = listener; }
    virtual const OnFinished& getOnFinished() const { return _onFinished; }
    virtual void setOnFinished(const OnFinished& listener) { _onFinished = listener; }

private:
    // normalizedDirectionAngle of the direction, kept for the last direction asked about.
    float angleOf(const Vec2& direction);
    // The allowed angle chosen for a direction angle (or none, which leaves the angle as it is).
    void choose(float a);

    std::vector<Vec2> _route;
    int _secondIndex = 0;
    int _index = 0;
    Vec2 _position;
    Vec2 _direction;
    float _velocity = 0;
    float _defaultVelocity = 0;
    std::vector<uint32_t> _allowAngles;
    uint32_t _threshold = 0;
    uint32_t _angle = 0;
    OnMoved _onMoved;
    OnFinished _onFinished;
    // Zero at first: never asked about (a zero direction chooses no angle).
    Vec2 _lastDirection;
    float _lastDirectionAngle = 0;
    // The last choice, by its direction angle bit for bit: a walker asks the same for many steps.
    bool _choiceKnown = false;
    bool _choiceMade = false;
    float _choiceFor = 0;
    uint32_t _choice = 0;
};

// Clockwise degrees from the positive x axis, in [0, 360).
float normalizedDirectionAngle(const Vec2& direction);

} // namespace cocos2d
