#pragma once
// Named actions and the "animation" property are written as one line of action text. The
// parser of that text registers itself here; until one does, every text builds no action.
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "2d/Action.h"
#include "framework/services/IntrusivePtr.h"

namespace xmlLoader {

using ActionTextBuilder = std::function<cocos2d::IntrusivePtr<cocos2d::Action>(const std::string& text)>;

// An empty builder puts back the one that builds nothing.
void setActionBuilder(const ActionTextBuilder& builder);

cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const std::string& text);
// The action of the element's "value" attribute.
cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const pugi::xml_node& xml);

} // namespace xmlLoader
