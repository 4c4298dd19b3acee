/*
 * Follows one touch from press to release and decides whether it was a tap or a drag. A press
 * moves the state from Idle to Pressed, enough travel moves it to Dragging, and a release or
 * cancelHeldTouch brings it back to Idle; the touch id ties later events to the press that began
 * them. While dragging, onMove only shifts _target, in the parent's space, and update glides the
 * position towards it. Switching touch on or off is split in two: setTouchEnabled records the
 * wish, and a tagged action applies it to the listener later.
 */
#include "framework/widgets/DraggableItem.h"

#include <algorithm>

#include "2d/ActionInstant.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

namespace {

// Squared travel (about 14 points) after which a press becomes a drag.
const float kDragStartDistanceSq = 200.0f;
// Share of the remaining way covered per second while gliding after the pointer.
const float kGlideRate = 20.0f;

} // namespace

IntrusivePtr<DraggableItem> DraggableItem::create() { return make<DraggableItem>(); }

DraggableItem::~DraggableItem() {
    // The listener's callbacks hold a plain pointer to the item, so it has to leave the dispatcher
    // before the item is gone.
    getEventDispatcher()->removeEventListenersForTarget(this);
    _touchListener.reset();
}

bool DraggableItem::init() {
    if (!Node::init()) return false;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onPress(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onMove(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onRelease(touch, false); };
    listener->onTouchCancelled = [this](Touch* touch, Event*) { onRelease(touch, true); };
    // The listener starts disabled and unregistered; applyTouchSwitch uses this flag to tell
    // whether it has been added to the dispatcher.
    listener->setEnabled(false);
    _touchListener = listener;
    return true;
}

void DraggableItem::setTouchEnabled(bool enabled, bool runEvents) {
    // Asking for the state already wished for changes nothing, not even the runEvents of a switch
    // still pending.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    _switchPending = true;
    _switchRunEvents = runEvents;
    queueTouchSwitch();
}

void DraggableItem::queueTouchSwitch() {
    stopActionByTag(kSwitchActionTag);
    // The action reads the wish when it runs, not when it is queued, so the latest setTouchEnabled
    // decides both the state and the events.
    Action* action = CallFunc::create([this] { applyTouchSwitch(_switchRunEvents); });
    action->setTag(kSwitchActionTag);
    runAction(action);
}

void DraggableItem::onEnter() {
    znMenuItem::onEnter();
    // A removal's clean-up stops every action, the pending switch among them.
    if (_switchPending && !getActionByTag(kSwitchActionTag)) queueTouchSwitch();
}

void DraggableItem::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // So does a "stopallactions" of a description: the switch is asked for again, or the item
    // would answer "enabled" and never hear a touch.
    if (_switchPending && isRunning() && !getActionByTag(kSwitchActionTag)) queueTouchSwitch();
    znMenuItem::visit(renderer, parentTransform, parentFlags);
}

void DraggableItem::pause() {
    znMenuItem::pause();
    cancelHeldTouch();
}

void DraggableItem::applyTouchSwitch(bool runEvents) {
    _switchPending = false;
    if (_touchEnabled) {
        // An enabled item switched off and on again before the action runs arrives here with its
        // listener still registered; adding it a second time must be avoided. The "enabled" event
        // still runs.
        if (!_touchListener->isEnabled()) {
            _touchListener->setEnabled(true);
            getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
        }
        if (runEvents) runEvent("enabled");
    } else {
        _touchListener->setEnabled(false);
        getEventDispatcher()->removeEventListener(_touchListener);
        // The held touch's end will not reach the item any more.
        cancelHeldTouch();
        if (runEvents) runEvent("disabled");
    }
}

bool DraggableItem::setProperty(const std::string& name, const std::string& value) {
    if (name == "enabled") {
        setTouchEnabled(strTo<bool>(value), true);
        return true;
    }
    return znMenuItem::setProperty(name, value);
}

bool DraggableItem::setProperty(int id, const std::string& value) {
    if (id == xmlLoader::kPropertyEnabled) {
        setTouchEnabled(strTo<bool>(value), true);
        return true;
    }
    return znMenuItem::setProperty(id, value);
}

bool DraggableItem::isInside(const Vec2& local) const {
    const Size& size = getContentSize();
    return local.x > 0 && local.x < size.width && local.y > 0 && local.y < size.height;
}

