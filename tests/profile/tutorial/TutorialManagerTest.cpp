// The tutorial list, the one-time switch-over of older profiles, and how events open, close,
// delay, chain and count the windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include "tests/profile/AppTestUtil.h"
#include "TutorialTestUtil.h"
#include "profile/UserData.h"
#include "framework/loader/XmlMacros.h"

using namespace cocos2d;
using tutorialtest::World;
using tutorialtest::WorldOptions;

namespace {

// The list root comes first, ahead of the windows and base roots. The default World options leave
// the list root out, so tests that need the bundled fixture list must ask for it through this
// function.
WorldOptions withList() {
    WorldOptions options;
    options.roots = {tutorialtest::listRoot(), tutorialtest::windowsRoot(), tutorialtest::baseRoot()};
    return options;
}

// equal_range picks out the entries filed under one event and keeps their table order, which the
// callers compare as well as the names. An event without entries gives an empty vector.
std::vector<std::string> entries(const TutorialManager::EventTable& table, const std::string& event) {
    std::vector<std::string> names;
    auto range = table.equal_range(event);
    for (auto it = range.first; it != range.second; ++it) names.push_back(it->second);
    return names;
}

// The whole stream buffer is copied at once, so line ends and blanks stay in the text. A file that
// cannot be opened gives an empty string instead of an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// --- the list file ---

TEST(TutorialList, ReadsEveryFieldWithItsDefaultAndHoldsTheCountDoubled) {
    // The expected counts are twice the listed ones because one complete showing adds 2 to a
    // tutorial's shown count. A missing "count" stands for one showing and is held as 2, and two
    // showings are held as 4.
    World world(withList());
    const auto& list = world.manager().getTutorials();

    // A later element of the same name replaces the earlier one.
    ASSERT_TRUE(list.count("intro"));
    EXPECT_EQ(list.at("intro").filename, "ini/tutorial/blocking.xml");
    EXPECT_EQ(list.at("intro").group, "later");
    EXPECT_EQ(list.at("intro").after, "");
    EXPECT_EQ(list.at("intro").count, 2);   // no "count": once per run
    EXPECT_FALSE(list.at("intro").forced);
    EXPECT_FLOAT_EQ(list.at("intro").predelay, 0.0f);

    ASSERT_TRUE(list.count("twice"));
    EXPECT_EQ(list.at("twice").group, "map");
    EXPECT_EQ(list.at("twice").after, "intro");
    EXPECT_EQ(list.at("twice").count, 4);
    EXPECT_FLOAT_EQ(list.at("twice").predelay, 0.5f);

    // The order matters here as well as the names: a run event tries its entries in turn, so
    // "intro" has to stay ahead of "twice".
    EXPECT_EQ(entries(world.manager().getRunTable(), "map_oncreate"), (std::vector<std::string>{"intro", "twice"}));
    EXPECT_EQ(entries(world.manager().getCloseTable(), "level_pushed"), (std::vector<std::string>{"intro"}));
}

TEST(TutorialList, ADispatchThatReadsNoDropsTheElementAndItsEntriesOpenNothing) {
    World world(withList());
    const auto& list = world.manager().getTutorials();
    EXPECT_FALSE(list.count("hidden"));
    EXPECT_FALSE(list.count("hidden_by_macro"));   // its macro is not defined
    EXPECT_TRUE(list.count("shown"));
    EXPECT_FALSE(world.manager().onEvent("level_pushed"));
    EXPECT_EQ(world.manager().getCurrent(), nullptr);
}

TEST(TutorialList, TheDispatchTextGoesThroughTheMacros) {
    // The macro has to be set before the World exists, because the list must be read with it
    // already defined. It is removed after the inner scope has destroyed the World, so that other
    // tests in the same process find it undefined again.
    xmlLoader::setMacro("tutorial_test_switch", "yes");
    {
        World world(withList());
        EXPECT_TRUE(world.manager().getTutorials().count("hidden_by_macro"));
    }
    xmlLoader::removeMacro("tutorial_test_switch");
}

TEST(TutorialList, ForcedIsTrueForTextsBeginningWithOneTOrY) {
    World world(withList());
    const auto& list = world.manager().getTutorials();
    const std::pair<const char*, bool> cases[] = {
        {"forced_yes", true}, {"forced_one", true}, {"forced_true", true}, {"forced_no", false}, {"forced_zero", false},
    };
    // ASSERT_TRUE guards the at() below it: a name absent from the list stops the test with its
    // name in the message instead of throwing out of range.
    for (const auto& c : cases) {
        ASSERT_TRUE(list.count(c.first)) << c.first;
        EXPECT_EQ(list.at(c.first).forced, c.second) << c.first;
    }
}

TEST(TutorialList, AMissingListOpensAndClosesNothing) {
    // The default options hold the windows and base roots but no list root, so the manager finds
    // nothing to read. Opening a name directly fails too, since a window file is reached only
    // through its list entry.
    World world;
    EXPECT_TRUE(world.manager().getTutorials().empty());
    EXPECT_TRUE(world.manager().getRunTable().empty());
    EXPECT_FALSE(world.manager().onEvent("map_oncreate"));
    EXPECT_FALSE(world.manager().open("intro", true));
}

// --- the one-time switch-over ---

TEST(TutorialSwitchOver, AFreshPlayerGetsTutorialsAndTheFlagsWaitForTheNextSave) {
    // The folder is declared before the World and so destroyed after it, which keeps the save path
    // valid for as long as the profile may use it.
    apptest::ProfileFolder folder;
    WorldOptions options;
    options.writablePath = folder.path();
    World world(options);
    UserData& profile = UserData::shared();
    // The file is read before the test first asks for the manager, so the comparison at the end
    // covers everything the manager does. The two flags are then visible through UserData while
    // the text on disk is still the same.
    const std::string before = readFile(profile.getPath());
    TutorialManager& manager = world.manager();
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(profile.getValue("TutorialManager_checkenabled_v16"), "yes");
    EXPECT_EQ(profile.getValue("TutorialManager_forceenabled"), "yes");
    EXPECT_FALSE(profile.getBool("unlock_shop"));
    EXPECT_EQ(readFile(profile.getPath()), before);
}

TEST(TutorialSwitchOver, AnOlderProfileWithProgressNeverGetsTutorialsAndFindsTheFeaturesUnlocked) {
    apptest::ProfileFolder folder;
    // The profile file must be in place before the World starts. Its passed level is what marks
    // the player as one with progress.
    folder.write("xmlfile_pugi.xml", "<?xml version=\"1.0\"?>\n<root>\n\t<level_passed value=\"5\" />\n</root>\n");
    WorldOptions options;
    options.writablePath = folder.path();
    // The list root is included so that "map_oncreate" does have run entries. The refusal below
    // therefore comes from the disabled manager and not from an empty table.
    options.roots = {tutorialtest::listRoot(), tutorialtest::windowsRoot(), tutorialtest::baseRoot()};
    {
        World world(options);
        TutorialManager& manager = world.manager();
        EXPECT_FALSE(manager.isEnabled());
        EXPECT_FALSE(manager.onEvent("map_oncreate"));
        EXPECT_EQ(manager.getCurrent(), nullptr);
        // The flags are read from the file with a separate parser and not through UserData, which
        // would also show values that are only held in memory. Unlike the fresh player's flags,
        // these have to be on disk already.
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(folder.file("xmlfile_pugi.xml").c_str()));
        pugi::xml_node root = saved.document_element();
        EXPECT_STREQ(root.child("TutorialManager_forceenabled").attribute("value").value(), "no");
        EXPECT_STREQ(root.child("TutorialManager_checkenabled_v16").attribute("value").value(), "yes");
        for (const char* flag : {"DailyRewardNotificationLayerActive", "unlock_shop", "unlock_hangar", "unlock_allcards",
                                 "unlock_cardupgrader", "unlock_notifications", "unlock_special_offer",
                                 "unlock_restart", "unlock_rateus"})
            EXPECT_STREQ(root.child(flag).attribute("value").value(), "yes") << flag;
    }
    // Once switched, later progress changes nothing: the flag stays as it was decided.
    {
        // This World starts from the file the first one saved. With the passed level set to 0 the
        // profile looks like a fresh player's, so only the stored decision can keep tutorials off.
        World world(options);
        UserData::shared().setInt("level_passed", 0);
        EXPECT_FALSE(world.manager().isEnabled());
    }
}

