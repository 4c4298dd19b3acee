#pragma once
// Pointer keys to pointer values in one flat array (open addressing, linear probing): a lookup,
// an insertion or an erasure touches one or two neighbouring cache lines, where a node-based map
// touches a bucket, its node and the node before it, each somewhere else. The scheduler registers
// and drops thousands of targets between two frames.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

template <class V>
class PointerMap {
public:
    std::size_t size() const { return _size; }

    V* find(const void* key) const {
        if (_size == 0) return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & _mask) {
            const Slot& s = _slots[i];
            if (s.key == key) return s.value;
            if (!s.key) return nullptr;
        }
    }

    // The key must not be there yet; keys are never null.
    void insert(const void* key, V* value) {
        if ((_size + 1) * 2 > _slots.size()) grow();
        place(key, value);
        ++_size;
    }

    void erase(const void* key) {
        if (_size == 0) return;
        std::size_t i = slotOf(key);
        while (_slots[i].key != key) {
            if (!_slots[i].key) return;
            i = (i + 1) & _mask;
        }
        // Backward shift: later entries of the run move up, so no lookup meets a hole early.
        for (std::size_t j = (i + 1) & _mask;; j = (j + 1) & _mask) {
            if (!_slots[j].key) break;
            std::size_t home = slotOf(_slots[j].key);
            // j's entry may fill the hole at i unless its home lies cyclically in (i, j].
            if (((j - home) & _mask) >= ((j - i) & _mask)) {
                _slots[i] = _slots[j];
                i = j;
            }
        }
        _slots[i] = Slot();
        --_size;
    }

    template <class F>
    void forEach(F f) const {
        for (const Slot& s : _slots)
            if (s.key) f(s.key, s.value);
    }

private:
    struct Slot {
        const void* key = nullptr;
        V* value = nullptr;
    };

    std::size_t slotOf(const void* key) const {
        auto bits = reinterpret_cast<std::uintptr_t>(key);
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> _shift) & _mask;
    }

    void place(const void* key, V* value) {
        std::size_t i = slotOf(key);
        while (_slots[i].key) i = (i + 1) & _mask;
        _slots[i] = Slot{key, value};
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(_slots);
        std::size_t capacity = old.empty() ? 64 : old.size() * 2;
        _slots.assign(capacity, Slot());
        _mask = capacity - 1;
        _shift = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --_shift;
        for (const Slot& s : old)
            if (s.key) place(s.key, s.value);
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
    std::size_t _mask = 0;
    unsigned _shift = 64;
};

} // namespace platform
