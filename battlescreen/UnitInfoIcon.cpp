#include "battlescreen/UnitInfoIcon.h"

namespace cocos2d {

UnitInfoIcon::~UnitInfoIcon() = default;

IntrusivePtr<UnitInfoIcon> UnitInfoIcon::create(const std::string& unitName) { return make<UnitInfoIcon>(unitName); }

bool UnitInfoIcon::init(const std::string& unitName) {
    if (!Menu::init()) return false;
    infoFile = "ini/tutorial/units/" + unitName + ".xml";
    NodeExt::load("ini/tutorial/units/", "unitinfoicon.xml");
    runEvent("oninit");
    return true;
}

} // namespace cocos2d
