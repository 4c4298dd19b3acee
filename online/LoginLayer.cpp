/*
 * Drives the lobby through callbacks. init() connects at once or after the platform sign-in;
 * connect() subscribes, starts the refresh timer and logs in; a successful login asks for
 * statistics, and onStatistic() fills the rows and labels. Handlers sit in shared objects under a
 * key made from this layer's id, and the destructor takes them out again. A statistics reply is
 * either a page with "scores" or a single player's entry, and both end in the same row and label
 * helpers.
 */
#include "online/LoginLayer.h"

#include <algorithm>
#include <cstdlib>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "battle/LevelParams.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/LogLayer.h"
#include "framework/nodes/Text.h"
#include "framework/services/RapidJsonNode.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "online/FindOpponentLayer.h"
#include "online/OnlineConnector.h"
#include "profile/PlayServices.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {
namespace {

const char* const kItemFile = "ini/multiplayer/leaderboard_item.xml";

// The same key must be used to add and to remove a handler, or the removal finds nothing.
int key(const Ref* ref) { return static_cast<int>(ref->_ID); }

std::string defeats(const RapidJsonNode& entry) {
    // The server's counts, each within int: their difference may not be.
    const long long games = strTo<int>(entry.getString("game_count"));
    // The long long on the left widens the whole subtraction: 120 games and 75 wins give "45", and
    // 2147483647 games with -1 wins give 2147483648, which an int could not hold.
    return toStr<long long>(games - strTo<int>(entry.getString("win_count")));
}

} // namespace

