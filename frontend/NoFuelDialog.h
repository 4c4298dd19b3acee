#pragma once
// What a player short of fuel is offered, on the map and on a battle's result screen: play for
// gold ("yes"), wait for the next fuel unit (the dialog says when), or watch a video for fuel
// (its "video" button, shown while a video network is there). "ini/dialogs/nofuel.xml".
#include <string>

#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/DialogLayer.h"

namespace cocos2d {

extern const char* const kNoFuelDialogFile;

// Not pushed yet: the caller pushes it on its scene.
IntrusivePtr<DialogLayer> makeNoFuelDialog(const DialogLayer::ResultCallback& answer);

// "2m 5s" for 125 seconds, "2m" for 120, "5s" for 5, empty for 0 or less.
std::string fuelWaitText(int seconds);

} // namespace cocos2d
