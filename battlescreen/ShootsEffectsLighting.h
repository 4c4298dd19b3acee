#pragma once
// A lightning bolt stretched from the shooter to the target every frame, for its lifetime,
// following both units even after they died.
#include <string>

#include "2d/Sprite.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class Action;
class Unit;

class ShootsEffectsLighting : public Sprite {
public:
    ShootsEffectsLighting() = default;
    // animatePath: a file whose first element holds the bolt's action; empty for the built-in frames.
    static IntrusivePtr<ShootsEffectsLighting> create(Unit* shooter, Unit* target, const Vec2& offset,
                                                      const std::string& animatePath, float lifetime);
    using Sprite::init;
    bool init(Unit* shooter, Unit* target, const Vec2& offset, const std::string& animatePath, float lifetime);
    void update(float dt) override;

    // The interval action of the element of a file; null when there is none. Sparks use it too.
    static IntrusivePtr<Action> loadAnimation(const std::string& path);

    IntrusivePtr<Unit> shooter;
    IntrusivePtr<Unit> target;
    float lifetime = 0;
    Vec2 offset;
    Vec2 aim;

private:
    bool _widthWarned = false;
};

} // namespace cocos2d