bool DraggableItem::onPress(Touch* touch) {
    // One touch at a time: a second finger would raise the z order again and take over the
    // touch id, so the first finger's release would never restore either.
    if (_dragState != Idle) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!isNodeShown(this) || !isInside(local)) return false;
    _dragState = Pressed;
    _touchId = touch->getID();
    // Kept in the parent's space, the same as getPosition, so that update and onRelease can use it
    // as a position directly.
    _target = PointApplyAffineTransform(local, getNodeToParentAffineTransform());
    _pressPosition = getPosition();
    // Lifts the item over siblings of equal z order; the end of the touch takes the one step back,
    // so each raise needs exactly one matching decrease.
    setLocalZOrder(getLocalZOrder() + 1);
    return true;
}

void DraggableItem::cancelHeldTouch() {
    if (_dragState == Idle) return;
    IntrusivePtr<DraggableItem> keep(this);
    const bool dragging = _dragState == Dragging;
    // The state is cleared before the event and the observers run, so a handler that pauses or
    // disables the item finds it idle and cannot cancel twice. A mere press has not moved the
    // item, so only its z order needs restoring.
    _dragState = Idle;
    _touchId = -1;
    setLocalZOrder(getLocalZOrder() - 1);
    if (!dragging) return;
    unscheduleUpdate();
    setPosition(_pressPosition);
    _target = _pressPosition;
    runEvent("ondrop_cancelled");
    observerDropCancelled.pushevent(this);
}

void DraggableItem::onMove(Touch* touch) {
    if (touch->getID() != _touchId || !_draggable) return;
    // World to node followed by node to parent gives world to parent. The delta is converted as a
    // size, which leaves out translation: under a parent scaled by 2, a 10 point move shifts
    // _target by 5.
    const AffineTransform worldToParent =
        AffineTransformConcat(getWorldToNodeAffineTransform(), getNodeToParentAffineTransform());
    const Vec2 delta = touch->getDelta();
    const Size moved = SizeApplyAffineTransform(Size(delta.x, delta.y), worldToParent);
    _target += Vec2(moved.width, moved.height);

    if (_dragState == Pressed) {
        const Vec2 start = PointApplyAffineTransform(touch->getStartLocation(), worldToParent);
        // Compared in the parent's units: a travel of 10 by 10 gives exactly 200 and is still a
        // press, while 11 by 10 gives 221 and starts the drag.
        if (start.distanceSquared(_target) > kDragStartDistanceSq) {
            IntrusivePtr<DraggableItem> keep(this);
            _dragState = Dragging;
            runEvent("ondrop_began");
            observerDropBegan.pushevent(this, touch->getStartLocation());
            scheduleUpdate();
        }
        return;
    }
    if (_dragState == Dragging) {
        IntrusivePtr<DraggableItem> keep(this);
        runEvent("ondrop_moved");
        observerDropMoved.pushevent(this, touch->getLocation());
    }
}

void DraggableItem::onRelease(Touch* touch, bool cancelled) {
    // After a cancel _touchId is -1, so a late end of the old touch stops here and does not lower
    // the z order again.
    if (touch->getID() != _touchId) return;
    IntrusivePtr<DraggableItem> keep(this);
    if (_draggable && _dragState == Dragging) {
        // The glide may still lag behind, so the item jumps the rest of the way before the drop is
        // announced.
        setPosition(_target);
        runEvent("ondrop_ended");
        observerDropEnded.pushevent(this, touch->getLocation());
        unscheduleUpdate();
    } else if (!cancelled && isInside(convertToNodeSpace(touch->getLocation()))) {
        // A cancelled touch never taps.
        tap();
    }
    _dragState = Idle;
    _touchId = -1;
    setLocalZOrder(getLocalZOrder() - 1);
}

void DraggableItem::update(float dt) {
    if (_dragState != Dragging) return;
    // At 60 frames a second the share is 20 / 60, a third of the remaining way. From a dt of 0.05
    // on it is held at 1, so a slow frame lands on the target instead of overshooting it.
    const float share = std::min(kGlideRate * dt, 1.0f);
    const Vec2 position = getPosition();
    setPosition(position + (_target - position) * share);
}

void DraggableItem::activate() { tap(); }

void DraggableItem::tap() {
    IntrusivePtr<DraggableItem> keep(this);
    runEvent("ontap");
    observerTap.pushevent(this);
}

} // namespace cocos2d
