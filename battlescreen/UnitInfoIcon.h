#pragma once
// The icon that opens the information window of a new enemy kind ("ini/tutorial/units/").
// This least version loads the icon; its window comes with the HUD's work.
#include <string>

#include "2d/Menu.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class UnitInfoIcon : public Menu, public NodeExt {
public:
    UnitInfoIcon() = default;
    ~UnitInfoIcon() override;
    static IntrusivePtr<UnitInfoIcon> create(const std::string& unitName);

    Node* asNode() override { return this; }
    bool init() override { return Menu::init(); }
    using Menu::init;
    bool init(const std::string& unitName);

    std::string infoFile;
};

} // namespace cocos2d
