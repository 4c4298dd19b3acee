/*
 * Carries the player from the title scene to the map. loadTitleLayer creates the node tree whose
 * root is the layer; init reads the resource lists and begins loading, and onCsbLoaded then
 * reaches the children and starts the waiting animation. onResourcesLoaded sets _preloaded, which
 * decides whether a press on play opens the map at once or loads first. Buttons get their handlers
 * by name from onLocateClickCallback, and the chosen difficulty is handed on through the profile
 * value "difficult_rate".
 */
#include "frontend/TitleLayer.h"

#include <cstdio>
#include <cstring>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "base/Director.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/StoreLink.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/LayerLoader.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/MapLayer.h"
#include "frontend/SettingTitleScreen.h"
#include "profile/AdsPlugin.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"
#include "ui/UIHelper.h"

namespace cocos2d {

const char* const TitleLayer::kScenePath = "titlelayer/TitleLayer.csb";

namespace {
const int kLoaderTag = 999;
const Color3B kChosenTint(255, 208, 64);   // the chosen difficulty stands out in gold

TitleLayer::SceneFactory& testSceneFactory() {
    // A static inside the function exists from its first use, whatever the order in which the
    // program's globals are set up.
    static TitleLayer::SceneFactory factory;
    return factory;
}
} // namespace

void TitleLayer::setTestSceneFactory(SceneFactory factory) { testSceneFactory() = std::move(factory); }

IntrusivePtr<TitleLayer> loadTitleLayer(const std::string& path) {
    IntrusivePtr<Node> node(CSLoader::createNode(path));
    // The root's class is decided by the scene file. If it is no TitleLayer, the result is empty
    // and the tree is released with node.
    IntrusivePtr<TitleLayer> layer(dynamic_cast<TitleLayer*>(node.get()));
    if (layer) layer->onCsbLoaded(path);
    return layer;
}

IntrusivePtr<Scene> TitleLayer::scene() {
    IntrusivePtr<TitleLayer> layer = loadTitleLayer(kScenePath);
    if (!layer) return IntrusivePtr<Scene>();
    // The size has to be set before doLayout, which places the children relative to it.
    layer->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(layer.get());
    IntrusivePtr<SmartScene> scene = SmartScene::create(layer);
    if (!scene) return IntrusivePtr<Scene>();
    scene->setName("TitleScene");
    return scene;
}

void TitleLayer::onCsbLoaded(const std::string& path) {
    // The scene's nodes exist only now: the reader made the layer before its children.
    if (!Config::shared().getBool("useRestoreButton"))
        if (Node* restore = getNodeByPath(this, "mainmenu/restore")) restore->setVisible(false);
    if (Node* settings = getNodeByPath(this, "menusettings")) settings->setVisible(true);
    _timeline = CSLoader::createTimeline(path);
    if (!_timeline) return;
    // The timeline is itself an action and advances only while it runs on the layer. Later play
    // calls on _timeline merely switch to another animation.
    runAction(_timeline.get());
    _timeline->play("loading", true);
}

bool TitleLayer::init() {
    if (!LayerExt::init()) return false;
    ImageManager::shared().loadPlist("images/other.plist", "other");
    // This fills _textures and _atlases through loadXmlEntity, so it has to precede loadResources,
    // which would otherwise find nothing to load.
    NodeExt::load("ini/title/layer.xml");
    loadResources([this] { onResourcesLoaded(); });
    _dispatchBackButton = true;
    if (DebugIDs::shared().isDebug()) createDebugMenu();
    AdsPlugin::shared().hideBanner();
    return true;
}

void TitleLayer::onEnter() {
    LayerExt::onEnter();
    AudioEngine::shared().playMusic("##music_mainmenu##");
}

void TitleLayer::disappearance() { Director::getInstance()->end(); }

bool TitleLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    // The tag is only recorded here; the loading itself waits for loadResources.
    if (tag != "resources") return LayerExt::loadXmlEntity(tag, xml);
    for (pugi::xml_node texture : xml.child("textures").children())
        _textures.push_back(texture.attribute("path").as_string());
    for (pugi::xml_node atlas : xml.child("atlases").children())
        _atlases.emplace_back(atlas.attribute("path").as_string(), atlas.attribute("name").as_string());
    return true;
}

