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

void EventDispatcher::addListener(EventListener* listener) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::addEventListener");
    auto reg = std::make_shared<Registration>();
    reg->listener = listener;
    reg->order = _nextOrder++;
    listener->retain();
    listener->setRegistered(true);
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    _listeners.push_back(std::move(reg));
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

void EventDispatcher::removeEventListener(EventListener* listener) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::removeEventListener");
    if (!listener) return;
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        if ((*it)->listener != listener) continue;
        (*it)->removed = true;
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        _listeners.erase(it);
        listener->release();
        return;
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> victims;
    for (auto& r : _listeners)
        if (r->listener->getType() == type) victims.push_back(r->listener);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    std::vector<EventListener*> victims;
    for (auto& r : _listeners)
        if (r->listener->getAssociatedNode() == target) victims.push_back(r->listener);
    for (auto* l : victims) removeEventListener(l);
    if (recursive)
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    std::vector<EventListener*> victims;
    for (auto& r : _listeners)
        if (r->listener->getType() == EventListener::Type::CUSTOM &&
            r->listener->getListenerID() == customEventName)
            victims.push_back(r->listener);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    while (!_listeners.empty()) removeEventListener(_listeners.back()->listener);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::pauseEventListenersForTarget");
    for (auto& r : _listeners)
        if (r->listener->getAssociatedNode() == target) r->listener->setPaused(true);
    if (recursive)
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    PLATFORM_ASSERT_MAIN_THREAD("EventDispatcher::resumeEventListenersForTarget");
    for (auto& r : _listeners)
        if (r->listener->getAssociatedNode() == target) r->listener->setPaused(false);
    if (recursive)
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->getAssociatedNode() || fixedPriority == 0) return;
    listener->setFixedPriority(fixedPriority);
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    for (auto& r : _listeners)
        if (r->listener->getListenerID() == listenerID) return true;
    return false;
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

std::vector<EventListener*> EventDispatcher::orderedListeners(const EventListener::ListenerID& listenerID) {
    std::vector<EventListener*> result;
    for (auto& r : orderedRegistrations(listenerID)) result.push_back(r->listener);
    return result;
}

