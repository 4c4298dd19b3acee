/*
 * Turns elapsed time into a frame number, sets node properties from keyed tracks at that frame,
 * and reports events and the end of the range. Starting or jumping sets the range and shows its
 * first frame at once; after that step() adds time, advanceTo() applies the tracks before it fires
 * events, and reachEnd() runs the end callbacks once per pass. A callback may restart or detach
 * the timeline, so _playId changes with each jump and is compared after each callback. A position
 * chosen before there is a target is applied when one is attached.
 */
#include "cocostudio/ActionTimeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Macros.h"
#include "ui/UIButton.h"
#include "ui/UIImageView.h"

namespace cocostudio::timeline {

using cocos2d::GLubyte;
using cocos2d::Node;

ActionTimeline* ActionTimeline::create() {
    auto* timeline = new ActionTimeline();
    return autoreleasedIf(timeline, timeline->init());
}

bool ActionTimeline::init() { return true; }

// ---------------------------------------------------------------- playing

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

// Takes the duration as it stands now for the end frame, so set the duration before calling this.
void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { startPlay(startIndex, _duration, loop); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) { startPlay(startIndex, endIndex, loop); }

void ActionTimeline::startPlay(int startIndex, int endIndex, bool loop) {
    startIndex = std::max(0, startIndex);
    if (endIndex < startIndex) {
        cocos2d::log("ActionTimeline: end frame %d before start frame %d, playing the start frame only", endIndex,
                     startIndex);
        endIndex = startIndex;
    }
    // Tells an advanceTo() or reachEnd() still running further up the stack that its range is out
    // of date.
    ++_playId;
    _startFrame = startIndex;
    _endFrame = endIndex;
    _loop = loop;
    _time = 0;
    _currentFrame = startIndex;
    // One before the start, so events on the start frame itself still fire: starting at 10 stores
    // 9, and 10 counts as new.
    _lastEventFrame = startIndex - 1;
    _endReached = false;
    _playing = true;
    _positioned = true;
    // Forgets which pictures are shown, so the image key is applied again even if it is the same
    // one as before.
    std::fill(_shownImageKey.begin(), _shownImageKey.end(), -1);
    // Only the look is updated here; events wait for the next step().
    if (_target) applyTracks(_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
    startIndex = std::max(0, startIndex);
    ++_playId;
    // A later resume plays on from here to the end of the range (or of the timeline).
    _startFrame = startIndex;
    // An end still ahead is kept. With a range of 0 to 20 and a duration of 50, jumping to 30
    // gives 30 to 50; with a duration of 25 it gives 30 to 30.
    if (_endFrame < startIndex) _endFrame = std::max(startIndex, _duration);
    _time = 0;
    _currentFrame = startIndex;
    // Unlike in startPlay(), events on this frame count as already passed, so resuming fires only
    // later ones.
    _lastEventFrame = startIndex;
    _endReached = false;
    _playing = false;
    _positioned = true;
    std::fill(_shownImageKey.begin(), _shownImageKey.end(), -1);
    if (_target) applyTracks(_currentFrame);
}

void ActionTimeline::play(const std::string& animationName, bool loop) {
    for (const AnimationInfo& info : _animationInfos) {
        if (info.name == animationName) {
            startPlay(info.startIndex, info.endIndex, loop);
            return;
        }
    }
    // An unknown name leaves whatever is playing untouched.
    cocos2d::log("ActionTimeline: no animation named '%s'", animationName.c_str());
}

// The time is kept, so resume() continues from the same point within the frame.
void ActionTimeline::pause() { _playing = false; }

// Has no effect until a jump or a play has set a position.
void ActionTimeline::resume() {
    // A finished single play stays finished.
    if (_positioned && !(_endReached && !_loop)) _playing = true;
}

// ---------------------------------------------------------------- animations and content

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo) {
    for (AnimationInfo& info : _animationInfos) {
        if (info.name == animationInfo.name) {
            cocos2d::log("ActionTimeline: animation '%s' defined twice, the later one kept", info.name.c_str());
            // Replaces the whole entry, so an end callback set on the earlier one is lost unless
            // the new one carries it.
            info = animationInfo;
            return;
        }
    }
    _animationInfos.push_back(animationInfo);
}

void ActionTimeline::removeAnimationInfo(const std::string& animationName) {
    _animationInfos.erase(std::remove_if(_animationInfos.begin(), _animationInfos.end(),
                                         [&](const AnimationInfo& i) { return i.name == animationName; }),
                          _animationInfos.end());
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) const {
    return std::any_of(_animationInfos.begin(), _animationInfos.end(),
                       [&](const AnimationInfo& i) { return i.name == animationName; });
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const {
    for (const AnimationInfo& info : _animationInfos)
        if (info.name == animationName) return info;
    // An unknown name gives a default entry; use IsAnimationInfoExists() to tell the two apart.
    return AnimationInfo();
}

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, const std::function<void()>& func) {
    for (AnimationInfo& info : _animationInfos) {
        if (info.name == animationName) {
            info.clipEndCallBack = func;
            return;
        }
    }
    cocos2d::log("ActionTimeline: no animation named '%s' for an end callback", animationName.c_str());
}

void ActionTimeline::addEventFrame(EventFrame* frame) {
    if (!frame) return;
    // Stable by frame: events of one frame keep the order they were added in.
    ssize_t index = _eventFrames.size();
    while (index > 0 && _eventFrames.at(index - 1)->getFrameIndex() > frame->getFrameIndex()) --index;
    // With events at 5, 10 and 10, another at 10 goes to index 3.
    _eventFrames.insert(index, frame);
}

void ActionTimeline::addTrack(const Track& track) {
    // applyTrack() reads the first key without checking, so a track without keys must not get in.
    if (track.keys.empty()) return;
    Track sorted = track;
    // Keys on the same frame keep their order, and applyTrack() then uses the last of them.
    std::stable_sort(sorted.keys.begin(), sorted.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    _tracks.push_back(std::move(sorted));
    // These two lists run parallel to _tracks and must grow with it.
    _shownImageKey.push_back(-1);
    _trackWarned.push_back(false);
}

// ---------------------------------------------------------------- action

ActionTimeline* ActionTimeline::clone() const {
    // The copy gets the content but not the position, target or listeners. End callbacks do come
    // along, inside the animation entries.
    ActionTimeline* copy = create();
    copy->_duration = _duration;
    copy->_timeSpeed = _timeSpeed;
    copy->_animationInfos = _animationInfos;
    // Each timeline needs its own event frames because advanceTo() writes the found node into
    // them.
    for (EventFrame* frame : _eventFrames) copy->_eventFrames.pushBack(frame->clone());
    copy->_tracks = _tracks;
    copy->_shownImageKey.assign(_tracks.size(), -1);
    copy->_trackWarned.assign(_tracks.size(), false);
    return copy;
}

// There is no reversed form, so callers must expect null.
ActionTimeline* ActionTimeline::reverse() const { return nullptr; }

void ActionTimeline::startWithTarget(Node* target) {
    // Comes first because _target is read below.
    Action::startWithTarget(target);
    // A new target may show other pictures, so none counts as applied yet.
    std::fill(_shownImageKey.begin(), _shownImageKey.end(), -1);
    if (_positioned && _target) applyTracks(_currentFrame);
}

int ActionTimeline::frameForTime() const {
    // The small allowance keeps a sum of 1/60 steps from landing just under a whole frame.
    double frames = std::max(0.0, _time) * FRAMES_PER_SECOND + 1e-3;
    // Starting at 10 with 2.5 frames played gives 12. The result can lie past the end of the
    // range; step() limits it.
    return _startFrame + static_cast<int>(std::floor(frames));
}

void ActionTimeline::step(float dt) {
    if (!_playing || !_target) return;
    // Callbacks may remove the root or drop this timeline.
    Node* target = _target;
    // Both are held until the end of this method, so nothing below may return before the two
    // releases.
    target->retain();
    retain();

    _time += static_cast<double>(dt) * _timeSpeed;
    int frame = frameForTime();
    // The end was reported in an earlier step. A loop goes on showing the last frame until that
    // frame's own time is up.
    if (_endReached) {
        if (!_loop) {
            _playing = false;
        } else if (frame > _endFrame) {
            // Start over, keeping the time played past the end.
            _time -= static_cast<double>(_endFrame - _startFrame + 1) / FRAMES_PER_SECOND;
            // The allowance in frameForTime() can count a frame slightly early, which would leave
            // a tiny negative time here.
            if (_time < 0) _time = 0;
            _endReached = false;
            // Lets events on the start frame fire again in the new pass.
            _lastEventFrame = _startFrame - 1;
            frame = frameForTime();
        }
    }
    if (_playing) {
        // A long step stops at the end frame instead of skipping it: in a range of 0 to 10, a jump
        // from 4 to 13 shows 10 and reports the end, and a loop wraps on a later step.
        frame = std::min(std::max(frame, _startFrame), _endFrame);
        // If advanceTo() returns false, a callback changed or detached the play, and the old range
        // must not report its end. The _endReached test limits the report to one per pass.
        if (advanceTo(frame) && frame == _endFrame && !_endReached) reachEnd();
    }

    // This may destroy the timeline, so only the local target is used afterwards.
    release();
    target->release();
}

bool ActionTimeline::advanceTo(int frame) {
    _currentFrame = frame;
    applyTracks(frame);
    // Several steps can land on one frame; its events fire only the first time.
    if (frame <= _lastEventFrame) return true;
    int from = _lastEventFrame;
    // Written before any callback, so a restart from inside one keeps the value it sets. It also
    // means that events passed without a listener are not saved for later.
    _lastEventFrame = frame;
    if (!_frameEventListener) return true;
    unsigned int playId = _playId;
    // A retained copy, so a listener may change the timeline's events without upsetting this loop.
    cocos2d::Vector<EventFrame*> events = _eventFrames;
    for (EventFrame* event : events) {
        int index = event->getFrameIndex();
        // Fires what lies after the previous frame up to and including this one: going from 4 to 7
        // covers 5, 6 and 7.
        if (index <= from || index > frame) continue;
        // An earlier callback in this loop may have cleared the listener.
        if (!_frameEventListener) break;
        event->setNode(findNode(event->getNodePath()));
        auto listener = _frameEventListener;   // the callback may replace it
        listener(event);
        event->setNode(nullptr);   // not retained: drop it before it can go stale
        // Stops the remaining events of the old play and tells step() not to go on to the end.
        if (playId != _playId || !_target) return false;
    }
    return true;
}

bool ActionTimeline::reachEnd() {
    // Both flags are set before the callbacks, so a callback that starts a new play is not
    // overruled afterwards.
    _endReached = true;
    if (!_loop) _playing = false;
    unsigned int playId = _playId;
    if (_lastFrameListener) {
        auto listener = _lastFrameListener;
        listener();
        if (playId != _playId || !_target) return false;
    }
    // Collected first because a callback may add or remove animations. They are matched by frame
    // range and not by name, so playing the same frames through gotoFrameAndPlay() calls them too,
    // and animations that share a range all report.
    std::vector<std::function<void()>> ends;
    for (const AnimationInfo& info : _animationInfos)
        if (info.startIndex == _startFrame && info.endIndex == _endFrame && info.clipEndCallBack)
            ends.push_back(info.clipEndCallBack);
    for (auto& end : ends) {
        end();
        if (playId != _playId || !_target) return false;
    }
    return true;
}

// ---------------------------------------------------------------- tracks

Node* ActionTimeline::findNode(const std::string& path) const {
    // Walks down from the target one name at a time. An empty path gives the target itself, and a
    // missing child ends the walk with null.
    Node* node = _target;
    size_t begin = 0;
    while (node && begin < path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        // Empty parts are skipped, so "a//b" finds the same node as "a/b".
        if (end > begin) node = node->getChildByName(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return node;
}

void ActionTimeline::applyTracks(int frame) {
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Node* node = findNode(_tracks[i].nodePath);
        if (!node) {
            // Warns once per track, since this runs on every step. The lookup itself is repeated,
            // so a node added later is picked up.
            if (!_trackWarned[i]) {
                _trackWarned[i] = true;
                cocos2d::log("ActionTimeline: no node '%s' for a track", _tracks[i].nodePath.c_str());
            }
            continue;
        }
        applyTrack(i, node, frame);
    }
}

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Rounds to the nearest value, so halfway from 0 to 255 is 128, and clamps so the cast to a byte
// stays in range.
GLubyte lerpByte(GLubyte a, GLubyte b, float t) {
    float v = std::round(lerp(a, b, t));
    return static_cast<GLubyte>(std::min(255.0f, std::max(0.0f, v)));
}

void applyImage(Node* node, const std::string& image) {
    using cocos2d::ui::Widget;
    std::string name = image;
    bool isFrame = false;
    // A bar separates a sprite sheet from a frame in it: "ui.plist|star.png" loads ui.plist and
    // shows its frame star.png. Without a bar the text is a picture file.
    size_t bar = image.find('|');
    if (bar != std::string::npos) {
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(image.substr(0, bar));
        name = image.substr(bar + 1);
        isFrame = true;
    }
    auto type = isFrame ? Widget::TextureResType::PLIST : Widget::TextureResType::LOCAL;
    if (auto* sprite = dynamic_cast<cocos2d::Sprite*>(node)) {
        if (isFrame) sprite->setSpriteFrame(name);
        else sprite->setTexture(name);
    } else if (auto* imageView = dynamic_cast<cocos2d::ui::ImageView*>(node)) {
        imageView->loadTexture(name, type);
    } else if (auto* button = dynamic_cast<cocos2d::ui::Button*>(node)) {
        button->loadTextureNormal(name, type);
    } else {
        cocos2d::log("ActionTimeline: node '%s' shows no picture for an Image track", node->getName().c_str());
    }
}

} // namespace

void ActionTimeline::applyTrack(size_t index, Node* node, int frame) {
    const Track& track = _tracks[index];
    const std::vector<Key>& keys = track.keys;
    // Ends on the last key at or before the frame, or on the first key if the frame comes before
    // them all.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    const Key& from = keys[i];
    // Before the first key its value holds; after the last, the last one's.
    const Key& to = (i + 1 < keys.size() && from.frame <= frame) ? keys[i + 1] : from;
    // Stays 0 for a key that is not linear, so its value holds until the next key takes over.
    float t = 0;
    // With keys at 10 and 20 going from 0 to 100, frame 15 gives t = 0.5 and the value 50. The
    // next key lies after the frame, so the divisor is never zero.
    if (&to != &from && from.linear) t = static_cast<float>(frame - from.frame) / static_cast<float>(to.frame - from.frame);

    switch (track.property) {
    case Property::Position: node->setPosition(cocos2d::Vec2(lerp(from.x, to.x, t), lerp(from.y, to.y, t))); break;
    case Property::Scale:
        node->setScaleX(lerp(from.x, to.x, t));
        node->setScaleY(lerp(from.y, to.y, t));
        break;
    case Property::Rotation: node->setRotation(lerp(from.x, to.x, t)); break;
    case Property::Opacity: {
        float v = std::round(lerp(from.x, to.x, t));
        node->setOpacity(static_cast<GLubyte>(std::min(255.0f, std::max(0.0f, v))));
        break;
    }
    // A flag cannot be blended, so it switches exactly on its key.
    case Property::Visible: node->setVisible(from.flag); break;
    case Property::Color:
        node->setColor(cocos2d::Color3B(lerpByte(from.color.r, to.color.r, t), lerpByte(from.color.g, to.color.g, t),
                                        lerpByte(from.color.b, to.color.b, t)));
        break;
    case Property::Image:
        // Only on a change of key: loading a picture every frame would be wasteful.
        if (_shownImageKey[index] != static_cast<int>(i)) {
            // Noted before loading, so a picture that fails to load is not tried again on every
            // step.
            _shownImageKey[index] = static_cast<int>(i);
            applyImage(node, from.image);
        }
        break;
    }
}

} // namespace cocostudio::timeline
