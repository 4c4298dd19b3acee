// The rate-me dialog: made only while unlocked and unpaid; rating pays 50 gold once and opens
// the store page through the application's opener.
#include "FrontendTestUtil.h"

#include "base/Application.h"
#include "frontend/RateMeLayer.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

// Drives the rate-me dialog through its named callbacks and checks the gold score, the saved
// profile file and the list of opened URLs. Each test hands start() the profile values as text
// before RateMeLayer::create() is asked for a dialog, because create() decides from that profile
// and gives a null pointer when no dialog is due. The result of create() therefore serves both as
// a precondition and, after rating or closing, as the outcome.
class RateMe : public FrontTest {};

TEST_F(RateMe, MadeOnlyWhenUnlockedAndNotYetPaid) {
    struct Case {
        std::map<std::string, std::string> profile;
        bool made;
    };
    // An absent unlock_rateus counts as locked, and in the last row the paid reward outweighs the
    // unlock.
    const Case cases[] = {
        {{}, false},
        {{{"unlock_rateus", "no"}}, false},
        {{{"unlock_rateus", "yes"}}, true},
        {{{"unlock_rateus", "yes"}, {"reward_for_rate", "yes"}}, false},
    };
    for (const Case& c : cases) {
        start(c.profile);
        EXPECT_EQ(static_cast<bool>(RateMeLayer::create()), c.made);
    }
}

TEST_F(RateMe, RatingPays50GoldOnceAndSavesAtOnce) {
    start({{"unlock_rateus", "yes"}, {"scores_1", "7"}});
    Config::shared().set("linkToStore", "https://store.example/app");
    IntrusivePtr<RateMeLayer> dialog = RateMeLayer::create();
    ASSERT_TRUE(dialog);
    running()->addChild(dialog.get());
    dialog->getCallbackByDescription("rateme")(nullptr);
    // The repeated call must change nothing: 7 + 50 = 57, while a second payment would give 107.
    dialog->getCallbackByDescription("rateme")(nullptr);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 57);
    // No frame has run since the callbacks, so the file can hold these values only if rating
    // itself wrote it.
    const std::string saved = folder.read("xmlfile_pugi.xml");
    EXPECT_NE(saved.find("reward_for_rate"), std::string::npos);
    EXPECT_NE(saved.find("\"57\""), std::string::npos);
    // The store page opens a moment later, once.
    EXPECT_TRUE(platform::app::openedUrls().empty());
    harness->run(0.2f);
    EXPECT_EQ(platform::app::openedUrls(), std::vector<std::string>{"https://store.example/app"});
    EXPECT_FALSE(RateMeLayer::create());
}

TEST_F(RateMe, ClosingPaysNothing) {
    start({{"unlock_rateus", "yes"}, {"scores_1", "7"}});
    IntrusivePtr<RateMeLayer> dialog = RateMeLayer::create();
    ASSERT_TRUE(dialog);
    running()->addChild(dialog.get());
    dialog->getCallbackByDescription("close")(nullptr);
    frames(2);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 7);
    EXPECT_FALSE(UserData::shared().getBool("reward_for_rate", false));
    EXPECT_TRUE(RateMeLayer::create());
    EXPECT_FALSE(dialog->getCallbackByDescription("other"));
}

} // namespace
} // namespace fronttest
