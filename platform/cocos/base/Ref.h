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
