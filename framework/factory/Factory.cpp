/*
 * Turns a type name into a fresh object through a registered builder. Registering stores the
 * builder in a map that owns it, then lays out a hash table whose slots point at the map's keys
 * and builders. Lookups go through find, which reads only that table, so a change to the map has
 * to be followed by reindex before the next lookup.
 */
#include "framework/factory/Factory.h"

#include <cstdint>
#include <cstring>

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "base/NameHash.h"
#include "framework/events/EventAction.h"
#include "framework/events/EventCreateNode.h"
#include "framework/events/EventCutscene.h"
#include "framework/events/EventPlaySound.h"
#include "framework/events/EventPlaySoundRandom.h"
#include "framework/events/EventRunAction.h"
#include "framework/events/EventRunEvent.h"
#include "framework/events/EventSetProperty.h"
#include "framework/events/EventSpineAnimate.h"
#include "framework/events/EventStopAction.h"
#include "framework/events/EventStopAllAction.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/MenuExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/nodes/SpineNode.h"
#include "framework/nodes/SpriteExt.h"
#include "framework/nodes/Text.h"
#include "framework/widgets/DraggableItem.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/znSlider.h"

namespace cocos2d {

Factory::Factory() {
    // The framework's own names; the game's come from the application's type registry.
    registerType<Node>("node");
    registerType<Sprite>("sprite");
    registerType<Text>("bmlabel");
    // Both label names build the same class.
    registerType<Text>("label");
    registerType<Menu>("menu");
    registerType<ScrollMenu>("scrollmenu");
    registerType<znMenuItem>("menuitem");
    registerType<DraggableItem>("draggable");
    registerType<Layer>("layer");
    registerType<LayerExt>("layerext");
    registerType<NodeExt_>("nodeext");
    registerType<SpriteExt>("spriteext");
    registerType<MenuExt>("menuext");
    // The timer is made without a sprite; the "image" property gives it one.
    registerPointerType<ProgressTimer>("progresstimer");
    registerType<znSlider>("slider");
    registerType<SpineNode>("spine");

    // Event commands, by the tag of their element.
    registerType<EventAction>("action");
    registerType<EventRunAction>("runaction");
    registerType<EventStopAction>("stopaction");
    registerType<EventStopAllAction>("stopallaction");
    registerType<EventRunEvent>("runevent");
    registerType<EventSetProperty>("setproperty");
    registerType<EventPlaySound>("playsound");
    registerType<EventPlaySoundRandom>("playsound_random");
    registerType<EventCreateNode>("createnode");
    registerType<EventCutscene>("cutscene");
    // Names are compared byte for byte, so this one needs its capital letter.
    registerType<EventSpineAnimate>("spineAnimate");
}

namespace {

// reindex and find must hash alike, since a search starts at the slot where the name was first
// tried.
size_t hashOf(std::string_view name) { return platform::namehash::hash(name.data(), name.size()); }

} // namespace

void Factory::registerBuilder(const std::string& name, const IntrusivePtr<IObject>& builder) {
    if (!builder) return;
    _objects[name] = builder;
    // Replacing a builder may free the old one while its slot still points to it, so the table
    // cannot be left as it was.
    reindex();
}

// Registration happens at start-up: the table is laid out again each time.
void Factory::reindex() {
    // The size stays a power of two so that the mask can stand in for a modulo. The constructor's
    // 27 names need 54 slots and fit in 64; a 33rd name needs 66 and doubles the table to 128.
    size_t size = 64;
    while (size < _objects.size() * 2) size *= 2;
    _slots.assign(size, Slot{});
    const size_t mask = size - 1;
    for (const auto& entry : _objects) {
        size_t at = hashOf(entry.first) & mask;
        while (_slots[at].name.data()) at = (at + 1) & mask;
        // The view's data is not null even for an empty name, so the slot counts as taken.
        _slots[at] = Slot{entry.first, entry.second.get()};
    }
}

Factory::IObject* Factory::find(std::string_view name) const {
    // With no slots the mask would wrap round to the largest size_t.
    if (_slots.empty()) return nullptr;
    const size_t mask = _slots.size() - 1;
    // The loop has no end test of its own: at least half the slots are empty, so a search for an
    // unknown name meets one and stops.
    for (size_t at = hashOf(name) & mask;; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        if (!slot.name.data()) return nullptr;
        // memcmp is not called for an empty name, whose view may carry a null pointer.
        if (slot.name.size() == name.size() && (name.empty() || std::memcmp(slot.name.data(), name.data(), name.size()) == 0))
            return slot.builder;
    }
}

bool Factory::isRegistered(std::string_view name) const { return find(name) != nullptr; }

IntrusivePtr<Ref> Factory::build(std::string_view name) {
    IObject* builder = find(name);
    // An unknown name gives an empty handle, and the caller decides whether that matters.
    return builder ? builder->build() : IntrusivePtr<Ref>();
}

} // namespace cocos2d
