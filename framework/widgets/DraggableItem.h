#pragma once
// A menu item the player can tap or drag (cards and the like). It listens to touches itself: a
// press that ends on the item without travelling far is a tap; one that travels further than
// about 14 points becomes a drag, the item gliding after the pointer and settling on the drop
// point at the release. Each phase runs an event list ("ontap", "ondrop_began", "ondrop_moved",
// "ondrop_ended") and tells its observers. Touch handling is off until enabled. A press or drag
// whose touch can no longer reach the item (touch switched off, the item paused or taken out of
// the running scene, as under a pushed layer) is cancelled: the item goes back to where it was
// pressed, runs "ondrop_cancelled" after a drag, tells its cancel observers and answers the next
// touch.
#include <string>

#include "base/EventListenerTouch.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

class Touch;

class DraggableItem : public znMenuItem {
public:
    enum DragState { Idle = 0, Pressed = 1, Dragging = 2 };

    static IntrusivePtr<DraggableItem> create();

    DraggableItem() = default;
    ~DraggableItem() override;

    void update(float dt) override;
    bool init() override;
    void onEnter() override;
    // Paused, the item hears no touch: what it holds is cancelled.
    void pause() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // The engine's activation (a menu holding the item) is a tap.
    void activate() override;
    bool isEnabled() const override { return _touchEnabled; }

    // Applied at the item's next action step; a newer call replaces a switch still pending.
    virtual void setTouchEnabled(bool enabled, bool runEvents);
    virtual void setDraggable(bool draggable) { _draggable = draggable; }
    virtual bool isDraggable() const { return _draggable; }

    bool setProperty(const std::string& name, const std::string& value) override;
    bool setProperty(int id, const std::string& value) override;

    int getDragState() const { return _dragState; }
    const Vec2& getTarget() const { return _target; }

    Observer<void(DraggableItem*)> observerTap;
    Observer<void(DraggableItem*, Vec2)> observerDropBegan;
    Observer<void(DraggableItem*, Vec2)> observerDropMoved;
    Observer<void(DraggableItem*, Vec2)> observerDropEnded;
    // A drag that lost its touch: no drop happened, the item stands where it was pressed.
    Observer<void(DraggableItem*)> observerDropCancelled;

    // The tag of the pending switch of the touch handling.
    static constexpr int kSwitchActionTag = 1;

protected:
    // Overridable so an item can refuse a press. A second finger is always refused.
    virtual bool onPress(Touch* touch);
    void onMove(Touch* touch);
    void onRelease(Touch* touch, bool cancelled);
    void applyTouchSwitch(bool runEvents);
    void queueTouchSwitch();
    // Ends a press or drag whose touch will not come back; nothing when idle.
    void cancelHeldTouch();
    void tap();
    bool isInside(const Vec2& local) const;

private:
    int _dragState = Idle;
    int _touchId = -1;
    Vec2 _target;
    // Where the item stood when pressed: a cancelled drag goes back there.
    Vec2 _pressPosition;
    bool _touchEnabled = false;
    // A switch asked for and not applied yet; it survives its action being stopped.
    bool _switchPending = false;
    bool _switchRunEvents = false;
    bool _draggable = true;
    IntrusivePtr<EventListenerTouchOneByOne> _touchListener;
};

} // namespace cocos2d
