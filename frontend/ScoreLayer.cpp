/*
 * Keeps a bar of currency labels in step with the shared counter. The constructor subscribes to
 * five scores; each callback stores the new value and raises _dirty, and the next update writes
 * all labels together. Progress bars and the visibility of the fuel nodes are not part of that
 * delayed redraw: the setters change them at once. The subscriptions capture this, so the
 * destructor has to remove them.
 */
#include "frontend/ScoreLayer.h"

#include <algorithm>

#include "battle/LevelParams.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/nodes/ActionText.h"
#include "framework/nodes/Text.h"
#include "framework/services/Config.h"
#include "frontend/shop/ShopLayer2.h"
#include "profile/ScoreByTime.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

namespace {
// The destructor unsubscribes by this list, so it has to name the same types the constructor
// subscribes to. A type left out would keep a callback into a destroyed layer.
const int kObservedTypes[] = {kScoreFuelTimer, kScoreFuel, kScoreGold, kScoreStars, kScoreTickets};
}

ScoreLayer::ScoreLayer() {
    ScoreCounter& counter = ScoreCounter::shared();
    const int id = static_cast<int>(_ID);
    // Subscribed before init has found any node, so the setters have to work while the labels are
    // still null.
    counter.getObserver(kScoreFuelTimer).add(id, [this](int v) { setFuelTime(v); });
    counter.getObserver(kScoreFuel).add(id, [this](int v) { setFuel(v); });
    counter.getObserver(kScoreGold).add(id, [this](int v) { setGold(v); });
    counter.getObserver(kScoreStars).add(id, [this](int v) { setStars(v); });
    counter.getObserver(kScoreTickets).add(id, [this](int v) { setTickets(v); });
}

ScoreLayer::~ScoreLayer() {
    ScoreCounter& counter = ScoreCounter::shared();
    for (int type : kObservedTypes) counter.getObserver(type).remove(static_cast<int>(_ID));
}

IntrusivePtr<ScoreLayer> ScoreLayer::create() { return make<ScoreLayer>(); }

void ScoreLayer::installInShops() {
    ShopLayer2::makeCurrencyBar = [] {
        IntrusivePtr<ScoreLayer> bar = create();
        if (bar) bar->setName("scorelayer");
        return IntrusivePtr<Layer>(bar.get());
    };
}

bool ScoreLayer::init() {
    if (!Layer::init()) return false;
    NodeExt::load("ini", "scorelayer.xml");
    // A parameter of the description can move a label elsewhere in the tree; the fallback path
    // serves when it gives none.
    auto text = [this](const char* key, const char* fallback) {
        return IntrusivePtr<Text>(getNodeByPath<Text>(this, _params.get(key, fallback)));
    };
    _goldLabel = text("pathto_gold", "valuegold");
    _fuelLabel = text("pathto_fuel", "valuefuel");
    _fuelTimeLabel = text("pathto_fueltime", "valuetime");
    _starLabel = text("pathto_star", "valuestar");
    _ticketLabel = text("pathto_ticket", "valueticket");
    _fuelTimeExtra = getNodeByPath(this, _params.get("pathto_fueltimeadvanced", "fueltimeadvanced"));
    // The ticket label may be missing: setLabelValue skips a null label. Without one of these four
    // the bar is not created.
    if (!_goldLabel || !_fuelLabel || !_fuelTimeLabel || !_starLabel) return false;

    ScoreCounter& counter = ScoreCounter::shared();
    // Fuel and stars go through their setters because those also set the bars and the countdown's
    // visibility. Gold and tickets are plain values, and _dirty below brings them to the labels.
    setFuel(counter.getScore(kScoreFuel));
    setFuelTime(counter.getScore(kScoreFuelTimer));
    _gold = counter.getScore(kScoreGold);
    setStars(counter.getScore(kScoreStars));
    _tickets = counter.getScore(kScoreTickets);
    _dirty = true;
    if (!Config::shared().getBool("useFuel")) {
        _fuelLabel->setVisible(false);
        _fuelTimeLabel->setVisible(false);
    }
    scheduleUpdate();
    return true;
}

void ScoreLayer::update(float) {
    if (_dirty) refresh();
}

std::function<void(Ref*)> ScoreLayer::getCallbackByDescription(const std::string& description) {
    if (startsWith(description, "shop:")) return ShopLayer2::createShopCallback(description);
    return nullptr;
}

