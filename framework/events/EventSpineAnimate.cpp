/*
 * Drives track 0 of a skeleton: sets the blend, starts one animation and queues another behind it.
 * Empty names are skipped, so a command may only queue or only play.
 */
#include "framework/events/EventSpineAnimate.h"

#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/SpineNode.h"

namespace cocos2d {

void EventSpineAnimate::execute(NodeExt* context) {
    auto* skeleton = dynamic_cast<SpineNode*>(getTarget(context));
    // A target that is missing or of another class is ignored.
    if (!skeleton) return;

    if (_mixTime > 0) {
        // The blend belongs to the pair of current and new animation, and has to be set before
        // setAnimation starts the change. An empty track has nothing to blend from.
        spTrackEntry* current = skeleton->getCurrent(0);
        if (current && current->animation && current->animation->name)
            skeleton->setMix(current->animation->name, _play, _mixTime);
    }
    if (!_play.empty()) {
        if (skeleton->isLoaded()) skeleton->setAnimation(0, _play, _loop);
        // A skeleton that is not loaded yet keeps the names until it is.
        else skeleton->setProperty("spinePlay", _play);
    }
    if (!_next.empty()) {
        // A delay of 0 leaves it to the track to start this after the animation before it.
        if (skeleton->isLoaded()) skeleton->addAnimation(0, _next, _loop, 0);
        else skeleton->setProperty("spineNext", _next);
    }
}

void EventSpineAnimate::setParam(const std::string& name, const std::string& rawValue) {
    if (name == "play") _play = xmlLoader::substituteMacroses(rawValue);
    else if (name == "next") _next = xmlLoader::substituteMacroses(rawValue);
    else if (name == "mixTime") _mixTime = strTo<float>(xmlLoader::substituteMacroses(rawValue));
    else if (name == "loop") _loop = strTo<bool>(xmlLoader::substituteMacroses(rawValue));
    else EventBase::setParam(name, rawValue);
}

std::string EventSpineAnimate::getParam(const std::string&) { return std::string(); }

} // namespace cocos2d
