/*
 * Shows the player's cards as draggable widgets and keeps the saved deck in step with where they
 * are dropped. A widget sits either in one of the collection sets, keyed by card type, or in the
 * deck set; rebuild fills both from CardsController, and a drop moves widgets between them through
 * two replaceable hooks, whose defaults save the deck. Moving a widget between sets does not move
 * it on screen: the place it belongs to must be marked dirty, and then the two layout methods send
 * the widgets to their targets. The inTransit marks keep travelling widgets visible outside their
 * row, where updateVisibility would otherwise hide them.
 */
#include "cardscreens/DeckController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Random.h"
#include "cards/CardsController.h"
#include "cardscreens/UICard.h"
#include "framework/loader/ValueText.h"
#include "base/Numbers.h"

namespace cocos2d {

namespace {

// A bit mask of card types; buildUpgrade takes the excluded types out of it.
const int kDeckTypes = kCardTower | kCardHero | kCardAbility | kCardHangar;

// The map goes from level to number of copies, and a merge takes two of the same level: one copy
// each at levels 1 and 2 do not count, two at level 1 do.
bool hasUpgradableLevel(const CardData* card) {
    if (!card) return false;
    for (const auto& level : card->levels)
        if (level.second >= 2) return true;
    return false;
}

int totalCopies(const CardData* card) {
    int total = 0;
    if (card)
        for (const auto& level : card->levels) total += level.second;
    return total;
}

// A widget without a card counts as a tower. Adding, removing and marking places all go through
// here, so such a widget is looked for in the same set it was put in.
int widgetType(const UICard* widget) { return widget && widget->card ? widget->card->type : kCardTower; }

} // namespace

IntrusivePtr<DeckController> DeckController::create() { return make<DeckController>(); }

DeckController::~DeckController() {
    // The widgets' moves call back into this controller.
    for (const auto& set : collection)
        for (const auto& widget : set.second) widget->stopActionByTag(kMoveActionTag);
    for (const auto& widget : deck) widget->stopActionByTag(kMoveActionTag);
    // The observers capture this controller too, so they are removed here whether or not onExit
    // has run.
    CardsController& controller = CardsController::shared();
    controller.observerCardDragBegan.remove(static_cast<int>(_ID));
    controller.observerCardDragEnded.remove(static_cast<int>(_ID));
    controller.observerCardDragCancelled.remove(static_cast<int>(_ID));
}

bool DeckController::init() {
    if (!Node::init()) return false;
    // A null hook installs the default, so both hooks can be called without a check.
    setAddToDeckHook(nullptr);
    setRemoveFromDeckHook(nullptr);
    return true;
}

// Drags are heard just while the node is in the scene. onExit removes the observers by the same
// key, taken from the node's id.
void DeckController::onEnter() {
    Node::onEnter();
    CardsController& controller = CardsController::shared();
    const int key = static_cast<int>(_ID);
    controller.observerCardDragEnded.add(key, [this](UICard* widget, Vec2 location) { onCardDropped(widget, location); });
    controller.observerCardDragBegan.add(key, [this](UICard* widget, Vec2 location) { onCardDragBegan(widget, location); });
    controller.observerCardDragCancelled.add(key, [this](UICard* widget) { onCardDragCancelled(widget); });
}

void DeckController::onExit() {
    Node::onExit();
    CardsController& controller = CardsController::shared();
    controller.observerCardDragBegan.remove(static_cast<int>(_ID));
    controller.observerCardDragEnded.remove(static_cast<int>(_ID));
    controller.observerCardDragCancelled.remove(static_cast<int>(_ID));
}

// Runs per frame only while scroll has it scheduled, to clip the cards as they slide.
void DeckController::update(float) { updateVisibility(); }

void DeckController::onLoaded() {
    NodeExt::onLoaded();
    // Comes after the places and properties have been read, since typesMask, the mode and both
    // layouts depend on them.
    rebuild();
}

bool DeckController::setProperty(const std::string& name, const std::string& value) {
    if (name == "card_x_dist") cardDistance = strTo<float>(value);
    else if (name == "deck_count") deckCount = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    else if (name == "max_deck_slots") setMaxDeckSlots(static_cast<int>(std::strtol(value.c_str(), nullptr, 10)));
    else if (name == "shake_time") moveDuration = strTo<float>(value);
    else if (name == "upgrade_max_level") {
        const double level = std::strtod(value.c_str(), nullptr);
        // Beyond int the truncation has no value.
        upgradeMaxLevel = platform::numbers::toInt(level);
    } else if (name == "upgrade_except_types") {
        // Cleared first, so that setting the property again replaces the excluded types instead of
        // adding to them.
        upgradeExceptTypes = 0;
        for (const std::string& type : split(value, ',')) upgradeExceptTypes |= cardTypeFromString(type);
    } else if (name == "shake_bezier") {
        int index = 0;
        for (const std::string& number : split(value, ',')) {
            // Numbers after the fourth are ignored, as the array is filled by index; with fewer
            // than four the remaining entries keep their values.
            if (index == 4) break;
            shakeBezier[index++] = static_cast<float>(std::strtod(number.c_str(), nullptr));
        }
    } else if (name == "mode") mode = value == "upgrade" ? kModeUpgrade : kModeCollection;
    else if (name == "scrollable") scrollable = strTo<bool>(value);
    else return NodeExt::setProperty(name, value);
    return true;
}

bool DeckController::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag != "places") return NodeExt::loadXmlEntity(tag, xml);
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        readPlace(child.attribute("type").as_string(), strTo<Rect>(child.attribute("rect").as_string()));
    }
    return true;
}

