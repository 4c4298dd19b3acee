/*
 * Keeps the one generator, seeded from random_device on first use.
 */
#include "base/Random.h"

namespace cocos2d {

std::mt19937& RandomHelper::getEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace cocos2d
