/*
 * Runs the world map: a scrolling picture with flags for the opened levels, dotted paths between
 * them, fog over the rest, and the cards and dialogs a tap leads to. `load` copies the location
 * lists out of the layout, and `rebuild` turns them and the saved progress into flags, dots and
 * fog, again after each unlock or edit. A tap stores `_selectedLevel` and opens a card; its
 * buttons come back through `getCallbackByDescription` to `runLevel`, which checks the price
 * before `launchLevel` pushes the battle. `UserData` brings the result back to `onEnter`. In
 * developer mode a held key turns touches into layout edits.
 */
#include "frontend/MapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <windows.h>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "profile/AdsPlugin.h"
#include "profile/Leaderboard.h"
#include "profile/PlayServices.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboardCodes.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/FileUtils.h"
#include "base/GLView.h"
#include "base/Touch.h"
#include "battle/AutoPlayer.h"
#include "battle/LevelParams.h"
#include "battlescreen/LoadLevelScene.h"
#include "cardscreens/CardUpgrader.h"
#include "cards/CardsController.h"
#include "cardscreens/HangarLayer.h"
#include "cards/NewCardsCollection.h"
#include "cards/Reward.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/Text.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "frontend/AutoPlayerSceneStage.h"
#include "framework/services/Language.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/MouseHoverScroll.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/LaunchLevelLayer2.h"
#include "frontend/NoFuelDialog.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/RateMeLayer.h"
#include "frontend/ScoreLayer.h"
#include "frontend/SettingTitleScreen.h"
#include "frontend/shop/ShopLayer2.h"
#include "frontend/shop/SpecialOfferLayer.h"
#include "frontend/shop/SpecialOfferNode.h"
#include "online/LoginLayer.h"

namespace cocos2d {

namespace {

// The layout editor writes back to this path. `init` loads the same file by folder and name, so
// the two spellings have to change together.
const char* const kLayoutPath = "ini/map/maplayer.xml";
// Each name serves both as a `UserData` key and as a layout macro. `init` publishes the stored
// values, taking true for a key that was never stored, and `setProperty` stores new ones under the
// same names.
const char* const kUnlockFlags[] = {"unlock_shop",          "unlock_hangar",         "unlock_allcards",
                                    "unlock_special_offer", "unlock_cardupgrader",   "unlock_notifications",
                                    "unlock_restart",       "unlock_rateus"};

// Decides by the first character alone: "1", "true" and "Yes" are true, while "on", "0" and a
// present but empty attribute are false. The fallback applies only when the attribute is absent.
bool readBoolText(const pugi::xml_attribute& attribute, bool fallback) {
    if (!attribute) return fallback;
    const char c = attribute.as_string()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Cubic curve from `p0` at t = 0 to `p3` at t = 1. The four weights add up to 1; at t = 0.5 they
// are 0.125, 0.375, 0.375 and 0.125.
Vec2 bezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + c1 * (3 * t * u * u) + c2 * (3 * t * t * u) + p3 * (t * t * t);
}

// Both switches have to be on, so the developer flag alone does not open the cheats or the layout
// editor.
bool developerMode() {
    DebugIDs& debug = DebugIDs::shared();
    return debug.isDebug() && debug.developerMode;
}

// A path that finds no node is passed over, so a layout may leave out the optional parts.
void setVisibleAt(Node* root, const std::string& path, bool visible) {
    if (Node* node = getNodeByPath(root, path)) node->setVisible(visible);
}

} // namespace

// The offer has to exist before `init` loads the layout: an `unlock_special_offer` property met
// there unlocks it, and `setProperty` skips that step while the pointer is null.
MapLayer::MapLayer() {
    setName("maplayer");
    // Made before any shop opens: the shops and the map's ribbon show this one offer.
    _specialOffer = makeIntrusive<SpecialOfferNode>();
}

// Takes this map out of the shared services that outlive it. Their entries hold its node or
// callbacks that capture `this`, and would be used after the map is gone.
MapLayer::~MapLayer() {
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    // Cleared only while the service still points at this map; another map may have registered
    // itself in `onEnter` since, and its entry must stay.
    if (hover.getNode() == _map) {
        hover.setNode(nullptr);
        hover.setTouchInfo(nullptr);
    }
    Observer<void(bool)>& videos = AdsPlugin::shared().getResultObserver();
    videos.remove(static_cast<int>(_ID));
    // A video asked for with no shop open answers under 0, to this map: it must not reach it now.
    if (_videoPending) videos.remove(0);
}

// Builds the map and the score bar before the scene, and returns an empty pointer if either fails,
// so no half-made scene is handed out. The bar is a sibling of the map, not its child: `onEnter`
// reaches it through the parent under the name "scorelayer".
IntrusivePtr<SmartScene> MapLayer::scene() {
    IntrusivePtr<MapLayer> layer = make<MapLayer>();
    IntrusivePtr<ScoreLayer> bar = ScoreLayer::create();
    if (!layer || !bar) return IntrusivePtr<SmartScene>();
    IntrusivePtr<SmartScene> scene = SmartScene::create(layer);
    if (!scene) return scene;
    scene->setName("MapScene");
    bar->setName("scorelayer");
    scene->addChild(bar.get(), 999);
    return scene;
}

// The order matters: macros first, because the layout may use them while loading; then the layout,
// which supplies the "map" node and the lists; then the flag menu, which `rebuild` fills. A
// missing map node or flag menu fails the whole layer, since later methods use both without a
// check.
bool MapLayer::init() {
    if (!LayerExt::init()) return false;
    createLoadingIndicator("other::loading.png");
    UserData& user = UserData::shared();
    for (const char* key : kUnlockFlags) xmlLoader::setMacro(key, toStr(user.getBool(key, true)));

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) { onKeyReleased(static_cast<int>(key)); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // Set before the layout is read and refreshed in `onEnter`, because the availability of a
    // video can change between visits.
    xmlLoader::setMacro("adsvideo_availabled", toStr(AdsPlugin::shared().isRewardVideoAvailable()));
    NodeExt::load("ini/map", "maplayer.xml");
    if (Node* leaderboards = getNodeByPath(this, _params.get("pathto_leaderboards", "unknowpath")))
        leaderboards->setVisible(Config::shared().getBool("useLeaderboards"));

    _map = getChildByName("map");
    if (!_map) return false;
    // Has to exist before the first `onEnter`, touch or `update`, all of which use it without a
    // null check.
    _touchInfo = newScrollTouchInfo();
    _touchInfo->node = _map;
    _map->addChild(SpecialOfferLayer::create().get());
    _flagsMenu = ScrollMenu::create();
    if (!_flagsMenu) return false;
    _flagsMenu->setName("locations");
    // The map itself scrolls; the menu only takes taps on its flags.
    _flagsMenu->setScrollEnabled(false);
    // At zero the menu's coordinates match those of the map, so positions from the layout can be
    // given to flags and path dots alike.
    _flagsMenu->setPosition(Vec2::ZERO);
    _map->addChild(_flagsMenu.get(), 1);

    const float mapHeight = _map->getContentSize().height;
    GLView* view = Director::getInstance()->getOpenGLView();
    // Fits the map to the design height, leaving only its width to scroll: a map 1536 high on a
    // design height of 768 gets the scale 0.5. The test for a positive height keeps the division
    // from being by zero.
    if (mapHeight > 0 && view) _map->setScale(view->getDesignResolutionSize().height / mapHeight);

    setupMenu();
    EventListenerTouchAllAtOnce* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    // The fog is optional. The file is looked for once here, and `updateFogOfWar` does nothing
    // when it is absent.
    _fogEnabled = FileUtils::getInstance()->isFileExist("ini/map/fog_of_war.xml");
    rebuild();
    _builtByInit = true;
    if (developerMode()) createDeveloperMenu();

    // Put off to an action step, so the tutorial hears of the map after `init` has returned and
    // the node is running, not while it is still being built.
    runAction(Sequence::create(DelayTime::create(0), CallFunc::create([] {
        TutorialManager::shared().onEvent("map_oncreate");
    })));
    return true;
}

// Missing attributes get values that mean no restriction: 0 stars never locks a flag, and an
// `afterlevel` of -1 is never above the number of levels passed, so such a survival location is
// open from the start.
MapLayer::Location MapLayer::readLocation(const pugi::xml_node& xml) {
    Location loc;
    loc.pos = strTo<Point>(xml.attribute("pos").as_string());
    loc.poslock = strTo<Point>(xml.attribute("poslock").as_string());
    loc.controlA = strTo<Point>(xml.attribute("controlA").as_string());
    loc.controlB = strTo<Point>(xml.attribute("controlB").as_string());
    loc.survival = readBoolText(xml.attribute("survival"), false);
    loc.stars = xml.attribute("stars").as_int(0);
    loc.afterlevel = xml.attribute("afterlevel") ? xml.attribute("afterlevel").as_int(-1) : -1;
    loc.unlockframe = xml.attribute("unlockframe").as_string();
    loc.unlocktext = xml.attribute("unlocktext").as_string();
    return loc;
}

void MapLayer::readLocations(const pugi::xml_node& root, std::vector<Location>& locations,
                             std::vector<Location>& survivalLocations) {
    for (pugi::xml_node loc : root.child("locations").children("location")) locations.push_back(readLocation(loc));
    for (pugi::xml_node loc : root.child("locations_survival").children("location"))
        survivalLocations.push_back(readLocation(loc));
}

// Clearing the lists first makes a second load replace the locations rather than append to them.
// Their number is also published in `UserData`, and `editorBegan` keeps it current when it adds or
// removes one.
void MapLayer::load(const pugi::xml_node& xml) {
    // The loader consumes what it applies; the lists are read from a copy.
    pugi::xml_document copy;
    copy.append_copy(xml);
    LayerExt::load(xml);
    _locations.clear();
    _survivalLocations.clear();
    readLocations(copy.first_child(), _locations, _survivalLocations);
    UserData::shared().setInt("locations_count", static_cast<int>(_locations.size()));
}

bool MapLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    // Reports the two lists as handled, so the base class does not try to interpret them; `load`
    // reads them separately.
    if (tag == "locations" || tag == "locations_survival") return true;
    return LayerExt::loadXmlEntity(tag, xml);
}