// The deck area is kept apart from the places and has no key or scroll position. A place of type
// "all" drops the places read so far and puts every type into one row; other types get a row of
// their own.
void DeckController::readPlace(const std::string& type, const Rect& rect) {
    if (type == "deck") {
        deckRect = rect;
        return;
    }
    int key = kAllPlace;
    if (type == "all") {
        placesByType = false;
        places.clear();
    } else {
        key = cardTypeFromString(type);
    }
    Place& place = places[key];
    place.rect = rect;
    // The rect stays fixed as the visible window, while pos is where the first card lies and is
    // what scroll moves.
    place.pos = rect.origin;
    place.dirty = true;
}

void DeckController::adopt(const IntrusivePtr<UICard>& widget) { addChild(widget.get()); }

void DeckController::rebuild() {
    for (const auto& set : collection)
        for (const auto& widget : set.second) widget->removeFromParent();
    for (const auto& widget : deck) widget->removeFromParent();
    collection.clear();
    deck.clear();
    // Keyed by raw widget pointers, so it must go with the widgets: a new widget at a reused
    // address would inherit an old mark.
    inTransit.clear();
    if (mode == kModeUpgrade) buildUpgrade();
    else buildCollection();
    for (auto& place : places) place.second.dirty = true;
    layoutCollection(true);
    layoutDeck(true);
}

void DeckController::buildCollection() {
    // Combines the types of the places. The same mask limits which cards are read here and which
    // ones saveDeck rewrites.
    typesMask = 0;
    for (const auto& place : places) typesMask |= place.first;
    CardsController& controller = CardsController::shared();
    CardsMap collected = controller.getCollectedCards(typesMask);
    CardsMap inDeck = controller.getDeckCards(typesMask);
    int count = 0;
    for (const auto& entry : inDeck) {
        // Stops before the erase below, so a flagged card beyond the slots stays in the
        // collection. With five flagged and four slots, the fifth is shown there and the count of
        // 4 against 5 triggers the save at the end.
        if (count >= maxDeckSlots) break;
        collected.erase(entry.first);
        IntrusivePtr<UICard> widget = UICard::createFor(*entry.second, -1);
        if (!widget) continue;
        ++count;
        deck.insert(widget);
        adopt(widget);
    }
    for (const auto& entry : collected) {
        IntrusivePtr<UICard> widget = UICard::createFor(*entry.second, -1);
        if (!widget) continue;
        collection[entry.second->type].insert(widget);
        adopt(widget);
    }
    // Cards flagged beyond the slots would be played in a battle while the row shows them out
    // of the deck, and the next drag would drop them silently: the flags follow the row.
    if (count != static_cast<int>(inDeck.size())) saveDeck();
}

