/*
 * Gets a battle ready and leads the player through it: loads the atlases the level needs, plays an
 * optional cutscene, starts the battle and finally goes back to the previous scene. init loads the
 * layout first, because it lists the resource groups, then collects unit names from the level file
 * and queues the groups that match. From there on _continuation carries control: each scene pushed
 * on top sets the step to run when this scene is entered again. Images are unloaded in the
 * destructor, so this scene stays on the stack beneath the battle.
 */
#include "battlescreen/LoadLevelScene.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Follow.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/TransitionFade.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battle/units/UnitInfo.h"
#include "battlescreen/GameScene.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/LayerLoader.h"
#include "frontend/Cutscene.h"
#include "online/OnlineConnector.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

const char* const LoadLevelScene::kFile = "ini/gamescene/loading.xml";
const char* const LoadLevelScene::kOnlineFile = "ini/gamescene/online_loading.xml";
const char* const LoadLevelScene::kBotsFile = "ini/multiplayer/bots.xml";

namespace {

const int kOnlineMode = 4;

// The unit a wave or a wave line names: "name", else "defaultname".
std::string unitNameOf(const pugi::xml_node& xml) {
    // The attribute's presence decides, not its text: an empty "name" gives an empty string and
    // does not fall back to "defaultname". Callers skip empty names.
    if (pugi::xml_attribute name = xml.attribute("name")) return name.as_string();
    return xml.attribute("defaultname").as_string();
}

const char* wavesSectionOf(int mode) {
    // Mode 4 has no section of its own and uses the ordinary waves, like any mode other than 2 and
    // 3.
    switch (mode) {
    case 2: return "waves_hard";
    case 3: return "waves_survival";
    default: return "waves";
    }
}

void setLabelText(Node* root, const std::string& path, float value) {
    // The cast drops the fraction, so 2.9 is shown as 2. A path that leads to no label is passed
    // over.
    if (auto* label = getNodeByPath<Label>(root, path)) label->setString(toStr(static_cast<int>(value)));
}

} // namespace

LoadLevelScene::LoadLevelScene() { s_current = this; }

LoadLevelScene::~LoadLevelScene() {
    ImageManager::shared().unloadAll();
    // A newer loading scene may have taken this place already, and its pointer must not be
    // cleared.
    if (s_current == this) s_current = nullptr;
}

IntrusivePtr<LoadLevelScene> LoadLevelScene::create(int level, int mode, bool runBot) {
    return make<LoadLevelScene>(level, mode, runBot);
}

bool LoadLevelScene::init(int level, int mode, bool runBot) {
    IntrusivePtr<Layer> mainLayer(Layer::create());
    mainLayer->setName("mainlayer");
    if (!SmartScene::init(mainLayer)) return false;
    setName("LoadLevelScene");
    _level = level;
    _mode = mode;
    const char* file = mode == kOnlineMode ? kOnlineFile : kFile;
    if (mode == kOnlineMode) {
        // Stored in mode 4 only; in other modes the argument has no effect, and the battle gets
        // the member's initial value.
        _runBot = runBot;
        // Has to come before the macros below, since it writes the opponent's name and score that
        // they read.
        if (runBot) makeBotOpponent();
        OnlineConnector& online = OnlineConnector::shared();
        // Nicknames are set as literals, so a name that looks like a macro is shown as it is
        // written.
        xmlLoader::setMacroLiteral("opponent_name", online.opponent.nickname);
        xmlLoader::setMacro("opponent_score", toStr(online.opponent.score));
        xmlLoader::setMacroLiteral("player_name", online.player.nickname);
        xmlLoader::setMacro("player_score", toStr(online.player.score));
        xmlLoader::setMacro("bet", "50");
        xmlLoader::setMacro("reward", "90");
    }
    createLoader();
    NodeExt::load(file);
    showHeroPreview();
    collectLevelResources();
    _loader->minimumTime = strTo<float>(_params.get("minloading_duration", "0.1"));
    queueResources();
    return true;
}

void LoadLevelScene::createLoader() {
    const bool report = _mode == kOnlineMode && !_runBot;
    // The atlas list starts empty because the groups are unknown until the layout and the level
    // file are read; addResourceGroup fills it later.
    _loader = LayerLoader::create({}, [this] { onLoadingFinished(); }, report);
    if (!_loader) return;
    _loader->setName("loader");
    pushLayer(_loader, true);
}

