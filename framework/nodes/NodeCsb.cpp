/*
 * Reaches the node by a cross-cast, as the mix-in itself is no Node, and gives empty text when a
 * step finds nothing.
 */
#include "framework/nodes/NodeCsb.h"

#include "2d/Node.h"
#include "cocostudio/ComExtensionData.h"

namespace cocos2d {

void NodeCsb::onCsbLoaded(const std::string&) {}

std::string NodeCsb::getCustomProperty() {
    auto* node = dynamic_cast<Node*>(this);
    if (!node) return std::string();
    auto* data = dynamic_cast<cocostudio::ComExtensionData*>(node->getComponent("ComExtensionData"));
    return data ? data->getCustomProperty() : std::string();
}

} // namespace cocos2d
