/*
 * Keeps recent lines in a queue, adding behind and dropping in front.
 */
#include "framework/nodes/LogLayer.h"

namespace cocos2d {

void LogLayer::update(float) {}

void LogLayer::addLine(const std::string& line) {
    _lines.push_back(line);
    while (_lines.size() > kMaxLines) _lines.pop_front();
}

} // namespace cocos2d