ui::Widget::ccWidgetClickCallback TitleLayer::onLocateClickCallback(const std::string& name) {
    if (name == "cb_play") return [this](Ref*) { onPlay(); };
    if (name == "cb_setting") return [this](Ref*) { openSettings(); };
    if (name == "cb_exit") return [](Ref*) { Director::getInstance()->end(); };
    if (name == "select_difficult")
        return [this](Ref*) {
            // Marked again at each opening, because another difficulty may have been saved since
            // the last one.
            markChosenDifficulty();
            if (_timeline) _timeline->play("select_dif_anim", false);
        };
    if (name == "difficultSelected") return [this](Ref* sender) { onDifficultySelected(dynamic_cast<Node*>(sender)); };
    const std::string prefix = "openurl:";
    // A name such as "openurl:news" gives the key "news". Its address is read from the
    // configuration now, when the callback is made, and not at the press.
    if (name.compare(0, prefix.size(), prefix) == 0) {
        const std::string key = name.substr(prefix.size());
        const std::string address = Config::shared().get<std::string>(key);
        return [this, key, address](Ref*) { openPromoLink(key, address); };
    }
    return nullptr;
}

void TitleLayer::loadResources(const std::function<void()>& done) {
    if (_textures.empty() && _atlases.empty()) {
        // Even with nothing to load, done runs from an action and not inside this call. That lets
        // init return and onCsbLoaded set _timeline before onResourcesLoaded wants to play it.
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create(done)));
        return;
    }
    IntrusivePtr<LayerLoader> loader = LayerLoader::create(_textures, done, false);
    if (!loader) return;
    // The atlases have to be handed over before loadNext starts the work.
    loader->addAtlases(_atlases);
    addChild(loader.get(), 999);
    loader->setVisible(false);
    // onResourcesLoaded finds the loader again by this tag.
    loader->setTag(kLoaderTag);
    loader->loadNext();
}

void TitleLayer::onResourcesLoaded() {
    TutorialManager::shared();
    // The loader may be calling from inside its own update: it goes at the next step.
    if (Node* loader = getChildByTag(kLoaderTag)) loader->runAction(RemoveSelf::create());
    // startGame comes through here again; _preloaded keeps the animation from playing a second
    // time.
    if (!_preloaded && _timeline) _timeline->play("loading_promo_steam", false);
    _preloaded = true;
    createLoadingIndicator("other::loading.png");
}

void TitleLayer::onPlay() {
    // A press before the preload has finished starts a load that ends in startGame, so the map
    // waits for its resources.
    if (_preloaded) startGame();
    else loadResources([this] { startGame(); });
}

void TitleLayer::startGame() {
    AdsPlugin::shared().cacheRewardVideo();
    AdsPlugin::shared().cacheInterstitial();
    onResourcesLoaded();
    // Pushed and not replaced, so the title scene stays on the stack below the map and comes back
    // when the map is popped.
    if (IntrusivePtr<SmartScene> map = MapLayer::scene()) Director::getInstance()->pushScene(map.get());
}

void TitleLayer::onDifficultySelected(Node* widget) {
    const std::string name = widget ? widget->getName() : std::string();
    // Stays 1 for a null widget or a name that is none of the four.
    float rate = 1.0f;
    if (name == "easy") rate = Config::shared().get<float>("easyRate");
    else if (name == "normal") rate = Config::shared().get<float>("normalRate");
    else if (name == "hard") rate = Config::shared().get<float>("hardRate");
    else if (name == "chaos") rate = Config::shared().get<float>("chaosRate");
    char text[32];
    // Two decimals are part of the stored form: 0.8 becomes "0.80". markChosenDifficulty formats
    // the configured rates the same way and compares texts, so the two formats have to agree.
    std::snprintf(text, sizeof(text), "%.2f", rate);
    // Stored before onPlay, so the value is there when the map opens.
    UserData::shared().setValue("difficult_rate", text);
    onPlay();
}

