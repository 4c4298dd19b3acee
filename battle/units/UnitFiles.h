#pragma once
// Unit names become file paths ("ini/units/" + name + ".xml") and some arrive from the network,
// so only plain names (letters, digits, '_' and '-') are ever turned into a path.
#include <string>

#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class CardData;
class Unit;

bool isPlainUnitName(const std::string& name);
// Empty (and logged) for a name that is not plain.
std::string unitFilePath(const std::string& name);
// A unit built from its file; `type` chooses the class when given, else the file's "type".
// Null for a refused name or a file that builds no unit.
IntrusivePtr<Unit> loadUnit(const std::string& name, const std::string& type = "");
// The unit a tower, hero or ability card stands for; null for cards without one (hangar and
// other) or without a file.
IntrusivePtr<Unit> loadCardUnit(const CardData& card);

} // namespace cocos2d