// --- events ---

const char* const kEventList = R"(<tutorials>
  <list>
    <none filename="ini/tutorial/blocking.xml" count="0"/>
    <a filename="ini/tutorial/blocking.xml" group="ga"/>
    <b filename="ini/tutorial/blocking.xml" group="gb"/>
    <first filename="ini/tutorial/with_next.xml"/>
    <second filename="ini/tutorial/blocking.xml"/>
    <once filename="ini/tutorial/oneshot.xml" group="go"/>
    <late filename="ini/tutorial/blocking.xml" predelay="0.0011"/>
    <prompt filename="ini/tutorial/blocking.xml" predelay="0.001"/>
    <missing filename="ini/tutorial/no_such_window.xml" group="gm"/>
  </list>
  <events>
    <run>
      <go value="unlisted"/><go value="none"/><go value="a"/><go value="b"/>
      <done value="b"/>
      <go_first value="first"/>
      <go_once value="once"/>
      <go_late value="late"/>
      <go_prompt value="prompt"/>
      <go_missing value="missing"/>
    </run>
    <close>
      <done value="a"/>
      <done_b value="b"/>
      <done_first value="first"/>
      <done_missing value="missing"/>
    </close>
  </events>
</tutorials>)";

// Each test gets its own World, and with it a manager whose only list is kEventList, because the
// default options bring no list file. Counts and records therefore start empty in every test.
class TutorialEvents : public ::testing::Test {
protected:
    void SetUp() override { world.loadList(kEventList); }
    World world;
    // Members are initialised in the order of their declaration, so world has to stay above
    // manager: the harness must be running before the manager is asked for.
    TutorialManager& manager = world.manager();
};

