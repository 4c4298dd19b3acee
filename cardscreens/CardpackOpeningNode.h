#pragma once
// The opening of a card pack, the custom class of the card-pack scene ("reward/DailyReward.csb"):
// a closed pack coloured after its kind, then one card per tap, the last given first, until one
// more tap after the last card hands back to the caller. The scene supplies the pictures, the
// labels and the "start" and "enter_card" animations; this node supplies the sequence.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/EventListenerTouch.h"
#include "framework/nodes/NodeCsb.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocostudio::timeline {
class ActionTimeline;
}

namespace cocos2d {

class CardData;

// One card to reveal.
struct CardEntry {
    std::string name;
    std::string type;
    int count = 1;
    int level = 0;
    int rarity = 0;
};

class CardpackOpeningNode : public Node, public NodeExt, public NodeCsb {
public:
    using Finished = std::function<void()>;

    static IntrusivePtr<CardpackOpeningNode> create();

    CardpackOpeningNode();
    ~CardpackOpeningNode() override;
    bool init() override;

    // The scene this node was built from: its timeline is made and the pack shown when known.
    void onCsbLoaded(const std::string& path) override;

    // Count 1 for each card.
    void showPack(const std::string& colour, const std::vector<std::pair<const CardData*, int>>& cards,
                  const Finished& onFinished);
    void showPack(const std::string& colour, const std::vector<CardEntry>& cards, const Finished& onFinished);

    const std::vector<CardEntry>& getCards() const { return _cards; }
    const std::string& getPackColour() const { return _packColour; }
    cocostudio::timeline::ActionTimeline* getTimeline() const { return _timeline.get(); }

private:
    void showClosedPack();
    void showNextCard();
    void onTouchEnded();
    void setImage(const std::string& path, const std::string& image);
    void setText(const std::string& path, const std::string& text);

    std::string _packColour;
    // The last one is revealed next.
    std::vector<CardEntry> _cards;
    IntrusivePtr<cocostudio::timeline::ActionTimeline> _timeline;
    bool _timelineReady = false;
    bool _packRequested = false;
    Finished _onFinished;
    bool _finishedCalled = false;
    IntrusivePtr<EventListenerTouchOneByOne> _touchListener;
};

// The node of a card-pack scene file, told its path; empty when the scene's root is no pack node.
IntrusivePtr<CardpackOpeningNode> loadCardpackOpeningNode(const std::string& path);

} // namespace cocos2d