// Takes the map's own properties and passes the rest to the base class. The unlock names go to
// both the macro and `UserData`, so the layouts loaded next see the new value and the next `init`
// starts from it.
bool MapLayer::setProperty(const std::string& name, const std::string& value) {
    UserData& user = UserData::shared();
    const bool on = strTo<bool>(value);
    if (name == "usedialog") {
        // The layout can ask for dialogs, but the configuration has to permit them too; either one
        // saying no turns them off.
        _useDialog = on && Config::shared().getBool("useDialogs");
        return true;
    }
    if (name == "dispatchbackbutton") {
        _dispatchBackButton = on;
        return true;
    }
    static const std::pair<const char*, const char*> buttons[] = {
        {"unlock_shop", "path_to_shop_button"},
        {"unlock_hangar", "path_to_hangar_button"},
        {"unlock_allcards", "path_to_allcards_button"},
        {"unlock_cardupgrader", "path_to_cardupgrader_button"}};
    // The button's path comes from the layout's parameters. If it finds nothing, the value is
    // still stored and published, so the unlock is not lost in a layout without that button.
    for (const auto& button : buttons) {
        if (name != button.first) continue;
        if (Node* node = getNodeByPath(this, _params.get(button.second, ""))) {
            if (auto* item = dynamic_cast<MenuItem*>(node)) item->setEnabled(on);
            setVisibleAt(node, "new/image", on);
            setVisibleAt(node, "new/count", on);
        }
        user.setValue(name, value);
        user.save();
        xmlLoader::setMacro(name, value);
        return true;
    }
    // These names have no button on the map to switch, so only the stored value, the macro and,
    // for the offer, the unlocking remain to be done.
    if (name == "unlock_restart" || name == "unlock_notifications" || name == "unlock_rateus" ||
        name == "unlock_special_offer") {
        xmlLoader::setMacro(name, value);
        user.setValue(name, value);
        // Only a "yes" unlocks: the offer has no way back, and a "no" stays for the next run.
        if (name == "unlock_special_offer" && on && _specialOffer) _specialOffer->unlock();
        return true;
    }
    return LayerExt::setProperty(name, value);
}

// Hides the buttons of features the configuration turns off. Without in-app purchases "itemshop"
// moves to the place of the hidden "shop", so no gap is left in the row.
void MapLayer::setupMenu() {
    Node* menu = getChildByName("menu");
    if (!menu) return;
    Config& config = Config::shared();
    Node* shop = menu->getChildByName("shop");
    if (shop && !config.getBool("useInapps")) {
        shop->setVisible(false);
        if (Node* itemshop = menu->getChildByName("itemshop")) itemshop->setPosition(shop->getPosition());
    }
    if (Node* heroes = menu->getChildByName("heroes"); heroes && !config.getBool("useHero")) heroes->setVisible(false);
}

// Puts a space before each group of three digits counted from the right: for 1234567, with seven
// digits, spaces go in before indexes 1 and 4, giving "1 234 567". The sign is added afterwards so
// that it does not shift the groups.
std::string MapLayer::groupDigits(int value) {
    // Widened before the sign is changed, because the smallest int has no positive counterpart in
    // an int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += digits[static_cast<size_t>(i)];
    }
    return value < 0 ? "-" + out : out;
}

void MapLayer::updateLeaderboardScore() {
    Text* text = getNodeByPath<Text>(this, _params.get("pathto_leaderboardsscore", "unknowpath"));
    if (!text) return;
    text->setString(Language::shared().string("leaderboard_score") + groupDigits(Leaderboard::shared().getTotalRecord()));
}

// Does nothing unless the layout has both a menu and a "notifications" child, so that child acts
// as the switch for all the badges. It reads the current collections each time and can be called
// again whenever they change.
void MapLayer::updateBadges() {
    Node* menu = getChildByName("menu");
    if (!menu || !getChildByName("notifications")) return;
    // A negative count means the badge carries no number: its visibility is set and its label is
    // left alone.
    auto mark = [menu](const char* item, bool visible, int count) {
        Node* button = menu->getChildByName(item);
        Node* badge = button ? button->getChildByName("new") : nullptr;
        if (!badge) return;
        badge->setVisible(visible);
        if (count < 0) return;
        if (auto* label = dynamic_cast<Label*>(badge->getChildByName("count"))) label->setString(toStr(count));
    };
    const NewCardsCollection& marks = NewCardsCollection::shared();
    mark("cards_collection", !marks.newCards.empty(), static_cast<int>(marks.newCards.size()));
    mark("hangar", !marks.newHangarCards.empty(), static_cast<int>(marks.newHangarCards.size()));
    bool upgrade = isCardUpgradeAvailable();
    // An upgrade that has run out its time also lights the badge, even when no new one can be
    // started. The stored state is loaded first so that the time left is current.
    if (!upgrade) {
        CardsController& cards = CardsController::shared();
        cards.loadUpgradeState();
        upgrade = cards.upgradeInProgress && cards.getUpgradeTimeLeft() == 0;
    }
    mark("cards_upgrade", upgrade, -1);
}

