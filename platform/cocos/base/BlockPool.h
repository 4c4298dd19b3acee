#pragma once
// Recycled fixed-size blocks for the engine's main-thread bookkeeping. The scheduler, the action
// manager and the event dispatcher make and drop an entry or two per registration, and a battle
// registers and drops thousands a second (bullets, units, effects): taken from a free list,
// those cost no trip through malloc, whose bins fragment and slow down under that churn.
// Main thread only. Blocks go back to the list, never to the system (bounded by the peak).
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace platform {

template <std::size_t Size, std::size_t Align = alignof(std::max_align_t)>
class BlockPool {
public:
    static void* take() {
        if (!s_head) refill();
        Block* b = s_head;
        s_head = b->next;
        return b;
    }
    // The block the next take() returns, brought towards the cache ahead of it: objects made
    // one at a time with much work in between (nodes of a screen) otherwise wait on each line.
    static void prefetchNext() {
        if (char* next = reinterpret_cast<char*>(s_head))
            for (std::size_t at = 0; at < Size; at += 64) __builtin_prefetch(next + at, 1, 3);
    }
    static void give(void* p) {
        auto* b = static_cast<Block*>(p);
        b->next = s_head;
        s_head = b;
    }

private:
    struct Block {
        Block* next;
    };
    // Blocks come in slabs of about 4 KB: packed together, a pool's blocks neither scatter
    // through the heap nor leave holes in it between the program's other objects.
    static constexpr std::size_t kPerSlab = Size >= 4096 ? 1 : 4096 / Size;
    static void refill() {
        // Blocks of an over-aligned type start on its alignment: the size is a multiple of it.
        auto* slab = static_cast<char*>(Align > alignof(std::max_align_t)
                                            ? ::operator new(Size * kPerSlab, std::align_val_t(Align))
                                            : ::operator new(Size * kPerSlab));
        s_slabs.push_back(slab);   // kept, so the memory stays reachable
        for (std::size_t i = kPerSlab; i-- > 0;) give(slab + i * Size);
    }
    static inline Block* s_head = nullptr;
    static inline std::vector<char*> s_slabs;
};

// Types of one rounded size and alignment share a pool.
template <class T>
using BlockPoolFor = std::conditional_t<
    (alignof(T) > alignof(std::max_align_t)), BlockPool<sizeof(T), alignof(T)>,
    BlockPool<(sizeof(T) < sizeof(void*) ? sizeof(void*) : (sizeof(T) + 15) / 16 * 16)>>;

// Derive from it (CRTP) to make `new T` and `delete` go through the pool. Derived types of
// another size go to the heap, with T's alignment.
template <class T>
struct Pooled {
    static void* operator new(std::size_t size) {
        if (size == sizeof(T)) return BlockPoolFor<T>::take();
        if constexpr (alignof(T) > alignof(std::max_align_t)) return ::operator new(size, std::align_val_t(alignof(T)));
        else return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) {
        if (size == sizeof(T)) BlockPoolFor<T>::give(p);
        else if constexpr (alignof(T) > alignof(std::max_align_t)) ::operator delete(p, std::align_val_t(alignof(T)));
        else ::operator delete(p);
    }
};

// For node-based containers and std::allocate_shared: single objects from the pool, arrays from
// the heap.
template <class T>
struct PooledAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks have the heap's alignment");
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return n == 1 ? static_cast<T*>(BlockPoolFor<T>::take()) : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1) BlockPoolFor<T>::give(p);
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const PooledAllocator<U>&) const { return false; }
};

} // namespace platform
