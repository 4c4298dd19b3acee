#pragma once
// One ribbon of the map's notifications, loaded from "ini/map/notifications/<kind name>.xml".
// A tap runs what its description binds; holding its button opens a description panel.
#include <string>

#include "framework/nodes/NodeExt_.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

class NotificationNode : public NodeExt_ {
public:
    enum Kind {
        kUpgradeAvailable = 0,
        kUpgradeComplete = 1,
        kNewCards = 2,
        kNewHangarCards = 3,
        kCardPackPurchaseAvailable = 4,
        kSpecialOffer = 5,
    };
    static const char* kindName(int kind);

    NotificationNode() = default;
    ~NotificationNode() override;

    using NodeExt_::init;
    bool init(int kind);

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void update(float dt) override;
    void onButtonPressed();
    void onButtonReleased();

    int getKind() const { return _kind; }
    bool isDescriptionOpen() const { return _descriptionOpen; }
    znMenuItem* getButton() const { return _button.get(); }

private:
    int _kind = -1;
    float _heldTime = 0;
    bool _descriptionOpen = false;
    float _openDelay = 0.5f;
    IntrusivePtr<znMenuItem> _button;
};

} // namespace cocos2d
