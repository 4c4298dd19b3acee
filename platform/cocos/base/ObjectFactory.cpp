/*
 * Keeps a table from class names to creating functions, filled by registerType and called by
 * createObject.
 */
#include "base/ObjectFactory.h"

namespace cocos2d {

ObjectFactory* ObjectFactory::getInstance() {
    return platform::EngineSingleton<ObjectFactory>::instance();
}

void ObjectFactory::registerType(const TInfo& t) {
    // Entries without a function are dropped here, so createObject can call what it finds
    // unchecked.
    if (t._class.empty() || !t._fun) return;
    _typeMap[t._class] = t;
}

bool ObjectFactory::isRegistered(const std::string& type) const { return _typeMap.count(type) != 0; }

Ref* ObjectFactory::createObject(const std::string& type) const {
    auto it = _typeMap.find(type);
    if (it == _typeMap.end()) return nullptr;
    return it->second._fun();
}

} // namespace cocos2d
