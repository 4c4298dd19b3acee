/*
 * Builds a card widget from its description file and passes its touch events on. createFor loads
 * the node while the card's values are set as macros, then ties it to the catalogue record. init
 * puts callbacks on the item's own tap and drop lists, and these push the same event, with this
 * widget, to the lists of CardsController. Changes of look go through named event lists such as
 * "fireworks".
 */
#include "cardscreens/UICard.h"

#include <string>

#include "2d/Label.h"
#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

IntrusivePtr<UICard> UICard::create() { return make<UICard>(); }

IntrusivePtr<UICard> UICard::createFor(CardData& card, int level) {
    // Settled before the macros are built, so the file and the widget get the same level.
    if (level < 1) level = card.getMaxLevel();
    const std::string typeName = card.getTypeName();
    MacroScope macros{{"card_type", typeName},
                      {"card_name", card.name},
                      {"card_level", toStr<int>(level)},
                      {"card_rarity", toStr<int>(card.rarity)}};
    IntrusivePtr<UICard> widget = xmlLoader::loadNode<UICard>("ini/cards/card_" + typeName + ".xml");
    if (!widget) {
        logMessage("card widget of [%s] is not a card: ini/cards/card_%s.xml", card.name.c_str(), typeName.c_str());
        return widget;
    }
    // The record is tied on after loading, so card is still null while init and the loader run.
    widget->card = &card;
    widget->setEnabled(true, false);
    widget->setLevel(level);
    widget->setName(card.name);
    return widget;
}

// Takes out the five callbacks init added, under the same key.
UICard::~UICard() {
    observerTap.remove(static_cast<int>(_ID));
    observerDropBegan.remove(static_cast<int>(_ID));
    observerDropMoved.remove(static_cast<int>(_ID));
    observerDropEnded.remove(static_cast<int>(_ID));
    observerDropCancelled.remove(static_cast<int>(_ID));
}

bool UICard::init() {
    if (!DraggableItem::init()) return false;
    // The item's own lists have run by the time these are told; the catalogue's lists follow.
    const int key = static_cast<int>(_ID);
    observerTap.add(key, [this](DraggableItem*) { CardsController::shared().observerCardTap.pushevent(this); });
    observerDropBegan.add(key, [this](DraggableItem*, Vec2 location) {
        CardsController::shared().observerCardDragBegan.pushevent(this, location);
    });
    observerDropMoved.add(key, [this](DraggableItem*, Vec2 location) {
        CardsController::shared().observerCardDragMoved.pushevent(this, location);
    });
    observerDropEnded.add(key, [this](DraggableItem*, Vec2 location) {
        CardsController::shared().observerCardDragEnded.pushevent(this, location);
    });
    observerDropCancelled.add(key, [this](DraggableItem*) { CardsController::shared().observerCardDragCancelled.pushevent(this); });
    return true;
}

void UICard::setEnabled(bool enabled, bool runEvents) { setTouchEnabled(enabled, runEvents); }

void UICard::showOrHide(bool show) { runEvent(show ? "show" : "hide"); }

void UICard::showCopies(int count) {
    // The label is found again by name, so a repeated call changes its text and adds no second
    // label.
    auto* label = dynamic_cast<Label*>(getChildByName("copies"));
    if (!label) {
        label = Label::createWithSystemFont("", "", 20);
        label->setName("copies");
        label->setAnchorPoint(Vec2(1, 1));
        // 4 units in from the top right corner: on a 100 by 140 card the label's corner sits at
        // 96, 136.
        label->setPosition(Vec2(getContentSize().width - 4, getContentSize().height - 4));
        addChild(label, 10);
    }
    label->setString("x" + std::to_string(count));
}

void UICard::showNewMark() { runEvent("new_visible"); }

void UICard::playFireworks() { runEvent("fireworks"); }

} // namespace cocos2d
