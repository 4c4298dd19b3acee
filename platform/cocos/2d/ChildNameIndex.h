#pragma once
// A parent's children by name, for parents with long child lists. Each entry keeps the hash of
// the name the child had when it was added, and the child itself: a lookup compares the child's
// own name, so no copy of any name is kept, and adding a child allocates nothing once the table
// has room. Its owner removes a child under that same name before the name changes.
#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {

class Node;

class ChildNameIndex {
public:
    void reserve(size_t count);
    void add(Node* child);
    // `name`: the name the child was added under.
    void remove(Node* child, const std::string& name);
    size_t size() const { return _count; }

    // Calls `visit` with every child named `name`, in no particular order.
    template <class Visit>
    void forEachNamed(const std::string& name, Visit visit) const {
        if (_slots.empty()) return;
        const size_t hash = hashOf(name);
        const size_t mask = _slots.size() - 1;
        for (size_t at = hash & mask; _slots[at].child; at = (at + 1) & mask) {
            if (_slots[at].hash == hash && nameOf(_slots[at].child) == name) visit(_slots[at].child);
        }
    }

private:
    struct Slot {
        size_t hash = 0;
        Node* child = nullptr;   // null: empty
    };

    static size_t hashOf(const std::string& name);
    static const std::string& nameOf(const Node* child);
    void place(size_t hash, Node* child);
    void grow(size_t room);

    std::vector<Slot> _slots;
    size_t _count = 0;
};

} // namespace cocos2d
