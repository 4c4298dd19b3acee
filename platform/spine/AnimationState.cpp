/*
 * Plays keyframed animations on numbered tracks and writes the result into a skeleton.
 * setAnimation and addAnimation create entries, update moves their times on, notifies the listener
 * and starts queued entries when due, and apply turns the current times into a pose. A replaced
 * entry can live on as its successor's mixingFrom while the two are blended. Entries belong to the
 * state, and dispose only parks them in _disposed until the next update or the destructor, so a
 * pointer handed to a listener survives the callback.
 */
#include "spine/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace {

// Brings an angle into -180..180, the short way round. Between rotation keys at 170 and -170 the
// difference of -340 becomes 20, so the bone does not swing almost a full circle.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// The last key at or before `time`, and how far towards the next one (0 when stepped or last);
// false before the first key.
bool locate(const std::vector<spKey>& keys, float time, size_t& index, float& percent) {
    if (keys.empty() || time < keys.front().time) return false;
    // Keys must be sorted by time. When several share a time, the scan ends on the last of them.
    index = 0;
    while (index + 1 < keys.size() && keys[index + 1].time <= time) ++index;
    percent = 0;
    if (index + 1 < keys.size() && !keys[index].stepped) {
        float span = keys[index + 1].time - keys[index].time;
        percent = span > 0 ? (time - keys[index].time) / span : 0;
    }
    return true;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// A loop wraps the entry's growing time into one lap; a single run stops at the duration and so
// holds its last pose. With duration 2 and time 5 the results are 1 and 2. The duration test keeps
// fmod from a zero divisor, which would give NaN.
float localTime(const spTrackEntry& entry) {
    float duration = entry.animation->duration;
    if (entry.loop && duration > 0) return std::fmod(entry.time, duration);
    return std::min(entry.time, duration);
}

// Bone keys are relative to the setup pose (offsets, or factors for scale), while colour keys are
// absolute. alpha says how far to move from what the skeleton already holds to that target: 1
// replaces it. Timeline indexes are used unchecked, so animation and skeleton must come from the
// same data.
void applyAnimation(const spAnimation& animation, float time, float alpha, spSkeleton& skeleton) {
    for (const spTimeline& tl : animation.timelines) {
        size_t i = 0;
        float pct = 0;
        if (!locate(tl.keys, time, i, pct)) continue;
        const spKey& k = tl.keys[i];
        const spKey& n = tl.keys[std::min(i + 1, tl.keys.size() - 1)];
        switch (tl.type) {
        case spTimeline::Type::Rotate: {
            spBone& bone = *skeleton.bones[static_cast<size_t>(tl.index)];
            float angle = k.x + wrapDegrees(n.x - k.x) * pct;
            float target = bone.data->rotation + angle;
            bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
            break;
        }
        case spTimeline::Type::Translate: {
            spBone& bone = *skeleton.bones[static_cast<size_t>(tl.index)];
            bone.x = lerp(bone.x, bone.data->x + lerp(k.x, n.x, pct), alpha);
            bone.y = lerp(bone.y, bone.data->y + lerp(k.y, n.y, pct), alpha);
            break;
        }
        case spTimeline::Type::Scale: {
            spBone& bone = *skeleton.bones[static_cast<size_t>(tl.index)];
            bone.scaleX = lerp(bone.scaleX, bone.data->scaleX * lerp(k.x, n.x, pct), alpha);
            bone.scaleY = lerp(bone.scaleY, bone.data->scaleY * lerp(k.y, n.y, pct), alpha);
            break;
        }
        case spTimeline::Type::Attachment: {
            spSlot& slot = *skeleton.slots[static_cast<size_t>(tl.index)];
            // An attachment cannot be blended, so alpha is ignored and the switch shows from the
            // start of a fade.
            slot.attachment = k.clears ? nullptr : skeleton.getAttachment(tl.index, k.attachment);
            break;
        }
        case spTimeline::Type::Color: {
            spSlot& slot = *skeleton.slots[static_cast<size_t>(tl.index)];
            slot.color.r = lerp(slot.color.r, lerp(k.color.r, n.color.r, pct), alpha);
            slot.color.g = lerp(slot.color.g, lerp(k.color.g, n.color.g, pct), alpha);
            slot.color.b = lerp(slot.color.b, lerp(k.color.b, n.color.b, pct), alpha);
            slot.color.a = lerp(slot.color.a, lerp(k.color.a, n.color.a, pct), alpha);
            break;
        }
        }
    }
}

} // namespace

// The pair is ordered: a mix set for A to B does not cover B to A.
float spAnimationStateData::getMix(const spAnimation* from, const spAnimation* to) const {
    auto it = mixes.find({from, to});
    return it == mixes.end() ? defaultMix : it->second;
}

spAnimationState::spAnimationState(spAnimationStateData* stateData) : data(stateData), timeScale(1) {}