bool ScoreLayer::setProperty(const std::string& name, const std::string& value) {
    if (name == "useaction") {
        _useAction = strTo<bool>(value);
        return true;
    }
    return NodeExt::setProperty(name, value);
}

std::string ScoreLayer::fuelTimeText(int seconds) {
    std::string text;
    // Minutes are not folded into hours: 3725 gives "62m 5s". 45 gives "45s", and 0 gives an empty
    // text.
    if (seconds / 60 != 0) text += toStr(seconds / 60) + "m ";
    if (seconds % 60 != 0) text += toStr(seconds % 60) + "s";
    return text;
}

void ScoreLayer::setFuelTime(int seconds) {
    _fuelTime = fuelTimeText(seconds);
    _dirty = true;
}

void ScoreLayer::setFuel(int value) {
    _fuel = value;
    _dirty = true;
    const int maximum = ScoreByTime::shared().getMaxFuel();
    // The countdown is shown only while fuel is below the maximum, when there is something to wait
    // for.
    const bool below = value < maximum;
    if (_fuelTimeLabel) _fuelTimeLabel->setVisible(below);
    if (_fuelTimeExtra) _fuelTimeExtra->setVisible(below);
    // A maximum of 0 leaves nothing to wait for: the bar shows full.
    const float rate = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 1.0f;
    // Fuel may stand above the maximum: 12 of 10 gives 1.2, which is cut to a full bar.
    setProgress("pathto_fuel_progress", _fuelBarScaleX, std::min(rate, 1.0f));
    // Has to come after the visibility chosen above, which it overrides when the game runs without
    // fuel.
    if (!Config::shared().getBool("useFuel")) {
        if (_fuelLabel) _fuelLabel->setVisible(false);
        if (_fuelTimeLabel) _fuelTimeLabel->setVisible(false);
        if (_fuelTimeExtra) _fuelTimeExtra->setVisible(false);
    }
}

void ScoreLayer::setProgress(const char* pathKey, float& describedScaleX, float rate) {
    Node* progress = getNodeByPath(this, _params.get(pathKey, ""));
    if (!progress) return;
    // A negative value means "not read yet". The described scale is taken once, before the first
    // change; reading it again later would shrink the bar further on each call. With 0.8
    // described, a rate of 0.5 sets 0.4 and a later rate of 1 sets 0.8 again.
    if (describedScaleX < 0) describedScaleX = progress->getScaleX();
    progress->setScaleX(describedScaleX * rate);
}

void ScoreLayer::setGold(int value) {
    _gold = value;
    _dirty = true;
}

void ScoreLayer::setStars(int value) {
    _stars = value;
    _dirty = true;
    // Three stars for each level: 20 levels make a maximum of 60, and 45 stars then fill 0.75 of
    // the bar.
    const int maximum = 3 * LevelParams::shared().getLevelCount(1);
    // Without campaign levels there is no way to go: the bar stays empty.
    setProgress("pathto_star_progress", _starBarScaleX,
                maximum > 0 ? std::min(static_cast<float>(value) / static_cast<float>(maximum), 1.0f) : 0.0f);
    if (Text* count = getNodeByPath<Text>(this, _params.get("pathto_star_maxcount", "")))
        count->setString("/" + toStr(maximum));
}

void ScoreLayer::setTickets(int value) {
    _tickets = value;
    _dirty = true;
}

void ScoreLayer::refresh() {
    if (_fuelTimeLabel) _fuelTimeLabel->setString(_fuelTime);
    setLabelValue(_fuelLabel.get(), _fuel);
    setLabelValue(_goldLabel.get(), _gold);
    setLabelValue(_starLabel.get(), _stars);
    setLabelValue(_ticketLabel.get(), _tickets);
    _dirty = false;
}

void ScoreLayer::setLabelValue(Text* label, int value) {
    if (!label) return;
    // An empty label has no number to count from, so its first value is written directly even when
    // actions are on.
    if (_useAction && !label->getString().empty()) {
        IntrusivePtr<ActionText> action = ActionText::create(0.5f, static_cast<float>(value), true);
        if (action) label->runAction(action.get());
        return;
    }
    label->setString(toStr(value));
}

} // namespace cocos2d
