#pragma once
// The one shape of the engine's singletons: made on first use (safely, whichever thread asks
// first) and never destroyed. Exit-time destructors of the program's services still call them,
// and after the director's purge such calls are accepted and harmless. `existing()` asks without
// making one. A class with a private constructor befriends its EngineSingleton.
#include <atomic>

namespace platform {

template <class T>
class EngineSingleton {
public:
    static T* instance() {
        static T* made = make();
        return made;
    }
    static T* existing() { return s_made.load(std::memory_order_acquire); }

private:
    static T* make() {
        T* made = new T();
        s_made.store(made, std::memory_order_release);
        return made;
    }
    static inline std::atomic<T*> s_made{nullptr};
};

} // namespace platform