// Throws away the dots and flags and makes them anew from the lists and `level_passed`, so it can
// be called after any change of either. Campaign flags go up to and including index
// `level_passed`: with 3 passed, flags 0 to 3 appear, the last being the level to play next.
void MapLayer::rebuild() {
    for (Node* dot : _pathDots) dot->removeFromParent();
    _pathDots.clear();
    UserData& user = UserData::shared();
    const int passed = user.getInt("level_passed", 0);
    _flagsMenu->removeAllItems();
    // The key holds the number of levels passed, so each step forward has its own mark and its new
    // path is animated on one build only.
    const std::string key = "map_level_" + toStr(passed) + "_pathshowed";
    const bool newPath = user.getInt(key, 0) == 0;
    // With a new path the flag waits 4 seconds, while the dots of `drawPath` appear between 2 and
    // about 4 seconds; it comes up as the path reaches it. With no level passed there is no path,
    // and the short delay is used.
    xmlLoader::setMacro("flag_delay_appearance", toStr(newPath && passed > 0 ? 4.0f : 0.5f));
    const int count = static_cast<int>(_locations.size());
    for (int i = 0; i <= passed && i < count; ++i) {
        if (IntrusivePtr<znMenuItem> flag = createFlag(i)) _flagsMenu->addItem(flag);
        drawPath(i, newPath && i == passed);
    }
    xmlLoader::removeMacro("flag_delay_appearance");
    // Where each campaign flag stands on the screen, for the tutorial windows that point at one.
    for (int i = 0; i <= passed && i < count; ++i) {
        Node* flag = _flagsMenu->getItemByName("flag" + toStr(i));
        if (!flag || !flag->getParent()) continue;
        // The conversion takes in the map's scale and scroll at this moment. The macros are a
        // snapshot: scrolling does not update them, the next `rebuild` does.
        const Vec2 world = flag->getParent()->convertToWorldSpace(flag->getPosition());
        xmlLoader::setMacro("pos_x_flag" + toStr(i), toStr<float>(world.x));
        xmlLoader::setMacro("pos_y_flag" + toStr(i), toStr<float>(world.y));
    }
    // Marked only after the path is drawn. `newPath` was read above, so this build still animates
    // and the following ones do not.
    user.setInt(key, 1);
    for (int j = 0; j < static_cast<int>(_survivalLocations.size()); ++j) {
        // Survival locations are numbered after the campaign, so their saved scores do not collide
        // with campaign levels: with 10 campaign locations, survival 2 is index 12. They are
        // created whatever the progress, and `onFlagTapped` checks whether one is open.
        IntrusivePtr<znMenuItem> flag = createFlag(count + j);
        if (!flag) continue;
        // Replaces the "flag12" style of name from `createFlag`, leaving the "flag" names to the
        // campaign.
        flag->setName("survival" + toStr(j));
        _flagsMenu->addItem(flag);
    }
    updateFogOfWar();
}

// One index covers both lists. With 10 campaign locations, index 12 means survival location 2: its
// stars are stored under 12, its label says 3, and its callback gets the local index 2 with mode
// 3. Returns an empty pointer when the description does not load, and `rebuild` goes on without
// that flag.
IntrusivePtr<znMenuItem> MapLayer::createFlag(int index) {
    const int count = static_cast<int>(_locations.size());
    const bool survival = index >= count;
    const Location& loc = survival ? _survivalLocations[static_cast<size_t>(index - count)]
                                   : _locations[static_cast<size_t>(index)];
    Vec2 position = loc.pos;
    UserData& user = UserData::shared();
    const int passed = user.getInt("level_passed", 0);
    const int stars = user.getLevelScore(index);
    const int image = user.getInt("levelstars_" + toStr(index), 0);
    // A location with a star price stays locked until `unlockLevel` stores its key. The price
    // counts only when the configuration uses stars for unlocking.
    const bool locked = loc.stars >= 1 && !user.getBool("level_unlocked" + toStr(index), false);
    const bool needsUnlock = Config::shared().getBool("useStarsForUnlock") && locked;
    // Values from 0 to 3 choose a numbered picture, for example "flag_2"; anything above 3 shows
    // the hard one.
    xmlLoader::setMacro("flag_image", image > 3 ? "flag_hard" : "flag_" + toStr(image));

    std::string file;
    // The first match wins: survival, then passed, then waiting for stars, then open to play. Only
    // the waiting flag stands at `poslock`; the others stand at `pos`.
    if (survival) file = "ini/map/flag_survival.xml";
    else if (index < passed) file = "ini/map/flag.xml";
    else if (needsUnlock) {
        file = "ini/map/flag_locked.xml";
        position = loc.poslock;
    } else file = "ini/map/flag2.xml";

    xmlLoader::setMacro("flag_position", toStr<Point>(position));
    // The level's number as a player counts them, for the flag's label.
    xmlLoader::setMacro("flag_number", toStr(survival ? index - count + 1 : index + 1));
    IntrusivePtr<znMenuItem> item = xmlLoader::loadNode<znMenuItem>(file);
    // Removed right after the load, also when it failed, so another description does not pick up
    // the values of this flag.
    xmlLoader::removeMacro("flag_number");
    xmlLoader::removeMacro("flag_position");
    xmlLoader::removeMacro("flag_image");
    if (!item) {
        std::printf("MapLayer: the flag \"%s\" did not load; level %d has no flag\n", file.c_str(), index);
        return item;
    }
    item->setName("flag" + toStr(index));
    if (needsUnlock && !survival) {
        item->setCallback([this, index](Ref* sender) { onLockedFlagTapped(sender, index); });
    } else {
        // The tap handlers index the list of their own mode, so the shared index is turned back
        // into a local one here.
        const int local = survival ? index - count : index;
        const int mode = survival ? 3 : 1;
        item->setCallback([this, local, mode](Ref* sender) { onFlagTapped(sender, local, mode); });
    }
    // The key includes the stars, so a better result plays its show event anew: level 4 going from
    // 1 star to 3 moves from "map_level_appearance4_1" to "map_level_appearance4_3".
    const std::string appearance = "map_level_appearance" + toStr(index) + "_" + toStr(stars);
    if (user.getInt(appearance, 0) == 0) {
        // The flag of the next level to play is left unmarked, so it makes its entrance on each
        // build until the level is passed.
        if (index != passed) user.setInt(appearance, 1);
        item->runEvent("star" + toStr(stars) + "_show");
    } else {
        item->runEvent("star" + toStr(stars));
    }
    item->setPosition(position);
    return item;
}

