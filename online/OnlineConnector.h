#pragma once
// The client of the match server. For now it keeps the local player's loading progress; the
// requests and replies come with the online duel.
#include "framework/services/Singlton.h"

namespace cocos2d {

class OnlineConnector : public Singlton<OnlineConnector> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    OnlineConnector() = default;

    // The local player's loading progress, 0 to 100.
    void reportLoading(int percent);

    // -1 before any report.
    int getLoadingPercent() const { return _loadingPercent; }
    int getLoadingReports() const { return _loadingReports; }

private:
    int _loadingPercent = -1;
    int _loadingReports = 0;
};

} // namespace cocos2d
