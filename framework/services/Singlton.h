#pragma once
// Process-wide services: built on first use, then the creation hook runs once. Work that needs
// the instance to exist already (other singletons, scheduling on itself) belongs in onCreate.

namespace cocos2d {

template <class T>
class Singlton {
public:
    static T& shared() {
        static T instance;
        // Cleared before the hook, so shared() from inside the hook does not run it again.
        if (s_firstUse) {
            s_firstUse = false;
            instance.onCreate();
        }
        return instance;
    }

    virtual void onCreate() {}

protected:
    Singlton() = default;

private:
    static inline bool s_firstUse = true;
};

} // namespace cocos2d