// The entries of "go" are tried in table order: "unlisted" has no list element, "none" has a limit
// of 0, and "a" is the first that may open. "b" could open too but is not reached, since one event
// opens one window.
TEST_F(TutorialEvents, TheFirstRunEntryThatMayOpenOpensAndIsAttachedByItsFile) {
    EXPECT_FALSE(manager.onEvent(""));
    EXPECT_TRUE(manager.onEvent("go"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "a");   // "none" has a count of 0
    EXPECT_TRUE(world.onTop(manager.getCurrent()));
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@a"}));
    // While a window is current, the run table waits.
    EXPECT_FALSE(manager.onEvent("go"));
    EXPECT_EQ(manager.getCurrent()->getName(), "a");
}

TEST_F(TutorialEvents, ACloseWithoutNextPostsTheEventAgainSoItsRunEntryOpensAtOnce) {
    ASSERT_TRUE(manager.onEvent("go"));
    // The extra reference keeps the window alive after the manager lets go of it, so that its
    // parent can still be examined once it is closed.
    IntrusivePtr<Tutorial> a(manager.getCurrent());
    // "done" stands in both tables. The close entry takes "a" down, then the same event is posted
    // again and finds "b" in the run table, so a single call gives both the exit and the next
    // enter.
    EXPECT_TRUE(manager.onEvent("done"));
    EXPECT_EQ(a->getParent(), nullptr);
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "b");
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@a", "exit@a", "enter@b"}));
    EXPECT_EQ(manager.shownCount("a"), 2);
}

