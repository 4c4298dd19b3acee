/*
 * Stretches one sprite between two units for a limited time and replays its frames meanwhile. init
 * fixes the start offset and the aim point relative to the units; update then recomputes position,
 * rotation and length from where the units now stand, so the bolt follows both. loadAnimation also
 * serves the spark.
 */
#include "battlescreen/ShootsEffectsLighting.h"

#include <cmath>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "battle/units/Unit.h"
#include "battlescreen/ShootsEffects.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/FrameAnimation.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectsLighting> ShootsEffectsLighting::create(Unit* shooter, Unit* target, const Vec2& offset,
                                                                  const std::string& animatePath, float lifetime) {
    return make<ShootsEffectsLighting>(shooter, target, offset, animatePath, lifetime);
}

IntrusivePtr<Action> ShootsEffectsLighting::loadAnimation(const std::string& path) {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    if (!root) return IntrusivePtr<Action>();
    IntrusivePtr<Action> action = xmlLoader::buildAction(root);
    // The callers wrap the result in RepeatForever, which takes an interval action. Any other kind
    // of action yields null, as an unreadable file does, and the sprite then runs no animation.
    if (!dynamic_cast<ActionInterval*>(action.get())) return IntrusivePtr<Action>();
    return action;
}

bool ShootsEffectsLighting::init(Unit* from, Unit* to, const Vec2& startOffset, const std::string& animatePath,
                                 float seconds) {
    if (!Sprite::init() || !from || !to) return false;
    shooter = from;
    target = to;
    offset = startOffset;
    setPosition(from->getPosition() + offset);
    // The left middle is the pivot, so turning and stretching leave the bolt's start in place.
    setAnchorPoint(Vec2(0, 0.5f));

    IntrusivePtr<Action> animation;
    if (!animatePath.empty()) {
        animation = loadAnimation(animatePath);
    } else {
        setSpriteImage(this, "lighting::lighting0001.png");
        std::vector<std::string> frames;
        for (int i = 1; i <= 6; ++i) frames.push_back("lighting::lighting000" + std::to_string(i) + ".png");
        animation = Animate::create(createAnimation(frames, 0.1f));
    }
    if (auto* interval = dynamic_cast<ActionInterval*>(animation.get())) runAction(RepeatForever::create(interval));

    const ParamCollection& params = to->getParamCollection();
    aim = strTo<Point>(params.has("body") ? params.get("body") : params.get("head"));
    const std::string jitter = params.get("random_bullet");
    if (!jitter.empty()) {
        const Vec2 box = strTo<Point>(jitter);
        // Drawn once, so the aim stays fixed on the target instead of trembling each frame. The
        // box is a full size: a width of 20 shifts the aim by -10 to 10.
        const float rx = randomFraction();
        const float ry = randomFraction();
        aim.x += (2 * rx - 1) * box.x * 0.5f;
        aim.y += (2 * ry - 1) * box.y * 0.5f;
    }
    lifetime = seconds;
    // Places, turns and stretches the bolt before it is first drawn. It reads the units, the aim
    // and the lifetime, so it must come after them. With a lifetime of 0 or less, the first
    // scheduled update removes the bolt.
    update(0);
    scheduleUpdate();
    setLocalZOrder(9999);
    return true;
}

void ShootsEffectsLighting::update(float dt) {
    lifetime -= dt;
    if (lifetime <= 0) {
        unscheduleUpdate();
        removeFromParent();
        return;
    }
    const Vec2 start = shooter->getPosition() + offset;
    const Vec2 end = target->getPosition() + aim;
    const Vec2 d = end - start;
    setPosition(start);
    // Node rotation runs clockwise, atan2 anticlockwise: an end straight above the start gives
    // -90.
    setRotation(std::atan2(d.y, d.x) * -180.0f / static_cast<float>(M_PI));
    const float width = getContentSize().width;
    if (width > 0) {
        // The content width ignores scaling, so the factor does not build up over updates: a
        // distance of 300 with an image 150 wide gives 2.
        setScaleX(d.length() / width);
    } else if (!_widthWarned) {
        // A described animation may show its first frame only later; until then there is nothing to stretch.
        _widthWarned = true;
        logMessage("lightning bolt has no image yet; it is not stretched");
    }
}

} // namespace cocos2d
