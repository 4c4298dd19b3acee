#pragma once
// The collection browser ("layerallcards"): every card of the game, owned ones at their highest
// level and the others greyed, or only the owned copies, each card's copies kept together in one
// stretch of a row. New cards carry their mark and the view scrolls to them; a tap shows the
// card in the details panel and takes its mark away.
#include <functional>
#include <string>

#include "cardscreens/UICard.h"
#include "cardscreens/UICardInfo.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class CardData;
class ScrollMenu;

class LayerAllCards : public LayerExt, public LayerBlurOps<LayerAllCards> {
public:
    static IntrusivePtr<LayerAllCards> create();
    LayerAllCards() = default;
    ~LayerAllCards() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    void onLoaded() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void showCards(bool collected);
    void placeCard(ScrollMenu* menu, CardData* card, bool collected);
    void scrollToSelected();
    void onCardTapped(UICard* card);

    ScrollMenu* getMenu(bool collected);

    IntrusivePtr<UICardInfo> cardInfo;
    IntrusivePtr<UICard> selectedCard;
};

} // namespace cocos2d
