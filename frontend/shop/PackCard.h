#pragma once
// One line of cards a shop product grants and the pack opening shows: the card-pack opening's
// own entry (name, type name, count, level, rarity).
#include "cardscreens/CardpackOpeningNode.h"

namespace cocos2d {

using PackCard = CardEntry;

} // namespace cocos2d
