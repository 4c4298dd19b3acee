/*
 * Fills one of two scroll menus with card widgets and answers taps on them. Loading finds the
 * details panel and shows the full collection first; the two menu callbacks rebuild a view through
 * showCards, which hands catalogue records to placeCard. The last new card placed in the full view
 * is kept in selectedCard, and scrollToSelected brings its row into sight once the menu is
 * aligned. Taps arrive through the shared CardsController list, joined on enter and left on exit.
 */
#include "cardscreens/LayerAllCards.h"

#include <algorithm>
#include <cmath>

#include "cards/CardsController.h"
#include "cards/NewCardsCollection.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/ScrollMenu.h"

namespace cocos2d {

namespace {

// levels maps a level to its number of copies, and an entry with 0 does not count: {1: 0, 2: 3} is
// owned, {1: 0} is not.
bool ownsCopy(const CardData* card) {
    for (const auto& level : card->levels)
        if (level.second > 0) return true;
    return false;
}

} // namespace

IntrusivePtr<LayerAllCards> LayerAllCards::create() { return make<LayerAllCards>(); }

// Repeats the removal of onExit, since the shared list must not keep a callback that holds a bare
// pointer to a dead layer.
LayerAllCards::~LayerAllCards() { CardsController::shared().observerCardTap.remove(static_cast<int>(_ID)); }

bool LayerAllCards::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    return true;
}

void LayerAllCards::onEnter() {
    LayerExt::onEnter();
    CardsController::shared().observerCardTap.add(static_cast<int>(_ID), [this](UICard* card) { onCardTapped(card); });
}

void LayerAllCards::onExit() {
    // The marks last one visit; the profile keeps them until a tap.
    NewCardsCollection::shared().newCards.clear();
    CardsController::shared().observerCardTap.remove(static_cast<int>(_ID));
    LayerExt::onExit();
}

void LayerAllCards::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

void LayerAllCards::onLoaded() {
    LayerExt::onLoaded();
    const std::string name = getParamCollection().get("pathto_cardinfo", "");
    cardInfo = dynamic_cast<UICardInfo*>(getChildByName(name));
    showCards(false);
}

std::function<void(Ref*)> LayerAllCards::getCallbackByDescription(const std::string& description) {
    if (description == "show_all") return [this](Ref*) { showCards(false); };
    if (description == "show_collected") return [this](Ref*) { showCards(true); };
    return LayerExt::getCallbackByDescription(description);
}

ScrollMenu* LayerAllCards::getMenu(bool collected) {
    const std::string path = getParamCollection().get(collected ? "pathto_cardsmenu_collected" : "pathto_cardsmenu_all", "");
    return getNodeByPath<ScrollMenu>(this, path);
}

void LayerAllCards::showCards(bool collected) {
    ScrollMenu* menu = getMenu(collected);
    if (menu) {
        // The menu's item removal keeps its row breaks; the old ones would split the new rows.
        menu->removeAllItems();
        menu->clearRowBreaks();
        // Reset before the cards are placed, because placeCard sets it again for new cards; an old
        // pointer would name a widget just removed from the menu.
        if (!collected) selectedCard.reset();
        CardsController& controller = CardsController::shared();
        for (int type : {kCardHangar, kCardHero, kCardAbility, kCardTower}) {
            const CardsMap cards = controller.getCardsByType(type);
            for (const auto& entry : cards) placeCard(menu, entry.second, collected);
            if (!collected && !cards.empty()) menu->addRowBreak();
        }
        menu->align(menu->getColumns());
        const auto rows = menu->getRows();
        if (rows.size() >= 2 && !rows[0].empty() && !rows[1].empty()) {
            menu->setMouseScrollEnabled(true);
            // Half the distance between two rows: rows at y 0 and -120 give a speed of 60. With
            // fewer than two filled rows there is no distance to measure, and nothing is scrolled.
            menu->setMouseScrollSpeed(std::fabs(rows[1][0]->getPositionY() - rows[0][0]->getPositionY()) * 0.5f);
            if (selectedCard) scrollToSelected();
        }
    }
    runEvent(collected ? "show_collected_cards" : "show_all_card");
}