// Shows copies of each level as separate widgets, so that two can be dragged together, and then
// puts the cards of an upgrade already under way back into the deck.
void DeckController::buildUpgrade() {
    CardsController& controller = CardsController::shared();
    const CardsMap collected = controller.getCollectedCards(kDeckTypes & ~upgradeExceptTypes);
    for (const auto& entry : collected) {
        CardData* card = entry.second;
        for (const auto& level : card->levels) {
            // Many copies are a pair, all a merge takes, the second standing for the rest.
            const bool counted = level.second > kMaxCopyWidgets;
            const int widgets = counted ? 2 : level.second;
            for (int copy = 0; copy < widgets; ++copy) {
                IntrusivePtr<UICard> widget = UICard::createFor(*card, level.first);
                if (!widget) continue;
                // A merge needs two copies and a level below the maximum: with a maximum of 5, a
                // pair at level 4 is enabled and a pair at level 5 is not.
                widget->setEnabled(level.first < upgradeMaxLevel && level.second >= 2, true);
                // The first widget stands for one copy and the second for the rest, so 50 copies,
                // if above the limit, show 49 on the second.
                if (counted && copy == 1) widget->showCopies(level.second - 1);
                collection[card->type].insert(widget);
                adopt(widget);
            }
        }
    }
    controller.loadUpgradeState();
    if (!controller.upgradeInProgress) return;
    const std::pair<int, std::string> upgrading = controller.getUpgradeCard();
    // Gathered first and moved afterwards, because addCardToDeck erases from the very sets being
    // walked here.
    std::vector<IntrusivePtr<UICard>> copies;
    const int limit = getMaxDeckSlots();
    for (const auto& set : collection) {
        for (const auto& widget : set.second) {
            if (static_cast<int>(copies.size()) >= limit) break;
            if (widget->card && widget->card->name == upgrading.second && widget->getLevel() == upgrading.first)
                copies.push_back(widget);
        }
    }
    for (const auto& widget : copies) addCardToDeck(widget);
}

// A custom hook takes over the whole step: moving the widget between the sets and saving the deck
// are then its task, unless it calls addCardToDeck itself.
void DeckController::setAddToDeckHook(const WidgetHook& hook) {
    if (hook) addToDeckHook = hook;
    else addToDeckHook = [this](IntrusivePtr<UICard> widget) { addCardToDeck(widget); };
}

void DeckController::setRemoveFromDeckHook(const WidgetHook& hook) {
    if (hook) removeFromDeckHook = hook;
    else removeFromDeckHook = [this](IntrusivePtr<UICard> widget) { removeCardFromDeck(widget); };
}

// Taken by value, so the widget stays alive while it is in neither set. For a widget already in
// the deck the sets do not change and the deck is just saved again. The slot limit is not looked
// at here; onCardDropped tests it before calling the hook.
void DeckController::addCardToDeck(IntrusivePtr<UICard> widget) {
    if (!widget) return;
    auto set = collection.find(widgetType(widget.get()));
    if (set != collection.end()) set->second.erase(widget);
    deck.insert(widget);
    saveDeck();
}

// Leaves the widget where it is on screen; the caller marks its place dirty and runs the layouts.
void DeckController::removeCardFromDeck(IntrusivePtr<UICard> widget) {
    if (!widget) return;
    collection[widgetType(widget.get())].insert(widget);
    deck.erase(widget);
    saveDeck();
}

// If several widgets carry the name, the last one met is taken. The move waits until the loops are
// done, since it changes the set being walked.
void DeckController::addCardToDeckByName(const std::string& name) {
    IntrusivePtr<UICard> found;
    for (const auto& set : collection)
        for (const auto& widget : set.second)
            if (widget->card && widget->card->name == name) found = widget;
    if (found) addCardToDeck(found);
}

// The names come in the set's order, which is not the order of the slots on screen.
void DeckController::saveDeck() {
    std::list<std::string> names;
    for (const auto& widget : deck)
        if (widget->card) names.push_back(widget->card->name);
    // Writes the in-deck flags into the profile document.
    CardsController::shared().setDeckCards(names, typesMask);
}

