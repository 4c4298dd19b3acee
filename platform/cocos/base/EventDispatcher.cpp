#include "base/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Event.h"
#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "base/Macros.h"
#include "base/MainThread.h"

namespace cocos2d {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

EventDispatcher::Registration::~Registration() { listener->release(); }

void EventDispatcher::addListener(EventListener* listener) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::addEventListener");
    RegistrationPtr reg(new Registration());
    reg->listener = listener;
    reg->order = _nextOrder++;
    listener->retain();
    listener->setRegistered(true);
    listener->_registration = reg.get();
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        auto& claims = static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches;
        for (Touch* touch : claims) {
            auto it = _claimants.find(touch);
            if (it != _claimants.end())
                it->second.erase(std::remove(it->second.begin(), it->second.end(), listener), it->second.end());
        }
        claims.clear();
    }
    // Thousands of listeners of one kind in a row: the id's group is remembered by the id's address
    // (the engine's kinds share a static id), so adding one hashes no string.
    const EventListener::ListenerID* id = &listener->getListenerID();
    if (id != _lastID || !_lastIDShared) {
        _lastGroup = &_groups[*id];   // groups stay where they are, and are never dropped
        _lastGroup->owner = this;
        _lastID = id;
        _lastIDShared = listener->_idShared;
    }
    Group& group = *_lastGroup;
    reg->group = &group;   // groups stay where they are: the map's nodes never move
    if (group.all.size() > 2 * group.live) compact(group);
    reg->index = static_cast<uint32_t>(group.all.size());
    group.all.push_back(reg);
    ++group.live;
    ++group.version;
    group.ordered.reset();
    if (listener->getFixedPriority() == 0) ++group.graphCount;
    if (Node* node = listener->getAssociatedNode()) linkToNode(node, reg.get());
}

EventDispatcher::Registration* EventDispatcher::current(const EventListener* listener) const {
    auto* reg = static_cast<Registration*>(const_cast<void*>(listener->_registration));
    return reg && reg->group->owner == this && !reg->removed ? reg : nullptr;
}

EventDispatcher::Registration*& EventDispatcher::firstOfNode(Node* node) {
    auto*& held = reinterpret_cast<Registration*&>(node->_listenerEntry);
    if (!held || held->group->owner == this) return held;
    return _elsewhere[node];
}

EventDispatcher::Registration* EventDispatcher::firstOfNodeIfAny(Node* node) const {
    auto* held = static_cast<Registration*>(node->_listenerEntry);
    if (!held || held->group->owner == this) return held;
    auto it = _elsewhere.find(node);
    return it == _elsewhere.end() ? nullptr : it->second;
}

void EventDispatcher::linkToNode(Node* node, Registration* reg) {
    Registration*& first = firstOfNode(node);
    reg->nextOfNode = nullptr;
    if (!first) {
        first = reg;
        reg->prevOfNode = reg;
        return;
    }
    Registration* last = first->prevOfNode;
    last->nextOfNode = reg;
    reg->prevOfNode = last;
    first->prevOfNode = reg;
}

void EventDispatcher::unlinkFromNode(Node* node, Registration* reg) {
    Registration*& first = firstOfNode(node);
    if (!first) return;
    if (reg == first) {
        first = reg->nextOfNode;
        if (first) first->prevOfNode = reg->prevOfNode;
    } else {
        reg->prevOfNode->nextOfNode = reg->nextOfNode;
        (reg->nextOfNode ? reg->nextOfNode : first)->prevOfNode = reg->prevOfNode;
    }
    if (!first && node->_listenerEntry != nullptr && static_cast<Registration*>(node->_listenerEntry)->group->owner != this)
        _elsewhere.erase(node);
    reg->prevOfNode = reg->nextOfNode = nullptr;
}

EventDispatcher::RemovalScope::RemovalScope(EventDispatcher& d) : dispatcher(d) { ++dispatcher._removalDepth; }

EventDispatcher::RemovalScope::~RemovalScope() {
    if (--dispatcher._removalDepth == 0 && dispatcher._inDispatch == 0) dispatcher.releaseDropped();
}

