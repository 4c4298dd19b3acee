#include "profile/PlayServices.h"

#include <atomic>
#include <random>

#include "base/Application.h"
#include "framework/services/MainThreadFunc.h"
#include "framework/services/Singlton.h"
#include "profile/DetachedThread.h"
#include "profile/Leaderboard.h"
#include "profile/UserData.h"

namespace cocos2d {
namespace PlayServices {

const char* const kPlayerIdKey = "PlayServices_player_id";

namespace {

const char* const kPlayerName = "Steam Player";
const char* const kPlayerNickname = "Player";
constexpr size_t kPlayerIdDigits = 14;

struct State : public Singlton<State> {
    static constexpr bool kRebuiltBetweenTests = true;
    std::atomic<bool> connected{false};   // written by the sign-in thread
    std::string playerName;
    std::string nickname;
    std::string playerId;
    Observer<void()> signedIn;
    std::string shownAfterSignIn;   // a board asked for before the sign-in
    Observer<void()> signInFailed;
};

bool isPlayerId(const std::string& id) {
    if (id.size() != kPlayerIdDigits || id[0] == '0') return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

// One id per installation, made at the first sign-in and kept in the profile: a fixed id would
// give every player the same identity on the match server.
std::string installationPlayerId() {
    UserData& profile = UserData::shared();
    std::string id = profile.getString(kPlayerIdKey, "");
    if (isPlayerId(id)) return id;
    // Not from the game's generator: it is seeded with the start second, so two first starts in
    // one second would share an id, and its few states make ids easy to guess.
    std::random_device source;
    std::uniform_int_distribution<int> first(1, 9);
    std::uniform_int_distribution<int> digit(0, 9);
    id.clear();
    id += static_cast<char>('0' + first(source));
    while (id.size() < kPlayerIdDigits) id += static_cast<char>('0' + digit(source));
    profile.setString(kPlayerIdKey, id);
    profile.save();
    return id;
}

} // namespace

void signIn() {
    // Both made here, on the main thread; the worker only sets the flag and pushes.
    std::atomic<bool>* connected = &State::shared().connected;
    MainThreadFunc* queue = &MainThreadFunc::shared();
    startDetachedThread([connected, queue] {
        *connected = true;
        queue->push([] { State::shared().playerName = kPlayerName; });
        queue->push([] { State::shared().nickname = kPlayerNickname; });
        queue->push([] { State::shared().playerId = installationPlayerId(); });
        queue->push([] {
            State& state = State::shared();
            state.signedIn.pushevent();
            std::string board;
            board.swap(state.shownAfterSignIn);
            if (!board.empty()) showLeaderboard(board);
        });
    });
}

bool isConnected() { return State::shared().connected; }
std::string getPlayerId() { return State::shared().playerId; }
std::string getPlayerName() { return State::shared().playerName; }
std::string getPlayerNickname() { return State::shared().nickname; }

void submitScore(const std::string& leaderboardId, int score) {
    if (!isConnected()) return;
    UserData& profile = UserData::shared();
    std::string key = Leaderboard::kRecordKey + leaderboardId;
    int stored = profile.getInt(key, 0);
    profile.setInt(key, stored > score ? stored : score);
}

void showLeaderboard(const std::string& leaderboardId) {
    if (!isConnected()) {
        // The Records buttons work before anything else signed in (no lobby, leaderboards off).
        State& state = State::shared();
        bool signingIn = !state.shownAfterSignIn.empty();
        state.shownAfterSignIn = leaderboardId;
        if (!signingIn) signIn();
        return;
    }
    std::string record = UserData::shared().getValue(Leaderboard::kRecordKey + leaderboardId, "0");
    MessageBox(("Current record: " + record).c_str(), leaderboardId.c_str());
}

Observer<void()>& onSignedIn() { return State::shared().signedIn; }
Observer<void()>& onSignInFailed() { return State::shared().signInFailed; }

} // namespace PlayServices
} // namespace cocos2d