void DeckController::onCardDragBegan(UICard* widget, const Vec2&) {
    if (!widget) return;
    // A move still running would pull the card away from the finger. Its closing callbacks are
    // dropped with it, so the mark set next stays until a layout clears it.
    widget->stopActionByTag(kMoveActionTag);
    inTransit[widget] = true;
}

void DeckController::onCardDragCancelled(UICard* widget) {
    if (!widget) return;
    // No rule applies: the widget goes back to wherever it belongs, as after a refused drop.
    markPlaceDirty(widget);
    layoutCollection(false);
    layoutDeck(false);
}

// With a single row there is one place for all types, so the card's own type is not looked up.
void DeckController::markPlaceDirty(const UICard* widget) {
    if (places.empty()) return;
    if (!placesByType) {
        places.begin()->second.dirty = true;
        return;
    }
    auto place = places.find(widgetType(widget));
    if (place != places.end()) place->second.dirty = true;
}

void DeckController::onCardDropped(UICard* dropped, const Vec2& location) {
    if (!dropped) return;
    // Held: the hooks may take the widget out of every container.
    IntrusivePtr<UICard> widget(dropped);
    // The deck area and the places are given in this node's coordinates.
    const Vec2 point = convertToNodeSpace(location);
    if (deckRect.containsPoint(point)) {
        // A deck card dropped back into a full deck passes as well: the set stays the same, but
        // the layout sorts by x, so the card takes a new slot.
        if (static_cast<int>(deck.size()) < maxDeckSlots || deck.count(widget)) {
            addToDeckHook(widget);
            runEvent("card_added_intodeck");
        } else {
            // Deck cards may overlap: the one whose centre is nearest takes the swap, not whichever
            // the set happens to hold first (its order is the widgets' addresses).
            IntrusivePtr<UICard> under;
            float nearest = 0;
            const Vec2 at = widget->getPosition();
            // Candidates are enabled deck cards whose box contains the dropped card's position.
            // With two of them at distances 30 and 12 the second is swapped out; with none, the
            // dropped card returns to its row.
            for (const auto& candidate : deck) {
                if (!candidate->isEnabled() || !candidate->getBoundingBox().containsPoint(at)) continue;
                const float distance = candidate->getPosition().distanceSquared(at);
                if (!under || distance < nearest) {
                    under = candidate;
                    nearest = distance;
                }
            }
            if (under) {
                // Removing first keeps the deck within its slots at both saves.
                removeFromDeckHook(under);
                addToDeckHook(widget);
                runEvent("card_added_intodeck");
                // The card swapped out may be of another type than the dropped one, so its row
                // needs its own mark.
                markPlaceDirty(under.get());
            }
        }
    } else if (widget->card) {
        // Decides by the saved flags whether the card was in the deck. A collection card dropped
        // outside the deck changes nothing and returns to its row.
        const CardsMap inDeck = CardsController::shared().getDeckCards(typesMask);
        if (inDeck.count(widget->card->name)) {
            removeFromDeckHook(widget);
            runEvent("card_removed_fromdeck");
        }
    }
    // Runs for each outcome, accepted or refused, so the dropped card is not left lying where it
    // was released.
    markPlaceDirty(widget.get());
    layoutCollection(false);
    layoutDeck(false);
}

bool DeckController::isInTransit(UICard* widget) const {
    auto found = inTransit.find(widget);
    return found != inTransit.end() && found->second;
}

std::vector<IntrusivePtr<UICard>> DeckController::collectionWidgets() const {
    std::vector<IntrusivePtr<UICard>> widgets;
    for (const auto& set : collection) widgets.insert(widgets.end(), set.second.begin(), set.second.end());
    return widgets;
}

// A single row ignores the key and joins all sets. Otherwise the lookup creates an empty set for a
// type without cards, which is why the method is not const.
std::vector<IntrusivePtr<UICard>> DeckController::rowWidgets(int key) {
    if (!placesByType) return collectionWidgets();
    const Widgets& set = collection[key];
    return std::vector<IntrusivePtr<UICard>>(set.begin(), set.end());
}

