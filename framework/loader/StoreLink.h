#pragma once
#include <string>

namespace cocos2d {

// Opens the store page named by the configuration key "linkToStore".
void openStoreLink();
// Hands one address to the application's opener (never a shell).
void openStoreLink(const std::string& link);

} // namespace cocos2d
