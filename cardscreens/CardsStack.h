#pragma once
// The in-battle pile of one card ("cardstack"): its uses left, up to `cardsShow` widgets stacked
// on each other, the price and the count, a cooldown after each use, and widgets enabled only
// while the pile is enabled, not cooling down and the player has the gears for the card.
#include <deque>
#include <string>

#include <pugixml.hpp>

#include "2d/Action.h"
#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "cardscreens/UICard.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class CardData;

class CardsStack : public Node, public NodeExt {
public:
    static IntrusivePtr<CardsStack> create();

    CardsStack() = default;
    ~CardsStack() override;

    // The engine node, a cooldown of 1 s and the card drag observers.
    bool init() override;
    // A pile for the card; false when the node cannot be made.
    virtual bool initWithCard(CardData* card);

    virtual void useCard(bool startCooldown);
    virtual void pushCard();
    // The owner calls it whenever the gears may have changed.
    virtual void updateCardsEnabled();
    virtual void setCooldown(float seconds);
    virtual void updateLabels();
    virtual void addCardWidget(const IntrusivePtr<UICard>& widget);

    void onLoaded() override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    void onCardDragBegan(UICard* widget, const Vec2& location);
    void onCardDragEnded(UICard* widget, const Vec2& location);

    int zOrder = 0;
    int cardsShow = 3;
    // The front one is the top of the pile.
    std::deque<IntrusivePtr<UICard>> cards;
    CardData* card = nullptr;
    bool endless = false;
    bool coolingDown = false;
    bool enabled = true;
    int uses = 0;
    IntrusivePtr<Node> nodeCost;
    IntrusivePtr<Node> nodeCount;
    IntrusivePtr<Label> labelCost;
    IntrusivePtr<Label> labelCount;
    IntrusivePtr<ProgressTimer> progress;
    IntrusivePtr<Action> cooldownAction;
    float cooldown = 0;
    bool dragEnabled = true;

    // The tag of the move that flies a dropped widget back onto the pile.
    static constexpr int kFlyBackActionTag = 2;

private:
    void onCooldownStarted();
    void onCooldownFinished();
    IntrusivePtr<UICard> createWidget();
};

} // namespace cocos2d
