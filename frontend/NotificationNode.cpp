/*
 * Loads a ribbon by its kind and turns its button's press and release into a timed hold. A press
 * starts the frame updates, which add up the held time and open the description once it passes the
 * delay. The release stops the updates, resets the state and closes the description.
 */
#include "frontend/NotificationNode.h"

#include <cstdlib>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

const char* NotificationNode::kindName(int kind) {
    static const char* const kNames[] = {"upgrade_available", "upgrade_complete", "new_cards",
                                         "new_hangar_cards", "card_pack_purchase_available", "special_offer"};
    // An unknown kind gives an empty string, never a read past the table.
    return kind >= 0 && kind <= 5 ? kNames[kind] : "";
}

NotificationNode::~NotificationNode() {
    if (_button) {
        // The observers capture this ribbon and the button is reference counted, so it may outlive
        // the ribbon; they are removed under the _ID they were added with.
        _button->observerSelected.remove(static_cast<int>(_ID));
        _button->observerUnselected.remove(static_cast<int>(_ID));
    }
}

bool NotificationNode::init(int kind) {
    if (!NodeExt_::init()) return false;
    _kind = kind;
    NodeExt::load("ini/map/notifications/" + std::string(kindName(kind)) + ".xml");
    runEvent("appearance");
    _button = getNodeByPath<znMenuItem>(this, "menu/notis");
    if (_button) {
        _button->observerSelected.add(static_cast<int>(_ID), [this] { onButtonPressed(); });
        _button->observerUnselected.add(static_cast<int>(_ID), [this] { onButtonReleased(); });
    }
    // Read after the load, so that a value from the description can replace the default.
    _openDelay = strTo<float>(getParamCollection().get("description_open_delay", "0.5"));
    return true;
}

std::function<void(Ref*)> NotificationNode::getCallbackByDescription(const std::string& description) {
    if (description == "open_ribbon") return [this](Ref*) { runEvent("open_ribbon"); };
    return nullptr;
}

void NotificationNode::onButtonPressed() {
    scheduleUpdate();
    _heldTime = 0;
}

void NotificationNode::update(float dt) {
    // Updates go on until the release, so this keeps the event to one run per hold.
    if (_descriptionOpen) return;
    _heldTime += dt;
    // With a delay of 0.5 and frames of 0.2, the third frame opens it.
    if (_heldTime > _openDelay) {
        runEvent("open_description");
        _descriptionOpen = true;
        if (_button) _button->setEnabled(false);
    }
}

void NotificationNode::onButtonReleased() {
    unscheduleUpdate();
    _heldTime = 0;
    _descriptionOpen = false;
    runEvent("close_description");
    // The action captures its own reference to the button, not the ribbon.
    IntrusivePtr<znMenuItem> button = _button;
    if (!button) return;
    // Runs on the ribbon: it dies with it.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([button] { button->setEnabled(true); }), nullptr));
}

} // namespace cocos2d
