#pragma once
// A tiny HTTP server on a loopback address for tests of the HTTP client and its users.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace localserver {

// Serves a bounded number of connections on an ephemeral loopback port and stops by itself.
// `respond` turns a whole request into a whole response, or nullopt to hold the connection
// without answering until the server stops.
class LocalServer {
public:
    using Respond = std::function<std::optional<std::string>(const std::string& request)>;

    // `host` is a loopback address in host order: 127.0.0.2 serves as another host.
    LocalServer(Respond respond, int connections, uint32_t host = INADDR_LOOPBACK)
        : _respond(std::move(respond)), _host(host) {
        _listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(host);
        addr.sin_port = 0;
        bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(_listen, 8);
        socklen_t len = sizeof addr;
        getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this, connections] { serve(connections); });
    }
    ~LocalServer() {
        _stop = true;
        _thread.join();
        close(_listen);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0." + std::to_string(_host & 0xff) + ":" + std::to_string(_port) + path;
    }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

private:
    bool waitReadable(int fd) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    std::string readRequest(int fd) {
        std::string data;
        char buf[4096];
        size_t expected = std::string::npos;
        while (expected == std::string::npos || data.size() < expected) {
            if (!waitReadable(fd)) break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t length = 0;
                size_t at = data.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
                expected = end + 4 + length;
            }
        }
        return data;
    }
    void serve(int connections) {
        std::vector<std::thread> served;
        for (int count = 0; count < connections && waitReadable(_listen); ++count) {
            int fd = accept(_listen, nullptr, nullptr);
            if (fd < 0) break;
            // Each connection on a thread of its own, as a real server: one held request stops
            // no other.
            served.emplace_back([this, fd] { answer(fd); });
        }
        for (auto& thread : served) thread.join();
    }
    void answer(int fd) {
        std::string request = readRequest(fd);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back(request);
        }
        std::optional<std::string> response = _respond(request);
        if (response) {
            send(fd, response->data(), response->size(), MSG_NOSIGNAL);
        } else {
            while (!_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(fd);
    }

    Respond _respond;
    uint32_t _host;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::vector<std::string> _received;
    std::thread _thread;
};

inline std::string httpReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

inline std::string bodyOf(const std::string& request) {
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

} // namespace localserver
