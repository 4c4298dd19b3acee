// Windows-style entry of the game. Until the application shell lands it shows an empty scene.
#include "cocos2d.h"
#include "windows.h"

namespace {
class BootstrapApp : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override {
        using namespace cocos2d;
        auto* director = Director::getInstance();
        auto* view = GLViewImpl::createWithRect("towerdefence", Rect(0, 0, 1366, 768));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1366, 768, ResolutionPolicy::SHOW_ALL);
        auto* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(20, 30, 40, 255)));
        director->runWithScene(scene);
        log("towerdefence: started");
        return true;
    }
    void applicationDidEnterBackground() override { cocos2d::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { cocos2d::Director::getInstance()->startAnimation(); }
};
} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    BootstrapApp app;
    return app.run();
}
