#pragma once
// The deck screen over a freshly built battle: the player arranges the deck the battle will use
// (every change goes into the catalogue at once), looks at cards, may open the level summary or
// the robot hangar, may watch a video for one more slot, then starts the battle or leaves it.
// The usable slots follow the stars; the locked ones show what they need.
#include <functional>
#include <string>

#include "cardscreens/DeckController.h"
#include "cardscreens/UICardInfo.h"
#include "framework/loader/ParamCollection.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameScene;
class UICard;

class DeckSelector : public LayerExt, public LayerBlurOps<DeckSelector> {
public:
    DeckSelector() = default;
    ~DeckSelector() override;

    using LayerExt::init;
    // False: no selector.
    bool init(GameScene* scene);
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void start();
    void cancel();
    void openLevelSummary();
    void openHangar();
    void onCardTapped(UICard* card);
    void watchVideo();
    void onVideoResult(bool rewarded);
    // The analytics event of the video slot; `key` is "ad_availabled" or "result_reward".
    ParamCollection videoStatistic(const std::string& event, const std::string& key, bool value) const;

    // Not owned: the battle scene holds this layer.
    GameScene* gameScene = nullptr;
    IntrusivePtr<UICardInfo> cardInfo;
    IntrusivePtr<DeckController> deckController;
    IntrusivePtr<Node> adsSlot;
    bool cancelled = true;

private:
    void placeLockMarkers();

    // The hangar fits parts through the catalogue; our widgets must follow when it closes.
    bool _hangarOpen = false;
};

} // namespace cocos2d
