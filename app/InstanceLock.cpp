#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/loader/LogMessage.h"

namespace cocos2d {

InstanceLock::InstanceLock(const std::string& folder) : _folder(folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        logMessage("instance lock: cannot open %s (%s); running without it", path.c_str(), std::strerror(errno));
        return;
    }
    // flock belongs to the open file: the kernel drops it when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        _refused = errno == EWOULDBLOCK;
        if (!_refused)
            logMessage("instance lock: cannot lock %s (%s); running without it", path.c_str(), std::strerror(errno));
        ::close(fd);
        return;
    }
    // The holder's process id, for a person who wonders which copy it is.
    char pid[32];
    int n = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid, static_cast<size_t>(n)) < 0) {
        // Only informative: the lock holds all the same.
    }
    _fd = fd;
}

InstanceLock::~InstanceLock() {
    if (_fd >= 0) ::close(_fd);
}

} // namespace cocos2d