// Turns a curve into dots 18 units apart in two passes: first it is cut into nearly straight
// pieces, then the pieces are walked. On a straight stretch of 100 units with points at 0, 25, 50,
// 75 and 100, the dots fall at 18, 36, 54, 72 and 90. The start gets no dot, as the flag stands
// there.
std::vector<Vec2> MapLayer::buildPathDots(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3) {
    std::vector<Vec2> points;
    std::vector<float> params;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        points.push_back(bezier(p0, c1, c2, p3, t));
        params.push_back(t);
    }
    // Bounded: a curve that never flattens still stops once the pieces are tiny.
    const size_t kMaxPoints = 4096;
    const size_t kMaxDots = 20000;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Halves the piece after point `i` until its two halves are under 5 units long or lean
        // almost alike. The new point goes in at `i + 1`, so the next turn tests the shorter first
        // half again; the outer loop moves on only when that one is flat.
        while (points.size() < kMaxPoints) {
            const float m = (params[i] + params[i + 1]) / 2;
            const Vec2 q = bezier(p0, c1, c2, p3, m);
            const Vec2 u = q - points[i];
            const Vec2 v = points[i + 1] - q;
            if (u.length() < 5) break;
            // The slope is taken as x over y, with 0 for a piece without height, which avoids a
            // division by zero.
            const float su = u.y == 0 ? 0 : u.x / u.y;
            const float sv = v.y == 0 ? 0 : v.x / v.y;
            if (std::fabs(su - sv) <= 0.2f) break;
            points.insert(points.begin() + static_cast<long>(i) + 1, q);
            params.insert(params.begin() + static_cast<long>(i) + 1, m);
        }
    }
    std::vector<Vec2> dots;
    Vec2 c = points.front();
    float carry = 0;
    float acc = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const Vec2& p = points[k];
        // `c` is the last dot placed, not the last curve point, and `carry` keeps the length left
        // over since that dot. A short piece may therefore place no dot and only add to the carry
        // for the next one.
        if ((p - c).length() > 18 - carry) {
            acc = 0;
            do {
                // Each step goes exactly 18 units from the previous dot towards the current point,
                // so the spacing holds across the joints between pieces.
                Vec2 dir = p - c;
                dir.normalize();
                const Vec2 next = c + dir * 18;
                // Far-out points from a broken layout: a step that no longer moves ends the path.
                if (next == c || dots.size() >= kMaxDots) return dots;
                c = next;
                dots.push_back(c);
            } while ((p - c).length() > 18);
        }
        acc += (p - c).length();
        carry = acc;
    }
    return dots;
}

// Draws the path that leads to `index`, from the location before it and with the control points of
// that earlier location. Index 0 has nothing before it. The check against `level_passed` lets
// `editorMoved` call this for every location without showing paths that are still closed.
void MapLayer::drawPath(int index, bool animate) {
    if (index <= 0 || index >= static_cast<int>(_locations.size())) return;
    if (UserData::shared().getInt("level_passed", 0) < index) return;
    const Location& from = _locations[static_cast<size_t>(index - 1)];
    const Location& to = _locations[static_cast<size_t>(index)];
    const std::vector<Vec2> dots = buildPathDots(from.pos, from.controlA, from.controlB, to.pos);
    const std::string image = Config::shared().get<std::string>("resourceWorldMap") + "point.png";
    const float n = static_cast<float>(dots.size());
    for (size_t k = 0; k < dots.size(); ++k) {
        IntrusivePtr<Sprite> dot = createImageSprite(image);
        if (!dot) continue;
        dot->setPosition(dots[k]);
        _map->addChild(dot.get());
        _pathDots.push_back(dot.get());
        if (animate) {
            dot->setScale(0);
            // Spreads the starts over 2 seconds after a wait of 2: with 10 dots the first starts
            // at 2.0 and the last at 3.8, ending at 4.0, when the new flag appears. `n` cannot be
            // zero inside the loop.
            dot->runAction(Sequence::create(DelayTime::create(static_cast<float>(k) * 2.0f / n + 2.0f),
                                            EaseBackOut::create(ScaleTo::create(0.2f, 1.0f))));
        }
    }
}

// Covers the map from the rightmost opened location to its right edge. With 2 levels passed and
// locations at x 100, 400, 300 and 700, the first three count and the fog begins at 400; on a map
// 2000 wide it is 1600 wide.
void MapLayer::updateFogOfWar() {
    if (!_fogEnabled) return;
    const int passed = UserData::shared().getInt("level_passed", 0);
    const int n = std::min(static_cast<int>(_locations.size()), passed + 1);
    float fromX = 0;
    // The largest x is searched for because the route may turn back to the left, so the newest
    // location need not be the furthest.
    for (int i = 0; i < n; ++i) fromX = std::max(fromX, _locations[static_cast<size_t>(i)].pos.x);
    const float toX = _map->getContentSize().width;
    // The old fog goes first: `rebuild` calls this repeatedly, and the layers would otherwise pile
    // up.
    if (Node* old = _map->getChildByName("fogOfWar")) old->removeFromParent();
    xmlLoader::setMacro("from_x", toStr(fromX));
    xmlLoader::setMacro("to_x", toStr(toX));
    // The description cannot subtract: the size it is to cover comes ready.
    xmlLoader::setMacro("fog_size", toStr(std::max(0.0f, toX - fromX)) + "x" + toStr(_map->getContentSize().height));
    IntrusivePtr<Node> fog = xmlLoader::loadNode("ini/map/fog_of_war.xml");
    xmlLoader::removeMacro("fog_size");
    xmlLoader::removeMacro("from_x");
    xmlLoader::removeMacro("to_x");
    if (!fog) return;
    fog->setName("fogOfWar");
    _map->addChild(fog.get());
}

// Runs on the first showing and on each return from a battle or another scene, so whatever may
// have changed meanwhile is read again here: flags, video availability, score and badges.
void MapLayer::onEnter() {
    LayerExt::onEnter();
    scheduleUpdate();
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    hover.setTouchInfo(_touchInfo);
    hover.setNode(_map);
    hover.setEnabled(true);
    AudioEngine::shared().playMusic("##music_map##");
    if (!Config::shared().getBool("useInapps")) {
        if (Node* bar = getParent() ? getParent()->getChildByName("scorelayer") : nullptr) {
            if (Node* shop = getNodeByPath(bar, "menu/shop")) {
                shop->setVisible(false);
                shop->setPositionY(-9999);
            }
        }
    }
    // The first entry follows the build of init: a second build now would find the new path
    // marked as shown and draw it without its animation.
    if (!_builtByInit) rebuild();
    _builtByInit = false;
    // `runLevel` switches the flags off before it leaves the map, and this makes them usable again
    // on return.
    _flagsMenu->setTouchEnabled(true);
    const int result = UserData::shared().getInt("lastgameresult", 0);
    // Waits for an action step, so the tutorial events fire once the entry is complete. Result 2
    // is a win and 1 a defeat; `launchLevel` resets it to 0, so a battle that stores no result
    // triggers nothing.
    if (result == 1 || result == 2)
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create([this] { onAfterBattle(); })));
    if (result == 2) offerRateMe();
    updateLeaderboardScore();
    xmlLoader::setMacro("adsvideo_availabled", toStr(AdsPlugin::shared().isRewardVideoAvailable()));
    AdsPlugin::shared().hideBanner();
    _launchCardOpen = false;
    updateBadges();
}

void MapLayer::onExit() {
    LayerExt::onExit();
    unscheduleUpdate();
    MouseHoverScroll::shared().setEnabled(false);
    // `_launchCardOpen` is set when a level card opens and cleared on entry. If one was opened
    // since the last entry, the banner is left as it is.
    if (!_launchCardOpen) AdsPlugin::shared().hideBanner();
}

// A win sends a general event and one with the number of levels passed, such as "map_afterwin5",
// so a tutorial can wait for a particular level.
void MapLayer::onAfterBattle() {
    UserData& user = UserData::shared();
    const int result = user.getInt("lastgameresult", 0);
    if (result == 2) {
        const int passed = user.getInt("level_passed", 0);
        TutorialManager::shared().onEvent("map_afterwin");
        TutorialManager::shared().onEvent("map_afterwin" + toStr(passed));
        return;
    }
    // The result stays for every later entry (cards, shop...): a defeat counts once, marked here.
    if (result == 1 && !user.getBool("lose_counted", false)) {
        // Counts the defeat and sets its mark together; `launchLevel` clears the mark, so the next
        // battle can be counted again.
        user.setInt("lose_counter", user.getInt("lose_counter", 0) + 1);
        user.setBool("lose_counted", true);
    }
}

