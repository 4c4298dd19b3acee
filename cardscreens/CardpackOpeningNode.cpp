/*
 * Runs a tap-driven reveal on a scene loaded from a file. The file path arrives through
 * onCsbLoaded and the cards through showPack; each sets a flag and calls showClosedPack, which
 * waits until both flags are set. From then on the touch listener made in init drives the node: a
 * finished touch pops the last entry of _cards, and once none is left it calls the stored callback
 * instead.
 */
#include "cardscreens/CardpackOpeningNode.h"

#include "base/EventDispatcher.h"
#include "cards/CardsController.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Language.h"
#include "ui/UIText.h"

namespace cocos2d {

IntrusivePtr<CardpackOpeningNode> loadCardpackOpeningNode(const std::string& path) {
    // The cast gives null when the root is of another class, and the caller then gets an empty
    // pointer. The path is handed on because the timeline is built from the same file as the
    // nodes.
    IntrusivePtr<CardpackOpeningNode> node(dynamic_cast<CardpackOpeningNode*>(CSLoader::createNode(path)));
    if (node) node->onCsbLoaded(path);
    return node;
}

IntrusivePtr<CardpackOpeningNode> CardpackOpeningNode::create() { return make<CardpackOpeningNode>(); }

// Out of line: the timeline handle needs the complete type.
CardpackOpeningNode::CardpackOpeningNode() = default;

// The listener's lambda holds a bare this, so it must not outlive the node.
CardpackOpeningNode::~CardpackOpeningNode() {
    getEventDispatcher()->removeEventListenersForTarget(this);
}

bool CardpackOpeningNode::init() {
    if (!Node::init()) return false;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    // Every touch is heard, none is taken from the screens below.
    listener->setSwallowTouches(false);
    // A touch must be claimed here, or the dispatcher would not deliver its end to onTouchEnded.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    _touchListener = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void CardpackOpeningNode::onCsbLoaded(const std::string& path) {
    _timeline = CSLoader::createTimeline(path);
    // The timeline is an action: it advances only while it runs on a node. With no timeline the
    // flag below is still set, so the cards can be tapped through without animation.
    if (_timeline) runAction(_timeline.get());
    _timelineReady = true;
    showClosedPack();
}

void CardpackOpeningNode::showPack(const std::string& colour, const std::vector<std::pair<const CardData*, int>>& cards,
                                   const Finished& onFinished) {
    std::vector<CardEntry> entries;
    entries.reserve(cards.size());
    for (const auto& card : cards) {
        // A null card is left out, so the number shown on the pack can be lower than the number
        // passed in.
        if (!card.first) continue;
        entries.push_back(CardEntry{card.first->name, card.first->getTypeName(), 1, card.second, card.first->rarity});
    }
    showPack(colour, entries, onFinished);
}

void CardpackOpeningNode::showPack(const std::string& colour, const std::vector<CardEntry>& cards,
                                   const Finished& onFinished) {
    _cards = cards;
    _packColour = colour;
    _onFinished = onFinished;
    _packRequested = true;
    showClosedPack();
}

void CardpackOpeningNode::showClosedPack() {
    // The scene and the pack may come in either order.
    if (!_timelineReady || !_packRequested) return;
    setText("main/cardpack_open/count_label", toStr<int>(static_cast<int>(_cards.size())));
    // The colour is part of the file name: "blue" gives "shop::cardpack/cardpack_blue.png".
    setImage("main/cardpack_close", "shop::cardpack/cardpack_" + _packColour + ".png");
    setImage("main/cardpack_open/back", "shop::cardpack/open_cardpack_" + _packColour + ".png");
    if (_timeline) _timeline->play("start", false);
}

void CardpackOpeningNode::onTouchEnded() {
    if (!_timelineReady || !_packRequested) return;
    // Three cards take four taps: three reveal them and the fourth lands here. A pack that was
    // empty from the start ends on its first tap.
    if (_cards.empty()) {
        // The flag is not set back, so the callback runs at most once for this node, however many
        // taps follow.
        if (_onFinished && !_finishedCalled) {
            _finishedCalled = true;
            // The callback usually takes this node away.
            IntrusivePtr<CardpackOpeningNode> keep(this);
            // The running function is a copy, so it stays whole even if the callback replaces
            // _onFinished through showPack.
            Finished finished = _onFinished;
            finished();
        }
        return;
    }
    showNextCard();
}

// Needs at least one card, since back() on an empty vector is undefined; onTouchEnded checks this
// first.
void CardpackOpeningNode::showNextCard() {
    const CardEntry entry = _cards.back();
    const std::string rarity = toStr<int>(entry.rarity);
    setImage("main/card/back", "cards::back_" + rarity + ".png");
    setImage("main/card/frame", "cards::frame_" + rarity + ".png");
    setImage("main/card/face", "cards::" + entry.type + "/" + entry.name + ".png");
    setImage("main/card/face_bg", "cards::bg_" + rarity + ".png");
    setImage("main/card/icon_ability", "cards::icon_" + entry.type + ".png");
    setText("main/card/level", toStr<int>(entry.level));
    setText("main/card/count_label", toStr<int>(entry.count));
    _cards.pop_back();
    // Set after the pop, so the label counts the cards still hidden: with three in the pack, the
    // first tap shows 2.
    setText("main/cardpack_open/count_label", toStr<int>(static_cast<int>(_cards.size())));
    if (_timeline) _timeline->play("enter_card", false);
}

// A path with no node is passed over, so a scene may lack some of the pictures.
void CardpackOpeningNode::setImage(const std::string& path, const std::string& image) {
    if (Node* node = getNodeByPath(this, path)) xmlLoader::setProperty(node, xmlLoader::kPropertyImage, image);
}

void CardpackOpeningNode::setText(const std::string& path, const std::string& text) {
    if (auto* label = getNodeByPath<ui::Text>(this, path)) label->setString(Language::shared().string(text));
}

} // namespace cocos2d
