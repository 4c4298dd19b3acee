#pragma once
// Process-wide services: built on first use, then the creation hook runs once. Work that needs
// the instance to exist already (other singletons, scheduling on itself) belongs in onCreate.
#include <new>

#include "base/Services.h"

namespace cocos2d {

template <class T>
class Singlton {
public:
    static T& shared() {
        T& instance = storage();
        // Cleared before the hook, so shared() from inside the hook does not run it again.
        if (s_firstUse) {
            s_firstUse = false;
            instance.onCreate();
        }
        return instance;
    }

    virtual void onCreate() {}

    // Whether shared() has made the instance (since the last rebuild), without making it.
    static bool isCreated() { return !s_firstUse; }

    // A service whose state belongs to one run of the engine (what plays, what was read under
    // the resource roots) sets this to true: it joins the engine's services when first made, and
    // platform::services::rebuildAll() (the test harness, between tests) unmakes it, so the next
    // run in the same process meets it as a fresh process would.
    static constexpr bool kRebuiltBetweenTests = false;

protected:
    Singlton() = default;

private:
    static T& storage() {
        static T instance;
        if constexpr (T::kRebuiltBetweenTests) {
            static const bool added = (platform::services::add(&rebuild), true);
            (void)added;
        }
        return instance;
    }
    static void rebuild() {
        T& instance = storage();
        instance.~T();
        new (&instance) T();
        s_firstUse = true;
    }

    static inline bool s_firstUse = true;
};

} // namespace cocos2d
