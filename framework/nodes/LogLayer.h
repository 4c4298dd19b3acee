#pragma once
// An on-screen log, one per process. Nothing shows it: the online client obtains it and keeps
// its request and reply lines here, the most recent ones only.
#include <deque>
#include <string>

#include "framework/nodes/LayerExt.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class LogLayer : public LayerExt, public Singlton<LogLayer> {
public:
    static constexpr size_t kMaxLines = 50;

    LogLayer() = default;
    LogLayer(const LogLayer&) = delete;
    LogLayer& operator=(const LogLayer&) = delete;

    void update(float dt) override;

    // Keeps the line; the oldest goes once there are more than kMaxLines.
    void addLine(const std::string& line);
    const std::deque<std::string>& getLines() const { return _lines; }

private:
    std::deque<std::string> _lines;
};

} // namespace cocos2d
