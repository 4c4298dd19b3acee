#pragma once
// Plays one sound picked at random from its "id" children, each naming a "sound".
#include <string>
#include <vector>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventPlaySoundRandom : public EventBase {
public:
    static IntrusivePtr<EventPlaySoundRandom> create() { return makeIntrusive<EventPlaySoundRandom>(); }
    EventPlaySoundRandom() = default;

    // The target is not used.
    void execute(NodeExt* context) override;
    // Every attribute is ignored.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;
    // "id" children with a non-empty "sound", as written.
    void loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    const std::vector<std::string>& getSounds() const { return _sounds; }
    const std::string& getChosen() const { return _chosen; }
    int getAudioId() const { return _audioId; }

private:
    std::vector<std::string> _sounds;
    std::string _chosen;
    int _audioId = -1;
};

} // namespace cocos2d
