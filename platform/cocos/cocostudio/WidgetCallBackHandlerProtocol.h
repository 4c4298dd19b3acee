#pragma once
#include <functional>
#include <string>

#include "ui/UIWidget.h"

namespace cocostudio {

// A custom scene class that implements this hands out the listeners of the widgets below it:
// while its children are built, a widget with callback="name" asks it for that name. An empty
// function means the widget gets no listener.
class WidgetCallBackHandlerProtocol {
public:
    // Event-type callbacks receive the touch event type as an int.
    using ccWidgetEventCallback = cocos2d::ui::Widget::ccWidgetEventCallback;

    virtual ~WidgetCallBackHandlerProtocol() = default;

    virtual cocos2d::ui::Widget::ccWidgetTouchCallback onLocateTouchCallback(const std::string& callBackName);
    virtual cocos2d::ui::Widget::ccWidgetClickCallback onLocateClickCallback(const std::string& callBackName);
    virtual ccWidgetEventCallback onLocateEventCallback(const std::string& callBackName);
};

} // namespace cocostudio
