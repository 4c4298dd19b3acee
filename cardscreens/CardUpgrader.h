#pragma once
// The card upgrader screen ("ini/cardsUpgrader/layer.xml"): two equal copies of a card dragged
// into its deck area merge, after a wait kept by the catalogue, into one copy of the next level.
// Gold finishes the wait at once; the merge is animated, and the new card is collected.
#include <string>

#include "2d/Label.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/UICardInfo.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class EventListenerMouse;
class EventMouse;
class UICard;

class CardUpgrader : public LayerExt, public LayerBlurOps<CardUpgrader> {
public:
    enum State { kNotStarted, kInProgress, kFinished };

    static IntrusivePtr<CardUpgrader> create();
    CardUpgrader() = default;
    ~CardUpgrader() override;

    bool init() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void onLoaded() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void setState(State state);
    State getState() const { return _state; }
    void onCardAdded(IntrusivePtr<UICard> card);
    void onCardRemoved(IntrusivePtr<UICard> card);
    void upgrade();
    void upgradeInstant();
    void playMerge();
    void collect();
    void scroll(const std::string& text);
    void onMouseScroll(EventMouse* event);

    // At most two "%d" conversions (flags, width and precision allowed) and "%%": the text is
    // handed to printf with two ints.
    static bool isTimeFormatSafe(const std::string& format);
    // Gold to finish now; 0 when no fast finish is offered.
    int fastFinishPrice(int secondsLeft) const;

    IntrusivePtr<DeckController> deckController;
    IntrusivePtr<UICardInfo> cardInfo;
    IntrusivePtr<Label> timeLabel;
    IntrusivePtr<Label> fastPriceLabel;
    std::string timeFormat;
    int fastPrice = 0;
    float animationTime = 0;
    bool busy = false;
    // Owned by the event dispatcher.
    EventListenerMouse* mouseListener = nullptr;

private:
    void showAvailability();

    State _state = kNotStarted;
};

} // namespace cocos2d
