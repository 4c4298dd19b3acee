#pragma once
// The one log sink of the platform layer. Everything the engine, the store client and the OS
// stand-ins say ends here: written to stderr and kept in memory so tests can read it.
#include <string>
#include <vector>

namespace platform {

class Log {
public:
    static void write(const std::string& line);
    static void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The last words before an abort: always reach stderr, whatever the echo switch says.
    static void fatal(const std::string& line);
    // Copy of the captured lines (thread-safe).
    static std::vector<std::string> captured();
    static void clear();
    static bool contains(const std::string& fragment);
    // Tests may silence stderr; capture goes on.
    static void setEcho(bool echo);
};

} // namespace platform
