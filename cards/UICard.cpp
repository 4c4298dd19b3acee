/*
 * Creates the card widget and keeps its enabled flag; setting the value it already has runs no
 * event list.
 */
#include "cards/UICard.h"

namespace cocos2d {

IntrusivePtr<UICard> UICard::create() { return make<UICard>(); }

void UICard::setEnabled(bool enabled, bool runEvents) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (runEvents) runEvent(enabled ? "enabled" : "disabled");
}

bool UICard::isEnabled() const { return _enabled; }

} // namespace cocos2d
