/*
 * Starts a sound at once or through the scheduler, and for a looped one schedules the stop.
 * execute chooses between the two starts, and both end in play, which records the audio id. The
 * scheduled callbacks hold a handle to the command, so it lives until they have run.
 */
#include "framework/events/EventPlaySound.h"

#include "base/Director.h"
#include "base/Scheduler.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"

namespace cocos2d {

void EventPlaySound::execute(NodeExt*) {
    // Without a delay the sound starts inside this call, and the pending check below is not
    // reached.
    if (_predelay == 0) {
        play();
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::string key = scheduleKey("play");
    // A start already pending: this execution changes nothing.
    if (scheduler->isScheduled(key, this)) return;
    IntrusivePtr<EventPlaySound> self(this);
    // The delay is passed as the interval with zero repeats, so the callback fires once, after
    // _predelay seconds.
    scheduler->schedule([self](float) { self->play(); }, this, _predelay, 0, 0, false, key);
}

void EventPlaySound::play() {
    const int id = AudioEngine::shared().playEffect(_sound, _looped);
    _audioId = id;
    // A sound that is not looped ends by itself, and -1 means there is nothing to stop.
    if (!_looped || id == -1) return;
    // Each looped sound has a stop of its own, under a key of its own: a second play before the
    // first one's stop must not leave the first sound looping.
    const std::string key = scheduleKey("stop") + ":" + toStr<int>(static_cast<int>(++_stopsScheduled));
    IntrusivePtr<EventPlaySound> self(this);
    // The id is captured by value because _audioId is overwritten by the next play.
    Director::getInstance()->getScheduler()->schedule([self, id](float) { AudioEngine::shared().stopEffect(id); },
                                                      this, _duration, 0, 0, false, key);
}

std::string EventPlaySound::scheduleKey(const char* what) const {
    // The same object must get the same key each time, or execute would not find its pending
    // start.
    return std::string("EventPlaySound::") + what + std::to_string(_ID);
}

void EventPlaySound::setParam(const std::string& name, const std::string& rawValue) {
    const std::string value = xmlLoader::substituteMacroses(rawValue);
    if (name == "sound") _sound = value;
    else if (name == "looped") _looped = strTo<bool>(value);
    else if (name == "predelay") _predelay = strTo<float>(value);
    else if (name == "duration") _duration = strTo<float>(value);
    else if (name == "panoram") _panoram = strTo<float>(value);
}

std::string EventPlaySound::getParam(const std::string& name) {
    if (name == "sound") return _sound;
    if (name == "looped") return _looped ? "yes" : "no";
    // Numbers are reported as parsed, not as the text they were written in.
    if (name == "predelay") return toStr<float>(_predelay);
    if (name == "duration") return toStr<float>(_duration);
    if (name == "panoram") return toStr<float>(_panoram);
    return std::string();
}

} // namespace cocos2d
