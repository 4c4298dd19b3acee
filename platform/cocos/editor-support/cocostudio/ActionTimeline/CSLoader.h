#pragma once
// The include spelling the game uses for the scene loader.
#include "cocostudio/CSLoader.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
