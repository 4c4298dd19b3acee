#pragma once
// The Studio part of the engine API as the game uses it.
#include "cocostudio/LocalizationManager.h"
