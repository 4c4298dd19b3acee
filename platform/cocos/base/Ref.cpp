#include "base/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "base/MainThread.h"
#include "base/PlatformLog.h"

namespace cocos2d {
namespace {
std::atomic<unsigned int> g_nextId{1};
}

Ref::Ref() : _ID(g_nextId.fetch_add(1)), _referenceCount(1) {}
Ref::~Ref() = default;

// Counts are not atomic: workers hand objects over before anyone counts them.
void Ref::retain() {
    PLATFORM_ASSERT_MAIN_THREAD("Ref::retain");
    assert((_referenceCount > 0 || KeepAlive::holdsBack(this)) && "retain of a dead object");
    ++_referenceCount;
}

void Ref::release() {
    PLATFORM_ASSERT_MAIN_THREAD("Ref::release");
    assert(_referenceCount > 0 && "release of a dead object");
    if (--_referenceCount == 0 && !KeepAlive::holdsBack(this)) delete this;
}

void KeepAlive::dropped() {
    if (!_object || _object->_referenceCount != 0) return;
    // An outer scope keeping the same object lets it die when that one ends.
    for (KeepAlive* scope = _outer; scope; scope = scope->_outer) {
        if (scope->_object == _object) {
            scope->_dropped = true;
            return;
        }
    }
    delete _object;
}

bool KeepAlive::holdsBack(Ref* object) {
    for (KeepAlive* scope = s_innermost; scope; scope = scope->_outer) {
        if (scope->_object == object) {
            scope->_dropped = true;
            return true;
        }
    }
    return false;
}

Ref* Ref::autorelease() {
    PLATFORM_ASSERT_MAIN_THREAD("Ref::autorelease");
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

AutoreleasePool::AutoreleasePool() { PoolManager::getInstance()->push(this); }
AutoreleasePool::AutoreleasePool(ManagerTag) : _isManagerPool(true) {}

AutoreleasePool::~AutoreleasePool() {
    clear();
    if (!_isManagerPool) PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

namespace {
// How far ahead the drain asks for an object's lines, and how many bytes of it (a node's worth).
constexpr size_t kReleaseAhead = 4;
constexpr size_t kReleaseAheadBytes = 512;
} // namespace

void AutoreleasePool::clear() {
    if (_clearing) return;
    _clearing = true;
    // Objects released here may autorelease others (destructors); drain until empty.
    std::vector<Ref*> batch;
    while (!_objects.empty()) {
        batch.swap(_objects);
        const size_t count = batch.size();
        for (size_t i = 0; i < count; ++i) {
            // A screen's nodes go in the order they were made, seldom next to each other in
            // memory: the lines a teardown reads of the objects a few places on are asked for
            // ahead, so that they are not waited for one after the other.
            if (i + kReleaseAhead < count) {
                // Addresses as numbers: a smaller object's span ends before the last of them.
                const auto ahead = reinterpret_cast<std::uintptr_t>(batch[i + kReleaseAhead]);
                for (size_t at = 0; at < kReleaseAheadBytes; at += 64)
                    __builtin_prefetch(reinterpret_cast<const void*>(ahead + at), 1, 3);
            }
            batch[i]->release();
        }
        batch.clear();
    }
    // The list keeps its room for the next round (the releases above may have left it none).
    if (batch.capacity() > _objects.capacity()) batch.swap(_objects);
    _clearing = false;
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

PoolManager* PoolManager::getInstance() { return platform::EngineSingleton<PoolManager>::instance(); }

PoolManager::PoolManager() {
    static AutoreleasePool* base = new AutoreleasePool(AutoreleasePool::ManagerTag{});
    _pools.push_back(base);
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _pools.back(); }

void PoolManager::push(AutoreleasePool* pool) { _pools.push_back(pool); }

void PoolManager::pop() {
    if (_pools.size() > 1) _pools.pop_back();
}

} // namespace cocos2d