// The handlers and the timer capture a plain this pointer, so each must be gone before the layer
// is; otherwise the next event would call into a destroyed object.
LoginLayer::~LoginLayer() {
    OnlineConnector& connector = OnlineConnector::shared();
    connector.onConnectionChanged.remove(key(this));
    connector.onLogin.remove(key(this));
    connector.onStatistic.remove(key(this));
    PlayServices::onSignedIn().remove(key(this));
    PlayServices::onSignInFailed().remove(key(this));
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

IntrusivePtr<LoginLayer> LoginLayer::create() { return make<LoginLayer>(); }

bool LoginLayer::init() {
    if (!LayerExt::init()) return false;
    Singlton<LogLayer>::shared();
    // The layout is loaded before connecting, because the callbacks run its events and look for
    // its labels.
    NodeExt::load("ini/multiplayer/login.xml");
    setProperty("dispatchbackbutton", "yes");
    if (PlayServices::isConnected()) {
        connect();
    } else {
        // Both handlers are added before signIn(), so an answer given during that call is not
        // missed.
        PlayServices::onSignedIn().add(key(this), [this] { connect(); });
        PlayServices::onSignInFailed().add(key(this), [this] { onSignInFailed(); });
        PlayServices::signIn();
    }
    return true;
}

void LoginLayer::onEnter() {
    LayerExt::onEnter();
    // -1 stands for no particular player and asks for a leaderboard page.
    if (OnlineConnector::shared().connectionState != 2) requestStatistic(-1);
}

void LoginLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

// "reconnect" runs the same connect() as the first start; other descriptions go to the base class.
std::function<void(Ref*)> LoginLayer::getCallbackByDescription(const std::string& description) {
    if (description == "find_opponent") return [this](Ref*) { findOpponent(); };
    if (description == "reconnect") return [this](Ref*) { connect(); };
    return LayerExt::getCallbackByDescription(description);
}

bool LoginLayer::connect() {
    OnlineConnector& connector = OnlineConnector::shared();
    // Without a client id nothing is subscribed or scheduled, so a later call can start from the
    // beginning.
    if (!connector.ensureClientId()) return false;
    connector.onConnectionChanged.add(key(this), [this](bool connected) { onConnectionChanged(connected); });
    // The first refresh comes one full interval after connecting. The scheduler knows the timer by
    // target and key, so connecting again does not start a second one.
    Director::getInstance()->getScheduler()->schedule([this](float dt) { refreshStatistic(dt); }, this,
                                                      kRefreshSeconds, false, kRefreshKey);
    connector.onLogin.add(key(this), [this](bool ok, int id) { onLogin(ok, id); });
    connector.login();
    return true;
}

// The handler is added with each request because onStatistic() removes it once the player's own
// entry has been shown.
void LoginLayer::requestStatistic(int id) {
    OnlineConnector& connector = OnlineConnector::shared();
    connector.onStatistic.add(key(this), [this](bool ok, const RapidJsonNode& reply) { onStatistic(ok, reply); });
    connector.requestStatistic(kPageSize, id);
}

void LoginLayer::onConnectionChanged(bool connected) {
    if (!connected) runEvent("connection_failed");
}

// A failed login changes nothing here: the player id stays as it was and no statistics are asked
// for.
void LoginLayer::onLogin(bool ok, int id) {
    if (!ok) return;
    _playerId = id;
    runEvent("connection_ok");
    requestStatistic(_playerId);
}

void LoginLayer::refreshStatistic(float) {
    // Only this tick is skipped; the timer runs on, so refreshing resumes by itself when the state
    // changes.
    if (OnlineConnector::shared().connectionState == 2) return;
    // Cleared before the request, so that the coming page may lead to one new question for the
    // player's own entry.
    _ownEntryAsked = false;
    requestStatistic(-1);
}

void LoginLayer::unsubscribeStatistic() { OnlineConnector::shared().onStatistic.remove(key(this)); }

void LoginLayer::onStatistic(bool ok, const RapidJsonNode& reply) {
    if (!ok) {
        runEvent("statistic_fail");
        return;
    }
    const RapidJsonNode online = reply.node("online_count");
    const RapidJsonNode players = reply.node("player_count");
    if (reply.hasMember("online_count") && reply.hasMember("player_count") && !online.isNull() && !players.isNull()) {
        const std::string path = getParamCollection().get("pathto_online_out_of_total", "somepath");
        if (auto* label = getNodeByPath<Label>(this, path))
            label->setString(toStr(reply.getInt("online_count")) + "/" + toStr(reply.getInt("player_count")));
    }
    runEvent("statistic_ok");
    const RapidJsonNode scores = reply.node("scores");
    if (reply.hasMember("scores") && !scores.isNull()) {
        const int count = std::min(scores.isArray() ? scores.size() : 0, kMaxRows);
        // The rows are filled in a loop of their own, because the search below returns as soon as
        // it finds the player and would leave later rows unfilled.
        for (int i = 0; i < count; ++i) setLeaderboardRow(scores.at(i), i);
        const int own = OnlineConnector::shared().player.id;
        for (int i = 0; i < count; ++i) {
            const RapidJsonNode entry = scores.at(i);
            if (strTo<int>(entry.getString("id")) != own) continue;
            showPlayerStatistic(entry);
            // From here replies are ignored until the next request subscribes again.
            unsubscribeStatistic();
            return;
        }
        // Not on this page: the player's own entry is asked for once until the next refresh.
        if (own != -1 && !_ownEntryAsked) {
            // Set before asking, so a further page without the player cannot start another
            // request. The subscription stays, since the answer arrives through this same method.
            _ownEntryAsked = true;
            requestStatistic(own);
        }
        return;
    }
    // A reply without "scores" is one player's entry. A full page takes rows 0 to 19, so row 20
    // comes right after it.
    setLeaderboardRow(reply, kOwnRow);
    showPlayerStatistic(reply);
    unsubscribeStatistic();
}

void LoginLayer::setText(const std::string& pathKey, const std::string& text) {
    const std::string path = getParamCollection().get(pathKey);
    // A layout may leave out a label: an empty path or a missing node is skipped.
    if (path.empty()) return;
    if (auto* label = getNodeByPath<Text>(this, path)) label->setString(text);
}

void LoginLayer::showPlayerStatistic(const RapidJsonNode& entry) {
    setText("pathto_player_name", entry.getString("nickname"));
    setText("pathto_player_victory", entry.getString("win_count"));
    setText("pathto_player_defeat", defeats(entry));
    setText("pathto_player_rating", entry.getString("rank"));
    setText("pathto_player_score", entry.getString("score"));
}

// The macros are shared by all rows and overwritten for each, so they must be set before this
// row's file is loaded and the load must follow before the next row.
void LoginLayer::setLeaderboardRow(const RapidJsonNode& entry, int index) {
    const std::string path = getParamCollection().get("pathto_leaderboard_menu", "somepath");
    auto* menu = getNodeByPath<ScrollMenu>(this, path);
    if (!menu) return;
    // Server texts go into the macros as they stand: a "##" in a nickname expands nothing.
    OnlineConnector::setServerTextMacro("player_position", entry.getString("rank"));
    OnlineConnector::setServerTextMacro("player_name", entry.getString("nickname"));
    OnlineConnector::setServerTextMacro("player_victory", entry.getString("win_count"));
    OnlineConnector::setServerTextMacro("player_defeat", defeats(entry));
    OnlineConnector::setServerTextMacro("player_score", entry.getString("score"));
    const auto& items = menu->getItems();
    IntrusivePtr<znMenuItem> item;
    if (index < static_cast<int>(items.size())) {
        item = IntrusivePtr<znMenuItem>(dynamic_cast<znMenuItem*>(items[static_cast<size_t>(index)].get()));
        if (!item) return;
        // The old contents are removed before the file is loaded again into the same item, or the
        // new ones would be added on top of them.
        if (Node* normal = item->getChildByName("normal")) normal->removeAllChildren();
        item->NodeExt::load(kItemFile);
    } else {
        item = xmlLoader::loadNode<znMenuItem>(kItemFile, "menuitem");
        if (!item) return;
        menu->addItem(item);
        // A new row needs the menu laid out again; a reused one keeps its place.
        menu->align(menu->getColumns());
    }
    // Rows alternate by index: 0, 2 and the own row 20 take "color0", 1 and 3 take "color1".
    const std::string colour = item->getParamCollection().get(index % 2 == 0 ? "color0" : "color1");
    if (Node* background = getNodeByPath(item.get(), "normal/bg")) background->setColor(strTo<Color3B>(colour));
}

void LoginLayer::findOpponent() {
    const LevelParams::LevelPay pay = LevelParams::shared().getLevelPay(0, 4);
    // A balance equal to the bet is enough. This only compares; nothing is taken from the score
    // here.
    if (ScoreCounter::shared().getScore(pay.scoreType) < pay.amount) {
        DialogLayer::showWithShop("ini/dialogs/nogold.xml", pay.scoreType == kScoreGold ? 1 : 2);
        return;
    }
    IntrusivePtr<FindOpponentLayer> search = FindOpponentLayer::create();
    SmartScene* scene = getSmartScene();
    if (search && scene) scene->pushLayer(search.get(), true);
}

void LoginLayer::onSignInFailed() {
    // Run as an action because the failure may be reported during init(), before the layer is in a
    // scene; actions wait until the node is running, when getSmartScene() can find one.
    runAction(CallFunc::create([this] {
        IntrusivePtr<LoginLayer> lobby(this);
        // The dialog's callback holds a reference to the lobby, which keeps it alive until the
        // dialog is answered. Either answer closes the lobby.
        IntrusivePtr<DialogLayer> dialog = DialogLayer::create(
            "ini/dialogs/ios_gamecenter_on_disabled.xml", [lobby](bool) { lobby->removeFromParent(); });
        SmartScene* scene = getSmartScene();
        if (dialog && scene) scene->pushLayer(dialog.get(), true);
    }));
}

} // namespace cocos2d
