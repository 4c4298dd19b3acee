#pragma once
// Frame animations from image names: each name is a known sprite frame or an image file; names
// that are neither are left out, and the duration is spread over the frames that remain.
#include <string>
#include <vector>

namespace cocos2d {

class Animation;

// Autoreleased, never null; played once.
Animation* createAnimation(std::vector<std::string> names, float duration);
// The names prefix + 01 + suffix up to prefix + 19 + suffix.
Animation* createAnimation(const std::string& prefix, const std::string& suffix, float duration);

} // namespace cocos2d
