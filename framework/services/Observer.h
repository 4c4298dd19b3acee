#pragma once
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace cocos2d {

// Subscribers are keyed by their object id, so they are told oldest first. Adds and removes
// made while the list is telling (by the handlers themselves, typically) are held back until the
// outermost notification is over; the handler map never changes under a running loop.
template <class Signature>
class Observer;

namespace detail {

template <class Handler>
class ObserverBase {
public:
    using handler_type = Handler;

    void add(int key, const Handler& handler) {
        if (m_depth == 0)
            m_handlers[key] = handler;
        else
            m_pendingAdd[key] = handler;
    }

    void remove(int key) {
        if (m_depth == 0)
            m_handlers.erase(key);
        else
            m_pendingRemove.push_back(key);
    }

    // Muting nests: every mute() needs its unmute().
    void mute() { ++m_mute; }
    void unmute() { --m_mute; }
    bool isMuted() const { return m_mute != 0; }

    bool has(int key) const { return m_handlers.count(key) != 0; }
    bool empty() const { return m_handlers.empty(); }
    bool isNotifying() const { return m_depth != 0; }

protected:
    void applyPending() {
        if (m_depth != 0) return;
        // A key added while telling replaces its old handler, as add() does outside a notification.
        for (auto& entry : m_pendingAdd) m_handlers[entry.first] = std::move(entry.second);
        for (int key : m_pendingRemove) m_handlers.erase(key);
        m_pendingAdd.clear();
        m_pendingRemove.clear();
    }

    int m_mute = 0;
    int m_depth = 0;
    std::map<int, Handler> m_handlers;
    std::map<int, Handler> m_pendingAdd;
    std::vector<int> m_pendingRemove;
};

} // namespace detail

// Handlers that return nothing: every one is told.
template <class... Args>
class Observer<void(Args...)> : public detail::ObserverBase<std::function<void(Args...)>> {
public:
    void pushevent(Args... args) {
        if (this->m_mute == 0) {
            ++this->m_depth;
            for (auto& entry : this->m_handlers)
                if (entry.second) entry.second(args...);
            --this->m_depth;
        }
        this->applyPending();
    }
};

// Handlers that return bool: the first one that returns true takes the event.
template <class... Args>
class Observer<bool(Args...)> : public detail::ObserverBase<std::function<bool(Args...)>> {
public:
    // True when some handler took the event.
    bool pushevent(Args... args) {
        bool taken = false;
        if (this->m_mute == 0) {
            ++this->m_depth;
            for (auto& entry : this->m_handlers) {
                if (entry.second && entry.second(args...)) {
                    taken = true;
                    break;
                }
            }
            --this->m_depth;
        }
        this->applyPending();
        return taken;
    }
};

} // namespace cocos2d
