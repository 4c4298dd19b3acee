#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <vector>
#include "base/EngineSingleton.h"

namespace cocos2d {

// Reference-counted base of every engine object. Ids come from one process-wide counter, so a
// larger id always means a younger object; game code orders observers and names keys by it.
class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    unsigned int _ID;

protected:
    Ref();
public:
    virtual ~Ref();

protected:
    unsigned int _referenceCount;

private:
    friend class KeepAlive;
};

// Keeps one object alive through a callback without counting it: a release to zero meanwhile is
// held back, and the object dies when the scope ends, unless someone took it again (re-parented
// it). The dispatcher asks thousands of listeners per touch; a retain and release of each node
// would write to every one of them. Scopes nest; main thread only.
class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : _object(object), _outer(s_innermost) { s_innermost = this; }
    ~KeepAlive() {
        s_innermost = _outer;
        if (_dropped) dropped();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // Whether a release to zero of this object is held back by an open scope (which it marks).
    static bool holdsBack(Ref* object);

private:
    void dropped();
    Ref* _object;
    bool _dropped = false;   // its count reached zero inside
    KeepAlive* _outer;
    static inline KeepAlive* s_innermost = nullptr;
};

class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

class AutoreleasePool {
public:
    AutoreleasePool();   // becomes the current pool until destroyed
    ~AutoreleasePool();
    void addObject(Ref* object);
    void clear();        // one release per registration
    bool contains(Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
    bool _clearing = false;
    bool _isManagerPool = false;
    friend class PoolManager;
    struct ManagerTag {};
    explicit AutoreleasePool(ManagerTag);
};

class PoolManager {
public:
    static PoolManager* getInstance();
    AutoreleasePool* getCurrentPool() const;
    void push(AutoreleasePool* pool);
    void pop();

private:
    friend class platform::EngineSingleton<PoolManager>;
    PoolManager();
    std::vector<AutoreleasePool*> _pools;
};

// The create convention in one place: `object` fresh from new (count 1), `initialised` what its
// init said. Initialised: autoreleased and returned; otherwise released (it dies) and null.
template <class T>
T* autoreleasedIf(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace cocos2d
