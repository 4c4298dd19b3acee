/*
 * Shows the battle's counters for both sides and keeps them current through observers. init()
 * loads the layout, finds the labels, then subscribes to seven scores and the board's wave
 * schedule under this node's _ID; unsubscribe() undoes that from the destructor. Each change goes
 * to one handler, which counts its label towards the new value or sets the text at once. Labels
 * that the layout does not have are skipped. shownValues remembers the crystals and gears last
 * shown, so a repeated value does not restart the count.
 */
#include "battlescreen/ScoreNode.h"

#include <cstdio>

#include "2d/ActionEase.h"
#include "2d/Label.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "profile/ScoreCounter.h"
#include "base/FileUtils.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameLayer.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/NodePath.h"
#include "framework/nodes/ActionText.h"
#include "framework/services/Config.h"

namespace cocos2d {

namespace {

// Separate tags let a count and a pulse run on one label without stopping each other.
const int kCountActionTag = 1;
const int kPulseActionTag = 18;
const int kSurvivalActionTag = 291;
// Has to name each score type that init() subscribes to: one left out would keep a callback to a
// destroyed node.
const int kSubscribedTypes[] = {kScoreGold, kScoreGears, kScoreHealth, kScoreLevel,
                                kScoreOpponentGears, kScoreOpponentHealth, kScoreOpponentLevel};

// Anything below 1 shows as 0, so health of -5 reads "0".
int shownValue(int value) { return value < 1 ? 0 : value; }

void countTo(Label* label, int value, float seconds, int tag) {
    if (!label) return;
    // The earlier count is stopped first, or two actions would write different numbers into the
    // same label.
    label->stopActionByTag(tag);
    if (IntrusivePtr<ActionText> action = ActionText::create(seconds, static_cast<float>(value), true)) {
        action->setTag(tag);
        label->runAction(action.get());
    }
}

void pulse(Node* node) {
    // A running pulse is left to finish. Starting another midway would take the enlarged scale,
    // say 1.3, as the resting size and leave the node too big.
    if (!node || node->getActionByTag(kPulseActionTag)) return;
    const float scale = node->getScale();
    Action* action = EaseBackInOut::create(
        Sequence::create(ScaleTo::create(0.5f, scale * 1.5f), ScaleTo::create(0.5f, scale)));
    action->setTag(kPulseActionTag);
    node->runAction(action);
}

} // namespace

// The format comes from data: only "%d" (twice at most) and "%%" are read, so a stray
// conversion cannot read past the two numbers.
std::string ScoreNode::formatWaves(const std::string& format, int started, int total) {
    std::string text;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'd' && used < 2) {
                // The first "%d" takes started and the second total, so "%d/%d" with 3 and 10
                // gives "3/10". A third "%d", or a "%" at the very end, is copied as it stands.
                text += std::to_string(used++ == 0 ? started : total);
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

IntrusivePtr<ScoreNode> ScoreNode::create(GameLayer* layer, const std::string& path) {
    return make<ScoreNode>(layer, path);
}

ScoreNode::ScoreNode() = default;

ScoreNode::~ScoreNode() { unsubscribe(); }

bool ScoreNode::init(GameLayer* layer_, const std::string& path) {
    if (!Node::init()) return false;
    layer = layer_;
    // Loading comes before the lookups below, which need the children and the _params it brings.
    NodeExt::load(path);

    // A path from the layout wins over the default child name. The opponent's fields fall back to
    // the same names as the player's own.
    auto find = [this](const char* key, const char* fallback) { return getNodeByPath(this, _params.get(key, fallback)); };
    crystalsLabel = dynamic_cast<Label*>(find("pathto_crystals", "crystals"));
    wavesLabel = dynamic_cast<Label*>(find("pathto_waves", "waves"));
    healthLabel = dynamic_cast<Label*>(find("pathto_health", "health"));
    healthIcon = dynamic_cast<Sprite*>(find("pathto_healthicon", "healthicon"));
    gearsLabel = dynamic_cast<Label*>(find("pathto_gold", "gold"));
    survivalLabel = dynamic_cast<Label*>(find("pathto_survivalscore", "survivalscore"));
    opponentHealthLabel = dynamic_cast<Label*>(find("pathto_health_opponent", "health"));
    opponentHealthIcon = dynamic_cast<Sprite*>(find("pathto_healthicon_opponent", "healthicon"));
    opponentGearsLabel = dynamic_cast<Label*>(find("pathto_gold_opponent", "gold"));
    opponentSurvivalLabel = dynamic_cast<Label*>(find("pathto_survivalscore_opponent", "survivalscore"));
    // A layout that brings its own endless format gets text instead of the infinity picture.
    useInfinityIcon = !_params.has("waves_format_infinity");

    ScoreCounter& scores = ScoreCounter::shared();
    const int key = static_cast<int>(_ID);
    scores.getObserver(kScoreGold).add(key, [this](int value) { onCrystals(value); });
    scores.getObserver(kScoreGears).add(key, [this](int value) { onGears(value, false); });
    scores.getObserver(kScoreOpponentGears).add(key, [this](int value) { onGears(value, true); });
    scores.getObserver(kScoreHealth).add(key, [this](int value) { onHealth(value, false); });
    scores.getObserver(kScoreOpponentHealth).add(key, [this](int value) { onHealth(value, true); });
    scores.getObserver(kScoreLevel).add(key, [this](int value) { onSurvival(value, false); });
    scores.getObserver(kScoreOpponentLevel).add(key, [this](int value) { onSurvival(value, true); });
    _board = layer ? layer->getBoard() : nullptr;
    // Without a layer or a board there are no wave updates, but the score counters still work.
    if (_board) _board->getWaveGenerator().waveObserver.add(key, [this](int started, int total) { onWaves(started, total); });
    _subscribed = true;

    // Fills the crystal label straight away instead of waiting for the first change.
    onCrystals(scores.getScore(kScoreGold));
    return true;
}

void ScoreNode::unsubscribe() {
    // Makes a second call harmless and skips the removal when init() never got as far as
    // subscribing.
    if (!_subscribed) return;
    _subscribed = false;
    const int key = static_cast<int>(_ID);
    ScoreCounter& scores = ScoreCounter::shared();
    for (int type : kSubscribedTypes) scores.getObserver(type).remove(key);
    // The board outlives its HUD only while someone else holds it; its schedule must not call a
    // counter that is gone.
    if (_board) _board->getWaveGenerator().waveObserver.remove(key);
    _board.reset();
}

void ScoreNode::showSurvival(bool on) { runEvent(on ? "show_survival" : "hide_survival"); }

void ScoreNode::setNickname(const std::string& name, bool opponent) {
    const char* key = opponent ? "pathto_nickname_opponent" : "pathto_nickname";
    // The key doubles as the default path, so a child named "pathto_nickname" is found without any
    // parameter.
    if (Label* label = getNodeByPath<Label>(this, _params.get(key, key))) label->setString(name);
}

void ScoreNode::onCrystals(int value) {
    auto it = shownValues.find(kScoreGold);
    if (it != shownValues.end() && it->second == value) return;
    shownValues[kScoreGold] = shownValue(value);
    countTo(crystalsLabel.get(), shownValue(value), 0.2f, kCountActionTag);
}

void ScoreNode::onGears(int value, bool opponent) {
    // Each side has its own key, so equal amounts on both sides do not hide each other's updates.
    const int key = opponent ? kScoreOpponentGears : kScoreGears;
    auto it = shownValues.find(key);
    if (it != shownValues.end() && it->second == value) return;
    shownValues[key] = shownValue(value);
    countTo(opponent ? opponentGearsLabel.get() : gearsLabel.get(), shownValue(value), 0.2f, kCountActionTag);
}

void ScoreNode::onHealth(int value, bool opponent) {
    Label* label = opponent ? opponentHealthLabel.get() : healthLabel.get();
    Sprite* icon = opponent ? opponentHealthIcon.get() : healthIcon.get();
    if (label) label->setString(std::to_string(shownValue(value)));
    // A layout with an "onPlayerDamaged" list replaces the built-in pulse. The event runs for
    // either side's health.
    if (runEvent("onPlayerDamaged")) return;
    pulse(label);
    pulse(icon);
}

void ScoreNode::onSurvival(int value, bool opponent) {
    if (opponent) {
        if (opponentSurvivalLabel) opponentSurvivalLabel->setString(std::to_string(value));
        return;
    }
    // The player's own score counts up over one second, while the opponent's is written at once;
    // neither is raised to 0 when negative.
    countTo(survivalLabel.get(), value, 1.0f, kSurvivalActionTag);
}

void ScoreNode::onWaves(int started, int total) {
    if (!wavesLabel) return;
    // Without a board the mode counts as 1, which uses the normal "started/total" text.
    const int mode = _board ? _board->getMode() : 1;
    const bool endless = mode == 3 || mode == 4;
    if (endless && useInfinityIcon) {
        const std::string picture = Config::shared().get("resourceGameSceneFolder") + "icon_wave_inf.png";
        if (FileUtils::getInstance()->isFileExist(picture)) {
            wavesLabel->setVisible(false);
            if (Sprite* icon = dynamic_cast<Sprite*>(getChildByName("waves_icon"))) {
                setSpriteImage(icon, picture);
                icon->setAnchorPoint(Vec2(0.25f, 0.5f));
            }
        } else {
            // With no picture file, an "8" turned by 90 degrees serves as the infinity sign; the
            // anchor is shifted to suit the turned text.
            wavesLabel->setString("8");
            wavesLabel->setRotation(90);
            wavesLabel->setAnchorPoint(Vec2(0.2f, -0.3f));
        }
        return;
    }
    // Endless modes get here only when the layout has "waves_format_infinity". An empty result
    // leaves the label's old text.
    const std::string format = _params.get(endless ? "waves_format_infinity" : "waves_format", "%d/%d");
    const std::string text = formatWaves(format, started, total);
    if (!text.empty()) wavesLabel->setString(text);
}

} // namespace cocos2d
