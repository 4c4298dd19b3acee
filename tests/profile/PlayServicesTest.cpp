/*
 * Checks the sign-in from request to stored identity: the name, the nickname and the id appear
 * only after the service threads are done and one more frame has run. The id has fourteen digits,
 * stays with its profile folder and differs between folders. The tests therefore sign in, wait for
 * the threads and step the harness, in that order.
 */
#include "profile/PlayServices.h"

#include <gtest/gtest.h>

#include <set>

#include "AppTestUtil.h"
#include "profile/UserData.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

bool isFourteenDigits(const std::string& id) {
    // A leading zero is refused, so the accepted ids run from 10000000000000 to 99999999999999.
    if (id.size() != 14 || id[0] == '0') return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

TEST(PlayServicesSignIn, TheIdentityArrivesOnTheMainThreadAFrameLater) {
    ProfileFolder folder;
    GameRun run(folder);
    int told = 0;
    PlayServices::onSignedIn().add(1, [&] { ++told; });
    EXPECT_FALSE(PlayServices::isConnected());
    PlayServices::signIn();
    apptest::waitForServiceThreads();
    EXPECT_TRUE(PlayServices::isConnected());
    EXPECT_EQ(PlayServices::getPlayerName(), "");   // nothing before the next frame
    EXPECT_EQ(told, 0);
    run.h().step();
    EXPECT_FALSE(PlayServices::getPlayerName().empty());
    EXPECT_FALSE(PlayServices::getPlayerNickname().empty());
    EXPECT_TRUE(isFourteenDigits(PlayServices::getPlayerId())) << PlayServices::getPlayerId();
    EXPECT_EQ(told, 1);
    // Signing in while already connected is answered as well, so the listener added once is told a
    // second time.
    PlayServices::signIn();
    apptest::waitForServiceThreads();
    run.h().step();
    EXPECT_EQ(told, 2);
}

// Each call is a whole run of the game: the GameRun ends on return, so a second call with the same
// folder starts from what the first one left there.
std::string signedInId(ProfileFolder& folder, unsigned int seed) {
    GameRun run(folder, "tests/fixtures/app/base", GameRun::kNoon, seed);
    PlayServices::signIn();
    apptest::waitForServiceThreads();
    run.h().step();
    return PlayServices::getPlayerId();
}

TEST(PlayServicesSignIn, EachInstallationKeepsItsOwnPlayerId) {
    ProfileFolder mine;
    ProfileFolder theirs;
    std::string first = signedInId(mine, 1);
    EXPECT_TRUE(isFourteenDigits(first));
    EXPECT_EQ(signedInId(mine, 2), first);     // kept in the profile file across restarts
    std::string other = signedInId(theirs, 3);
    EXPECT_TRUE(isFourteenDigits(other));
    EXPECT_NE(other, first);
}

// Two first starts in the same second seed the game's generator alike; their ids still differ.
TEST(PlayServicesSignIn, FirstStartsWithTheSameGameSeedGetDifferentIds) {
    std::set<std::string> ids;
    for (int start = 0; start < 4; ++start) {
        ProfileFolder fresh;
        ids.insert(signedInId(fresh, 12345));
    }
    // The set drops equal ids, so a size of four means that no two of the four starts agreed.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(PlayServicesSignIn, AStoredIdOfAnotherFormIsReplaced) {
    ProfileFolder folder;
    folder.write("xmlfile_pugi.xml",
                 "<root><unlock_special_offer value=\"no\"/><PlayServices_player_id value=\"12345\"/></root>");
    std::string id = signedInId(folder, 1);
    EXPECT_TRUE(isFourteenDigits(id));
    // The file is read after the run has ended: the replacement reached the disk although the test
    // never calls save().
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find(id), std::string::npos);
}

} // namespace
