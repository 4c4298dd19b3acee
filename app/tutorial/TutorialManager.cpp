/*
 * Answers false to every event; the node and count forms ignore their second argument.
 */
#include "app/tutorial/TutorialManager.h"

namespace cocos2d {

bool TutorialManager::onEvent(const std::string&) { return false; }

bool TutorialManager::onEvent(const std::string& name, Node*) { return onEvent(name); }

bool TutorialManager::onEvent(const std::string& name, int) { return onEvent(name); }

} // namespace cocos2d