// Called after a win. It asks when the win counter is a multiple of three, and at most once per
// run of the program, because the flag is static and is not stored.
void MapLayer::offerRateMe() {
    if (!Config::shared().getBool("useRateMe") || s_rateMeOffered) return;
    if (UserData::shared().getInt("gamewincounter", 0) % 3 != 0) return;
    s_rateMeOffered = true;
    // The short wait lets the map appear first. The scene is looked up when the delay ends, and
    // nothing is shown if the map has none by then.
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
        IntrusivePtr<RateMeLayer> dialog = RateMeLayer::create();
        SmartScene* scene = getSmartScene();
        if (dialog && scene) scene->pushLayer(dialog.get(), true);
    })));
}

// Turns the names used in layouts into actions. The pushgame callbacks carry only a mode and take
// the level from `_selectedLevel`, so a flag tap has to set that first. Many of them capture
// `this`, so a node holding one must not outlive the map.
std::function<void(Ref*)> MapLayer::getCallbackByDescription(const std::string& name) {
    if (name == "back") return [](Ref*) { Director::getInstance()->popScene(); };
    if (name == "shop" || name == "premium") return [this](Ref* sender) { openShop(sender, 1, 1); };
    if (name == "pushgame_normalmode") return [this](Ref* sender) { runLevel(sender, 1); };
    if (name == "pushgame_hardmode") return [this](Ref* sender) { runLevel(sender, 2); };
    if (name == "pushgame_survivalmode") return [this](Ref* sender) { runLevel(sender, 3); };
    if (name == "multiplayer") return [this](Ref* sender) { runLevel(sender, 4); };
    if (name == "unlock") return [this](Ref*) { unlockLevel(); };
    if (name == "settings") return [this](Ref*) { SettingTitleScreen::openOver(this, true); };
    if (name == "leaderboard")
        return [](Ref*) { PlayServices::showLeaderboard(Leaderboard::shared().getGlobalId()); };
    // The level is read at the moment of the tap, not when the button is built, so one button
    // serves whichever level was chosen last.
    if (name == "leaderboard_level")
        return [this](Ref*) { PlayServices::showLeaderboard(Leaderboard::shared().getId(_selectedLevel)); };
    if (name == "card_upgrader") return [this](Ref*) { openCardUpgrader(); };
    if (name == "hangar")
        return [](Ref*) {
            TutorialManager::shared().onEvent("maplayer_hangar_clicked");
            if (IntrusivePtr<Scene> hangar = HangarLayer::createScene()) Director::getInstance()->pushScene(hangar.get());
        };
    // "settings" (the title's settings screen) and "options" (the pause menu with
    // "ini/TitleLayer/settings.xml") come with the screens they open.
    if (startsWith(name, "shop:")) return ShopLayer2::createShopCallback(name);
    if (startsWith(name, "video:")) {
        // Everything after the prefix is the currency: "video:gold" asks for "gold".
        const std::string currency = name.substr(std::char_traits<char>::length("video:"));
        return [this, currency](Ref*) { playRewardVideo(currency); };
    }
    return LayerExt::getCallbackByDescription(name);
}

void MapLayer::openShop(Ref*, int layer, int tab) {
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(layer, tab);
    SmartScene* scene = getSmartScene();
    if (shop && scene) scene->pushLayer(shop.get(), true);
}

void MapLayer::openCardUpgrader() {
    IntrusivePtr<CardUpgrader> upgrader = CardUpgrader::create();
    SmartScene* scene = getSmartScene();
    if (upgrader && scene) scene->pushLayer(upgrader.get(), true);
}

void MapLayer::playRewardVideo(const std::string& currency) {
    // Tells the destructor that an answer under key 0 may still be on its way. Set before the
    // request, so there is no moment when a video is running and the map does not know it.
    _videoPending = true;
    ShopLayer2::playRewardVideo(currency, this);
    // The shop's handler pays; the map only takes its own indicator down.
    const int key = static_cast<int>(_ID);
    // Registered under the map's own id, beside the shop's handler. It removes itself at the first
    // answer, so a second video does not run it twice.
    AdsPlugin::shared().getResultObserver().add(key, [this, key](bool) {
        AdsPlugin::shared().getResultObserver().remove(key);
        _videoPending = false;
        // The overlay may already have been taken down by something else, hence the test for a
        // parent.
        if (_loadingOverlay && _loadingOverlay->getParent()) _loadingOverlay->removeFromParent();
    });
}

// `index` is local to the list that `mode` selects, and it is remembered because the card's
// buttons pass back only a mode.
void MapLayer::onFlagTapped(Ref* sender, int index, int mode) {
    _selectedLevel = index;
    SmartScene* scene = getSmartScene();
    if (mode == 3 && index >= 0 && index < static_cast<int>(_survivalLocations.size())) {
        const int after = _survivalLocations[static_cast<size_t>(index)].afterlevel;
        // An `afterlevel` of 5 shows the notice while 4 levels are passed and lets the player in
        // from 5 on.
        if (after > UserData::shared().getInt("level_passed", 0)) {
            IntrusivePtr<Layer> notice = makeLockedNotice("ini/map/level_locked.xml", index, after);
            if (notice && scene) scene->pushLayer(notice.get(), true);
            return;
        }
    }
    IntrusivePtr<LayerExt> card = makeLevelCard(index, mode);
    if (card && scene) {
        _launchCardOpen = true;
        scene->pushLayer(card.get(), true);
        return;
    }
    runLevel(sender, 1);
}

// The begin and end calls have to pair even when no card is created, so nothing may return between
// them; a map left on the loading stack would go on offering its callbacks to later layouts.
IntrusivePtr<LayerExt> MapLayer::makeLevelCard(int index, int mode) {
    xmlLoader::beginLoading(this);
    IntrusivePtr<LaunchLevelLayer2> card = LaunchLevelLayer2::create(index, mode);
    xmlLoader::endLoading(this);
    return card;
}

void MapLayer::onLockedFlagTapped(Ref*, int index) {
    // The card's "unlock" button leads to `unlockLevel`, which has no argument and takes the level
    // from here.
    _selectedLevel = index;
    IntrusivePtr<LayerExt> card = makeUnlockCard(index);
    SmartScene* scene = getSmartScene();
    if (card && scene) scene->pushLayer(card.get(), true);
}

