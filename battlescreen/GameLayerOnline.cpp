// The map layer's side of a duel's end: the result waits for the match server's verdict.
#include "battlescreen/GameLayer.h"

#include <algorithm>

#include "battlescreen/GameScene.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

void GameLayer::onOnlineLevelFinished(const FinishLevelParams& result) {
    OnlineConnector& connector = OnlineConnector::shared();
    // Without a connection (or an id the server knows) no verdict will come: ours stands.
    if (connector.connectionState == 2 || !connector.hasPlayerId()) {
        showResult(result);
        return;
    }
    const int key = static_cast<int>(_ID);
    IntrusivePtr<GameLayer> self(this);
    FinishLevelParams params = result;
    connector.onGameResult.add(key, [self, key, params](bool ok, bool won) mutable {
        OnlineConnector::shared().onGameResult.remove(key);
        // A failed report ends the duel as a lost connection would: the local result stands.
        if (ok) {
            if (won)
                params.healths = std::max(params.healths, 1);
            else if (params.healths > 0)
                params.healths = 0;
        }
        self->showResult(params);
    });
    const GameScene* owner = getGameScene();
    connector.reportGameFinish(result.healths > 0, owner && owner->isBotOpponent());
}

} // namespace cocos2d
