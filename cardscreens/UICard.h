#pragma once
// The on-screen card ("uicard"): a draggable menu item showing one catalogue card at one level.
// Taps and drags run the card's own event lists and go on to the catalogue's observer lists, so
// the battle screen and the deck screens hear of every card. A card held by one finger refuses
// a second one; a drag that loses its touch is cancelled and told as such.
#include <string>

#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/DraggableItem.h"

namespace cocos2d {

class CardData;

class UICard : public DraggableItem {
public:
    static IntrusivePtr<UICard> create();
    // The card's widget from "ini/cards/card_<type>.xml", which sees the card as macros; a level
    // below 1 means the highest level owned. Empty (and logged) when the file's root is no card.
    static IntrusivePtr<UICard> createFor(CardData& card, int level);

    UICard() = default;
    ~UICard() override;
    bool init() override;

    using DraggableItem::setEnabled;
    // Applied at the card's next action step; runEvents: whether "enabled" or "disabled" runs.
    virtual void setEnabled(bool enabled, bool runEvents);
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }

    // "show" or "hide".
    void showOrHide(bool show);
    // "x" and the count on the card's label "copies" (made at its top right when the description
    // has none): one widget standing for many copies.
    void showCopies(int count);
    void showNewMark();
    void playFireworks();

    // Not owned: catalogue records live as long as the process.
    CardData* card = nullptr;

private:
    int _level = 0;
};

} // namespace cocos2d
