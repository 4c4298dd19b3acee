#include "framework/events/EventCreateNode.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/NodeExt.h"
#include "base/Numbers.h"

namespace cocos2d {
namespace {

// Truncated toward zero; a value no int holds is held at the nearest end.
int toZOrder(float value) { return platform::numbers::toInt(value); }

} // namespace

void EventCreateNode::execute(NodeExt* context) {
    Node* parent = getTarget(context);
    IntrusivePtr<Node> node = _node;
    if (!node && !_path.empty()) node = xmlLoader::loadNode(_path);
    // A node already placed (the stored one after its first run) is left where it is.
    if (!parent || !node || node->getParent()) return;

    parent->addChild(node);
    if (!_keepLoadedPosition) {
        Node* origin = context ? context->asNode() : nullptr;
        const Point base = origin ? origin->getPosition() : Point::ZERO;
        node->setPosition(base + node->getPosition() + _offset);
    }
    node->setLocalZOrder(toZOrder(static_cast<float>(_additionalZOrder) - node->getPositionY()));
}

void EventCreateNode::setParam(const std::string& name, const std::string& value) {
    if (name == "additionalzorder") _additionalZOrder = strTo<int>(value);
    else if (name == "posinfo_offset") _offset = strTo<Point>(value);
    else if (name == "posinfo_method") _keepLoadedPosition = value == "nothing";
    else EventBase::setParam(name, value);
}

std::string EventCreateNode::getParam(const std::string&) { return std::string(); }

void EventCreateNode::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag == "node") _node = xmlLoader::loadNode(xml);
    else if (tag == "path") _path = xml.attribute("file").as_string();
}

} // namespace cocos2d
