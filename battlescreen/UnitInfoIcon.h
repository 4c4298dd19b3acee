#pragma once
// The small icon that opens the information window of a new enemy kind the first time one
// enters the battle; tapping it ("showinfo") opens the window and takes the icon away.
#include <string>

#include "2d/Menu.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class UnitInfoIcon : public Menu, public NodeExt {
public:
    static IntrusivePtr<UnitInfoIcon> create(const std::string& unitName);

    UnitInfoIcon() = default;
    ~UnitInfoIcon() override;

    using Menu::init;
    bool init(const std::string& unitName);
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void showInfo();
    const std::string& getInfoFile() const { return _infoFile; }

private:
    std::string _infoFile;
};

} // namespace cocos2d