// A release may run code that removes further listeners: those join the list and go in the same
// walk, in the order they were removed.
void EventDispatcher::releaseDropped() {
    if (_releasing) return;
    _releasing = true;
    for (size_t i = 0; i < _dropped.size(); ++i) {
        RegistrationPtr reg = std::move(_dropped[i]);
        reg.reset();
    }
    _dropped.clear();
    _releasing = false;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->isRegistered()) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener has no callback");
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setPaused(!node->isRunning());
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener has no callback");
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setPaused(false);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    auto* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Flags the registration and takes it out of the indexes and its group; it (and with it the
// listener) is let go when the outermost removal call ends. Its claims on touches go with it.
void EventDispatcher::unregister(Registration& reg) {
    EventListener* listener = reg.listener;
    reg.removed = true;
    listener->setRegistered(false);
    if (listener->_registration == &reg) listener->_registration = nullptr;
    if (Node* node = listener->getAssociatedNode()) unlinkFromNode(node, &reg);
    listener->setAssociatedNode(nullptr);
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        for (Touch* touch : static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches) {
            auto it = _claimants.find(touch);
            if (it != _claimants.end())
                it->second.erase(std::remove(it->second.begin(), it->second.end(), listener), it->second.end());
        }
    }
    if (reg.group) {
        Group& group = *reg.group;
        ++group.version;
        if (listener->getFixedPriority() == 0) --group.graphCount;
        group.ordered.reset();   // a dispatch under way keeps its own copy
        _dropped.push_back(std::move(group.all[reg.index]));
        if (--group.live == 0) group.all.clear();
    }
}

// Closes up the empty entries; only the registrations that stay are touched.
void EventDispatcher::compact(Group& group) {
    size_t kept = 0;
    for (size_t i = 0; i < group.all.size(); ++i) {
        if (!group.all[i]) continue;
        if (kept != i) group.all[kept] = std::move(group.all[i]);
        group.all[kept]->index = static_cast<uint32_t>(kept);
        ++kept;
    }
    group.all.resize(kept);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::removeEventListener");
    if (!listener) return;
    RemovalScope scope(*this);
    if (Registration* reg = current(listener)) unregister(*reg);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    RemovalScope scope(*this);
    Registrations victims;
    for (auto& entry : _groups)
        for (auto& reg : entry.second.all)
            if (reg && reg->listener->getType() == type) victims.push_back(reg);
    std::sort(victims.begin(), victims.end(),
              [](const RegistrationPtr& a, const RegistrationPtr& b) { return a->order < b->order; });
    for (auto& reg : victims)
        if (!reg->removed) unregister(*reg);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    RemovalScope scope(*this);
    // Unregistering calls nobody back, and removed registrations stay until the scope ends.
    for (Registration* reg = firstOfNodeIfAny(target); reg;) {
        Registration* next = reg->nextOfNode;
        unregister(*reg);
        reg = next;
    }
    if (recursive)
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    auto g = _groups.find(customEventName);
    if (g == _groups.end()) return;
    RemovalScope scope(*this);
    Registrations victims;
    for (auto& reg : g->second.all)
        if (reg && reg->listener->getType() == EventListener::Type::CUSTOM) victims.push_back(reg);
    for (auto& reg : victims)
        if (!reg->removed) unregister(*reg);
}

void EventDispatcher::removeAllEventListeners() {
    RemovalScope scope(*this);
    Registrations victims;
    for (auto& entry : _groups)
        for (auto& reg : entry.second.all)
            if (reg) victims.push_back(reg);
    std::sort(victims.begin(), victims.end(),
              [](const RegistrationPtr& a, const RegistrationPtr& b) { return a->order > b->order; });
    for (auto& reg : victims)
        if (!reg->removed) unregister(*reg);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::pauseEventListenersForTarget");
    for (Registration* reg = firstOfNodeIfAny(target); reg; reg = reg->nextOfNode) reg->listener->setPaused(true);
    if (recursive)
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::resumeEventListenersForTarget");
    for (Registration* reg = firstOfNodeIfAny(target); reg; reg = reg->nextOfNode) reg->listener->setPaused(false);
    if (recursive)
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->getAssociatedNode() || fixedPriority == 0) return;
    if (listener->getFixedPriority() == fixedPriority) return;
    listener->setFixedPriority(fixedPriority);
    auto g = _groups.find(listener->getListenerID());
    if (g != _groups.end()) {
        ++g->second.version;
        g->second.ordered.reset();
    }
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    auto g = _groups.find(listenerID);
    return g != _groups.end() && g->second.live > 0;
}

