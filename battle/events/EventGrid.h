#pragma once
// "eventgrid": opens or closes cells of the context unit's path grid; "grid_rect" attributes
// (origin and size) add their cells.
#include <string>
#include <utility>
#include <vector>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventGrid : public EventBase {
public:
    static IntrusivePtr<EventGrid> create() { return makeIntrusive<EventGrid>(); }
    EventGrid() = default;
    ~EventGrid() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

    const std::vector<std::pair<int, int>>& getCells() const { return _cells; }

private:
    std::vector<std::pair<int, int>> _cells;
    bool _passed = false;
};

} // namespace cocos2d
