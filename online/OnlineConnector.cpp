#include "online/OnlineConnector.h"

namespace cocos2d {

void OnlineConnector::reportLoading(int percent) {
    _loadingPercent = percent;
    ++_loadingReports;
}

} // namespace cocos2d
