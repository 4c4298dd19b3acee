#pragma once
// The scene between the world map (or the online lobby) and a battle. It shows the loading
// screen with a random hero preview, preloads the atlases of the level's units, plays the
// level's cutscene when the level file names one, pushes the battle scene, and once the battle
// scene is gone stays two seconds and pops itself. While it lives, battle code loads further
// unit atlases through it; leaving, it unloads every atlas loaded for the level.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

class LayerLoader;

class LoadLevelScene : public SmartScene, public NodeExt {
public:
    struct Atlas {
        std::string path;   // the atlas's ".plist" file
        std::string name;   // its alias in the image manager
    };
    using ResourceGroup = std::vector<Atlas>;

    static const char* const kFile;         // "ini/gamescene/loading.xml"
    static const char* const kOnlineFile;   // "ini/gamescene/online_loading.xml"
    static const char* const kBotsFile;     // "ini/multiplayer/bots.xml"
    static constexpr float kReturnDelay = 2.0f;

    LoadLevelScene();
    ~LoadLevelScene() override;
    static IntrusivePtr<LoadLevelScene> create(int level, int mode, bool runBot);

    using SmartScene::init;
    bool init(int level, int mode, bool runBot);

    // The loading scene alive now, or null.
    static LoadLevelScene* current() { return s_current; }

    // Loads the unit's atlases now, as 16-bit images; an atlas loaded before is not read again.
    void loadUnitTextures(const std::string& unitName);

    void onEnterTransitionDidFinish() override;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    int getLevel() const { return _level; }
    int getMode() const { return _mode; }
    bool isBot() const { return _runBot; }
    LayerLoader* getLoader() const { return _loader; }
    const std::set<std::string>& getUnitNames() const { return _unitNames; }
    const std::map<std::string, ResourceGroup>& getResourceGroups() const { return _resourceGroups; }
    const std::string& getCutsceneScene() const { return _cutsceneScene; }
    const std::string& getCutsceneData() const { return _cutsceneData; }
    // The preview shown, or null.
    Node* getHeroPreview() const { return _heroPreview; }
    bool hasContinuation() const { return static_cast<bool>(_continuation); }

    // The steps of the scene's life, in order.
    void createLoader();
    void showHeroPreview();
    void collectLevelResources();
    void queueResources();
    void addResourceGroup(const std::string& name);
    void onLoadingFinished();
    void playCutscene();
    void pushGameScene();
    void returnToMap();
    void makeBotOpponent();

private:
    int _level = -1;
    int _mode = 1;
    bool _runBot = false;
    std::function<void()> _continuation;
    IntrusivePtr<LayerLoader> _loader;
    std::set<std::string> _unitNames;
    std::string _cutsceneScene;
    std::string _cutsceneData;
    std::map<std::string, ResourceGroup> _resourceGroups;
    Node* _heroPreview = nullptr;   // a child of "content"

    static inline LoadLevelScene* s_current = nullptr;
};

} // namespace cocos2d