bool LoadLevelScene::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag != "resources") return NodeExt::loadXmlEntity(tag, xml);
    // Every element under "resources" is a named group, and every element inside it an atlas with
    // a path and a name. The type checks skip comments and text between them.
    for (pugi::xml_node group = xml.first_child(); group; group = group.next_sibling()) {
        if (group.type() != pugi::node_element) continue;
        ResourceGroup atlases;
        for (pugi::xml_node atlas = group.first_child(); atlas; atlas = atlas.next_sibling()) {
            if (atlas.type() != pugi::node_element) continue;
            atlases.push_back({atlas.attribute("path").as_string(), atlas.attribute("name").as_string()});
        }
        // A later group of the same name replaces the earlier one.
        _resourceGroups[group.attribute("name").as_string()] = std::move(atlases);
    }
    return true;
}

void LoadLevelScene::showHeroPreview() {
    Node* content = getNodeByPath(this, "content");
    if (!content || content->getChildrenCount() == 0) return;
    const auto& children = content->getChildren();
    // One child is picked at random: a draw of 17 with 5 children gives index 2. The cast comes
    // before the modulo, so both sides are unsigned.
    Node* hero = children.at(static_cast<size_t>(compat::rand()) % children.size());
    hero->setVisible(true);
    _heroPreview = hero;
    // Hero files are plain unit names like every unit file; a "hero/" folder prefix would be
    // refused by the unit-name check and read as all zeros.
    const UnitInfo::Info& info = UnitInfo::shared().getInfo(hero->getName());
    setLabelText(hero, "stats/atk/value", info.damage);
    setLabelText(hero, "stats/arm/value", info.armor);
    setLabelText(hero, "stats/vlc/value", info.velocity);
    setLabelText(hero, "stats/hlt/value", info.health);
}

void LoadLevelScene::collectLevelResources() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, GameBoard::getLevelFileName(_level, _mode));
    if (pugi::xml_node cutscene = root.child("cutscene")) {
        _cutsceneScene = cutscene.attribute("scene").as_string();
        _cutsceneData = cutscene.attribute("data").as_string();
    }
    // Missing sections need no check: pugixml returns a null node, whose list of children is
    // empty, so a level without waves for this mode adds no names here.
    for (pugi::xml_node wave : root.child(wavesSectionOf(_mode)).children()) {
        if (wave.type() != pugi::node_element) continue;
        if (std::string name = unitNameOf(wave); !name.empty()) _unitNames.insert(name);
        // A wave and each of its lines may name a unit of their own, so both levels are searched.
        for (pugi::xml_node line : wave.children()) {
            if (line.type() != pugi::node_element) continue;
            if (std::string name = unitNameOf(line); !name.empty()) _unitNames.insert(name);
        }
    }
    for (pugi::xml_node unit : root.child("units").children()) {
        // Names from this section are added unchecked and may be empty; queueResources skips the
        // empty ones.
        if (unit.type() == pugi::node_element) _unitNames.insert(unit.attribute("name").as_string());
    }
}

void LoadLevelScene::queueResources() {
    for (const std::string& name : _unitNames)
        if (!name.empty()) addResourceGroup(name);
    // Queued for every level, after the units' own groups. Loading starts only when the whole list
    // is in place.
    addResourceGroup("game");
    if (_loader) _loader->loadNext();
}

void LoadLevelScene::addResourceGroup(const std::string& name) {
    auto group = _resourceGroups.find(name);
    // A unit without a group of its own is skipped without a message.
    if (group == _resourceGroups.end()) return;
    std::vector<LayerLoader::Entry> entries;
    entries.reserve(group->second.size());
    for (const Atlas& atlas : group->second) entries.emplace_back(atlas.path, atlas.name);
    if (_loader) _loader->addAtlases(entries);
    for (const Atlas& atlas : group->second) ImageManager::shared().unloadable.insert(atlas.name);
}

void LoadLevelScene::onLoadingFinished() {
    if (!_cutsceneScene.empty()) playCutscene();
    else pushGameScene();
    // Only hidden, not removed: this scene shows again between the cutscene, the battle and the
    // return, and returnToMap takes the loader away.
    if (_loader) _loader->setVisible(false);
}

void LoadLevelScene::playCutscene() {
    IntrusivePtr<Cutscene> cutscene = loadCutscene(_cutsceneScene, _cutsceneData);
    if (!cutscene) {
        // The level still gets played, only without its cutscene.
        logMessage("LoadLevelScene: no cutscene in [%s]", _cutsceneScene.c_str());
        pushGameScene();
        return;
    }
    Director* director = Director::getInstance();
    cutscene->setContentSize(director->getVisibleSize());
    director->pushScene(TransitionFade::create(0.5f, cutscene));
    // Keeps the cutscene centred on its camera node without leaving the 1366 by 768 area. A
    // cutscene without such a node stays still.
    if (Node* camera = cutscene->getChildByName("camera"))
        cutscene->runAction(Follow::create(camera, Rect(0, 0, 1366, 768)));
    // Runs when the cutscene ends and this scene is entered again, which then starts the battle.
    _continuation = [this] { pushGameScene(); };
}