void EventDispatcher::collectSceneGraphOrder(Node* node, std::vector<Node*>& out) {
    auto& children = node->getChildren();
    size_t i = 0;
    for (; i < static_cast<size_t>(children.size()); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        collectSceneGraphOrder(child, out);
    }
    out.push_back(node);
    for (; i < static_cast<size_t>(children.size()); ++i) collectSceneGraphOrder(children.at(i), out);
}

// Drawing order: global z first, then an in-order walk of the running scene. Walked again only
// when the scene graph or the running scene changed.
const std::unordered_map<const Node*, size_t>& EventDispatcher::sceneRanks() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // The walk itself sorts children left dirty, which changes nothing the version tracks.
    if (_ranksScene == scene && _ranksGraphVersion == Node::sceneGraphVersion()) return _ranks;
    _drawOrder.clear();
    if (scene) collectSceneGraphOrder(scene, _drawOrder);
    std::stable_sort(_drawOrder.begin(), _drawOrder.end(),
                     [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    _ranks.clear();
    for (size_t i = 0; i < _drawOrder.size(); ++i) _ranks[_drawOrder[i]] = i;
    _ranksScene = scene;
    _ranksGraphVersion = Node::sceneGraphVersion();
    return _ranks;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(const EventListener::ListenerID& listenerID) {
    std::vector<EventListener*> result;
    for (auto& r : orderedRegistrations(listenerID)->regs)
        if (!r->removed) result.push_back(r->listener);
    return result;
}

std::shared_ptr<const EventDispatcher::Order> EventDispatcher::orderedRegistrations(
    const EventListener::ListenerID& listenerID) {
    static const auto empty = std::make_shared<const Order>();
    auto g = _groups.find(listenerID);
    if (g == _groups.end()) return empty;
    Group& group = g->second;
    bool hasGraph = group.graphCount > 0;
    const Node* scene = hasGraph ? Director::getInstance()->getRunningScene() : nullptr;
    uint64_t graphVersion = hasGraph ? Node::sceneGraphVersion() : 0;
    if (group.ordered && group.orderedVersion == group.version && group.orderedScene == scene &&
        group.orderedGraphVersion == graphVersion)
        return group.ordered;

    Registrations negative, positive, graph;
    for (auto& r : group.all) {
        if (!r) continue;
        int p = r->listener->getFixedPriority();
        if (p < 0) negative.push_back(r);
        else if (p > 0) positive.push_back(r);
        else graph.push_back(r);
    }
    auto byPriority = [](const RegistrationPtr& a, const RegistrationPtr& b) {
        int pa = a->listener->getFixedPriority(), pb = b->listener->getFixedPriority();
        if (pa != pb) return pa < pb;
        return a->order < b->order;
    };
    std::sort(negative.begin(), negative.end(), byPriority);
    std::sort(positive.begin(), positive.end(), byPriority);

    auto result = std::make_shared<Order>();
    Registrations& out = result->regs;
    out.reserve(negative.size() + graph.size() + positive.size());
    for (auto& r : negative) out.push_back(r);
    if (!graph.empty()) {
        // Top-most drawn first for events: the drawing order backwards.
        const auto& rank = sceneRanks();
        std::vector<std::pair<size_t, RegistrationPtr>> placed;
        for (auto& r : graph) {
            auto it = rank.find(r->listener->getAssociatedNode());
            if (it != rank.end()) placed.emplace_back(it->second, r);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return a.second->order < b.second->order;
        });
        for (auto& p : placed) out.push_back(p.second);
    }
    for (auto& r : positive) out.push_back(r);
    // Followed by slots that repeat the first listener (held like the others), so the walk
    // fetches ahead without asking where the order ends.
    result->slots.reserve(out.size() + kFetchAhead);
    for (auto& r : out) result->slots.push_back(Slot{r.get(), r->listener});
    result->slots.resize(out.size() + kFetchAhead, Slot{nullptr, out.empty() ? nullptr : out.front()->listener});
    group.ordered = result;
    group.orderedVersion = group.version;
    group.orderedScene = scene;
    group.orderedGraphVersion = graphVersion;
    return group.ordered;
}

// Removed earlier in this dispatch (even if added again since), disabled or paused.
bool EventDispatcher::skipped(const Registration& reg) {
    return reg.removed || !reg.listener->isEnabled() || reg.listener->isPaused();
}

void EventDispatcher::dispatchSimple(Event* event, const EventListener::ListenerID& id) {
    // The registrations hold their listeners, and this list holds the registrations.
    std::shared_ptr<const Order> order = orderedRegistrations(id);
    for (auto& r : order->regs) {
        if (event->isStopped()) break;
        if (skipped(*r)) continue;
        EventListener* l = r->listener;
        Node* node = l->getAssociatedNode();
        if (node) node->retain();
        event->setCurrentTarget(node);
        if (l->_onEvent) l->_onEvent(event);
        if (node) node->release();
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::dispatchEvent");
    if (!_isEnabled || !event) return;
    ++_inDispatch;
    event->retain();
    switch (event->getType()) {
    case Event::Type::TOUCH: dispatchTouchEvent(event); break;
    case Event::Type::KEYBOARD: dispatchSimple(event, EventListenerKeyboard::LISTENER_ID); break;
    case Event::Type::MOUSE: dispatchSimple(event, EventListenerMouse::LISTENER_ID); break;
    case Event::Type::CUSTOM: dispatchSimple(event, static_cast<EventCustom*>(event)->getEventName()); break;
    default: break;
    }
    event->release();
    if (--_inDispatch == 0 && _removalDepth == 0) releaseDropped();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom ev(eventName);
    ev.setUserData(optionalUserData);
    ev.retain();   // stack object: keep the count above zero through the dispatch
    dispatchEvent(&ev);
}

// A claim lives from a began to the end of that touch, for every listener: also those not asked
// now (paused, disabled, their node out of the scene), so the same touch object used again later
// reaches only whoever claims it then.
void EventDispatcher::dropClaims(Touch* touch) {
    auto it = _claimants.find(touch);
    if (it == _claimants.end()) return;
    std::vector<EventListener*> claimants = std::move(it->second);
    _claimants.erase(it);
    for (EventListener* listener : claimants) {
        auto& claims = static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches;
        claims.erase(std::remove(claims.begin(), claims.end(), touch), claims.end());
    }
}

// The touch goes no further down the order: the all-at-once listeners do not get it either.
bool EventDispatcher::swallow(Touch* touch, std::vector<Touch*>& left) {
    left.erase(std::remove(left.begin(), left.end(), touch), left.end());
    return true;
}

// A listener said yes to a began touch: it holds the touch from now to its end, unless removed
// inside its own callback. Returns whether the touch was swallowed.
bool EventDispatcher::claimBegan(const Registration& reg, EventListenerTouchOneByOne* listener, Touch* touch,
                                 std::vector<Touch*>& left) {
    if (!reg.removed) {
        listener->_claimedTouches.push_back(touch);
        _claimants[touch].push_back(listener);
    }
    return listener->isSwallowTouches() && swallow(touch, left);
}

void EventDispatcher::dispatchTouchEvent(Event* event) {
    auto* touchEvent = static_cast<EventTouch*>(event);
    std::shared_ptr<const Order> oneByOne = orderedRegistrations(EventListenerTouchOneByOne::LISTENER_ID);
    std::shared_ptr<const Order> allAtOnce = orderedRegistrations(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOne->regs.empty() && allAtOnce->regs.empty()) return;

    const std::vector<Touch*> touches = touchEvent->getTouches();
    for (Touch* t : touches) t->retain();

    const EventTouch::EventCode code = touchEvent->getEventCode();
    std::vector<Touch*> left = touches;   // what the all-at-once listeners will get

    if (code == EventTouch::EventCode::BEGAN)
        for (Touch* t : touches) dropClaims(t);

    // 1. One-by-one listeners, touch by touch. A began touch is offered to every listener in
    // order; later phases go only to the listeners that claimed it, in the order they claimed.
    // Returns whether the touch was swallowed.
    auto offer = [&](EventListener* listener, Touch* touch) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
        Node* node = l->getAssociatedNode();
        KeepAlive keep(node);   // as a retain would, without writing to every node asked
        event->setCurrentTarget(node);
        auto& claims = l->_claimedTouches;
        auto it = std::find(claims.begin(), claims.end(), touch);
        if (it == claims.end()) return false;
        switch (code) {
        case EventTouch::EventCode::MOVED:
            if (l->onTouchMoved) l->onTouchMoved(touch, event);
            break;
        case EventTouch::EventCode::ENDED:
            claims.erase(it);   // released before the callback, which may re-register
            if (l->onTouchEnded) l->onTouchEnded(touch, event);
            break;
        case EventTouch::EventCode::CANCELLED:
            claims.erase(it);
            if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
            break;
        default:
            break;
        }
        return l->isSwallowTouches() && swallow(touch, left);
    };
    for (Touch* touch : touches) {
        if (code == EventTouch::EventCode::BEGAN) {
            // Thousands of listeners may be asked in turn, each with its node somewhere else in
            // memory: walk the flat copy of the order, fetch a few listeners ahead, and keep the
            // common case (asked, not claiming) free of calls but the listener's own.
            const Slot* slots = oneByOne->slots.data();
            const size_t count = oneByOne->regs.size();
            for (size_t i = 0; i < count; ++i) {
                // What is read of a listener, and its onTouchBegan's call pointer, share one line.
                __builtin_prefetch(&slots[i + kFetchAhead].listener->_registration);
                if (event->isStopped()) break;
                const Slot& s = slots[i];
                auto* l = static_cast<EventListenerTouchOneByOne*>(s.listener);
                if (l->_registration != s.reg || !l->isEnabled() || l->isPaused()) continue;
                Node* node = l->getAssociatedNode();
                KeepAlive keep(node);   // as a retain would, without writing to every node asked
                event->setCurrentTarget(node);
                if (l->onTouchBegan && l->onTouchBegan(touch, event) && claimBegan(*s.reg, l, touch, left)) break;
            }
        } else if (auto found = _claimants.find(touch); found != _claimants.end()) {
            // Held by registration: a callback may remove listeners meanwhile.
            // Nothing removed is let go during a dispatch: every registration met here lives on,
            // also those a callback removes meanwhile.
            std::vector<Registration*> claimants;
            for (EventListener* l : found->second)
                if (Registration* reg = current(l)) claimants.push_back(reg);
            for (Registration* r : claimants) {
                if (event->isStopped()) break;
                if (skipped(*r)) continue;
                if (offer(r->listener, touch)) break;
            }
        }
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) dropClaims(touch);
        if (event->isStopped()) break;
    }

    // 2. All-at-once listeners, with the touches nobody swallowed.
    if (!left.empty()) {
        for (auto& r : allAtOnce->regs) {
            if (event->isStopped()) break;
            if (skipped(*r)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(r->listener);
            Node* node = l->getAssociatedNode();
            if (node) node->retain();
            event->setCurrentTarget(node);
            switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (l->onTouchesBegan) l->onTouchesBegan(left, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (l->onTouchesMoved) l->onTouchesMoved(left, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchesEnded) l->onTouchesEnded(left, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchesCancelled) l->onTouchesCancelled(left, event);
                break;
            }
            if (node) node->release();
        }
    }

    for (Touch* t : touches) t->release();
}

} // namespace cocos2d
