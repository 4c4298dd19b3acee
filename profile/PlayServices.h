#pragma once
// The mobile play services, emulated on this machine: a sign-in that always succeeds on a worker
// thread, leaderboard submissions that keep the best score per id in the profile, and a
// leaderboard display that shows the stored record.
#include <string>

#include "framework/services/Observer.h"

namespace cocos2d {
namespace PlayServices {

// Starts the sign-in and returns at once; the identity and onSignedIn follow on the main thread.
void signIn();
bool isConnected();
// Empty until a sign-in's results have arrived.
std::string getPlayerId();
std::string getPlayerName();
std::string getPlayerNickname();
void submitScore(const std::string& leaderboardId, int score);
// The stored record in a message box; before a sign-in, signs in and shows it once signed in.
void showLeaderboard(const std::string& leaderboardId);

// Told on the main thread after each sign-in.
Observer<void()>& onSignedIn();
// Failed sign-ins; the emulation never fails.
Observer<void()>& onSignInFailed();

// The profile key of this installation's player id.
extern const char* const kPlayerIdKey;

} // namespace PlayServices
} // namespace cocos2d
