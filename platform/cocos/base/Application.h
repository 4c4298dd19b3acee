#pragma once
#include <string>
#include <vector>

namespace cocos2d {

enum class LanguageType { ENGLISH = 0, CHINESE, FRENCH, ITALIAN, GERMAN, SPANISH, DUTCH, RUSSIAN, KOREAN, JAPANESE,
                          HUNGARIAN, PORTUGUESE, ARABIC, NORWEGIAN, POLISH, TURKISH, UKRAINIAN, ROMANIAN,
                          BULGARIAN };

class ApplicationProtocol {
public:
    enum class Platform { OS_WINDOWS, OS_LINUX, OS_MAC, OS_ANDROID, OS_IPHONE, OS_IPAD };
    virtual ~ApplicationProtocol() = default;
};

// Base of the game's application delegate; run() drives the director until it ends.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;
    static Application* getInstance();

    int run();
    void setAnimationInterval(float interval);
    LanguageType getCurrentLanguage();
    const char* getCurrentLanguageCode();
    Platform getTargetPlatform() { return Platform::OS_WINDOWS; }
    std::string getVersion() { return "1.0"; }
    bool openURL(const std::string& url);

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

private:
    static Application* s_sharedApplication;
};

void MessageBox(const char* msg, const char* title);

} // namespace cocos2d

namespace platform::app {
// Every URL the program asked to open, in order.
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();
// Message boxes shown, as "title: message".
const std::vector<std::string>& messageBoxes();
void clearMessageBoxes();
// The system language as Application::getCurrentLanguage reports it, readable before (or
// without) an application instance: services made during start-up need it.
cocos2d::LanguageType systemLanguage();
} // namespace platform::app
