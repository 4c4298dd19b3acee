#pragma once
// A tutorial window: a layer described by its own file, whose properties place it, attach it to
// the running scene, let taps close it, name the tutorial that follows and touch the profile.
// Its menus and taps close it through the tutorial manager.
#include <functional>
#include <string>
#include <vector>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Event;
class Touch;

class Tutorial : public LayerExt {
public:
    // The window's own property ids, registered by the tutorial manager.
    enum PropertyId : int {
        kPropertyAutoPos = 87,
        kPropertyParent = 88,
        kPropertyAsBlockingLayer = 89,
        kPropertyCloseByTap = 90,
        kPropertyNextTutorial = 91,
        kPropertyShopGift = 92,
        kPropertySetLevelsScore = 93,
        kPropertySelectHero = 94,
        kPropertyResetHeroSkills = 95,
        kPropertyHeroMinLevel = 96,
        kPropertyCountTapForClose = 97,
    };

    Tutorial() = default;

    // Loads the window's file (`make<Tutorial>(path)`); an unreadable file gives an empty window.
    // The engine layer's own set-up is not run for a window.
    using LayerExt::init;
    bool init(const std::string& path);

    using LayerExt::setProperty;
    bool setProperty(int id, const std::string& value) override;
    bool setProperty(const std::string& name, const std::string& value) override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void runOnEnterEvent();
    void runOnExitEvent();

    // Adds one more tap listener: every listener counts each tap.
    void enableTapToClose();
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);

    int getTapCounter() const { return _tapCounter; }
    const std::string& getNextTutorial() const { return _nextTutorial; }

private:
    int _tapCounter = 1;
    std::string _nextTutorial;
};

// Escape (also the back key) runs the layer's "onexit" list; it closes nothing by itself.
void addBackKeyListener(LayerExt* layer);

} // namespace cocos2d
