// Replies of the match server are untrusted: any bytes must go through every reply parser of
// the client, and through the snapshot exchange as a synchronize reply, without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/services/RapidJsonNode.h"
#include "online/CommandsDispatcher.h"
#include "online/GameStateSnapshot.h"
#include "online/OnlineConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    const std::string body(reinterpret_cast<const char*>(data), size);
    OnlineConnector& connector = OnlineConnector::shared();
    connector.player.id = 7;
    connector.parseLogin(body);
    connector.player.id = 7;
    connector.parseFindOpponent(body, 0.5f);
    connector.parseStatistic(body, 0, -1);
    connector.parseStatistic(body, 0, 7);
    connector.parseStatistic(body, 0, 9);
    connector.parseLoadingReport(body);
    connector.parseGameFinish(body);
    connector.parseSynchronize(body);
    connector.parseFile(body);

    CommandsDispatcher& dispatcher = CommandsDispatcher::shared();
    RapidJsonNode reply;
    reply.parse(body);
    dispatcher.onSyncReply(true, reply);
    GameStateSnapshot snapshot;
    while (dispatcher.takeOldest(snapshot)) {
    }
    return 0;
}
