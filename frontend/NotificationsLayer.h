#pragma once
// The column of ribbons beside the world map ("notificationslayer", named "notifications"):
// rebuilt from the player's state each time the map is entered, one ribbon per kind.
#include <map>

#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/ScrollMenu.h"
#include "frontend/NotificationNode.h"

namespace cocos2d {

class NotificationsLayer : public ScrollMenu {
public:
    NotificationsLayer() = default;
    static IntrusivePtr<NotificationsLayer> create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void addRibbon(int kind);
    void removeRibbon(int kind);
    NotificationNode* getRibbon(int kind) const;
    NotificationNode* getSpecialOfferRibbon() const { return getRibbon(NotificationNode::kSpecialOffer); }
    const std::map<int, IntrusivePtr<NotificationNode>>& getRibbons() const { return _ribbons; }

    // The notifications of the running scene's map ("maplayer", then "notifications"), or null.
    static NotificationsLayer* ofRunningMap();

private:
    bool isShown(int kind) const;

    std::map<int, IntrusivePtr<NotificationNode>> _ribbons;
};

// Some card holds two copies of one level below 9, and no upgrade runs.
bool isCardUpgradeAvailable();
// The gold held pays the catalogue price of "cardpack1".
bool isCardPackPurchaseAvailable();

} // namespace cocos2d
