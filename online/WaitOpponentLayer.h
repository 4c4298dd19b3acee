#pragma once
// Shown by the duel's battle scene once this side has loaded: reports "loaded" (101) to the
// match server, shows the opponent's loading percent and leaves when the opponent has loaded.
#include <functional>
#include <string>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class WaitOpponentLayer : public LayerExt {
public:
    static constexpr int kLoaded = 101;

    WaitOpponentLayer();
    ~WaitOpponentLayer() override;
    static IntrusivePtr<WaitOpponentLayer> create();

    bool init() override;
    void onEnter() override;
    using LayerExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;
    // "leave": the player gives up waiting (an opponent that never loads would hold them for ever).
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void setLeaveCallback(std::function<void()> leave) { _leave = std::move(leave); }

    // The label at "label_progress" shows the percent ("37%").
    void setProgress(int percent);
    void onLoadingReport(bool ok, int percent);

    // A duel against a bot: nothing is reported to the server.
    void setBotMatch(bool bot) { _botMatch = bot; }
    bool isBotMatch() const { return _botMatch; }

private:
    void reportLoaded();

    std::string _labelPath;
    bool _botMatch = false;
    std::function<void()> _leave;
};

} // namespace cocos2d
