#pragma once
// The result of a level. Receivers read it by position, so the order of the fields is fixed.
#include <cstdint>

namespace cocos2d {

struct FinishLevelParams {
    int32_t reserved = 0;
    int32_t score = 0;
    int32_t gearsSpent = 0;
    int32_t healths = 0;
    int32_t startHealths = 0;
    int32_t stars = 0;
    int32_t wavesDone = 0;
    int32_t creepsKilled = 0;
};

} // namespace cocos2d