spAnimationState::~spAnimationState() {
    for (auto& t : _tracks) {
        for (spTrackEntry* e : t.queue) delete e;
        // One level of mixingFrom is enough, because replaceCurrent drops an older fade before it
        // starts another.
        if (t.current) {
            delete t.current->mixingFrom;
            delete t.current;
        }
    }
    freeDisposed();
}

// Creates tracks on demand: index 3 on an empty state makes tracks 0 to 3. Negative indexes land
// on track 0.
spAnimationState::Track& spAnimationState::track(int index) {
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= _tracks.size()) _tracks.resize(static_cast<size_t>(index) + 1);
    return _tracks[static_cast<size_t>(index)];
}

spTrackEntry* spAnimationState::getCurrent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _tracks.size()) return nullptr;
    return _tracks[static_cast<size_t>(index)].current;
}

spTrackEntry* spAnimationState::newEntry(int trackIndex, spAnimation* animation, bool loop) {
    auto* entry = new spTrackEntry{animation, loop ? 1 : 0, 0, 0, 1};
    entry->trackIndex = trackIndex;
    return entry;
}

void spAnimationState::notify(spTrackEntry* entry, spEventType type, spEvent* event) {
    if (listener) listener(entry, type, event);
}

// Retires an entry and the one it fades from without deleting them, since advance or a listener
// may still be using them. The disposed flag keeps a pointer from being parked twice and then
// deleted twice.
void spAnimationState::dispose(spTrackEntry* entry) {
    if (!entry) return;
    if (entry->disposed) return;
    if (entry->mixingFrom) dispose(entry->mixingFrom);
    entry->mixingFrom = nullptr;
    entry->disposed = true;
    _disposed.push_back(entry);
}

void spAnimationState::freeDisposed() {
    for (spTrackEntry* e : _disposed) delete e;
    _disposed.clear();
}

// The new entry replaces the current one, fading it out over the pair's mix time when one is set.
void spAnimationState::replaceCurrent(int trackIndex, spTrackEntry* entry, float overshoot) {
    Track& t = track(trackIndex);
    spTrackEntry* old = t.current;
    t.current = nullptr;
    if (old) {
        // A mix time above zero keeps the old entry alive beneath the new one. If the old entry
        // was itself fading in, its source is dropped: with A fading to B, setting C leaves B
        // fading to C.
        float mix = data->getMix(old->animation, entry->animation);
        if (mix > 0 && !old->disposed) {
            dispose(old->mixingFrom);
            old->mixingFrom = nullptr;
            entry->mixingFrom = old;
            entry->mixDuration = mix;
        } else {
            dispose(old);
        }
    }
    t.current = entry;
    // END is sent as the fade begins, not when it finishes. The new entry is already in place, so
    // a listener may replace it, and the checks below then skip its START and its catch-up time.
    if (old) notify(old, SP_ANIMATION_END);
    if (t.current == entry) notify(entry, SP_ANIMATION_START);
    if (overshoot > 0 && t.current == entry) advance(entry, overshoot);
}

// Discards whatever was queued and takes over at once. With zero overshoot, events at time 0 wait
// for the next update.
spTrackEntry* spAnimationState::setAnimation(int trackIndex, spAnimation* animation, bool loop) {
    if (!animation) return nullptr;
    Track& t = track(trackIndex);
    for (spTrackEntry* queued : t.queue) dispose(queued);
    t.queue.clear();
    spTrackEntry* entry = newEntry(trackIndex, animation, loop);
    replaceCurrent(trackIndex, entry, 0);
    return entry;
}

spTrackEntry* spAnimationState::addAnimation(int trackIndex, spAnimation* animation, bool loop, float delay) {
    if (!animation) return nullptr;
    Track& t = track(trackIndex);
    spTrackEntry* last = t.queue.empty() ? t.current : t.queue.back();
    spTrackEntry* entry = newEntry(trackIndex, animation, loop);
    if (!last) {
        replaceCurrent(trackIndex, entry, 0);
        return entry;
    }
    // delay <= 0 counts from the end of the previous entry, less the mix time
    if (delay <= 0) delay = std::max(0.0f, last->animation->duration - data->getMix(last->animation, animation) + delay);
    // update compares this with the previous entry's time. After a 2 second animation with a 0.2
    // mix, a delay of 0 becomes 1.8 and -0.5 becomes 1.3. Behind a loop that falls in the first
    // lap.
    entry->delay = delay;
    t.queue.push_back(entry);
    return entry;
}

void spAnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return;
    Track& t = _tracks[static_cast<size_t>(trackIndex)];
    for (spTrackEntry* queued : t.queue) dispose(queued);
    t.queue.clear();
    if (t.current) {
        spTrackEntry* old = t.current;
        // Emptied before the notification, so an animation that the listener starts in reply is
        // kept.
        t.current = nullptr;
        notify(old, SP_ANIMATION_END);
        dispose(old);
    }
}

