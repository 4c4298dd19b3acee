#pragma once
// The node on which the player arranges cards ("deckcontroller"): rows of card widgets (places,
// one per card type or one for every card) and a deck row of slots. Dragging a widget into the
// deck row puts its card into the deck, onto a deck card swaps the two, out of the row takes it
// out; every default change goes at once into the catalogue's in-deck flags. In upgrade mode each
// owned copy is a widget and the deck row holds the copies being merged. Screens adapt it by
// replacing its add, remove and slot-position operations.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "2d/Node.h"
#include "cardscreens/UICard.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class DeckController : public Node, public NodeExt {
public:
    struct Place {
        bool dirty = false;
        Rect rect;
        // Where the row's first card stands; scrolling moves it.
        Vec2 pos;
    };
    // By widget identity: the order means nothing, every layout sorts first.
    struct ByAddress {
        bool operator()(const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b) const { return a.get() < b.get(); }
    };
    using Widgets = std::set<IntrusivePtr<UICard>, ByAddress>;
    using WidgetHook = std::function<void(IntrusivePtr<UICard>)>;
    using SlotPositionHook = std::function<Vec2(const std::string&)>;

    static constexpr int kModeCollection = 0;
    static constexpr int kModeUpgrade = 1;
    static constexpr int kAllPlace = 15;
    static constexpr int kMoveActionTag = 44497;
    static constexpr int kScrollTimerTag = 356363;

    static IntrusivePtr<DeckController> create();
    DeckController() = default;
    ~DeckController() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    virtual int getDeckCount() const { return deckCount; }
    virtual void setDeckCount(int count) { deckCount = count; }
    virtual int getMaxDeckSlots() const { return maxDeckSlots; }
    virtual void setMaxDeckSlots(int count) { maxDeckSlots = count; }

    void onLoaded() override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    void rebuild();
    void buildCollection();
    void buildUpgrade();

    // An empty function restores the default operation.
    void setAddToDeckHook(const WidgetHook& hook);
    void setRemoveFromDeckHook(const WidgetHook& hook);
    void setSlotPositionHook(const SlotPositionHook& hook) { slotPositionHook = hook; }

    void addCardToDeck(IntrusivePtr<UICard> widget);
    void removeCardFromDeck(IntrusivePtr<UICard> widget);
    void addCardToDeckByName(const std::string& name);
    void saveDeck();

    void onCardDragBegan(UICard* widget, const Vec2& location);
    void onCardDropped(UICard* widget, const Vec2& location);
    void onCardDragCancelled(UICard* widget);

    // Layout and scrolling.
    void layoutCollection(bool immediately);
    void layoutDeck(bool immediately);
    Vec2 getFirstSlotPosition() const;
    Vec2 getLastSlotPosition() const;
    void updateVisibility();
    void scroll(float delta, const std::string& typeName, bool& atStart, bool& atEnd);

    static bool compareCardsByX(const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b);
    static bool compareCardsForUpgrade(const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b);

    bool isInTransit(UICard* widget) const;
    // Every widget outside the deck, types ascending.
    std::vector<IntrusivePtr<UICard>> collectionWidgets() const;

    bool placesByType = true;
    std::map<int, Place> places;
    int typesMask = 0;
    Rect deckRect;
    float cardDistance = 50.0f;
    int deckCount = 10;
    int maxDeckSlots = 10;
    float moveDuration = 0.5f;
    float shakeBezier[4] = {0.0f, 0.1f, 0.9f, 1.0f};
    std::map<int, Widgets> collection;
    Widgets deck;
    int mode = kModeCollection;
    bool scrollable = false;
    int upgradeMaxLevel = 9;
    int upgradeExceptTypes = 0;
    std::map<UICard*, bool> inTransit;
    WidgetHook addToDeckHook;
    WidgetHook removeFromDeckHook;
    SlotPositionHook slotPositionHook;

private:
    void readPlace(const std::string& type, const Rect& rect);
    void adopt(const IntrusivePtr<UICard>& widget);
    void markPlaceDirty(const UICard* widget);
    std::vector<IntrusivePtr<UICard>> rowWidgets(int key);
};

} // namespace cocos2d
