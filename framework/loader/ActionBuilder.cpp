#include "framework/loader/ActionBuilder.h"

namespace xmlLoader {
namespace {

ActionTextBuilder& builder() {
    static ActionTextBuilder current;
    return current;
}

} // namespace

void setActionBuilder(const ActionTextBuilder& newBuilder) { builder() = newBuilder; }

cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const std::string& text) {
    if (!builder()) return cocos2d::IntrusivePtr<cocos2d::Action>();
    return builder()(text);
}

cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const pugi::xml_node& xml) {
    return buildAction(std::string(xml.attribute("value").as_string()));
}

} // namespace xmlLoader
