/*
 * Builds an icon for one unit name; its "showinfo" callback opens a tutorial window on that unit's
 * file and takes the icon off its parent.
 */
#include "battlescreen/UnitInfoIcon.h"

#include "profile/tutorial/Tutorial.h"

namespace cocos2d {

namespace {
const char* const kInfoFolder = "ini/tutorial/units/";
}

IntrusivePtr<UnitInfoIcon> UnitInfoIcon::create(const std::string& unitName) { return make<UnitInfoIcon>(unitName); }

UnitInfoIcon::~UnitInfoIcon() = default;

bool UnitInfoIcon::init(const std::string& unitName) {
    if (!Menu::init()) return false;
    _infoFile = kInfoFolder + unitName + ".xml";
    NodeExt::load(kInfoFolder, "unitinfoicon.xml");
    runEvent("oninit");
    return true;
}

std::function<void(Ref*)> UnitInfoIcon::getCallbackByDescription(const std::string& description) {
    if (description == "showinfo") {
        return [this](Ref*) {
            // showInfo() removes the icon from its parent, which may drop the last other
            // reference; this one keeps it alive until the callback returns.
            IntrusivePtr<UnitInfoIcon> self(this);
            showInfo();
        };
    }
    return std::function<void(Ref*)>();
}

void UnitInfoIcon::showInfo() {
    if (IntrusivePtr<Tutorial> window = make<Tutorial>(_infoFile)) window->runOnEnterEvent();
    removeFromParent();
}

} // namespace cocos2d
