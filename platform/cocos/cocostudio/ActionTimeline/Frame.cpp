/*
 * Makes autoreleased event frames; a clone copies the index, event and node path but not the node
 * pointer, which stays null.
 */
#include "cocostudio/ActionTimeline/Frame.h"

namespace cocostudio::timeline {

EventFrame* EventFrame::create() {
    auto* frame = new EventFrame();
    frame->autorelease();
    return frame;
}

EventFrame* EventFrame::clone() const {
    EventFrame* copy = create();
    copy->_frameIndex = _frameIndex;
    copy->_event = _event;
    copy->_nodePath = _nodePath;
    return copy;
}

} // namespace cocostudio::timeline
