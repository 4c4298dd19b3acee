#include "2d/ChildNameIndex.h"

#include <cstdint>
#include <cstring>

#include "2d/Node.h"
#include "base/NameHash.h"

namespace cocos2d {

size_t ChildNameIndex::hashOf(const std::string& name) { return platform::namehash::hash(name.data(), name.size()); }

const std::string& ChildNameIndex::nameOf(const Node* child) { return child->getName(); }

void ChildNameIndex::reserve(size_t count) {
    // At most half full, so that a probe ends soon.
    size_t room = 16;
    while (room < count * 2) room *= 2;
    if (room > _slots.size()) grow(room);
}

void ChildNameIndex::add(Node* child) {
    if ((_count + 1) * 2 > _slots.size()) grow(_slots.empty() ? 16 : _slots.size() * 2);
    place(hashOf(child->getName()), child);
    ++_count;
}

void ChildNameIndex::remove(Node* child, const std::string& name) {
    if (_slots.empty()) return;
    const size_t mask = _slots.size() - 1;
    const size_t hash = hashOf(name);
    size_t at = hash & mask;
    while (_slots[at].child && _slots[at].child != child) at = (at + 1) & mask;
    if (!_slots[at].child) return;
    // Entries after the hole that would no longer be found move back into it.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; _slots[next].child; next = (next + 1) & mask) {
        const size_t home = _slots[next].hash & mask;
        // Stays where it is when its home lies cyclically after the hole, up to itself.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        _slots[hole] = _slots[next];
        hole = next;
    }
    _slots[hole] = Slot{};
    --_count;
}

void ChildNameIndex::place(size_t hash, Node* child) {
    const size_t mask = _slots.size() - 1;
    size_t at = hash & mask;
    while (_slots[at].child) at = (at + 1) & mask;
    _slots[at] = Slot{hash, child};
}

void ChildNameIndex::grow(size_t room) {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(room, Slot{});
    for (const Slot& slot : old)
        if (slot.child) place(slot.hash, slot.child);
}

} // namespace cocos2d
