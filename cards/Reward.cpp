/*
 * Turns an XML element into a reward ready to apply: the Factory builds the class and the new
 * object then reads its own attributes.
 */
#include "cards/Reward.h"

#include <string>

#include "framework/factory/Factory.h"
#include "framework/loader/LogMessage.h"

namespace cocos2d {

IntrusivePtr<Reward> createReward(const pugi::xml_node& xml) {
    const std::string type = xml.attribute("type").as_string();
    IntrusivePtr<Reward> reward = Factory::shared().build<Reward>(type);
    if (!reward) {
        logMessageOnce("reward of unknown type [%s] skipped", type.c_str());
        return reward;
    }
    reward->load(xml);
    return reward;
}

} // namespace cocos2d
