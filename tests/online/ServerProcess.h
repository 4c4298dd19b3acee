/*
 * The constructor spawns a Python interpreter whose standard output is a pipe, then blocks until a
 * whole line arrives, the output ends or ten seconds pass. It takes the port from that line, and
 * port() and base() answer from it afterwards. The process id and the port are the whole state: a
 * port of 0 means that no usable line came, so port() has to be checked before base() is worth
 * using.
 */
#pragma once
// The local match server as a child process for the end-to-end tests: started on a free
// loopback port (it says which on its first line), with extra arguments such as fault injection,
// and stopped with this object (or by itself after its lifetime).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace onlinetest {

class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& extra = {}, int lifetime = 60) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(SOURCE_ROOT) + "/tools/matchserver/server.py";
        const std::string seconds = std::to_string(lifetime);
        std::vector<std::string> args = {"python3", script, "--host", "127.0.0.1", "--port", "0",
                                         "--db", ":memory:", "--lifetime", seconds};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // posix_spawnp reports failure through its return value, so the id is put back to -1,
        // which skips both the read loop and the kill in the destructor.
        if (posix_spawnp(&_pid, "python3", &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent kept its own write end open, a child that died early would not show up
        // as end of file in the loop below.
        close(out[1]);
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (_pid > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            // Waiting 100 ms at most lets the loop look at the deadline again when the child stays
            // silent.
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        size_t colon = line.rfind(':');
        if (line.find("listening on 127.0.0.1:") != std::string::npos && colon != std::string::npos)
            _port = std::atoi(line.c_str() + colon + 1);
    }
    ~ServerProcess() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        int status = 0;
        // Waiting after the signal reaps the child, so that no zombie is left behind.
        waitpid(_pid, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    pid_t _pid = -1;
    int _port = 0;
};

} // namespace onlinetest
