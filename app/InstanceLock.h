#pragma once
// One running game per writable folder: an advisory lock on a file there, held for as long as
// this object lives. A second copy on the same folder cannot take it and must not touch the save.
#include <string>

namespace cocos2d {

class InstanceLock {
public:
    static constexpr const char* kFileName = "towerdefence.lock";

    // Tries once, without waiting. A folder that cannot hold the file (missing, read-only) gives
    // no lock but no refusal either: see refused().
    explicit InstanceLock(const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::string& folder() const { return _folder; }
    bool held() const { return _fd >= 0; }
    // Another process (or another lock object here) holds the folder.
    bool refused() const { return _refused; }

private:
    std::string _folder;
    int _fd = -1;
    bool _refused = false;
};

} // namespace cocos2d
