#pragma once
// Type names written in XML ("type" of a node, the tag of an event command, a component, a
// reward) to fresh objects. Callers ask for the base they can use and get nothing otherwise.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "framework/services/ClassCast.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class Factory : public Singlton<Factory> {
public:
    class IObject : public Ref {
    public:
        ~IObject() override = default;
        virtual IntrusivePtr<Ref> build() = 0;
    };

    // Makes T through T::create(): the engine's (autoreleased raw pointer) or ours (handle).
    template <class T>
    class Object : public IObject {
    public:
        IntrusivePtr<Ref> build() override { return toRef(T::create()); }
    };

    // For engine classes whose only create takes one pointer (made without it, filled later).
    template <class T>
    class ObjectPointer : public IObject {
    public:
        IntrusivePtr<Ref> build() override { return IntrusivePtr<Ref>(T::create(nullptr)); }
    };

    Factory();

    template <class T>
    void registerType(const std::string& name) {
        registerBuilder(name, makeIntrusive<Object<T>>());
    }
    template <class T>
    void registerPointerType(const std::string& name) {
        registerBuilder(name, makeIntrusive<ObjectPointer<T>>());
    }
    // Replaces whatever was registered under the name; an empty builder is ignored.
    void registerBuilder(const std::string& name, const IntrusivePtr<IObject>& builder);

    bool isRegistered(std::string_view name) const;

    IntrusivePtr<Ref> build(std::string_view name);

    template <class T>
    IntrusivePtr<T> build(std::string_view name) {
        IntrusivePtr<Ref> object = build(name);
        return IntrusivePtr<T>(castByClass<T>(object.get()));
    }

private:
    template <class T>
    static IntrusivePtr<Ref> toRef(T* object) {
        return IntrusivePtr<Ref>(object);
    }
    template <class T>
    static IntrusivePtr<Ref> toRef(const IntrusivePtr<T>& object) {
        return IntrusivePtr<Ref>(object);
    }

    // The builder registered under the name, or null.
    IObject* find(std::string_view name) const;
    void reindex();

    // Owns the builders and their names.
    std::unordered_map<std::string, IntrusivePtr<IObject>> _objects;
    // Looked up once per node a description builds, with the type name read in place: open
    // addressing over views of _objects' keys (its nodes never move), at most half full.
    struct Slot {
        std::string_view name;   // null data: empty
        IObject* builder = nullptr;
    };
    std::vector<Slot> _slots;
};

} // namespace cocos2d
