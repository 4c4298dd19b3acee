#pragma once
// Tracks of animation entries: the current one, a queue behind it, and mixing between them.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "spine/SkeletonData.h"

enum spEventType { SP_ANIMATION_START, SP_ANIMATION_INTERRUPT, SP_ANIMATION_END, SP_ANIMATION_COMPLETE,
                   SP_ANIMATION_DISPOSE, SP_ANIMATION_EVENT };

struct spTrackEntry {
    spAnimation* animation;
    int loop;
    float delay, time, timeScale;

    int trackIndex = 0;
    float mixDuration = 0;          // fade-in time over the entry it replaced
    float mixTime = 0;
    spTrackEntry* mixingFrom = nullptr;   // owned while the fade lasts
    bool started = false;           // false until the first update has fired its time-0 events
    bool disposed = false;          // replaced or cleared; freed at the next update
};

struct spAnimationStateData {
    spSkeletonData* skeletonData;
    float defaultMix;

    std::map<std::pair<const spAnimation*, const spAnimation*>, float> mixes;

    explicit spAnimationStateData(spSkeletonData* data) : skeletonData(data), defaultMix(0) {}
    void setMix(const spAnimation* from, const spAnimation* to, float duration) { mixes[{from, to}] = duration; }
    float getMix(const spAnimation* from, const spAnimation* to) const;
};

struct spAnimationState {
    spAnimationStateData* data;
    float timeScale;

    using Listener = std::function<void(spTrackEntry* entry, spEventType type, spEvent* event)>;
    Listener listener;

    explicit spAnimationState(spAnimationStateData* stateData);
    ~spAnimationState();
    spAnimationState(const spAnimationState&) = delete;
    spAnimationState& operator=(const spAnimationState&) = delete;

    spTrackEntry* setAnimation(int track, spAnimation* animation, bool loop);
    spTrackEntry* addAnimation(int track, spAnimation* animation, bool loop, float delay);
    spTrackEntry* getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();
    // Advances every track by delta seconds (times this state's time scale), firing events,
    // completions and queued starts.
    void update(float delta);
    // Poses the skeleton from its setup pose and the tracks (bones and slots; not the world).
    void apply(spSkeleton& skeleton) const;

private:
    struct Track {
        spTrackEntry* current = nullptr;
        std::deque<spTrackEntry*> queue;
    };
    Track& track(int index);
    spTrackEntry* newEntry(int track, spAnimation* animation, bool loop);
    void replaceCurrent(int track, spTrackEntry* entry, float overshoot);
    void advance(spTrackEntry* entry, float delta);
    void notify(spTrackEntry* entry, spEventType type, spEvent* event = nullptr);
    void dispose(spTrackEntry* entry);
    void freeDisposed();

    std::deque<Track> _tracks;              // a deque: listeners may add tracks while one is in hand
    std::vector<spTrackEntry*> _disposed;   // freed at the next update, so handed-out pointers last the frame
};
