#pragma once
// Items of the engine's nullptr-terminated argument lists (Sequence::create(a, b, nullptr),
// Menu::create(item, nullptr)); an integer terminator such as NULL reads as the end too.
#include <type_traits>

namespace cocos2d::detail {

template <class Item>
Item* listItem(Item* item) { return item; }

template <class Item, class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
Item* listItem(T) { return nullptr; }

} // namespace cocos2d::detail
