/*
 * Keeps one outgoing text and a queue of received snapshots in ascending id order. Registering
 * resets both and connects them to the online connector; replies then fill the queue, and the
 * board drains it from the front. Stopping disconnects the text and the listener but leaves the
 * queued data until the next registration.
 */
#include "online/CommandsDispatcher.h"

#include <algorithm>

#include "base/Macros.h"
#include "framework/services/RapidJsonNode.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

// Neither argument is read, so a call for either side restarts the exchange and drops whatever was
// queued.
void CommandsDispatcher::registerBoard(GameBoardOnline*, int) {
    _outgoing.clear();
    _received.clear();
    _nextSnapshotId = 0;
    _haveTaken = false;
    _lastTakenId = 0;
    OnlineConnector& connector = OnlineConnector::shared();
    connector.syncReporter.report(&_outgoing);
    connector.onSynchronize.add(kSyncListenerKey,
                                [this](bool ok, const RapidJsonNode& reply) { onSyncReply(ok, reply); });
}

void CommandsDispatcher::stop() {
    OnlineConnector& connector = OnlineConnector::shared();
    connector.syncReporter.report(nullptr);
    connector.onSynchronize.remove(kSyncListenerKey);
}

void CommandsDispatcher::setLocalState(const GameStateSnapshot& snapshot) { snapshot.write(_outgoing); }

bool CommandsDispatcher::takeOldest(GameStateSnapshot& out) {
    if (_received.empty()) return false;
    out = std::move(_received.front());
    _received.pop_front();
    _haveTaken = true;
    // Read from `out`, because the queue's front has been moved from and popped. Later snapshots
    // with this id or a lower one count as repeats.
    _lastTakenId = out.id;
    return true;
}

// The success flag is ignored; the reply's content alone decides whether anything is queued.
void CommandsDispatcher::onSyncReply(bool, const RapidJsonNode& reply) {
    std::string gameData = reply.getString("game_data");
    std::string outcome = reply.getString("outcome");
    if (gameData.empty() && outcome.empty()) return;
    RapidJsonNode object;
    if (!gameData.empty() && gameData != "null") object.parse(gameData);
    GameStateSnapshot snapshot;
    snapshot.read(object);
    if (!outcome.empty()) {
        // Any outcome other than "win" becomes state 2.
        snapshot.state = outcome == "win" ? 1 : 2;
        snapshot.verdict = true;
        // A verdict without the peer's state speaks of the match as it stands, whatever attempt.
        if (!object.hasMember("sessionid")) snapshot.sessionid = -1;
    } else {
        // The same state may come twice (a repeated reply): it is applied once. The server's
        // verdict carries no state of its own and always goes through.
        bool repeat = (_haveTaken && snapshot.id <= _lastTakenId) ||
                      std::any_of(_received.begin(), _received.end(),
                                  [&snapshot](const GameStateSnapshot& queued) { return queued.id == snapshot.id; });
        if (repeat) return;
    }
    // Inserts behind entries with an equal id, so a verdict sharing an id with a queued state is
    // taken after it. A 5 arriving at 3, 5, 8 lands just before the 8.
    auto at = std::upper_bound(_received.begin(), _received.end(), snapshot.id,
                               [](int id, const GameStateSnapshot& queued) { return id < queued.id; });
    _received.insert(at, std::move(snapshot));
    // Each call inserts at most one snapshot, so one removal restores the limit. The lowest id
    // goes, which can be the snapshot just inserted.
    if (_received.size() > kMaxReceived) {
        CCLOG("CommandsDispatcher: too many snapshots waiting, the oldest dropped");
        _received.pop_front();
    }
}

} // namespace cocos2d
