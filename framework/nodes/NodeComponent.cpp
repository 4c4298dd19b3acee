/*
 * Gives the hooks empty defaults, so components override only what they need.
 */
#include "framework/nodes/NodeComponent.h"

namespace cocos2d {

void NodeComponent::load(const pugi::xml_node&) {}

void NodeComponent::onAttached() {}

} // namespace cocos2d
