/*
 * Keeps a waiting screen up until the opponent has loaded. Entering the scene sends the first
 * "loaded" report; each answer comes back through the connector's event and either closes the
 * layer or shows the percent and sends another report half a second later.
 */
#include "online/WaitOpponentLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

// The handler holds this, so the destructor must remove it under the same _ID.
WaitOpponentLayer::WaitOpponentLayer() {
    OnlineConnector::shared().onLoadingReport.add(static_cast<int>(_ID),
                                                  [this](bool ok, int percent) { onLoadingReport(ok, percent); });
}

WaitOpponentLayer::~WaitOpponentLayer() { OnlineConnector::shared().onLoadingReport.remove(static_cast<int>(_ID)); }

IntrusivePtr<WaitOpponentLayer> WaitOpponentLayer::create() { return make<WaitOpponentLayer>(); }

bool WaitOpponentLayer::init() {
    if (!LayerExt::init()) return false;
    NodeExt::load("ini/multiplayer/waitopponent.xml");
    return true;
}

void WaitOpponentLayer::onEnter() {
    LayerExt::onEnter();
    reportLoaded();
}

bool WaitOpponentLayer::setProperty(const std::string& name, const std::string& value) {
    if (name == "label_progress") {
        // Only the path is kept; the label is looked up at each update.
        _labelPath = value;
        return true;
    }
    return LayerExt::setProperty(name, value);
}

std::function<void(Ref*)> WaitOpponentLayer::getCallbackByDescription(const std::string& description) {
    if (description == "leave") {
        return [this](Ref*) {
            if (_leave) _leave();
        };
    }
    return LayerExt::getCallbackByDescription(description);
}

void WaitOpponentLayer::setProgress(int percent) {
    if (_labelPath.empty()) return;
    if (auto* label = getNodeByPath<Label>(this, _labelPath)) label->setString(toStr(percent) + "%");
}

// The ok flag is not used, so a failed report also leads to the next one. A percent of 100 is
// still shown as "100%"; only 101 closes the layer.
void WaitOpponentLayer::onLoadingReport(bool, int percent) {
    if (percent == kLoaded) {
        disappearance();
        return;
    }
    setProgress(percent);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { reportLoaded(); })));
}

void WaitOpponentLayer::reportLoaded() {
    // Against a bot no report goes out, so the cycle never starts from here.
    if (!_botMatch) OnlineConnector::shared().reportLoading(kLoaded);
}

} // namespace cocos2d
