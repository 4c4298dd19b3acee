#pragma once
#include <string>

#include "base/Ref.h"

namespace cocos2d {
class Node;
}

namespace cocostudio::timeline {

// One frame of a timeline as its callbacks see it: the frame index and the node it concerns.
class Frame : public cocos2d::Ref {
public:
    cocos2d::Node* getNode() const { return _node; }
    // Not retained: the timeline sets it just before a callback.
    void setNode(cocos2d::Node* node) { _node = node; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameIndex(int frameIndex) { _frameIndex = frameIndex; }

protected:
    Frame() = default;
    cocos2d::Node* _node = nullptr;
    int _frameIndex = 0;
};

// A named event at a frame. The node is given by its path below the timeline's root ("" for the
// root itself).
class EventFrame : public Frame {
public:
    static EventFrame* create();

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }
    void setNodePath(const std::string& path) { _nodePath = path; }
    const std::string& getNodePath() const { return _nodePath; }

    EventFrame* clone() const;

protected:
    EventFrame() = default;
    std::string _event;
    std::string _nodePath;
};

} // namespace cocostudio::timeline
