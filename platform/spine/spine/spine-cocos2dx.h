#pragma once
// Skeletal animation as the game includes it.
#include "spine/AnimationState.h"
#include "spine/Atlas.h"
#include "spine/SkeletonAnimation.h"
#include "spine/SkeletonData.h"
