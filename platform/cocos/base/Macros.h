/*
 * Collects the shared helpers for logging, assertions, reference counting, callbacks, platform
 * checks and clamping.
 */
#pragma once
#include <cfloat>
#include <climits>
#include <functional>

#include "base/PlatformLog.h"

namespace cocos2d {
// The attribute lets the compiler check arguments against the format string.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Debug builds: logs to stderr whatever the echo switch, then aborts.
[[noreturn]] void assertFailed(const char* message);
} // namespace cocos2d

#define CC_DEGREES_TO_RADIANS(__ANGLE__) ((__ANGLE__) * 0.01745329252f)
#define CC_RADIANS_TO_DEGREES(__ANGLE__) ((__ANGLE__) * 57.29577951f)

// These macros evaluate their argument more than once, so it must have no side effects.
#define CC_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)
#define CC_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while (0)

// The digit is the number of arguments left for the caller; extra macro arguments are bound after
// them.
#define CC_CALLBACK_0(__selector__, __target__, ...) std::bind(&__selector__, __target__, ##__VA_ARGS__)
#define CC_CALLBACK_1(__selector__, __target__, ...) std::bind(&__selector__, __target__, std::placeholders::_1, ##__VA_ARGS__)
#define CC_CALLBACK_2(__selector__, __target__, ...) std::bind(&__selector__, __target__, std::placeholders::_1, std::placeholders::_2, ##__VA_ARGS__)
#define CC_CALLBACK_3(__selector__, __target__, ...) std::bind(&__selector__, __target__, std::placeholders::_1, std::placeholders::_2, std::placeholders::_3, ##__VA_ARGS__)

// One below the maximum, so adding 1 does not wrap to 0.
#define CC_REPEAT_FOREVER (UINT_MAX - 1)

#define CCLOGERROR(format, ...) cocos2d::log(format, ##__VA_ARGS__)
#define CCLOGINFO(format, ...) do {} while (0)
#define CCLOGWARN(format, ...) cocos2d::log(format, ##__VA_ARGS__)
#ifndef NDEBUG
#define CCLOG(format, ...) cocos2d::log(format, ##__VA_ARGS__)
#define CCASSERT(cond, msg) do { if (!(cond)) { cocos2d::assertFailed(msg); } } while (0)
#else
// The arguments vanish here and are not evaluated, so they must not do needed work.
#define CCLOG(format, ...) do {} while (0)
// The condition is still evaluated, but a failure is only logged and execution continues.
#define CCASSERT(cond, msg) do { if (!(cond)) { cocos2d::log("Assert failed: %s", msg); } } while (0)
#endif
#define CC_ASSERT(cond) CCASSERT(cond, #cond)

#define CC_PLATFORM_UNKNOWN 0
#define CC_PLATFORM_IOS 1
#define CC_PLATFORM_ANDROID 2
#define CC_PLATFORM_WIN32 3
#define CC_PLATFORM_LINUX 5
#define CC_PLATFORM_MAC 8
// Code that tests the target platform takes its Windows branch, whatever system it is built on.
#define CC_TARGET_PLATFORM CC_PLATFORM_WIN32

#define USING_NS_CC using namespace cocos2d
#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }

#include <cstdlib>

namespace cocos2d {
inline float clampf(float value, float minInclusive, float maxInclusive) {
    // Swapped bounds are put in order, so clampf(5, 10, 0) gives 5.
    if (minInclusive > maxInclusive) { float t = minInclusive; minInclusive = maxInclusive; maxInclusive = t; }
    return value < minInclusive ? minInclusive : value < maxInclusive ? value : maxInclusive;
}
} // namespace cocos2d
