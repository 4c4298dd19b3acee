#pragma once
// Plays a sound effect, now or after a delay. A looped sound is stopped again after its
// duration; every looped sound started gets a stop of its own. While a start or a stop is
// pending the command keeps itself alive, so it may outlive the list that held it.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventPlaySound : public EventBase {
public:
    static IntrusivePtr<EventPlaySound> create() { return makeIntrusive<EventPlaySound>(); }
    EventPlaySound() = default;

    // The target is not used.
    void execute(NodeExt* context) override;
    // "sound", "looped", "predelay", "duration", "panoram", each macro-expanded once more; a
    // range "a..b" is drawn here. Anything else is ignored.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

    int getAudioId() const { return _audioId; }

private:
    void play();
    std::string scheduleKey(const char* what) const;

    std::string _sound;
    int _audioId = -1;
    bool _looped = false;
    float _predelay = 0;
    float _duration = 0;
    float _panoram = 0;   // kept and reported; playing does not use it
    unsigned int _stopsScheduled = 0;
};

} // namespace cocos2d