EventDispatcher::Registrations EventDispatcher::orderedRegistrations(const EventListener::ListenerID& listenerID) {
    std::vector<std::shared_ptr<Registration>> negative, positive, graph;
    for (auto& r : _listeners) {
        if (r->listener->getListenerID() != listenerID) continue;
        int p = r->listener->getFixedPriority();
        if (p < 0) negative.push_back(r);
        else if (p > 0) positive.push_back(r);
        else graph.push_back(r);
    }
    auto byPriority = [](const std::shared_ptr<Registration>& a, const std::shared_ptr<Registration>& b) {
        int pa = a->listener->getFixedPriority(), pb = b->listener->getFixedPriority();
        if (pa != pb) return pa < pb;
        return a->order < b->order;
    };
    std::sort(negative.begin(), negative.end(), byPriority);
    std::sort(positive.begin(), positive.end(), byPriority);

    Registrations result;
    for (auto& r : negative) result.push_back(r);
    if (!graph.empty()) {
        // Drawing order: global z first, then an in-order walk of the running scene. Top-most
        // drawn first for events, so walk it backwards.
        std::vector<Node*> drawOrder;
        if (Scene* scene = Director::getInstance()->getRunningScene()) collectSceneGraphOrder(scene, drawOrder);
        std::stable_sort(drawOrder.begin(), drawOrder.end(),
                         [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
        std::unordered_map<const Node*, size_t> rank;
        for (size_t i = 0; i < drawOrder.size(); ++i) rank[drawOrder[i]] = i;
        std::vector<std::shared_ptr<Registration>> placed;
        for (auto& r : graph)
            if (rank.count(r->listener->getAssociatedNode())) placed.push_back(r);
        std::stable_sort(placed.begin(), placed.end(),
                         [&rank](const std::shared_ptr<Registration>& a, const std::shared_ptr<Registration>& b) {
                             size_t ra = rank[a->listener->getAssociatedNode()];
                             size_t rb = rank[b->listener->getAssociatedNode()];
                             if (ra != rb) return ra > rb;
                             return a->order < b->order;
                         });
        for (auto& r : placed) result.push_back(r);
    }
    for (auto& r : positive) result.push_back(r);
    return result;
}

// Removed earlier in this dispatch (even if added again since), disabled or paused.
bool EventDispatcher::skipped(const Registration& reg) {
    return reg.removed || !reg.listener->isEnabled() || reg.listener->isPaused();
}

void EventDispatcher::dispatchSimple(Event* event, const EventListener::ListenerID& id) {
    Registrations regs = orderedRegistrations(id);
    for (auto& r : regs) r->listener->retain();
    for (auto& r : regs) {
        if (event->isStopped()) break;
        if (skipped(*r)) continue;
        EventListener* l = r->listener;
        Node* node = l->getAssociatedNode();
        if (node) node->retain();
        event->setCurrentTarget(node);
        if (l->_onEvent) l->_onEvent(event);
        if (node) node->release();
    }
    for (auto& r : regs) r->listener->release();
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
    --_inDispatch;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom ev(eventName);
    ev.setUserData(optionalUserData);
    ev.retain();   // stack object: keep the count above zero through the dispatch
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchTouchEvent(Event* event) {
    auto* touchEvent = static_cast<EventTouch*>(event);
    Registrations oneByOne = orderedRegistrations(EventListenerTouchOneByOne::LISTENER_ID);
    Registrations allAtOnce = orderedRegistrations(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOne.empty() && allAtOnce.empty()) return;

    const std::vector<Touch*> touches = touchEvent->getTouches();
    for (Touch* t : touches) t->retain();
    for (auto& r : oneByOne) r->listener->retain();
    for (auto& r : allAtOnce) r->listener->retain();

    const EventTouch::EventCode code = touchEvent->getEventCode();
    std::vector<Touch*> left = touches;   // what the all-at-once listeners will get

    // A claim lives from a began to the end of that touch, for every listener: also those not
    // asked now (paused, disabled, their node out of the scene), so the same touch object used
    // again later reaches only whoever claims it then.
    auto dropClaims = [this, &oneByOne](Touch* touch) {
        auto drop = [touch](EventListener* listener) {
            auto& claims = static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches;
            claims.erase(std::remove(claims.begin(), claims.end(), touch), claims.end());
        };
        for (auto& r : _listeners)
            if (r->listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) drop(r->listener);
        for (auto& r : oneByOne) drop(r->listener);
    };
    if (code == EventTouch::EventCode::BEGAN)
        for (Touch* t : touches) dropClaims(t);

    // 1. One-by-one listeners, touch by touch.
    for (Touch* touch : touches) {
        for (auto& r : oneByOne) {
            if (event->isStopped()) break;
            if (skipped(*r)) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(r->listener);
            Node* node = l->getAssociatedNode();
            if (node) node->retain();
            event->setCurrentTarget(node);
            bool claimed = false;
            auto& claims = l->_claimedTouches;
            if (code == EventTouch::EventCode::BEGAN) {
                claimed = l->onTouchBegan && l->onTouchBegan(touch, event);
                // A listener removed inside its own callback keeps no claim.
                if (claimed && !r->removed) claims.push_back(touch);
            } else {
                auto it = std::find(claims.begin(), claims.end(), touch);
                if (it != claims.end()) {
                    claimed = true;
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
                }
            }
            if (node) node->release();
            if (claimed && l->isSwallowTouches()) {
                left.erase(std::remove(left.begin(), left.end(), touch), left.end());
                break;
            }
        }
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) dropClaims(touch);
        if (event->isStopped()) break;
    }

    // 2. All-at-once listeners, with the touches nobody swallowed.
    if (!left.empty()) {
        for (auto& r : allAtOnce) {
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

    for (auto& r : allAtOnce) r->listener->release();
    for (auto& r : oneByOne) r->listener->release();
    for (Touch* t : touches) t->release();
}

} // namespace cocos2d
