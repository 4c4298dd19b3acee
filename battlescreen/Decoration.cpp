/*
 * Creates decorations and hands them their action; a null one clears the kept action without
 * stopping a clone already running.
 */
#include "battlescreen/Decoration.h"

namespace cocos2d {

Decoration::~Decoration() = default;

IntrusivePtr<Decoration> Decoration::create() { return make<Decoration>(); }

void Decoration::setAction(Action* action) {
    _action = action;
    if (_action) runAction(_action->clone());
}

} // namespace cocos2d
