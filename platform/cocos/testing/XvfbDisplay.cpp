#include "testing/XvfbDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace platform::test {

namespace {
// A local display (":N") is there when its socket is; others are taken on trust.
bool reachable(const std::string& display) {
    if (display.empty() || display[0] != ':') return true;
    std::string number = display.substr(1, display.find('.') == std::string::npos ? std::string::npos
                                                                                   : display.find('.') - 1);
    return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}
} // namespace

XvfbDisplay& XvfbDisplay::get() {
    static XvfbDisplay display;
    return display;
}

XvfbDisplay::XvfbDisplay() {
    const char* existing = std::getenv("DISPLAY");
    if (existing && *existing && reachable(existing)) {
        _ok = true;
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        _reason = "no pipe for Xvfb";
        return;
    }
    std::string fd = std::to_string(fds[1]);
    // -noreset: the server would otherwise reset whenever its last client leaves, and refuse the
    // next window that opens meanwhile.
    std::string args[] = {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), args[6].data(), args[7].data(), args[8].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        _reason = "Xvfb cannot be started (is the xvfb package installed?)";
        return;
    }
    _pid = pid;
    // The server writes its display number once it accepts connections; EOF means it died.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) {
        _reason = "Xvfb exited without opening a display";
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    _ok = true;
}

XvfbDisplay::~XvfbDisplay() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
}

} // namespace platform::test
