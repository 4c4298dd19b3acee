/*
 * Applies one stored property and value to the target on each run. The id is looked up while
 * parameters are read, so execute only has to find the target and hand over id, name and text.
 */
#include "framework/events/EventSetProperty.h"

#include "2d/Node.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

void EventSetProperty::execute(NodeExt* context) {
    Node* target = getTarget(context);
    if (!target) return;
    xmlLoader::setProperty(xmlLoader::NodeKinds(target), _propertyId, _propertyName, _value);
}

void EventSetProperty::setParam(const std::string& name, const std::string& value) {
    if (name == "property") {
        // The lookup builds the table on first use.
        _propertyId = xmlLoader::getPropertyId(value);
        _propertyName = value;
    } else if (name == "value") {
        // Stored as written, without the expansion the base's parameters get below.
        _value = value;
    } else {
        EventBase::setParam(name, xmlLoader::substituteMacroses(value));
    }
}

std::string EventSetProperty::getParam(const std::string&) { return std::string(); }

} // namespace cocos2d
