#pragma once
// The local-notification service. The desktop has none, so nothing is ever posted; the screens
// that would schedule a notification still reach the service, where a real one would plug in.
#include "framework/services/Singlton.h"

namespace cocos2d {

class NotificationsPlugin : public Singlton<NotificationsPlugin> {};

} // namespace cocos2d
