#pragma once
#include "base/Ref.h"

namespace cocos2d {

// The engine's remote console is not offered; its log call writes to the one log sink.
class Console : public Ref {
public:
    static void log(const char* line);
};

} // namespace cocos2d