void TitleLayer::markChosenDifficulty() {
    const std::string saved = UserData::shared().getString("difficult_rate", "");
    for (const char* name : {"easy", "normal", "hard", "chaos"}) {
        Node* button = getNodeByPath(this, std::string("difficulty/") + name);
        if (!button) continue;
        char rate[32];
        std::snprintf(rate, sizeof(rate), "%.2f", Config::shared().get<float>(std::string(name) + "Rate"));
        // The profile keeps the rate and not the button's name, so a button is recognised by its
        // rate: a saved "1.50" marks the one configured as 1.5. With nothing saved, "normal" is
        // marked.
        const bool chosen = saved.empty() ? std::strcmp(name, "normal") == 0 : saved == rate;
        // The others are set back to white, which clears the mark of an earlier choice.
        button->setColor(chosen ? kChosenTint : Color3B::WHITE);
    }
}

void TitleLayer::openSettings() { SettingTitleScreen::openOver(this, false); }

void TitleLayer::openPromoLink(const std::string& key, const std::string& address) {
    // To the analytics service, like every other event of the game, with the link that was used.
    ParamCollection event;
    event.set("event", "promo_button");
    event.set("link", key);
    // Sent before the link opens and also for an empty address, where the press is counted but
    // nothing opens.
    AdsPlugin::shared().sendStatistic(event);
    if (!address.empty()) openStoreLink(address);
}

void TitleLayer::createDebugMenu() {
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 99999);
    struct Row {
        const char* text;
        Vec2 position;
        float scale;
        std::function<void(Ref*)> action;
    };
    const Row rows[] = {
        {"++", Vec2(10, 10), 5, [this](Ref*) { onDebugToggleTap(); }},
        {"clear UD", Vec2(50, 100), 1,
         [](Ref*) {
             UserData::getDocument().reset();
             UserData::shared().save();
         }},
        {"test scene", Vec2(50, 200), 1,
         [](Ref*) {
             // Looked up at the tap, so a factory set after the menu was built still counts;
             // without one the button does nothing.
             if (!testSceneFactory()) return;
             if (IntrusivePtr<Scene> scene = testSceneFactory()()) Director::getInstance()->pushScene(scene.get());
         }},
    };
    for (const Row& row : rows) {
        MenuItemTextBG* item = MenuItemTextBG::create(row.text, row.action, Color3B::BLACK, Color4F::GRAY);
        if (!item) continue;
        item->setPosition(row.position);
        item->setScale(row.scale);
        item->setCascadeOpacityEnabled(true);
        item->setName(row.text);
        menu->addChild(item);
    }
    menu->setCascadeOpacityEnabled(true);
    // Hidden by opacity and not by visibility: an invisible menu takes no touches, yet "++" has to
    // be tappable to switch developer mode on. The cascade set on the menu and its items carries
    // the opacity down to the texts.
    menu->setOpacity(DebugIDs::shared().developerMode ? 255 : 0);
    _debugMenu = menu;
}

void TitleLayer::onDebugToggleTap() {
    DebugIDs& debug = DebugIDs::shared();
    if (debug.developerMode) {
        // Leaving developer mode takes five taps: four raise the counter from 0 to 4, and the
        // fifth finds 4 and switches. Entering takes ten, the last one finding 9. Each switch
        // resets the counter, so the next count starts from 0.
        if (s_debugTaps == 4) {
            s_debugTaps = 0;
            debug.developerMode = false;
            if (_debugMenu) _debugMenu->setOpacity(0);
            return;
        }
    } else if (s_debugTaps == 9) {
        s_debugTaps = 0;
        debug.developerMode = true;
        if (_debugMenu) _debugMenu->setOpacity(255);
        return;
    }
    ++s_debugTaps;
}

} // namespace cocos2d
