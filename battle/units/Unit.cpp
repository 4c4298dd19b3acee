#include "battle/units/Unit.h"

namespace cocos2d {

IntrusivePtr<Unit> Unit::create() { return make<Unit>(); }

bool Unit::init() { return Node::init(); }

} // namespace cocos2d
