/*
 * Formats printf-style messages for the platform log, cutting them at 8191 characters, and aborts
 * the process on a failed assertion after logging it.
 */
#include "base/Macros.h"

#include <cstdlib>
#include <string>

#include <cstdarg>
#include <cstdio>

namespace cocos2d {

void log(const char* format, ...) {
    char buffer[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    platform::Log::write(buffer);
}

void assertFailed(const char* message) {
    platform::Log::fatal(std::string("Assert failed: ") + message);
    std::abort();
}

} // namespace cocos2d
