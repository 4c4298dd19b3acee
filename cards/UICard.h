#pragma once
// The on-screen card ("uicard"): a menu item showing one catalogue card at one level. This is
// what the catalogue's widget factory needs of it; touches, drags and their event lists come
// with the card screens.
#include <string>

#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

class CardData;

class UICard : public znMenuItem {
public:
    static IntrusivePtr<UICard> create();

    using znMenuItem::setEnabled;
    // runEvents: whether the "enabled" or "disabled" list runs with the change.
    virtual void setEnabled(bool enabled, bool runEvents);
    bool isEnabled() const override;
    virtual void setDraggable(bool draggable) { _draggable = draggable; }
    virtual bool isDraggable() const { return _draggable; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }

    // Not owned: catalogue records live as long as the process.
    CardData* card = nullptr;

private:
    int _level = 0;
    bool _enabled = false;
    bool _draggable = true;
};

} // namespace cocos2d