// Sorting by current position lets the place of a drop decide the card's rank in its row or among
// the deck's slots.
bool DeckController::compareCardsByX(const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b) {
    return a->getPosition().x < b->getPosition().x;
}

// Cards that have a mergeable pair come first, then those with more copies: two copies at level 1
// go before one copy each at levels 1, 2 and 3. The name keeps widgets of one card together,
// ordered by level and then by position.
bool DeckController::compareCardsForUpgrade(const IntrusivePtr<UICard>& a, const IntrusivePtr<UICard>& b) {
    const bool upgradableA = hasUpgradableLevel(a->card);
    const bool upgradableB = hasUpgradableLevel(b->card);
    if (upgradableA != upgradableB) return upgradableA;
    const int copiesA = totalCopies(a->card);
    const int copiesB = totalCopies(b->card);
    if (copiesA != copiesB) return copiesA > copiesB;
    const std::string& nameA = a->card ? a->card->name : std::string();
    const std::string& nameB = b->card ? b->card->name : std::string();
    if (nameA != nameB) return nameA < nameB;
    if (a->getLevel() != b->getLevel()) return a->getLevel() < b->getLevel();
    return compareCardsByX(a, b);
}

// Lays out the dirty places and clears their marks; a place nobody marked keeps its cards as they
// are, even if its set has changed.
void DeckController::layoutCollection(bool immediately) {
    for (auto& entry : places) {
        Place& place = entry.second;
        if (!place.dirty) continue;
        place.dirty = false;
        std::vector<IntrusivePtr<UICard>> widgets = rowWidgets(entry.first);
        const size_t n = widgets.size();
        const float width = place.rect.size.width;
        // A row that cannot scroll is squeezed to fit: seven cards in a width of 300 get 300 / 6 =
        // 50 when cardDistance is 100. Taking at least two cards avoids a division by zero for a
        // single one.
        const float spacing = scrollable ? cardDistance
                                         : std::min(cardDistance, width / static_cast<float>(std::max<size_t>(n, 2) - 1));
        std::stable_sort(widgets.begin(), widgets.end(), mode == kModeUpgrade ? compareCardsForUpgrade : compareCardsByX);
        // The height of the place sets both the random tilt and the tolerance. At 20, cards are
        // turned by up to 10 degrees either way, and one within 20 units of its target stays put
        // with its old angle. A height of 0 gives no tilt and exact positions.
        const float h = place.rect.size.height;
        Vec2 target = place.pos;
        for (const auto& widget : widgets) {
            const float angle = h > 0 ? RandomHelper::random_real<float>(-h / 2, h / 2) : 0.0f;
            if (widget->getPosition().distance(target) > h) {
                if (immediately) {
                    widget->setPosition(target);
                    widget->setRotation(angle);
                    inTransit[widget.get()] = false;
                    updateVisibility();
                } else {
                    UICard* raw = widget.get();
                    // Ends an earlier move, which would otherwise compete for the same position.
                    widget->stopActionByTag(kMoveActionTag);
                    auto* move = Spawn::create(MoveTo::create(moveDuration, target), RotateTo::create(moveDuration, angle));
                    // The mark is cleared before visibility is worked out, or the card would still
                    // count as travelling and escape the clipping. The destructor stops these
                    // moves by their tag because the callbacks use this controller.
                    auto* sequence = Sequence::create(move, CallFunc::create([this, raw] { inTransit[raw] = false; }),
                                                      CallFunc::create([this] { updateVisibility(); }));
                    Action* action = EaseInOut::create(sequence, 2.0f);
                    action->setTag(kMoveActionTag);
                    widget->runAction(action);
                }
            } else {
                // Close enough to stay where it lies; it no longer travels, so the row's clipping
                // takes it again.
                inTransit[widget.get()] = false;
            }
            target.x += spacing;
        }
    }
}

