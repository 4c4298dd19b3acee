#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/BlockPool.h"
#include "base/EventListener.h"
#include "base/Ref.h"

namespace cocos2d {

class Event;
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Node;
class Touch;

// Holds every listener with its priority. Listeners tied to a node are paused while the node is
// not running; fixed-priority ones always hear.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void setPriority(EventListener* listener, int fixedPriority);
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // The listeners in the order one event of this id would reach them (for tests and dispatch).
    std::vector<EventListener*> orderedListeners(const EventListener::ListenerID& listenerID);

private:
    // One registration of a listener; it holds the listener until the registration itself goes,
    // so a dispatch walking a list of registrations never meets a dead listener.
    struct Group;
    // One cache line, taken from a pool: pausing and removal read one line per registration.
    struct alignas(64) Registration : platform::Pooled<Registration> {
        EventListener* listener;
        Group* group = nullptr;   // and through it the dispatcher
        // The registrations of one node, in order of addition: the node holds the first, whose
        // prevOfNode is the last.
        Registration* nextOfNode = nullptr;
        Registration* prevOfNode = nullptr;
        unsigned long order = 0;   // order of addition
        uint32_t index = 0;        // where the group lists it
        uint32_t holds = 0;        // handles to it (main thread only: counted plainly)
        bool removed = false;
        ~Registration();
    };
    // A counted handle: the registration, and with it its hold on the listener, goes with the
    // last handle.
    class RegistrationPtr {
    public:
        RegistrationPtr() = default;
        explicit RegistrationPtr(Registration* reg) : _reg(reg) {
            if (_reg) ++_reg->holds;
        }
        RegistrationPtr(const RegistrationPtr& other) : RegistrationPtr(other._reg) {}
        RegistrationPtr(RegistrationPtr&& other) noexcept : _reg(other._reg) { other._reg = nullptr; }
        RegistrationPtr& operator=(RegistrationPtr other) noexcept {
            std::swap(_reg, other._reg);
            return *this;
        }
        ~RegistrationPtr() { reset(); }
        // Cleared before the registration goes: its listener's release may run any code.
        void reset() {
            Registration* reg = _reg;
            _reg = nullptr;
            if (reg && --reg->holds == 0) delete reg;
        }
        Registration* get() const { return _reg; }
        Registration* operator->() const { return _reg; }
        Registration& operator*() const { return *_reg; }
        explicit operator bool() const { return _reg != nullptr; }

    private:
        Registration* _reg = nullptr;
    };
    using Registrations = std::vector<RegistrationPtr>;
    // One entry of a dispatch order, flat, so a walk over thousands reads one array.
    struct Slot {
        const Registration* reg;
        EventListener* listener;
    };
    // A dispatch order: the registrations (held, so a dispatch never meets a dead listener) and
    // the same order flat.
    struct Order {
        Registrations regs;
        std::vector<Slot> slots;
    };
    static constexpr size_t kFetchAhead = 20;
    // The listeners of one listener id, in no particular order: a removed one leaves an empty
    // entry, so removal touches no other registration, and the entries close up when the empty
    // ones outnumber the rest and the list is needed. The dispatch order is kept until a
    // listener, a priority or the scene graph changes.
    struct Group {
        const EventDispatcher* owner = nullptr;
        Registrations all;
        size_t live = 0;
        size_t graphCount = 0;   // live scene-graph registrations
        uint64_t version = 0;
        std::shared_ptr<const Order> ordered;
        uint64_t orderedVersion = ~0ull;
        uint64_t orderedGraphVersion = ~0ull;
        const Node* orderedScene = nullptr;
    };
    // Removal calls nest (a listener's release may remove others): removed registrations are
    // let go when the outermost call ends, outside any dispatch, while still in the cache.
    struct RemovalScope {
        explicit RemovalScope(EventDispatcher& d);
        ~RemovalScope();
        EventDispatcher& dispatcher;
    };

    std::shared_ptr<const Order> orderedRegistrations(const EventListener::ListenerID& listenerID);
    static bool skipped(const Registration& reg);
    void addListener(EventListener* listener);
    void unregister(Registration& reg);
    static void compact(Group& group);
    void releaseDropped();
    Registration* current(const EventListener* listener) const;
    Registration*& firstOfNode(Node* node);
    Registration* firstOfNodeIfAny(Node* node) const;
    void linkToNode(Node* node, Registration* reg);
    void unlinkFromNode(Node* node, Registration* reg);
    const std::unordered_map<const Node*, size_t>& sceneRanks();
    void collectSceneGraphOrder(Node* node, std::vector<Node*>& out);
    void dispatchTouchEvent(Event* event);
    static bool swallow(Touch* touch, std::vector<Touch*>& left);
    bool claimBegan(const Registration& reg, EventListenerTouchOneByOne* listener, Touch* touch,
                    std::vector<Touch*>& left);
    void dispatchSimple(Event* event, const EventListener::ListenerID& id);
    void dropClaims(Touch* touch);

    std::unordered_map<EventListener::ListenerID, Group> _groups;
    // A node's registrations hang on the node itself; only a node already holding another
    // dispatcher's are looked up here.
    std::unordered_map<const Node*, Registration*> _elsewhere;
    int _removalDepth = 0;
    Registrations _dropped;   // removed, held until no removal call or dispatch is under way
    bool _releasing = false;
    const EventListener::ListenerID* _lastID = nullptr;   // a static id shared by a kind of listener
    bool _lastIDShared = false;
    Group* _lastGroup = nullptr;
    // Touches claimed by one-by-one listeners, with who claimed them.
    std::unordered_map<const Touch*, std::vector<EventListener*>> _claimants;
    // Rank of every node of the running scene in drawing order, for the scene-graph order.
    std::unordered_map<const Node*, size_t> _ranks;
    uint64_t _ranksGraphVersion = ~0ull;
    const Node* _ranksScene = nullptr;
    std::vector<Node*> _drawOrder;
    unsigned long _nextOrder = 0;
    bool _isEnabled = true;
    int _inDispatch = 0;
};

} // namespace cocos2d
