/*
 * Passes a line to the platform log, a null pointer as empty text.
 */
#include "base/Console.h"

#include "base/PlatformLog.h"

namespace cocos2d {

void Console::log(const char* line) { platform::Log::write(line ? line : ""); }

} // namespace cocos2d