void spAnimationState::clearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(static_cast<int>(i));
}

// Moves an entry's time on, firing the events passed on the way and a completion at each end of
// the animation (every lap when looping, once otherwise). Events at time 0 fire on the first step.
void spAnimationState::advance(spTrackEntry* entry, float delta) {
    float duration = entry->animation->duration;
    float before = entry->time;
    float after = before + delta;
    entry->time = after;
    bool first = !entry->started;
    entry->started = true;
    // a listener may replace the entry; then it says nothing more
    auto fire = [&](float from, float to, bool includeFrom) {
        for (const auto& e : entry->animation->events) {
            if (entry->disposed) return;
            // Steps cover the range after `from` up to and including `to`, so an event on the
            // border of two steps fires once. The first step and whole middle laps include their
            // start, or an event at time 0 would be missed.
            bool afterFrom = includeFrom ? e->time >= from : e->time > from;
            if (afterFrom && e->time <= to) notify(entry, SP_ANIMATION_EVENT, e.get());
        }
    };
    if (entry->loop && duration > 0) {
        // With duration 2, a step from 1.5 to 6.5 goes from lap 0 to lap 3: the rest of lap 0,
        // then laps 1 and 2 in full, each with a COMPLETE, then the first 0.5 of lap 3.
        float lapBefore = std::floor(before / duration), lapAfter = std::floor(after / duration);
        float localBefore = before - lapBefore * duration;
        if (lapAfter == lapBefore) {
            fire(localBefore, after - lapAfter * duration, first);
            return;
        }
        fire(localBefore, duration, first);
        if (!entry->disposed) notify(entry, SP_ANIMATION_COMPLETE);
        for (float lap = lapBefore + 1; lap < lapAfter && !entry->disposed; ++lap) {
            fire(0, duration, true);
            if (!entry->disposed) notify(entry, SP_ANIMATION_COMPLETE);
        }
        // a key at the very end already fired with the lap it closed
        float localAfter = after - lapAfter * duration;
        for (const auto& e : entry->animation->events)
            if (!entry->disposed && e->time <= localAfter && e->time < duration) notify(entry, SP_ANIMATION_EVENT, e.get());
        return;
    }
    // The first-step exception lets an animation of zero duration, looped or not, fire its events
    // and complete once.
    if (before >= duration && !first) return;   // finished: holds its last pose
    fire(std::min(before, duration), std::min(after, duration), first);
    if (after >= duration && !entry->disposed) notify(entry, SP_ANIMATION_COMPLETE);
}

void spAnimationState::update(float delta) {
    freeDisposed();
    delta *= timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Track& t = _tracks[i];
        spTrackEntry* entry = t.current;
        if (!entry) continue;
        float step = delta * entry->timeScale;
        if (spTrackEntry* from = entry->mixingFrom) {
            // The fading entry moves on without advance, so it fires no events or completions.
            // step already carries the new entry's timeScale, which therefore sets the pace of the
            // fade too.
            from->time += step * from->timeScale;
            entry->mixTime += step;
            if (entry->mixTime >= entry->mixDuration) {
                entry->mixingFrom = nullptr;
                dispose(from);
            }
        }
        advance(entry, step);
        // Queued entries start once the current one's time reaches their delay. They carry over
        // at most this update's time: one queued behind an entry that ended long ago starts now.
        float advanced = step;
        while (!t.queue.empty() && t.current && t.current->time >= t.queue.front()->delay) {
            spTrackEntry* next = t.queue.front();
            t.queue.pop_front();
            // With a step of 0.1, a delay of 1.0 and the time at 1.05, the next entry starts 0.05
            // in. With the time at 5 it starts 0.1 in, not 4.
            float overshoot = std::min(t.current->time - next->delay, advanced);
            replaceCurrent(static_cast<int>(i), next, overshoot);
            advanced = std::max(0.0f, overshoot);
        }
    }
}

// Rebuilds the pose from setup, so nothing remains of an animation that has been cleared. Later
// tracks write over earlier ones. The world transforms are not touched here and have to be updated
// afterwards.
void spAnimationState::apply(spSkeleton& skeleton) const {
    skeleton.setToSetupPose();
    for (const Track& t : _tracks) {
        const spTrackEntry* entry = t.current;
        if (!entry) continue;
        // The old animation goes down at full strength and the new one over it: 0.05 into a 0.2
        // fade gives alpha 0.25.
        if (const spTrackEntry* from = entry->mixingFrom) applyAnimation(*from->animation, localTime(*from), 1, skeleton);
        float alpha = entry->mixingFrom && entry->mixDuration > 0 ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1;
        applyAnimation(*entry->animation, localTime(*entry), alpha, skeleton);
    }
}
