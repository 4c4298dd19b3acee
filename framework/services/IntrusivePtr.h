#pragma once
// The handle every piece of game code holds engine objects through, and the two ways of making
// an object that only its handles own (never the autorelease pool).
#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/Ref.h"

namespace cocos2d {

template <class T>
class IntrusivePtr {
public:
    IntrusivePtr() = default;
    IntrusivePtr(std::nullptr_t) {}
    // Takes a reference of its own; the caller's reference stays the caller's.
    IntrusivePtr(T* object) : _ptr(object) {
        if (_ptr) _ptr->retain();
    }
    IntrusivePtr(const IntrusivePtr& other) : _ptr(other._ptr) {
        if (_ptr) _ptr->retain();
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    IntrusivePtr(const IntrusivePtr<U>& other) : _ptr(other.get()) {
        if (_ptr) _ptr->retain();
    }
    virtual ~IntrusivePtr() {
        if (_ptr) _ptr->release();
    }

    IntrusivePtr& operator=(const IntrusivePtr& other) { return assign(other._ptr); }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    IntrusivePtr& operator=(const IntrusivePtr<U>& other) {
        return assign(other.get());
    }
    IntrusivePtr& operator=(T* object) { return assign(object); }
    IntrusivePtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        if (_ptr) {
            T* old = _ptr;
            _ptr = nullptr;
            old->release();
        }
    }

    // Access does not check for null, as with a raw pointer.
    T* get() const { return _ptr; }
    T* ptr() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    operator T*() const { return _ptr; }
    bool empty() const { return _ptr == nullptr; }

private:
    IntrusivePtr& assign(T* object) {
        if (object == _ptr) return *this;
        // Retain first: the new object may be owned only through the old one.
        if (object) object->retain();
        T* old = _ptr;
        _ptr = object;
        if (old) old->release();
        return *this;
    }

    T* _ptr = nullptr;
};

// Constructs a T owned by the returned handle alone: count 1, no autorelease.
template <class T, class... Args>
IntrusivePtr<T> makeIntrusive(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    IntrusivePtr<T> handle;
    handle = object;
    object->release();
    return handle;
}

// Construct and initialise: the body of every `create`. An empty handle when `init` fails; the
// half-made object goes with it.
template <class T, class... Args>
IntrusivePtr<T> make(Args&&... args) {
    IntrusivePtr<T> handle = makeIntrusive<T>();
    if (handle && handle->init(std::forward<Args>(args)...)) return handle;
    handle.reset();
    return handle;
}

} // namespace cocos2d