// Loads the card and fills in the progress towards its price. The map is on the loading stack
// meanwhile, so the card's "unlock" button finds its callback. Returns an empty pointer for an
// index outside the campaign or a card that does not load.
IntrusivePtr<LayerExt> MapLayer::makeUnlockCard(int index) {
    if (index < 0 || index >= static_cast<int>(_locations.size())) return nullptr;
    const Location& loc = _locations[static_cast<size_t>(index)];
    xmlLoader::setMacro("unlock_image", loc.unlockframe);
    xmlLoader::setMacro("unlock_text", loc.unlocktext);
    xmlLoader::beginLoading(this);
    IntrusivePtr<LayerExt> card = xmlLoader::loadNode<LayerExt>("ini/map/unlock.xml", "layerext");
    xmlLoader::endLoading(this);
    xmlLoader::removeMacro("unlock_image");
    xmlLoader::removeMacro("unlock_text");
    if (!card) return card;

    LayerExt* raw = card.get();
    // A nearly invisible square, scaled far past the screen and placed behind the card, catches
    // taps beside it and closes it. The callback holds a plain pointer: a counted one would make
    // the card keep itself alive through its own child.
    IntrusivePtr<znMenuItem> catcher = znMenuItem::create("images/square.png", [raw](Ref*) { raw->runEvent("onexit"); });
    if (catcher) {
        catcher->setOpacity(1);
        catcher->setScale(10000);
        IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
        if (menu) {
            menu->addItem(catcher);
            card->addChild(menu.get(), -9999);
        }
    }
    const int need = loc.stars;
    const int have = ScoreCounter::shared().getScore(kScoreStars);
    if (auto* frame = dynamic_cast<Sprite*>(getNodeByPath(card.get(), "progress_frame"))) {
        Rect rect = frame->getTextureRect();
        // Crops the bar to the share collected: 12 stars of 30 give 0.4, so a frame 200 wide is
        // cut to 80. Capped at 1 so that a surplus does not reach past the picture, and a price of
        // 0 counts as full.
        const float rate = need > 0 ? std::min(static_cast<float>(have) / static_cast<float>(need), 1.0f) : 1.0f;
        rect.size.width *= rate;
        frame->setTextureRect(rect);
    }
    if (Text* text = getNodeByPath<Text>(card.get(), "progress_text")) text->setString(toStr(have) + "/" + toStr(need));
    for (const char* path : {"menu/unlock/normal/text", "menu/unlock_gray/normal/text"})
        if (Text* text = getNodeByPath<Text>(card.get(), path)) text->setString(toStr(need));
    // The layout has a live and a grey version of the button; only one is to be seen, and both
    // have been given the price above.
    if (have < need) {
        setVisibleAt(card.get(), "menu/unlock", false);
        setVisibleAt(card.get(), "menu/unlock_gray", true);
    }
    // Started after the texts, the bar and the buttons are set, so the entrance shows the final
    // state.
    card->runEvent("onenter");
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [raw](EventKeyboard::KeyCode key, Event*) {
        if (key == EventKeyboard::KeyCode::KEY_ESCAPE) raw->runEvent("onexit");
    };
    card->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, card.get());
    return card;
}

// Only campaign locations can be bought, hence the range check against that list alone.
void MapLayer::unlockLevel() {
    if (_selectedLevel < 0 || _selectedLevel >= static_cast<int>(_locations.size())) return;
    const int need = _locations[static_cast<size_t>(_selectedLevel)].stars;
    // The button is hidden while the stars fall short; a tap that still arrives spends nothing.
    if (ScoreCounter::shared().getScore(kScoreStars) < need) return;
    UserData::shared().setBool("level_unlocked" + toStr(_selectedLevel), true);
    ScoreCounter::shared().spendScore(kScoreStars, need, true, "map:unlock");
    // Comes after the key is stored, because `createFlag` reads it to replace the locked flag and
    // move it from `poslock` to `pos`.
    rebuild();
    if (SmartScene* scene = getSmartScene())
        if (auto* card = dynamic_cast<NodeExt*>(scene->getChildByName("choose"))) card->runEvent("onexit");
}

// `level` counts from 0 and is raised by one for the player, while `needed` is already a number of
// levels and goes in unchanged: index 2 with `afterlevel` 5 shows 3 and 5.
IntrusivePtr<Layer> MapLayer::makeLockedNotice(const std::string& path, int level, int needed) {
    xmlLoader::setMacro("levelindex", toStr(level + 1));
    xmlLoader::setMacro("unlock_after_level", toStr(needed));
    IntrusivePtr<Layer> notice = xmlLoader::loadNode<Layer>(path, "layerext");
    xmlLoader::removeMacro("levelindex");
    xmlLoader::removeMacro("unlock_after_level");
    return notice;
}

// Compares the balance with the price of `_selectedLevel` and then starts the level, opens the
// shop or offers the fuel dialog. Mode 4 has no price and leaves before that. The price is only
// compared here; nothing is deducted in this method or in `launchLevel`.
void MapLayer::runLevel(Ref* sender, int mode) {
    SmartScene* scene = getSmartScene();
    if (mode == 4) {
        // The lobby opens once three levels are passed; before that the notice says when.
        IntrusivePtr<Layer> next;
        if (UserData::shared().getInt("level_passed", 0) >= 3)
            next = LoginLayer::create();
        else
            next = makeLockedNotice("ini/map/multiplayer_locked.xml", 0, 3);
        if (next && scene) scene->pushLayer(next.get(), true);
        return;
    }
    Node* card = scene ? scene->getChildByName("choose") : nullptr;
    // Stops a second tap on a flag while the launch is under way; `onEnter` switches the menu on
    // again after the battle.
    _flagsMenu->setTouchEnabled(false);
    const LevelParams::LevelPay pay = LevelParams::shared().getLevelPay(_selectedLevel, mode);
    if (ScoreCounter::shared().getScore(pay.scoreType) >= pay.amount) {
        // Keeps the card alive through the launch, so the pointer is still good when it is removed
        // afterwards.
        IntrusivePtr<Node> keep(card);
        launchLevel(_selectedLevel, mode);
        if (card) card->removeFromParent();
        return;
    }
    // Short of fuel: the shop sells none, so whatever "useDialogs" says the player is offered to
    // play for gold, to wait or to watch a video.
    if (!_useDialog && pay.scoreType != kScoreFuel) {
        openShop(sender, 1, 2);
        if (!Config::shared().getBool("useInapps")) _flagsMenu->setTouchEnabled(true);
        return;
    }
    // The dialog's callback takes a copy of this pointer, so the card is still there when the
    // answer comes, however long the dialog stays open.
    IntrusivePtr<Node> keep(card);
    IntrusivePtr<DialogLayer> dialog =
        makeNoFuelDialog([this, mode, keep](bool yes) { onNoFuelAnswer(yes, mode, keep.get()); });
    if (dialog && scene) scene->pushLayer(dialog, true);
}

// Acts on the fuel dialog's yes. The price is the same number in another currency: a level that
// costs 5 fuel needs 5 gold. With too little gold the shop opens and the card stays in place.
void MapLayer::onNoFuelAnswer(bool yes, int mode, Node* card) {
    if (!yes) return;
    const LevelParams::LevelPay pay = LevelParams::shared().getLevelPay(_selectedLevel, mode);
    if (ScoreCounter::shared().getScore(kScoreGold) >= pay.amount) {
        launchLevel(_selectedLevel, mode);
        if (card) card->removeFromParent();
        return;
    }
    openShop(nullptr, 1, 1);
}

// `index` is local to the mode's list. With 20 campaign and 5 survival locations, index 20 in mode
// 1 is past the end and stops the automatic run, while the limit for the other modes is 25.
void MapLayer::launchLevel(int index, int mode) {
    TutorialManager::shared().onEvent("level_pushed");
    UserData& user = UserData::shared();
    // A campaign mode has only the campaign's levels: counting the survival locations too would
    // send an automatic run on to levels that do not exist, lost and replayed for ever.
    const bool campaign = mode == 1 || mode == 2;
    const int total = static_cast<int>(_locations.size() + (campaign ? 0 : _survivalLocations.size()));
    if (index >= 0 && index < total) {
        // Clears the previous outcome before the new battle, so `onEnter` does not take an old
        // result for the new one and the next defeat can be counted.
        user.setInt("lastgameresult", 0);
        user.setBool("lose_counted", false);
        if (IntrusivePtr<LoadLevelScene> loading = LoadLevelScene::create(index, mode, false))
            Director::getInstance()->pushScene(loading.get());
    } else {
        // An automatic run past the last location ends here.
        AutoPlayer::stopRunning();
    }
    user.save();
}

