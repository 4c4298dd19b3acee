/*
 * Keeps a hero name from the parameters and hands it back through getParam, which answers other
 * names with an empty string; execute leaves the name alone.
 */
#include "battle/events/EventHeroTestDrive.h"

#include "framework/services/Config.h"

namespace cocos2d {

void EventHeroTestDrive::setParam(const std::string& name, const std::string& value) {
    if (name == "hero") _hero = value;
    else EventBase::setParam(name, value);
}

std::string EventHeroTestDrive::getParam(const std::string& name) { return name == "hero" ? _hero : std::string(); }

void EventHeroTestDrive::execute(NodeExt*) { Config::shared().get("useHero"); }

} // namespace cocos2d
