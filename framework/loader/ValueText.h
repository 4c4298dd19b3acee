#pragma once
// Text forms of the values found in descriptions, the configuration and the save file.
// Nothing here reports an error: an empty or malformed text reads as the default value.
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class Node;

template <class T>
std::string toStr(T value);
template <> std::string toStr<int>(int value);
template <> std::string toStr<long long>(long long value);
template <> std::string toStr<bool>(bool value);
template <> std::string toStr<float>(float value);
template <> std::string toStr<Point>(Point value);
template <> std::string toStr<std::string>(std::string value);

// Views, so that a loader can read an attribute where it stands.
template <class T>
T strTo(std::string_view text);
template <> int strTo<int>(std::string_view text);
template <> bool strTo<bool>(std::string_view text);
// "a..b" is a random value between a and b, both ends included.
template <> float strTo<float>(std::string_view text);
// "XxY", with screen anchors ("right:", "top:", "frame:"...) against the design size and an
// "add:" offset.
template <> Point strTo<Point>(std::string_view text);
template <> Size strTo<Size>(std::string_view text);
template <> Rect strTo<Rect>(std::string_view text);
template <> Color3B strTo<Color3B>(std::string_view text);
template <> Color4B strTo<Color4B>(std::string_view text);
template <> BlendFunc strTo<BlendFunc>(std::string_view text);
template <> std::string strTo<std::string>(std::string_view text);

// A trailing delimiter adds no piece; a leading one, or two in a row, add an empty piece.
bool startsWith(const std::string& text, const std::string& prefix);
std::list<std::string> split(const std::string& text, char delimiter);
void split(std::vector<std::string>& out, const std::string& text, char delimiter);

// How a node is scaled to fit a size: "size:mode[params]".
struct StretchParams {
    enum Mode { Min = 0, Max = 1, X = 2, Y = 3, XY = 4, Keep = 5 };
    int mode = Keep;
    Size size;
    float maxScaleX = -1;
    float maxScaleY = -1;
    float minScaleX = -1;
    float minScaleY = -1;
};

StretchParams parseStretch(const std::string& text);
void applyStretch(Node* node, const StretchParams& params);

} // namespace cocos2d
