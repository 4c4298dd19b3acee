#pragma once
// The counters of the battle HUD: gold (crystals), gears, base health with its icon, waves, the
// survival score and, in a duel, the nicknames and the opponent's gears, health and survival
// score. It never polls: it listens to the currency counters and the board's wave schedule and
// counts its labels to each new value.
#include <map>
#include <string>

#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameLayer;
class Label;
class Sprite;

class ScoreNode : public Node, public NodeExt {
public:
    ScoreNode();
    ~ScoreNode() override;
    static IntrusivePtr<ScoreNode> create(GameLayer* layer, const std::string& path);

    Node* asNode() override { return this; }
    bool init() override { return Node::init(); }
    using Node::init;
    bool init(GameLayer* layer, const std::string& path);

    void showSurvival(bool on);
    void setNickname(const std::string& name, bool opponent);

    // --- handlers ---
    void onCrystals(int value);
    void onGears(int value, bool opponent);
    void onHealth(int value, bool opponent);
    void onSurvival(int value, bool opponent);
    void onWaves(int started, int total);

    // Not owned: the layer holds the HUD that holds this.
    GameLayer* layer = nullptr;
    // Keys: 1 gold, 0 gears, 10 the opponent's gears.
    std::map<int, int> shownValues;
    IntrusivePtr<Label> wavesLabel;
    IntrusivePtr<Label> crystalsLabel;
    IntrusivePtr<Label> healthLabel;
    IntrusivePtr<Label> gearsLabel;
    IntrusivePtr<Label> survivalLabel;
    IntrusivePtr<Sprite> healthIcon;
    IntrusivePtr<Label> opponentHealthLabel;
    IntrusivePtr<Label> opponentGearsLabel;
    IntrusivePtr<Label> opponentSurvivalLabel;
    IntrusivePtr<Sprite> opponentHealthIcon;
    bool useInfinityIcon = true;

protected:
    void unsubscribe();
    bool _subscribed = false;
};

} // namespace cocos2d
