/*
 * Default answers for the three listener lookups: each ignores the name and returns an empty
 * function, so an implementing class overrides just the kinds it serves.
 */
#include "cocostudio/WidgetCallBackHandlerProtocol.h"

namespace cocostudio {

cocos2d::ui::Widget::ccWidgetTouchCallback WidgetCallBackHandlerProtocol::onLocateTouchCallback(const std::string&) {
    return nullptr;
}

cocos2d::ui::Widget::ccWidgetClickCallback WidgetCallBackHandlerProtocol::onLocateClickCallback(const std::string&) {
    return nullptr;
}

WidgetCallBackHandlerProtocol::ccWidgetEventCallback WidgetCallBackHandlerProtocol::onLocateEventCallback(
    const std::string&) {
    return nullptr;
}

} // namespace cocostudio
