#pragma once
// Actions written as one line of text, such as Sequence[FadeOut[0.5],RemoveSelf[]]: a name and
// its arguments in brackets, an argument being a number, a text, a frame list or another
// action text. Blanks and line breaks are dropped first, then macros expanded. Unknown names
// give no action, and a text nested too deep or a frame list too long is refused with a log line.
// Durations, loop and step counts are cut to the bounds of base/ReadLimits.h, with a log line.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "2d/Action.h"
#include "base/ReadLimits.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {
class Animation;
}

namespace xmlLoader {

// Deeper nesting than this refuses the whole text.
constexpr int kMaxActionTextDepth = limits::kActionTextDepth;
// More image names than this in one frame list refuses the animation.
constexpr size_t kMaxFrameListNames = limits::kFrameListNames;

cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const std::string& text);
// The action of the element's "value" attribute.
cocos2d::IntrusivePtr<cocos2d::Action> buildAction(const pugi::xml_node& xml);

// The image names a frame list stands for ("folder:", then "frames:" or "indexes:"), before any
// lookup. False, with nothing added, when the list asks for more than the bound.
bool expandFrameList(const std::string& list, std::vector<std::string>& names, bool& indexed);

// The animation of a frame list: from the process-wide cache when the same list was built
// before (keeping that first timing), else made now. Null when the list is refused.
cocos2d::IntrusivePtr<cocos2d::Animation> buildFrameListAnimation(const std::string& list, float duration);

} // namespace xmlLoader