void LoadLevelScene::pushGameScene() {
    IntrusivePtr<GameScene> battle = GameScene::create(_level, _mode, _runBot);
    if (!battle) {
        // Back to where the level was launched from rather than staying on the loading screen.
        logMessage("LoadLevelScene: the battle of level %d in mode %d cannot be made", _level, _mode);
        // Nothing was pushed, so there is no later entry to wait for and the return starts at
        // once.
        returnToMap();
        return;
    }
    Director::getInstance()->pushScene(battle);
    // Replaces the step set for the cutscene. A level with a cutscene thus goes from loading to
    // cutscene to battle and back, and one without it skips the middle step.
    _continuation = [this] { returnToMap(); };
}

void LoadLevelScene::returnToMap() {
    if (_loader) _loader->removeFromParent();
    // The pop is delayed by an action instead of done here, because this method can run inside
    // onEnterTransitionDidFinish, while the scene is still being entered.
    runAction(Sequence::create(DelayTime::create(kReturnDelay),
                               CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void LoadLevelScene::onEnterTransitionDidFinish() {
    SmartScene::onEnterTransitionDidFinish();
    // Kept after it runs: the next return to this scene runs the same step again.
    if (_continuation) _continuation();
}

void LoadLevelScene::loadUnitTextures(const std::string& unitName) {
    auto group = _resourceGroups.find(unitName);
    if (group == _resourceGroups.end()) return;
    ImageManager& images = ImageManager::shared();
    for (const Atlas& atlas : group->second) {
        // The default pixel format is global. RGBA4444 takes 2 bytes a pixel instead of 4, so a
        // 1024 by 1024 atlas needs 2 MB rather than 4 MB; it is set back right after the load so
        // that other textures keep their full colour depth.
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
        images.loadPlist(atlas.path, atlas.name);
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        images.unloadable.insert(atlas.name);
    }
}

void LoadLevelScene::makeBotOpponent() {
    pugi::xml_document doc;
    xmlLoader::readDocument(doc, kBotsFile);
    pugi::xml_node names = doc.document_element().child("names");
    std::vector<std::string> first;
    std::vector<std::string> last;
    for (pugi::xml_node name : names.child("first").children())
        if (name.type() == pugi::node_element) first.push_back(name.attribute("value").as_string());
    for (pugi::xml_node name : names.child("last").children())
        if (name.type() == pugi::node_element) last.push_back(name.attribute("value").as_string());
    // A second top-level element is what readers of one-root files drop, so the bundled file
    // keeps "rating" inside its root; one beside the root is still read.
    pugi::xml_node rating = doc.child("rating");
    if (!rating) rating = doc.document_element().child("rating");
    // The file gives a percentage: 20 becomes 0.2. Without the attribute the scatter is 0 and the
    // bot's score equals the player's.
    const float scatter = rating.attribute("scatter").as_float(0) * 0.01f;

    // Two draws always, so the score draw does not depend on the names the file gives.
    const int firstDraw = compat::rand();
    const int lastDraw = compat::rand();
    std::string name;
    if (first.empty() || last.empty()) {
        logMessage("LoadLevelScene: [%s] lacks first or last names", kBotsFile);
        // With one list empty, the name is a single word from the other; with both empty it is
        // "Bot".
        name = first.empty() ? (last.empty() ? std::string("Bot") : last[lastDraw % last.size()])
                             : first[firstDraw % first.size()];
    } else {
        name = first[firstDraw % first.size()] + " " + last[lastDraw % last.size()];
    }
    // Maps the draw to the range from -1 to 1: 0 gives -1 and the largest draw gives 1.
    const float r = static_cast<float>(compat::rand()) / compat::kRandMax * 2.0f - 1.0f;
    OnlineConnector& online = OnlineConnector::shared();
    online.opponent.nickname = name;
    // A scatter from the file may be anything: the score stays a whole number in range.
    const double score = (static_cast<double>(r) * scatter + 1.0) * online.player.score;
    // Converting a value outside the range of int is undefined in C++, so the score is clamped
    // first. Infinity and NaN are replaced by the player's own score.
    online.opponent.score = std::isfinite(score) ? static_cast<int>(std::clamp<double>(score, INT_MIN, INT_MAX))
                                                 : online.player.score;
}

} // namespace cocos2d