TEST_F(TutorialEvents, TheCloseTableIgnoresEntriesOfOtherTutorials) {
    ASSERT_TRUE(manager.onEvent("go"));
    EXPECT_FALSE(manager.onEvent("done_b"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "a");
    // The count moves when a showing ends, not when it begins, so an open window still stands at
    // 0.
    EXPECT_EQ(manager.shownCount("a"), 0);
}

TEST_F(TutorialEvents, AWindowNeverAttachedIsDroppedByTheNextEventAndCountedAsShown) {
    ASSERT_TRUE(manager.onEvent("go_once"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_FALSE(manager.getCurrent()->isRunning());
    // The event needs no entry in either table: a current window that is not running is dropped by
    // whichever event comes next. Dropping it counts as handling the event, hence the true result.
    EXPECT_TRUE(manager.onEvent("nothing_listed"));
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@once", "exit@once"}));
    // One showing adds 2, which is the whole limit of an entry without "count", so the same event
    // is refused afterwards.
    EXPECT_EQ(manager.shownCount("once"), 2);
    EXPECT_FALSE(manager.onEvent("go_once"));   // shown as often as it may be in this run
}

TEST_F(TutorialEvents, AnEventThatDropsAStaleWindowOpensItsOwnTutorialAfterwards) {
    ASSERT_TRUE(manager.onEvent("go_once"));
    // One call does both jobs: the stale "once" window is dropped first, which leaves no current
    // window, and the run table is then free to open "a".
    EXPECT_TRUE(manager.onEvent("go"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "a");
}

TEST_F(TutorialEvents, ClosingAWindowThatNamesANextTutorialOpensIt) {
    ASSERT_TRUE(manager.onEvent("go_first"));
    // "done_first" has a close entry but no run entry, so "second" can only come from the next
    // tutorial that the closed window names.
    EXPECT_TRUE(manager.onEvent("done_first"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "second");
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@first", "exit@first", "enter@second"}));
}

TEST_F(TutorialEvents, AWindowFileThatCannotBeReadGivesAnEmptyWindowCountedLikeAnyOther) {
    ASSERT_TRUE(manager.onEvent("go_missing"));
    // A failed load still leaves a current tutorial. It goes through the same drop and count as a
    // readable window, so the broken entry uses up its limit of 2 and does not come back with
    // every event.
    ASSERT_NE(manager.getCurrent(), nullptr);
    // Nothing attached it: the next event drops it.
    EXPECT_TRUE(manager.onEvent("done_missing"));
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.shownCount("missing"), 2);
}

TEST_F(TutorialEvents, APredelayAboveOneMillisecondSchedulesTheOpeningOnce) {
    // The event counts as handled although no window is current yet: true here means that the
    // opening was scheduled.
    EXPECT_TRUE(manager.onEvent("go_late"));
    EXPECT_EQ(manager.getCurrent(), nullptr);
    world.harness->step(0.0001f);   // a new timer starts counting on its first frame
    // With a predelay of 0.0011, the timer holds 0.001 after this frame and is still short. The
    // next frame brings it to 0.002 and it fires.
    world.harness->step(0.001f);
    EXPECT_EQ(manager.getCurrent(), nullptr);
    world.harness->step(0.001f);
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "late");
    // Further frames would expose a timer that kept repeating; the records must still hold a
    // single enter.
    world.harness->steps(5, 0.01f);
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@late"}));
}

// The limit is exclusive: only a predelay greater than 0.001 goes through the timer, so this value
// opens the window inside the onEvent call without any frame being run.
TEST_F(TutorialEvents, APredelayOfExactlyOneMillisecondOpensAtOnce) {
    EXPECT_TRUE(manager.onEvent("go_prompt"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "prompt");
}

TEST_F(TutorialEvents, TheConditionsAreTestedAgainWhenADelayedOpeningFires) {
    EXPECT_TRUE(manager.onEvent("go_late"));
    UserData::shared().setValue("usetutorial", "no");
    world.harness->step(0.01f);
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_TRUE(world.records().empty());
}

// --- groups and chains ---

const char* const kChainList = R"(<tutorials>
  <list>
    <c1 filename="ini/tutorial/blocking.xml" group="g"/>
    <c2 filename="ini/tutorial/blocking.xml" group="g" after="c1"/>
    <c3 filename="ini/tutorial/blocking.xml" group="g" after="c2"/>
    <other filename="ini/tutorial/blocking.xml" group="h" after="c3"/>
  </list>
  <events>
    <run><go1 value="c1"/><go2 value="c2"/><go3 value="c3"/></run>
    <close><next value="c1"/><next value="c2"/><next value="c3"/></close>
  </events>
</tutorials>)";

TEST(TutorialChain, AGroupReachesTheSaveFileOnlyWhenEveryTutorialReachedItsLimitAndNeverOpensAgain) {
    apptest::ProfileFolder folder;
    WorldOptions options;
    options.writablePath = folder.path();
    {
        World world(options);
        world.loadList(kChainList);
        TutorialManager& manager = world.manager();
        // A tutorial starts a chain when its "after" is empty or names a tutorial of a different
        // group. "other" follows "c3", but "c3" belongs to "g" and "other" to "h".
        EXPECT_TRUE(manager.isChainStart("c1"));
        EXPECT_FALSE(manager.isChainStart("c2"));
        EXPECT_TRUE(manager.isChainStart("other"));   // its "after" lies in another group

        EXPECT_FALSE(manager.onEvent("go2"));   // c1 not shown in this run
        ASSERT_TRUE(manager.onEvent("go1"));
        // The close table lists all three tutorials under "next", and only the entry of the
        // current one applies, so the same event closes each window of the chain in turn.
        ASSERT_TRUE(manager.onEvent("next"));
        ASSERT_TRUE(manager.onEvent("go2"));
        ASSERT_TRUE(manager.onEvent("next"));
        // "c1" and "c2" have both reached their limit of 2 here, but "c3" is still at 0. Nothing
        // of the group is written until its last member gets there, so a run broken off midway
        // leaves no saved progress.
        EXPECT_EQ(UserData::shared().getValue("tutorialc1"), "");   // the group is not complete yet
        ASSERT_TRUE(manager.onEvent("go3"));
        ASSERT_TRUE(manager.onEvent("next"));

        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(folder.file("xmlfile_pugi.xml").c_str()));
        for (const char* key : {"tutorialc1", "tutorialc2", "tutorialc3"})
            EXPECT_STREQ(saved.document_element().child(key).attribute("value").value(), "2") << key;
        // Even the chain's first tutorial is refused now. Starting over is possible only while the
        // group is unfinished.
        for (const char* event : {"go1", "go2", "go3"}) EXPECT_FALSE(manager.onEvent(event)) << event;
        EXPECT_TRUE(manager.isFinished("c3"));
    }
    // The first World is destroyed at the end of its scope before this one is built on the same
    // folder, so these refusals rest on the saved counts and not on counts held from the earlier
    // run.
    World again(options);
    again.loadList(kChainList);
    for (const char* event : {"go1", "go2", "go3"}) EXPECT_FALSE(again.manager().onEvent(event)) << event;
}

TEST(TutorialChain, TheChainsFirstTutorialOpeningAgainClearsTheGroupsCounts) {
    World world;
    world.loadList(kChainList);
    TutorialManager& manager = world.manager();
    ASSERT_TRUE(manager.onEvent("go1"));
    ASSERT_TRUE(manager.onEvent("next"));
    EXPECT_EQ(manager.shownCount("c1"), 2);
    EXPECT_TRUE(manager.canOpen("c2"));

    // "c1" opens although its count already stands at its limit, because it starts a chain that is
    // not finished. Opening it sets the group back to 0, and "c2" has to wait for "c1" to be shown
    // again.
    ASSERT_TRUE(manager.onEvent("go1"));
    EXPECT_EQ(manager.shownCount("c1"), 0);
    EXPECT_FALSE(manager.canOpen("c2"));
}

// In a chain not finished yet, a tutorial already shown in this run does not open again when its
// event comes again; the chain goes on from where it stands.
TEST(TutorialChain, ATutorialOfAnUnfinishedChainDoesNotOpenAgainInTheSameRun) {
    World world;
    world.loadList(kChainList);
    TutorialManager& manager = world.manager();
    ASSERT_TRUE(manager.onEvent("go1"));
    ASSERT_TRUE(manager.onEvent("next"));
    ASSERT_TRUE(manager.onEvent("go2"));
    ASSERT_TRUE(manager.onEvent("next"));
    // "c2" has reached its own limit of 2, yet it is not finished, because "c3" of the same group
    // has not been shown. This keeps the test on the unfinished case; a finished group would
    // refuse the event anyway.
    ASSERT_FALSE(manager.isFinished("c2"));
    EXPECT_FALSE(manager.onEvent("go2"));
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.shownCount("c2"), 2);
    ASSERT_TRUE(manager.onEvent("go3"));
    EXPECT_EQ(manager.getCurrent()->getName(), "c3");
}

TEST(TutorialChain, AnAfterNamingAnUnlistedTutorialCountsOnceTheSaveFileSaysSo) {
    World world;
    world.loadList(R"(<t><list><x filename="ini/tutorial/blocking.xml" after="ghost"/></list></t>)");
    TutorialManager& manager = world.manager();
    EXPECT_FALSE(manager.canOpen("x"));
    // The key is "tutorial" followed by the name. With no list entry there is no limit to compare
    // with, and a saved count of 1 is already enough. The value is looked up again on each call,
    // so the answer changes without reloading the list.
    UserData::shared().setInt("tutorialghost", 1);
    EXPECT_TRUE(manager.canOpen("x"));
}

TEST(TutorialChain, AfterNamesGoingRoundInACircleDoNotHang) {
    World world;
    world.loadList(R"(<t><list>
        <p filename="ini/tutorial/blocking.xml" group="loop" after="q"/>
        <q filename="ini/tutorial/blocking.xml" group="loop" after="p"/>
    </list></t>)");
    // "p" waits for "q" and "q" for "p", so neither can be the first to open. A walk along the
    // "after" names has to notice the circle and stop, as it meets no empty name to end on.
    EXPECT_FALSE(world.manager().isFinished("p"));
    EXPECT_FALSE(world.manager().canOpen("p"));
}

TEST(TutorialChain, ACountTooLargeToDoubleAndASavedCountAtTheTopStayAtTheLargestInt) {
    World world;
    world.loadList(R"(<t><list><big count="2000000000"/><x group="g"/></list></t>)");
    TutorialManager& manager = world.manager();
    // Twice 2000000000 is 4000000000, above the largest int of 2147483647, so the doubled count is
    // held at that maximum instead of overflowing.
    EXPECT_EQ(manager.getTutorials().at("big").count, std::numeric_limits<int>::max());
    UserData::shared().setInt("tutorialx", std::numeric_limits<int>::max());
    // "x" is alone in its group, so this one showing completes the group and goes on to the saved
    // count. That count already is the largest int, and adding to it would overflow.
    manager.countShown("x");
    EXPECT_EQ(UserData::shared().getInt("tutorialx"), std::numeric_limits<int>::max());
}

// --- the player's answer ---

TEST(TutorialUse, WithUseTutorialNoOnlyForcedTutorialsOpen) {
    World world;
    world.loadList(R"(<t>
      <list>
        <plain filename="ini/tutorial/blocking.xml"/>
        <forced filename="ini/tutorial/blocking.xml" forced="yes"/>
      </list>
      <events><run><ev value="plain"/><ev value="forced"/></run></events>
    </t>)");
    TutorialManager& manager = world.manager();
    EXPECT_TRUE(manager.canOpen("plain"));
    UserData::shared().setValue("usetutorial", "no");
    EXPECT_FALSE(manager.canOpen("plain"));
    // "plain" stands first under "ev" but is refused after the "no", and the event moves on to
    // "forced". A refused entry does not end the search.
    ASSERT_TRUE(manager.onEvent("ev"));
    EXPECT_EQ(manager.getCurrent()->getName(), "forced");
}

TEST(TutorialUse, TheConfirmCallbacksStoreTheAnswerAndCloseTheWindow) {
    World world;
    world.loadList(R"(<t><list><w filename="ini/tutorial/blocking.xml"/></list></t>)");
    TutorialManager& manager = world.manager();
    // The cases share one profile and their order matters: "close" runs after
    // "confirm_tutorial_yes", so the "yes" it expects is already stored.
    const std::pair<const char*, const char*> cases[] = {
        {"confirm_tutorial_no", "no"}, {"confirm_tutorial_yes", "yes"}, {"close", "yes"}};
    for (const auto& c : cases) {
        // The window is built directly, without the manager, and its own file attaches it to the
        // scene. The reference held here keeps it valid for the parent check after the callback
        // has taken it down.
        IntrusivePtr<Tutorial> window = make<Tutorial>(std::string("ini/tutorial/blocking.xml"));
        ASSERT_TRUE(window->getParent());
        auto callback = window->getCallbackByDescription(c.first);
        ASSERT_TRUE(callback) << c.first;
        callback(nullptr);
        EXPECT_EQ(UserData::shared().getValue("usetutorial"), c.second) << c.first;
        EXPECT_EQ(window->getParent(), nullptr) << c.first;
    }
    // Windows the manager did not open are not counted.
    EXPECT_EQ(manager.shownCount("w"), 0);
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string());
    EXPECT_FALSE(window->getCallbackByDescription("runevent:onexit"));
}

TEST(TutorialUse, ClosingTheCurrentWindowByItsMenuCountsIt) {
    World world;
    world.loadList(R"(<t><list><w filename="ini/tutorial/blocking.xml"/></list></t>)");
    TutorialManager& manager = world.manager();
    // This list has no events at all, so the count below can only come from the window's own
    // closing and not from the close table.
    ASSERT_TRUE(manager.open("w", false));
    manager.getCurrent()->getCallbackByDescription("confirm_tutorial_no")(nullptr);
    // One frame is run between the callback and the checks, so that the manager has had its turn
    // to let go of the closed window and count it.
    world.harness->step();
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.shownCount("w"), 2);
    EXPECT_EQ(UserData::shared().getValue("usetutorial"), "no");
}

} // namespace
