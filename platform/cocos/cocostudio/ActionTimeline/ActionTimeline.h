#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "cocostudio/ActionTimeline/Frame.h"

namespace cocostudio::timeline {

// A named frame range of a timeline ("default", "loading", ...).
struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(const std::string& otherName, int otherStart, int otherEnd)
        : name(otherName), startIndex(otherStart), endIndex(otherEnd) {}
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    std::function<void()> clipEndCallBack;
};

// The animation of a scene file, run as an action on the scene's root node. Frames run at 60
// per second times the speed; the play time grows by dt x speed each step and the frame is the
// start frame plus whole sixtieths played. It is never done: a finished play stays on its end
// frame until played again.
//
// Per step: the tracks are applied for the new frame; each event frame passed since the previous
// step (the start frame included on the first step of a play) calls the frame-event callback, in
// frame order; reaching the end frame calls the last-frame callback and the end callback of every
// animation whose range is the one playing. A looping play then starts over on the next step, a
// single play stops there. Callbacks may remove the root or change the scene.
class ActionTimeline : public cocos2d::Action {
public:
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color, Image };

    // One key of a track. Position and Scale use x and y, Rotation and Opacity x; Image is a
    // file name or "atlas.plist|frame name". A linear key interpolates towards the next one,
    // a step key holds until it.
    struct Key {
        int frame = 0;
        bool linear = true;
        float x = 0, y = 0;
        cocos2d::Color3B color = cocos2d::Color3B::WHITE;
        bool flag = true;
        std::string image;
    };
    // The keys of one property of one node (a "/"-separated name path below the root; "" is the
    // root), in frame order.
    struct Track {
        std::string nodePath;
        Property property = Property::Position;
        std::vector<Key> keys;
    };

    static constexpr int FRAMES_PER_SECOND = 60;

    static ActionTimeline* create();
    bool init();

    // Plays from the frame to the last frame of the timeline, looping.
    void gotoFrameAndPlay(int startIndex);
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    void gotoFrameAndPause(int startIndex);
    // Plays a named range; an unknown name is logged and changes nothing.
    void play(const std::string& animationName, bool loop);
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }

    int getCurrentFrame() const { return _currentFrame; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // The last frame index of the timeline.
    int getDuration() const { return _duration; }
    void setDuration(int duration) { _duration = duration; }
    void setTimeSpeed(float speed) { _timeSpeed = speed; }
    float getTimeSpeed() const { return _timeSpeed; }

    void addAnimationInfo(const AnimationInfo& animationInfo);
    void removeAnimationInfo(const std::string& animationName);
    bool IsAnimationInfoExists(const std::string& animationName) const;
    // An empty info when the name is unknown.
    AnimationInfo getAnimationInfo(const std::string& animationName) const;
    void setAnimationEndCallFunc(const std::string& animationName, const std::function<void()>& func);

    void setLastFrameCallFunc(const std::function<void()>& listener) { _lastFrameListener = listener; }
    void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }
    void setFrameEventCallFunc(const std::function<void(Frame*)>& listener) { _frameEventListener = listener; }
    void clearFrameEventCallFunc() { _frameEventListener = nullptr; }

    // Built by the scene loader.
    void addEventFrame(EventFrame* frame);
    const cocos2d::Vector<EventFrame*>& getEventFrames() const { return _eventFrames; }
    void addTrack(const Track& track);
    const std::vector<Track>& getTracks() const { return _tracks; }

    // Action
    ActionTimeline* clone() const override;
    // A timeline has no reverse: null.
    ActionTimeline* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(cocos2d::Node* target) override;
    void step(float dt) override;

protected:
    ActionTimeline() = default;

    void startPlay(int startIndex, int endIndex, bool loop);
    // Frames are counted in 64 bits: start, end and play time may be as large as their types.
    int64_t frameForTime() const;
    int64_t rangeLength() const;
    // Moves to the frame: tracks, then the events passed. False when a callback changed the play.
    bool advanceTo(int frame);
    bool reachEnd();
    void applyTracks(int frame);
    void applyTrack(size_t index, cocos2d::Node* node, int frame);
    cocos2d::Node* findNode(const std::string& path) const;

    int _duration = 0;
    float _timeSpeed = 1;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    int _lastEventFrame = -1;     // the last frame whose events have fired in this play
    double _time = 0;             // seconds played since the start frame
    bool _loop = false;
    bool _playing = false;
    bool _endReached = false;
    bool _positioned = false;     // a goto has chosen a frame to show
    unsigned int _playId = 0;     // changes with every goto; callbacks that start a new play end the step

    std::vector<AnimationInfo> _animationInfos;
    cocos2d::Vector<EventFrame*> _eventFrames;   // in frame order
    std::vector<Track> _tracks;
    std::vector<int> _shownImageKey;             // per track: the image key applied last
    std::vector<bool> _trackWarned;              // per track: a missing node was logged
    std::function<void()> _lastFrameListener;
    std::function<void(Frame*)> _frameEventListener;
};

} // namespace cocostudio::timeline
