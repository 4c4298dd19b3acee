/*
 * Builds a skeleton from properties that may arrive in any order. Until both file names are known
 * the other "spine" properties wait in a queue; then the skeleton is loaded and the queue is
 * replayed through setProperty in arrival order. Later properties act on the live skeleton at
 * once, and update resets the time scale before each animation step.
 */
#include "framework/nodes/SpineNode.h"

#include "base/Director.h"
#include "base/Scheduler.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {
namespace {

const std::string kPrefix = "spine";

} // namespace

SpineNode::~SpineNode() {
    // The children go while the skeleton they may refer to still exists.
    removeAllChildren();
}

IntrusivePtr<SpineNode> SpineNode::create() {
    IntrusivePtr<SpineNode> node = makeIntrusive<SpineNode>();
    // Calls the base set-up by name, because this class's own init does nothing.
    node->Node::init();
    return node;
}

bool SpineNode::init() { return true; }

void SpineNode::update(float dt) {
    // dt already carries the game speed s; this keeps the animation at s * 1.0625 / (s + 0.0625)
    // of real time: exact at s = 1, close to it at 2 or 0.5.
    const float speed = Director::getInstance()->getScheduler()->getTimeScale();
    // At s = 2 the factor is 1.0625 / 2.0625, about 0.515, so the animation runs at about 1.03 of
    // real time. The 0.0625 keeps the divisor above zero when the game is paused at s = 0.
    setTimeScale(1.0625f / (speed + 0.0625f));
    spine::SkeletonAnimation::update(dt);
}

bool SpineNode::setProperty(const std::string& name, const std::string& value) {
    if (!startsWith(name, kPrefix)) return NodeExt::setProperty(name, value);
    const std::string key = name.substr(kPrefix.size());
    if (!_loaded) {
        if (key == "Skeleton") {
            _skeletonFile = xmlLoader::substituteMacroses(value);
            tryLoad();
        } else if (key == "Atlas") {
            _atlasFile = xmlLoader::substituteMacroses(value);
            tryLoad();
        } else {
            // The full name is stored, prefix included, since the replay passes through
            // setProperty, which strips it again.
            _pending.emplace_back(name, value);
        }
        return true;
    }
    if (applyLoaded(key, value)) return true;
    return NodeExt::setProperty(name, value);
}

bool SpineNode::applyLoaded(const std::string& key, const std::string& value) {
    if (key == "FlipX") {
        if (spSkeleton* skeleton = getSkeleton()) skeleton->flipX = strTo<bool>(value) ? 1 : 0;
    } else if (key == "Play") {
        setAnimation(0, value, true);
    } else if (key == "Next") {
        // Queued behind what track 0 already plays, so the result depends on "Play" and "Next"
        // keeping their order.
        addAnimation(0, value, true, 0);
    } else if (key == "Skin") {
        setSkin(xmlLoader::substituteMacroses(value));
    } else if (key == "MixTime") {
        const float duration = strTo<float>(value);
        spSkeletonData* data = getSkeletonData();
        if (!data) return true;
        // A mix has a direction, so both orders of each pair are set: 3 animations make 6 calls.
        for (int from = 0; from < data->animationsCount; ++from) {
            for (int to = 0; to < data->animationsCount; ++to) {
                if (from != to) setMix(data->animations[from]->name, data->animations[to]->name, duration);
            }
        }
    } else if (key == "DebugBones") {
        setDebugBonesEnabled(strTo<bool>(value));
    } else if (key == "DebugSlots") {
        setDebugSlotsEnabled(strTo<bool>(value));
    } else {
        return false;
    }
    return true;
}

void SpineNode::tryLoad() {
    if (_skeletonFile.empty() || _atlasFile.empty()) return;
    initWithJsonFile(_skeletonFile, _atlasFile, 1.0f);
    // Must be set before the replay: while it is false, setProperty would queue the pairs again
    // instead of applying them.
    _loaded = true;
    std::deque<std::pair<std::string, std::string>> pending;
    pending.swap(_pending);
    for (const auto& [name, value] : pending) setProperty(name, value);
    scheduleUpdate();
}

} // namespace cocos2d
