#include "framework/loader/LogMessage.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

#include "base/PlatformLog.h"

namespace cocos2d {
namespace {

const size_t kBufferSize = 16384;
const size_t kMaxLength = 16380;

std::string format(const char* fmt, va_list args) {
    char buffer[kBufferSize];
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    std::string text(buffer);
    if (text.size() > kMaxLength) text.resize(kMaxLength);
    return text;
}

void write(const std::string& text) {
    // The one log sink (console, standard error, the capture for tests), written to directly:
    // the engine's log() formats into a smaller buffer and would cut long lines short.
    platform::Log::write(text);
}

std::set<std::string>& written() {
    static std::set<std::string> texts;
    return texts;
}

} // namespace

void logMessage(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    write(text);
}

void logMessageOnce(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    if (!written().insert(text).second) return;
    write(text);
}

} // namespace cocos2d
