#pragma once
// The title screen: a Studio scene whose root is this layer. It plays its looping "loading"
// animation, preloads the atlases and textures of "ini/title/layer.xml", and offers play (with an
// optional difficulty), settings, exit and promotional links; play pushes the world map over it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/NodeCsb.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Menu;
class Scene;

class TitleLayer : public LayerExt, public NodeCsb {
public:
    static const char* const kScenePath;   // "titlelayer/TitleLayer.csb"

    TitleLayer() = default;

    // The scene the program starts with: "TitleScene" with this layer as its main layer.
    static IntrusivePtr<Scene> scene();

    bool init() override;
    void onEnter() override;
    // Escape on the title ends the program.
    void disappearance() override;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;
    ui::Widget::ccWidgetClickCallback onLocateClickCallback(const std::string& name) override;
    void onCsbLoaded(const std::string& path) override;

    void loadResources(const std::function<void()>& done);
    void onResourcesLoaded();
    void onPlay();
    void startGame();
    void onDifficultySelected(Node* widget);
    // Tints the difficulty row's button of the rate the player chose last (normal before any).
    void markChosenDifficulty();
    void openSettings();
    void openPromoLink(const std::string& key, const std::string& address);
    void onDebugToggleTap();

    // The developer menu's "test scene", set by the program at start-up; without one the row
    // does nothing.
    using SceneFactory = std::function<IntrusivePtr<Scene>()>;
    static void setTestSceneFactory(SceneFactory factory);

    bool isPreloaded() const { return _preloaded; }
    const std::vector<std::string>& getTextures() const { return _textures; }
    const std::vector<std::pair<std::string, std::string>>& getAtlases() const { return _atlases; }
    cocostudio::timeline::ActionTimeline* getTimeline() const { return _timeline.get(); }
    Menu* getDebugMenu() const { return _debugMenu; }
    static void resetDebugTaps() { s_debugTaps = 0; }

private:
    void createDebugMenu();

    std::vector<std::pair<std::string, std::string>> _atlases;
    std::vector<std::string> _textures;
    bool _preloaded = false;
    IntrusivePtr<cocostudio::timeline::ActionTimeline> _timeline;
    Menu* _debugMenu = nullptr;   // a child
    static inline int s_debugTaps = 0;
};

// The title layer of a Studio file; empty when the file's root is no TitleLayer.
IntrusivePtr<TitleLayer> loadTitleLayer(const std::string& path);

} // namespace cocos2d
