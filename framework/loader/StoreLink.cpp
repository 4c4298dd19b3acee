#include "framework/loader/StoreLink.h"

#include "base/Application.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

void openStoreLink() {
    // The start-up copies every configuration key into the macro table.
    auto& macros = xmlLoader::macroses();
    auto it = macros.find("linkToStore");
    openStoreLink(it == macros.end() ? std::string() : it->second);
}

void openStoreLink(const std::string& link) {
    if (link.empty()) {
        logMessage("store link is not configured");
        return;
    }
    Application* application = Application::getInstance();
    if (!application) {
        logMessage("no application to open the store link [%s]", link.c_str());
        return;
    }
    application->openURL(link);
}

} // namespace cocos2d
