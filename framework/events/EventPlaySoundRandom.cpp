/*
 * Collects sound names while the XML is loaded and plays one of them, once through, on each run.
 * The name and audio id of the last draw stay readable through the getters.
 */
#include "framework/events/EventPlaySoundRandom.h"

#include <cmath>

#include "compat_crt.h"
#include "framework/services/AudioEngine.h"

namespace cocos2d {

void EventPlaySoundRandom::execute(NodeExt*) {
    if (_sounds.empty()) return;
    const float r = static_cast<float>(compat::rand()) / static_cast<float>(compat::kRandMax);
    // With 3 sounds, r = 0.5 gives floor(1.5) = 1, the second one.
    size_t index = static_cast<size_t>(std::floor(static_cast<float>(_sounds.size()) * r));
    // The largest draw gives r = 1, one past the list.
    if (index >= _sounds.size()) index = _sounds.size() - 1;
    _chosen = _sounds[index];
    _audioId = AudioEngine::shared().playEffect(_chosen, false);
}

void EventPlaySoundRandom::setParam(const std::string&, const std::string&) {}

std::string EventPlaySoundRandom::getParam(const std::string&) { return std::string(); }

void EventPlaySoundRandom::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag != "id") return;
    std::string sound = xml.attribute("sound").as_string();
    // A name listed twice is kept twice, which doubles its share of the draws.
    if (!sound.empty()) _sounds.push_back(sound);
}

} // namespace cocos2d