// Takes a plain number, so the keyboard listener and the developer menu share one set of actions.
// Only Escape works for players; everything below the developer check is a cheat or a test.
void MapLayer::onKeyReleased(int key) {
    using Key = EventKeyboard::KeyCode;
    if (key == static_cast<int>(Key::KEY_ESCAPE)) {
        if (_dispatchBackButton) Director::getInstance()->popScene();
        return;
    }
    if (!developerMode()) return;
    UserData& user = UserData::shared();
    if (key == static_cast<int>(Key::KEY_F1)) {
        const int count = static_cast<int>(_locations.size());
        if (user.getInt("level_passed", 0) < count) {
            user.setLevelPassed(count);
            // Each level also gets a score of 1, so the flags show a passed state and not an empty
            // one. The check before it keeps a second press from overwriting real scores once all
            // the levels are passed.
            for (int i = 0; i < count; ++i) user.setLevelScore(i, 1);
            rebuild();
        }
    } else if (key == static_cast<int>(Key::KEY_F2)) {
        ScoreCounter::shared().addScore(kScoreGold, 10000, true);
    } else if (key == static_cast<int>(Key::KEY_F3)) {
        ScoreCounter::shared().addScore(kScoreFuel, 50, true);
    } else if (key >= static_cast<int>(Key::KEY_F4) && key <= static_cast<int>(Key::KEY_F9)) {
        // Maps F4 to F9 onto card levels in the order of the developer menu: F5 is 4 + 1, so index
        // 1 gives level 9, and F6 gives level 2. The subtraction relies on the key codes being
        // consecutive.
        static const int levels[] = {1, 9, 2, 3, 4, 5};
        const int level = levels[key - static_cast<int>(Key::KEY_F4)];
        CardsController& cards = CardsController::shared();
        for (const auto& card : cards.getCardsByType(15)) cards.addCard(card.first, level);
    } else if (key == static_cast<int>(Key::KEY_F10)) {
        // An empty list has nothing to move on to, and the offer has to be both enabled and
        // unlocked before it is advanced.
        if (_specialOffer && _specialOffer->getOffer().count > 0 && SpecialOfferNode::isSpecialOfferEnabled() &&
            _specialOffer->isUnlocked())
            _specialOffer->getOffer().next(true);
    } else if (key == static_cast<int>(Key::KEY_R) || key == static_cast<int>(Key::KEY_CAPITAL_R)) {
        LevelParams& levels = LevelParams::shared();
        for (int level = 0; level < levels.getLevelCount(1); ++level)
            for (const IntrusivePtr<Reward>& reward : levels.getLevelRewards(level, 1, false))
                if (reward) reward->apply();
    } else if (key >= static_cast<int>(Key::KEY_1) && key <= static_cast<int>(Key::KEY_6)) {
        AutoPlayerSceneStage::startForKey(key - static_cast<int>(Key::KEY_1) + 1);
    }
}

// A button for each cheat key, for use without a keyboard. The buttons send the same codes to
// `onKeyReleased`, so a new cheat needs its branch there and only a row here.
void MapLayer::createDeveloperMenu() {
    using Key = EventKeyboard::KeyCode;
    static const std::pair<const char*, Key> rows[] = {
        {"Open All", Key::KEY_F1},      {"Gold", Key::KEY_F2},          {"Fuel", Key::KEY_F3},
        {"Add Cards(1)", Key::KEY_F4},  {"Add Cards(9)", Key::KEY_F5},  {"Add Cards(2)", Key::KEY_F6},
        {"Add Cards(3)", Key::KEY_F7},  {"Add Cards(4)", Key::KEY_F8},  {"Add Cards(5)", Key::KEY_F9},
        {"All Rewards", Key::KEY_R},    {"Next Spec.reward", Key::KEY_F10}};
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    menu->setName("developer");
    float y = 200;
    for (const auto& row : rows) {
        const int key = static_cast<int>(row.second);
        MenuItemTextBG* item = MenuItemTextBG::create(
            row.first, [this, key](Ref*) { onKeyReleased(key); }, Color3B::BLACK, Color4F::GRAY);
        if (!item) continue;
        item->setName(row.first);
        item->setScale(1.5f);
        item->setPosition(Vec2(150, y));
        menu->addChild(item);
        // Moves up only after a button was made, so one that fails leaves no gap. Eleven rows from
        // 200 in steps of 45 end at 650.
        y += 45;
    }
    addChild(menu, 9999);
}

// Dragging and gliding both move the map through here, so neither can take it outside the limits
// kept by the touch info.
void MapLayer::clampAndMove(const Vec2& position, float width, float height) {
    _map->setPosition(_touchInfo->clampPosition(position, width, height));
}

// Chooses between scrolling and editing by the editor key. For scrolling it records where the map
// and the finger start, and the moves are measured from there.
void MapLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    _editing = editorKeyHeld();
    if (_editing) {
        editorBegan(touches.front()->getLocation());
        return;
    }
    Touch* touch = touches.front();
    _touchInfo->node = _map;
    _touchInfo->startPosition = _map->getPosition();
    _touchInfo->startLocation = touch->getLocation();
    _touchInfo->touchId = touch->getID();
    _touching = true;
}

void MapLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    _editing = editorKeyHeld();
    Touch* touch = touches.front();
    if (_editing) {
        editorMoved(touch->getDelta());
        return;
    }
    if (!_touchInfo->node) return;
    const Size size = Director::getInstance()->getWinSize();
    // Worked out from the start of the drag and not added up step by step: a map at -100 with the
    // finger going from 400 to 350 moves to -150. Movement lost at the edge of the map therefore
    // does not build up as an offset from the finger.
    clampAndMove(_touchInfo->startPosition + (touch->getLocation() - _touchInfo->startLocation), size.width, size.height);
    _touchInfo->velocity = Vec2::ZERO;
    // The last finger step becomes the starting speed of the glide once the touch ends.
    _velocity = touch->getDelta();
}

void MapLayer::onTouchesEnded(const std::vector<Touch*>&, Event*) {
    if (_editing) {
        editorEnded();
        return;
    }
    // Nothing else is needed to start the glide: `update` sees the flag down and carries on with
    // the last velocity.
    _touching = false;
}

void MapLayer::update(float dt) {
    // The velocity is in points per 1/60 s and decays by 0.75 (held) or 0.95 (gliding) per 1/60 s,
    // whatever the frame rate: the glide lasts and goes as far at 30 frames a second as at 144.
    const float frames = dt > 0 ? dt * 60.0f : 0.0f;
    if (_touching) {
        // The strong decay makes a finger that rests before lifting stop the map: after 10 frames
        // of 1/60 s about 6 percent of the speed is left.
        _velocity *= std::pow(0.75f, frames);
    } else {
        // At 30 frames a second each call covers two steps, so the factor is 0.95 squared, about
        // 0.90. A zero or negative `dt` gives the power 0 and leaves the speed unchanged.
        _velocity *= std::pow(0.95f, frames);
        // Compares the squared length, which saves a root; below about 0.03 points per step the
        // map counts as standing still and is not moved.
        if (_touchInfo->node && _velocity.x * _velocity.x + _velocity.y * _velocity.y > 0.001f) {
            GLView* view = Director::getInstance()->getOpenGLView();
            const Size size = view ? view->getDesignResolutionSize() : Director::getInstance()->getWinSize();
            clampAndMove(_map->getPosition() + _velocity * frames, size.width, size.height);
        }
    }
    MouseHoverScroll::shared().scrollBy(dt);
}

void MapLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Brought up to date before the children are drawn, since the overlay is a child of the map
    // and would otherwise lag one frame behind a dragged point.
    updateEditorOverlay();
    visitMaybeBlurred(renderer, transform, flags);
    // In developer mode the flag menu is set on each frame: off while the editor key is down, so a
    // touch on a flag drags its point instead of opening a card, and on again afterwards, whatever
    // `runLevel` had set.
    if (DebugIDs::shared().developerMode && _flagsMenu) _flagsMenu->setTouchEnabled(!editorKeyHeld());
}

void MapLayer::updateEditorOverlay() {
    // Only while the layout editor's key is held: where each location and its path's control
    // points are, to drag them.
    const bool shown = _map && editorKeyHeld();
    if (!shown) {
        if (_editorOverlay) _editorOverlay->setVisible(false);
        return;
    }
    // Made at the first use and then only hidden, so a game without the editor never creates it.
    // It lies above the flag menu, which is at 1.
    if (!_editorOverlay) {
        _editorOverlay = DrawNode::create();
        _editorOverlay->setName("editoroverlay");
        _map->addChild(_editorOverlay.get(), 100);
    }
    _editorOverlay->setVisible(true);
    // The points move while they are dragged, so the shapes are drawn anew on each frame.
    _editorOverlay->clear();
    const Color4F colour(1, 0, 0, 1);
    for (const Location& location : _locations) {
        for (const Vec2& point : {location.pos, location.controlA, location.controlB})
            _editorOverlay->drawCircle(point, 5, 0, 4, false, colour);
        // The line starts at the location and runs through its own two control points, which shape
        // the path to the next one. Survival locations have no paths and get only a circle.
        const Vec2 path[] = {location.pos, location.controlA, location.controlB};
        _editorOverlay->drawPoly(path, 3, false, colour);
    }
    for (const Location& location : _survivalLocations) _editorOverlay->drawCircle(location.pos, 5, 0, 4, false, colour);
}

bool MapLayer::editorKeyHeld() {
    // The layout editor rewrites a bundled file: players never reach it.
    return developerMode() && (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
}

// Handles a touch in the editor. Two touches within 333 ms add a location at the finger, or remove
// the last one if the finger is on it; after that the nearby point to drag is looked for, so a new
// location can be moved at once.
void MapLayer::editorBegan(const Vec2& location) {
    const int64_t now = platform::Clock::monotonicMs();
    // The first touch has no predecessor and is given a gap of 1000 ms, so it cannot pass for the
    // second of a pair.
    const int64_t since = _lastEditTouchMs < 0 ? 1000 : now - _lastEditTouchMs;
    _lastEditTouchMs = now;
    const float scale = _map->getScale();
    if (since < 333 && !_locations.empty()) {
        const Location& last = _locations.back();
        Location loc;
        // Turns the screen position into map units: with the map at -100 and a scale of 0.5, a
        // touch at 500 is map point 1200.
        loc.pos = (location - _map->getPosition()) / scale;
        loc.poslock = last.poslock;
        // The control points shape the path to the next location, so they are placed ahead in the
        // direction travelled so far: from 0 to 300 they land at 399 and 501.
        loc.controlA = loc.pos * 1.33f - last.pos * 0.33f;
        loc.controlB = loc.pos * 1.67f - last.pos * 0.67f;
        if (loc.pos.distance(last.pos) < 10) _locations.pop_back();
        else _locations.push_back(loc);
        UserData::shared().setInt("locations_count", static_cast<int>(_locations.size()));
    }
    // The pointer goes into an element of a list, and adding or removing locations can move the
    // elements. It is therefore reset here and looked up again after the change.
    _editPoint = nullptr;
    auto search = [&](std::vector<Location>& list, bool curves) {
        for (Location& loc : list) {
            Vec2* candidates[] = {&loc.pos, &loc.controlA, &loc.controlB};
            // Survival locations offer only their position, since they have no curve to shape.
            for (int c = 0; c < (curves ? 3 : 1); ++c) {
                // The distance is measured on the screen, so the target is 10 units around the
                // point at any map scale. Inside one location the position is tried before its
                // control points.
                if ((_map->getPosition() + *candidates[c] * scale).distance(location) < 10) {
                    _editPoint = candidates[c];
                    break;
                }
            }
        }
    };
    // Campaign points come first, so a survival location is picked only when no campaign point
    // lies under the finger.
    search(_locations, true);
    if (!_editPoint) search(_survivalLocations, false);
}

void MapLayer::editorMoved(const Vec2& delta) {
    if (!_editPoint) return;
    *_editPoint += delta * _map->getScale();
    // Only the dots are redrawn during the drag, which shows the new curve at once; the flags
    // follow when `editorEnded` rebuilds the map.
    for (Node* dot : _pathDots) dot->removeFromParent();
    _pathDots.clear();
    for (int i = 0; i < static_cast<int>(_locations.size()); ++i) drawPath(i, false);
}

// Each release in the editor rebuilds the map and writes the layout, also when nothing was moved.
// If writing fails, the edits stay in memory and a message is printed.
void MapLayer::editorEnded() {
    _editPoint = nullptr;
    rebuild();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(kLayoutPath);
    if (!writeLayout(path, _locations, _survivalLocations))
        std::printf("MapLayer: the layout could not be written to \"%s\"\n", path.c_str());
}

// Reads the file afresh and replaces only its two location lists, so the rest of the layout is
// kept. Returns false for an empty path, a file that does not parse or a failed write.
bool MapLayer::writeLayout(const std::string& path, const std::vector<Location>& locations,
                           const std::vector<Location>& survivalLocations) {
    if (path.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return false;
    pugi::xml_node root = doc.document_element();
    auto rewrite = [&](const char* listName, const std::vector<Location>& list, bool campaign) {
        pugi::xml_node old = root.child(listName);
        // The new list goes in right behind the old one, which is removed at the end, so it keeps
        // its place among its neighbours. The old one has to stay until then, because its elements
        // are copied from.
        pugi::xml_node fresh = root.insert_child_after(listName, old ? old : root.last_child());
        std::vector<pugi::xml_node> previous;
        for (pugi::xml_node loc : old.children("location")) previous.push_back(loc);
        // Elements are matched by position in the list. That holds because the editor adds and
        // removes locations only at the end; taking one out of the middle would give the later
        // ones the attributes of their neighbours.
        for (size_t i = 0; i < list.size(); ++i) {
            // Copies the element the location came from, so the attributes the editor does not
            // touch (stars, lock position, unlock texts) stay.
            pugi::xml_node node = i < previous.size() ? fresh.append_copy(previous[i]) : fresh.append_child("location");
            auto set = [&node](const char* name, const std::string& value) {
                // Updates an attribute that is there and adds it otherwise, so copied elements do
                // not end up with the same name twice.
                pugi::xml_attribute a = node.attribute(name);
                if (!a) a = node.append_attribute(name);
                a.set_value(value.c_str());
            };
            set("pos", toStr<Point>(list[i].pos));
            // Each list gets only the values its kind uses: curves for the campaign, the required
            // level for survival, where a location without one is written as -1 and reads back the
            // same.
            if (campaign) {
                set("controlA", toStr<Point>(list[i].controlA));
                set("controlB", toStr<Point>(list[i].controlB));
            } else {
                set("afterlevel", toStr(list[i].afterlevel));
            }
        }
        if (old) root.remove_child(old);
    };
    rewrite("locations", locations, true);
    rewrite("locations_survival", survivalLocations, false);
    // Written beside the file, then moved over it: a failed write leaves the old layout whole.
    const std::string temp = path + ".tmp";
    // A failed save may leave part of a file behind, so the temporary one is removed before
    // reporting the failure.
    if (!doc.save_file(temp.c_str(), "\t")) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace cocos2d
