#pragma once
// A cast that asks the class tree once per class: whether objects of a class are a `To`, and
// where the `To` lies within them, is learned from the first object of each class and reused
// (the offset is the same in every object of one class). Loading a screen casts thousands of
// nodes of a handful of classes; dynamic_cast walks the class tree every time.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace cocos2d {

template <class To, class From>
To* castByClass(From* object) {
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
        std::ptrdiff_t offset = 0;
    };
    static Slot slots[32];
    if (!object) return nullptr;
    const std::type_info& type = typeid(*object);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % 32];
    if (slot.type != &type) {
        To* cast = dynamic_cast<To*>(object);
        slot.type = &type;
        slot.is = cast != nullptr;
        slot.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(object) : 0;
        return cast;
    }
    return slot.is ? reinterpret_cast<To*>(reinterpret_cast<char*>(object) + slot.offset) : nullptr;
}

} // namespace cocos2d
