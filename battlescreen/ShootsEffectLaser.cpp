/*
 * Draws the beam as a tinted, stretched square in a child sprite, while the effect itself only
 * times the removal. init computes both ends once and actions do the rest.
 */
#include "battlescreen/ShootsEffectLaser.h"

#include <cmath>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "battle/units/Unit.h"
#include "framework/loader/ImageLookup.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectLaser> ShootsEffectLaser::create(Unit* shooter, Unit* target, const Vec2& offset,
                                                          float width, const Color3B& color) {
    return make<ShootsEffectLaser>(shooter, target, offset, width, color);
}

bool ShootsEffectLaser::init(Unit* shooter, Unit* target, const Vec2& offset, float width, const Color3B& color) {
    if (!Sprite::init() || !shooter || !target) return false;
    const Vec2 start = shooter->getPosition() + offset;
    const Vec2 end = target->getPosition() + Vec2(0, 20);
    const Vec2 d = end - start;
    // atan2 counts anticlockwise in radians, node rotation clockwise in degrees, hence the minus:
    // a target 100 right and 100 up gives -45.
    const float angle = std::atan2(d.y, d.x) * -180.0f / static_cast<float>(M_PI);
    if (IntrusivePtr<Sprite> beam = createImageSprite("images/square.png")) {
        // The distance serves as a scale, so the drawn length is that many times the image's own
        // width.
        beam->setScale(start.distance(end), 2 * width);
        beam->setRotation(angle);
        beam->setPosition(start);
        beam->setAnchorPoint(Vec2(0, 0.5f));
        beam->setColor(color);
        beam->setOpacity(0);
        addChild(beam);
        beam->runAction(Sequence::create(FadeTo::create(0.1f, 192), FadeTo::create(0.1f, 64)));
    }
    runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
    return true;
}

} // namespace cocos2d
