#pragma once
// The timetable a timed skill and a hero's active skill share: the stop window, the executions
// left, the event lists of an execution and of a finish, and the states it runs in.
#include <set>
#include <string>

#include <pugixml.hpp>

#include "framework/events/EventBase.h"

namespace cocos2d {

struct SkillTimetable {
    // "stopunit" (absent: the given default), "stopduration", "waitexecution", "count",
    // "onlystates" and the child lists "eventlist" and "eventlistonstop".
    void load(const pugi::xml_node& xml, bool defaultStopUnit);
    // One frame of a stop window: the first frame executes; true on the frame that ends it,
    // which puts the window back to its start.
    template <class Execute>
    bool stepWindow(float dt, Execute execute) {
        if (stopTimer < 0.001f) execute();
        if (stopTimer >= stopDuration) {
            stopTimer = 0;
            return true;
        }
        stopTimer += dt;
        return false;
    }

    float stopTimer = 0;
    bool stopUnit = false;
    bool waitExecution = true;
    float stopDuration = 0;
    int count = -1;
    EventList eventList;
    EventList eventListOnStop;
    std::set<std::string> onlyStates;
};

} // namespace cocos2d
