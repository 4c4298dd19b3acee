#pragma once
// An X display for window tests and benchmarks: the one in DISPLAY when it answers, else an Xvfb
// started here on a display number the server picks itself (-displayfd), stopped at process end.
#include <string>

namespace platform::test {

class XvfbDisplay {
public:
    // The process-wide display; started on first use.
    static XvfbDisplay& get();
    bool available() const { return _ok; }
    // Why there is none (to show when a test skips).
    const std::string& reason() const { return _reason; }
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

private:
    XvfbDisplay();
    int _pid = -1;
    bool _ok = false;
    std::string _reason;
};

} // namespace platform::test
