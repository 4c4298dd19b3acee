#pragma once
// Look-ups in the board's unit lists (vectors of IntrusivePtr<Unit>), shared by the board's
// source files.
namespace cocos2d {

class Unit;

namespace boardlists {

template <class List>
bool contains(const List& list, const Unit* unit) {
    for (const auto& item : list)
        if (item.get() == unit) return true;
    return false;
}

// Removes the first entry holding the unit, keeping the order of the rest.
template <class List>
bool eraseFirst(List& list, const Unit* unit) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == unit) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace boardlists
} // namespace cocos2d
