/*
 * The form without arguments passes the configured link to the other, so both share the checks
 * that log and return before openURL() is reached.
 */
#include "framework/loader/StoreLink.h"

#include "base/Application.h"
#include "framework/loader/LogMessage.h"
#include "framework/services/Config.h"

namespace cocos2d {

void openStoreLink() {
    openStoreLink(Singlton<Config>::shared().get("linkToStore"));
}

void openStoreLink(const std::string& link) {
    if (link.empty()) {
        logMessage("store link is not configured");
        return;
    }
    Application* application = Application::getInstance();
    // The pointer is dereferenced below, so null ends here.
    if (!application) {
        logMessage("no application to open the store link [%s]", link.c_str());
        return;
    }
    application->openURL(link);
}

} // namespace cocos2d
