#pragma once
// A list whose first N elements live inside it: the engine's per-target lists hold one entry
// almost always (one action, one timer), and a heap buffer for that one would cost an allocation
// and a cache line per target. Elements past N go to a vector. Indexed access only.
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

template <class T, std::size_t N>
class InlineVector {
public:
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    T& operator[](std::size_t i) { return i < N ? _inline[i] : _rest[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? _inline[i] : _rest[i - N]; }

    void push_back(T value) {
        if (_size < N) _inline[_size] = std::move(value);
        else _rest.push_back(std::move(value));
        ++_size;
    }

    // Drops the elements the predicate picks, keeping the order of the others.
    template <class Pred>
    void removeIf(Pred pred) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _size; ++i) {
            T& item = (*this)[i];
            if (pred(item)) continue;
            if (kept != i) (*this)[kept] = std::move(item);
            ++kept;
        }
        for (std::size_t i = kept; i < _size && i < N; ++i) _inline[i] = T();
        _rest.resize(kept > N ? kept - N : 0);
        _size = kept;
    }

private:
    T _inline[N] = {};
    std::vector<T> _rest;
    std::size_t _size = 0;
};

} // namespace platform
