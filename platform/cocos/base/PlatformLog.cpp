/*
 * Sends log lines to stderr and to a list in memory, both under one mutex, so lines from several
 * threads do not mix. The echo switch silences stderr for ordinary lines only. The mutex and the
 * list are made on first use, so logging also works while other static objects are being built.
 */
#include "base/PlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex& logMutex() { static std::mutex m; return m; }
std::vector<std::string>& lines() { static std::vector<std::string> v; return v; }
bool g_echo = true;
constexpr size_t kMaxCaptured = 20000;
} // namespace

void Log::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (g_echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    auto& v = lines();
    // At 20000 lines the oldest 10000 go at once, so the costly shift is rare.
    if (v.size() >= kMaxCaptured) v.erase(v.begin(), v.begin() + kMaxCaptured / 2);
    v.push_back(line);
}

void Log::fatal(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    lines().push_back(line);
}

void Log::writef(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // A text longer than 4095 bytes is cut.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    write(buffer);
}

std::vector<std::string> Log::captured() {
    std::lock_guard<std::mutex> lock(logMutex());
    return lines();
}

void Log::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    lines().clear();
}

bool Log::contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& l : lines())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::setEcho(bool echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    g_echo = echo;
}

} // namespace platform
