// The deck controller's description: any bytes as the attributes and "places" of a
// "deckcontroller" element must read without harm, and the slot, layout and scroll arithmetic
// over what was read must stay safe (no widgets: the catalogue is empty here).
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "base/ActionManager.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "cardscreens/DeckController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    pugi::xml_node root = doc.first_child();
    IntrusivePtr<DeckController> controller = DeckController::create();
    if (!controller) return 0;
    for (pugi::xml_attribute attribute : root.attributes())
        controller->setProperty(attribute.name(), attribute.value());
    for (pugi::xml_node child : root.children())
        if (std::string(child.name()) == "places") controller->loadXmlEntity("places", child);

    (void)controller->getFirstSlotPosition();
    (void)controller->getLastSlotPosition();
    controller->layoutCollection(true);
    controller->layoutDeck(false);
    controller->updateVisibility();
    bool atStart = false;
    bool atEnd = false;
    for (const char* group : {"all", "deck", "tower", "hangar", "nonsense"}) {
        controller->scroll(-1.0f, group, atStart, atEnd);
        controller->scroll(0.5f, group, atStart, atEnd);
    }
    // Nothing steps the scroll timer here, and a running action keeps its target alive: clean
    // up as a removal from the scene would, or every input leaves its controller behind.
    controller->cleanup();
    controller.reset();
    // Removed actions are dropped from the manager's lists on its next pass: no frame runs here.
    Director::getInstance()->getActionManager()->update(0);
    PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
