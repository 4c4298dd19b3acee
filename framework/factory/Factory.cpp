#include "framework/factory/Factory.h"

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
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
    registerType<EventSpineAnimate>("spineAnimate");
}

void Factory::registerBuilder(const std::string& name, const IntrusivePtr<IObject>& builder) {
    if (!builder) return;
    _objects[name] = builder;
}

bool Factory::isRegistered(const std::string& name) const { return _objects.count(name) != 0; }

IntrusivePtr<Ref> Factory::build(const std::string& name) {
    auto it = _objects.find(name);
    if (it == _objects.end()) return IntrusivePtr<Ref>();
    return it->second->build();
}

} // namespace cocos2d
