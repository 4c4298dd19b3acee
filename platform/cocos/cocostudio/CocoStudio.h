#pragma once
// The Studio part of the engine API as the game uses it.
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/ActionTimeline/Frame.h"
#include "cocostudio/CSLoader.h"
#include "cocostudio/ComExtensionData.h"
#include "cocostudio/LocalizationManager.h"
#include "cocostudio/NodeReader.h"
#include "cocostudio/NodeReaderProtocol.h"
#include "cocostudio/WidgetCallBackHandlerProtocol.h"
