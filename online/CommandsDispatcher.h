#pragma once
// Carries game states between the two sides of a duel: the local board's latest snapshot text
// rides on the chain of synchronize requests, and each reply may bring the opponent's latest
// state, queued by snapshot id for the opponent's board.
#include <deque>
#include <string>

#include "framework/services/Singlton.h"
#include "online/GameStateSnapshot.h"
#include "base/ReadLimits.h"

namespace cocos2d {

class GameBoardOnline;
class RapidJsonNode;

class CommandsDispatcher : public Singlton<CommandsDispatcher> {
public:
    static constexpr bool kRebuiltBetweenTests = true;
    // The key under which the dispatcher listens to synchronize replies.
    static constexpr int kSyncListenerKey = 1;
    // Snapshots waiting for the opponent's board; older ones go first when a peer floods us.
    static constexpr size_t kMaxReceived = limits::kQueuedCommands;

    CommandsDispatcher() = default;

    // side 0 local, 1 opponent; (re)starts the exchange.
    void registerBoard(GameBoardOnline* board, int side);
    void stop();
    void setLocalState(const GameStateSnapshot& snapshot);
    // The lowest-id snapshot received, removed from the queue; false when none waits.
    bool takeOldest(GameStateSnapshot& out);
    void onSyncReply(bool ok, const RapidJsonNode& reply);

    // Numbers the local board's snapshots within a match.
    int takeNextSnapshotId() { return _nextSnapshotId++; }
    int getNextSnapshotId() const { return _nextSnapshotId; }

    const std::string& getOutgoing() const { return _outgoing; }
    size_t getReceivedCount() const { return _received.size(); }

private:
    std::string _outgoing;
    std::deque<GameStateSnapshot> _received;
    int _nextSnapshotId = 0;
    // The id of the last snapshot taken in this exchange: one not newer is a repeat.
    bool _haveTaken = false;
    int _lastTakenId = 0;
};

} // namespace cocos2d