// Spreads the cards over the slots from left to right by their current x. A card placed by
// slotPositionHook still uses up a regular slot, so those after it do not close the gap.
void DeckController::layoutDeck(bool immediately) {
    std::vector<IntrusivePtr<UICard>> widgets(deck.begin(), deck.end());
    std::stable_sort(widgets.begin(), widgets.end(), compareCardsByX);
    const float step = deckRect.size.width / (static_cast<float>(deckCount) + 1);
    Vec2 slot = getFirstSlotPosition();
    for (const auto& widget : widgets) {
        const Vec2 target = slotPositionHook && widget->card ? slotPositionHook(widget->card->name) : slot;
        if (immediately) {
            widget->setPosition(target);
            widget->setRotation(0);
        } else {
            widget->stopActionByTag(kMoveActionTag);
            Action* action =
                EaseInOut::create(Spawn::create(MoveTo::create(moveDuration, target), RotateTo::create(moveDuration, 0.0f)), 2.0f);
            action->setTag(kMoveActionTag);
            widget->runAction(action);
        }
        slot.x += step;
    }
}

// The width is divided into deckCount + 1 steps, leaving a full step free at both ends: a width of
// 500 with four slots gives a step of 100, a first slot at 100 and a last one at 400, measured
// from the deck's left edge.
Vec2 DeckController::getFirstSlotPosition() const {
    const float step = deckRect.size.width / (static_cast<float>(deckCount) + 1);
    return deckRect.origin + Vec2(step, deckRect.size.height * 0.5f);
}

Vec2 DeckController::getLastSlotPosition() const {
    const float step = deckRect.size.width / (static_cast<float>(deckCount) + 1);
    return deckRect.origin + Vec2(deckRect.size.width - step, deckRect.size.height * 0.5f);
}

// Treats collection widgets alone; deck cards keep the visibility they have.
void DeckController::updateVisibility() {
    for (const auto& entry : places) {
        Rect grown = entry.second.rect;
        // Widens the window by 25 on all sides, so a row from 0 to 300 shows cards from -25 to 325
        // and cards do not vanish right at the edge.
        grown.origin -= Vec2(25, 25);
        grown.size.width += 50;
        grown.size.height += 50;
        auto apply = [&](const Widgets& set) {
            for (const auto& widget : set)
                widget->setVisible(grown.containsPoint(widget->getPosition()) || isInTransit(widget.get()));
        };
        if (entry.first == kAllPlace) {
            for (const auto& set : collection) apply(set.second);
        } else {
            auto set = collection.find(entry.first);
            if (set != collection.end()) apply(set->second);
        }
    }
}

// Moves a row by a fraction of its width and reports whether it has reached an end: a delta of
// -0.5 in a width of 300 shifts it 150 to the left. The deck does not scroll and leaves both flags
// false.
void DeckController::scroll(float delta, const std::string& typeName, bool& atStart, bool& atEnd) {
    atStart = false;
    atEnd = false;
    int key = kAllPlace;
    size_t n = 0;
    if (typeName == "all") {
        for (const auto& set : collection) n += set.second.size();
    } else if (typeName == "deck") {
        return;
    } else {
        key = cardTypeFromString(typeName);
        n = collection[key].size();
    }
    Place& place = places[key];
    // The lower limit of the row's start: at origin 0 and width 300, five cards 100 apart may
    // begin anywhere from -200 to 0.
    const float minX = place.rect.origin.x + place.rect.size.width - static_cast<float>(n) * cardDistance;
    const float x = place.pos.x + place.rect.size.width * delta;
    // The upper limit is applied last, so a row shorter than its window stays at the origin.
    place.pos.x = std::min(std::max(x, minX), place.rect.origin.x);
    place.dirty = true;
    // Comparing floats exactly works here, as the clamp assigns the limit itself.
    atStart = place.pos.x == place.rect.origin.x;
    atEnd = place.pos.x == minX;
    layoutCollection(false);
    // Clips the cards per frame while they slide to their new targets, for as long as a move
    // lasts.
    scheduleUpdate();
    // The previous scroll's timer would switch the updates off in the middle of the new slide.
    stopActionByTag(kScrollTimerTag);
    Action* timer = Sequence::create(DelayTime::create(moveDuration), CallFunc::create([this] { unscheduleUpdate(); }));
    timer->setTag(kScrollTimerTag);
    runAction(timer);
}

} // namespace cocos2d
