#pragma once
// How the battle's XML elements read their attributes: floats as strtod reads them, integers
// as strtol in base 10 reads them (past int's range, its nearest end), flags true when the text
// begins with '1', 't', 'T', 'y' or 'Y'. A missing attribute gives the default.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include <pugixml.hpp>

namespace cocos2d {
namespace battlexml {

inline float getFloat(const pugi::xml_node& xml, const char* name, float fallback = 0) {
    pugi::xml_attribute attribute = xml.attribute(name);
    return attribute ? static_cast<float>(std::strtod(attribute.value(), nullptr)) : fallback;
}

inline int getInt(const pugi::xml_node& xml, const char* name, int fallback = 0) {
    pugi::xml_attribute attribute = xml.attribute(name);
    if (!attribute) return fallback;
    return static_cast<int>(std::clamp<long>(std::strtol(attribute.value(), nullptr, 10), INT_MIN, INT_MAX));
}

inline bool getFlag(const pugi::xml_node& xml, const char* name, bool fallback = false) {
    pugi::xml_attribute attribute = xml.attribute(name);
    if (!attribute) return fallback;
    const char c = attribute.value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

} // namespace battlexml
} // namespace cocos2d
