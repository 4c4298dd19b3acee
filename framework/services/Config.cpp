#include "framework/services/Config.h"

#include <cstdlib>
#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void Config::onCreate() {
    _platform = "steam";
    auto* files = FileUtils::getInstance();
    if (!files->isFileExist("ini/config.xml")) return;   // the defaults supply the values, silently
    std::string text = files->getStringFromFile("ini/config.xml");
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (text.empty() || !parsed || !doc.first_child()) {
        // Every switch falls back to its default: whoever edited the file must hear of it.
        logMessage("Config: ini/config.xml cannot be read (%s), the defaults are used",
                   text.empty() ? "empty" : parsed ? "no root element" : parsed.description());
        return;
    }
    pugi::xml_node root = doc.first_child();
    pugi::xml_node platform = root.child("platforms").child(_platform.c_str());
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        set(child.name(), child.text().get());
    }
    for (pugi::xml_node child : platform.children()) {
        if (child.type() != pugi::node_element) continue;
        set(child.name(), child.text().get());
    }
}

bool Config::getBool(const std::string& key) const { return strTo<bool>(ParamCollection::get(key)); }

int Config::getInt(const std::string& key) const {
    std::string value = ParamCollection::get(key);
    return value.empty() ? 0 : strTo<int>(value);
}

void Config::setDefault(const std::string& key, const std::string& value) {
    if (!has(key)) set(key, value);
}

void Config::sendStatisticEvent(const std::string&) const {
    // Only the switch is read here: no statistics service exists on this platform.
    (void)getBool("useStatistic");
}

} // namespace cocos2d
