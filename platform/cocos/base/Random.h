/*
 * Draws random numbers of integer or floating types from one shared engine. Whole numbers include
 * both ends, so random(1, 6) can give 6, while real ones stop short of `max`. `min` must not be
 * greater than `max`.
 */
#pragma once
#include <random>

namespace cocos2d {

class RandomHelper {
public:
    template <typename T>
    static T random_real(T min, T max) {
        std::uniform_real_distribution<T> dist(min, max);
        return dist(getEngine());
    }
    template <typename T>
    static T random_int(T min, T max) {
        std::uniform_int_distribution<T> dist(min, max);
        return dist(getEngine());
    }
    static std::mt19937& getEngine();
};

template <typename T>
inline T random(T min, T max) {
    if constexpr (std::is_integral<T>::value) return RandomHelper::random_int<T>(min, max);
    else return RandomHelper::random_real<T>(min, max);
}
inline float rand_0_1() { return RandomHelper::random_real(0.0f, 1.0f); }
inline float rand_minus1_1() { return RandomHelper::random_real(-1.0f, 1.0f); }

} // namespace cocos2d
