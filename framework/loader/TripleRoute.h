#pragma once
// One route of the battle map: its layer bits and three lanes of points, each walked from its
// first point to its last. A plain value: boards hand out copies.
#include <cstdint>
#include <vector>

#include "math/Vec2.h"

namespace cocos2d {

struct TripleRoute {
    int32_t type = 0;   // layer bits: earth 1, sky 2, sea 4, any 7
    std::vector<Vec2> main;
    std::vector<Vec2> left;
    std::vector<Vec2> right;
};

} // namespace cocos2d