void LayerAllCards::placeCard(ScrollMenu* menu, CardData* card, bool collected) {
    if (!menu || !card) return;
    const bool isNew = NewCardsCollection::shared().contains(card->name);
    if (!collected) {
        IntrusivePtr<UICard> widget = UICard::createFor(*card, card->getMaxLevel());
        if (!widget) return;
        widget->setDraggable(false);
        // An unowned card also runs its "disabled" event list; an owned one loses touch handling
        // without that change of look.
        widget->setEnabled(false, !ownsCopy(card));
        if (isNew) {
            widget->showNewMark();
            selectedCard = widget;
        }
        menu->addItem(widget);
        return;
    }
    const int columns = menu->getColumns();
    const auto rows = menu->getRows();
    // Cells left in the last row: with 5 columns and 3 items in it, 2 are free.
    int free = rows.empty() ? columns : columns - static_cast<int>(rows.back().size());
    int total = 0;
    int ownedLevels = 0;
    for (const auto& level : card->levels) {
        total += level.second > 0 ? level.second : 0;
        ownedLevels += level.second > 0 ? 1 : 0;
    }
    // Many copies: one widget per level with its count, not one per copy.
    const bool counted = total > kMaxCopyWidgets;
    // With levels {1: 30, 2: 5} total is 35; if that is above kMaxCopyWidgets it becomes 2, for
    // two widgets marked x30 and x5.
    if (counted) total = ownedLevels;
    // The copies need one cell more for the blank node put before them: 3 copies take 4 cells, so
    // 2 free cells cause a break. An untouched row gets no break, as there is nothing in it to
    // move away from.
    if (free != 0 && free < total + 1 && free != columns) {
        menu->addRowBreak();
        free = columns;
    }
    if (total > 0) {
        menu->addItem(IntrusivePtr<Node>(Node::create()));
        --free;
    }
    int left = total;
    for (const auto& level : card->levels) {
        const int widgets = counted ? std::min(level.second, 1) : level.second;
        for (int copy = 0; copy < widgets; ++copy) {
            IntrusivePtr<UICard> widget = UICard::createFor(*card, level.first);
            if (!widget) continue;
            if (counted) widget->showCopies(level.second);
            widget->setDraggable(false);
            // Earlier copies get the higher order and so draw over later ones.
            widget->setLocalZOrder(left);
            widget->setEnabled(false, false);
            if (isNew) widget->showNewMark();
            menu->addItem(widget);
            --left;
            --free;
            // A stretch longer than a row goes on in the next one behind another blank node: with
            // 5 columns, 6 copies started on a fresh row split into 4 and 2.
            if (free == 0 && left > 0) {
                menu->addItem(IntrusivePtr<Node>(Node::create()));
                free = columns - 1;
            }
        }
    }
    menu->align(columns);
}

void LayerAllCards::scrollToSelected() {
    ScrollMenu* menu = getMenu(false);
    if (!menu || !selectedCard) return;
    const float perRow = strTo<float>(getParamCollection().get("scroll_time_per_row", ""));
    const int r = menu->getItemRow(selectedCard.get());
    const float cell = std::fabs(menu->getGridSize().height);
    if (r < 0 || cell == 0) return;
    // Index of the last row that fits whole: a view 500 high with cells of 120 gives 3. For r = 7
    // the menu then moves 4 cells in 4 times perRow; for a row at or above k the time is 0.
    const int k = static_cast<int>(std::floor(menu->getScissorRect().size.height / cell)) - 1;
    // Rows are a cell apart, so row k's place is (k - r) cells from row r's.
    const float dy = static_cast<float>(k - r) * menu->getGridSize().height;
    const float time = static_cast<float>(std::max(r - k, 0)) * perRow;
    menu->scrollBy(time, Vec2(0, dy), time > 0);
}

void LayerAllCards::onCardTapped(UICard* widget) {
    if (!widget || !widget->card) return;
    CardData* card = widget->card;
    if (!ownsCopy(card)) {
        if (cardInfo) {
            if (ScrollMenu* effects = cardInfo->getEffectsMenu()) effects->removeAllItems();
            if (ScrollMenu* upgrades = cardInfo->getUpgradesMenu()) upgrades->removeAllItems();
        }
    } else {
        NewCardsCollection& marks = NewCardsCollection::shared();
        // Tested before the removal, so the fireworks play on the first tap and not on later ones.
        if (marks.contains(card->name)) {
            widget->playFireworks();
            marks.remove(card->name);
        }
        if (cardInfo) {
            // The level is that of the tapped widget: the copy's own in the collected view, the
            // highest one in the full view. refresh comes last, as it reads both stored values.
            cardInfo->setCard(card->name);
            cardInfo->setLevel(widget->getLevel());
            cardInfo->refresh();
        }
    }
    runEvent("card_info_show");
}

} // namespace cocos2d
