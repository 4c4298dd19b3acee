/*
 * Checks the player's profile: text values by key in memory, and an XML file with one element per
 * key under root. Setters change memory only; save() writes a temporary file and renames it over
 * the profile, so a save that fails or breaks off leaves the former file whole. Loading takes only
 * the shape that save() writes and keeps another file aside as .bad. To see what reached the disk,
 * the tests read the file or start a second GameRun on the same folder.
 */
#include "profile/UserData.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "AppTestUtil.h"
#include "profile/ScoreCounter.h"
#include "base/PlatformLog.h"
#include "base/ReadLimits.h"

using namespace cocos2d;
using apptest::ProfileFolder;
using apptest::GameRun;

namespace {

// The order matters: the first-run test walks the entries of the file in step with this array.
const char* const kFlags[] = {
    "DailyRewardNotificationLayerActive", "unlock_shop", "unlock_special_offer",
    "unlock_hangar", "unlock_allcards", "unlock_cardupgrader", "unlock_notifications",
    "unlock_restart", "unlock_rateus",
};

std::string saveWith(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n";
}

TEST(UserDataFile, FirstRunWritesTheNineFlagsAsFalseAndLoadsThemBack) {
    ProfileFolder folder;
    {
        GameRun run(folder);
        UserData& profile = UserData::shared();
        EXPECT_EQ(profile.getPath(), folder.file("xmlfile_pugi.xml"));
        for (const char* flag : kFlags) {
            EXPECT_EQ(profile.getValue(flag), "false") << flag;
            // The default is true, so a false can only come from the stored text.
            EXPECT_FALSE(profile.getBool(flag, true)) << flag;
        }
        pugi::xml_document file;
        ASSERT_TRUE(file.load_file(folder.file("xmlfile_pugi.xml").c_str()));
        pugi::xml_node child = file.child("root").first_child();
        for (const char* flag : kFlags) {
            ASSERT_TRUE(child) << flag;
            EXPECT_STREQ(child.name(), flag);
            EXPECT_STREQ(child.attribute("value").value(), "false");
            child = child.next_sibling();
        }
        // Nothing follows the ninth flag: a first run writes the flags and no other entry.
        EXPECT_FALSE(child);
        // Tab indent, one element per key.
        EXPECT_NE(folder.read("xmlfile_pugi.xml").find("\n\t<unlock_shop value=\"false\" />"), std::string::npos);
        profile.setInt("level_passed", 7);   // changed in memory only
    }
    GameRun again(folder);
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(UserData::shared().getInt("level_passed", -1), -1);
    // The step for old saves writes yes or no, so a flag that still reads false was not touched by
    // it.
    EXPECT_EQ(UserData::shared().getValue("unlock_shop"), "false");   // the old-save step did not run
}

TEST(UserDataFile, AnOldSaveGetsItsFlagsFromTheLevelsPassedAndIsWrittenAtOnce) {
    // The step lies between two and three passed levels: 3 turns the flags to yes, 2 leaves them
    // at no, and a save without the entry is treated like one with too few.
    struct Case {
        const char* levelPassed;
        const char* flag;
    } cases[] = {{"3", "yes"}, {"2", "no"}, {nullptr, "no"}};
    for (const auto& c : cases) {
        ProfileFolder folder;
        std::string body = "\t<scores_1 value=\"40\" />\n";
        if (c.levelPassed) body += std::string("\t<level_passed value=\"") + c.levelPassed + "\" />\n";
        folder.write("xmlfile_pugi.xml", saveWith(body));
        GameRun run(folder);
        UserData& profile = UserData::shared();
        for (const char* flag : kFlags) EXPECT_EQ(profile.getValue(flag), c.flag) << flag;
        EXPECT_EQ(profile.getInt("scores_1"), 40);
        // Read during the run and without a save() from the test, so loading itself wrote the new
        // flags.
        std::string file = folder.read("xmlfile_pugi.xml");
        EXPECT_NE(file.find(std::string("<unlock_rateus value=\"") + c.flag + "\""), std::string::npos);
        EXPECT_NE(file.find("<scores_1 value=\"40\""), std::string::npos);
    }
}

TEST(UserDataFile, AnUnreadableProfileIsKeptAsideBeforeTheNewOneIsWritten) {
    ProfileFolder folder;
    // The last closing tag has no end and level_passed is never closed, so the text does not
    // parse.
    const std::string broken = "<root><level_passed value=\"9\"></root";
    folder.write("xmlfile_pugi.xml", broken);
    GameRun run(folder);
    UserData& profile = UserData::shared();
    EXPECT_EQ(folder.read("xmlfile_pugi.xml.bad"), broken);
    // These read no and not the false of a first run: after a damaged file the flags are set as
    // for an old save with too few levels. The 9 in the broken text has no influence.
    for (const char* flag : kFlags) EXPECT_EQ(profile.getValue(flag), "no") << flag;
    pugi::xml_document file;
    EXPECT_TRUE(file.load_file(folder.file("xmlfile_pugi.xml").c_str()));
    EXPECT_TRUE(platform::Log::contains("xmlfile_pugi.xml.bad"));
}

TEST(UserDataFile, ASecondUnreadableProfileDoesNotReplaceTheFirstOneKeptAside) {
    ProfileFolder folder;
    folder.write("xmlfile_pugi.xml.bad", "first");
    folder.write("xmlfile_pugi.xml", "second");
    GameRun run(folder);
    UserData::shared();
    EXPECT_EQ(folder.read("xmlfile_pugi.xml.bad"), "first");
    int kept = 0;
    // The test does not know what the second copy is called after the last dot, so it searches by
    // the start of the name. The dot at the end of the prefix leaves out the first .bad file.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::string name = entry.path().filename().string();
        if (name.rfind("xmlfile_pugi.xml.bad.", 0) == 0) {
            ++kept;
            EXPECT_EQ(folder.read(name), "second");
        }
    }
    EXPECT_EQ(kept, 1);
}

// Only the shape save() writes is a profile: anything else is a damaged save, kept aside whole,
// never loaded as empty and then written back with a second top element or grown indented.
TEST(UserDataFile, AProfileOfAnotherShapeIsKeptAsideAsDamaged) {
    // Each opened tag is closed again, so this text parses and can be refused only for its shape.
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "<a>";
    for (int i = 0; i < 3000; ++i) deep += "</a>";
    // Most of these texts are readable XML, so a successful parse is not enough for a profile. In
    // the last case the padding alone has kProfileBytes characters, and the markup around it takes
    // the file over the bound.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"another top element", "<profile><level_passed value=\"9\"/></profile>"},
        {"a second top element", "<root><level_passed value=\"9\"/></root><root/>"},
        {"an entry with children", "<root><level_passed value=\"9\"><x><y/></x></level_passed></root>"},
        {"text in root", "<root>9<level_passed value=\"9\"/></root>"},
        {"deep nesting", "<root><level_passed value=\"9\">" + deep + "</level_passed></root>"},
        {"more entries than the bound", "<root>" + [] {
             std::string many;
             // The <= makes one entry more than the bound allows, and the number in each name
             // keeps the keys distinct.
             for (size_t i = 0; i <= limits::kProfileEntries; ++i) many += "<k" + std::to_string(i) + " value=\"1\"/>";
             return many;
         }() + "</root>"},
        {"larger than the bound", saveWith("<level_passed value=\"9\"/>\n<pad value=\"" +
                                           std::string(limits::kProfileBytes, 'x') + "\"/>\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case logs the same file name, so a line left from the case before would satisfy
        // the check below.
        platform::Log::clear();
        ProfileFolder folder;
        folder.write("xmlfile_pugi.xml", c.text);
        GameRun run(folder);
        UserData& profile = UserData::shared();
        EXPECT_EQ(folder.read("xmlfile_pugi.xml.bad"), c.text);
        EXPECT_TRUE(platform::Log::contains("xmlfile_pugi.xml.bad"));
        // Where a case has a level_passed, it is 9. The default shows that even the readable
        // entries of a refused file are not taken over.
        EXPECT_EQ(profile.getInt("level_passed", -1), -1);
        // The new profile is the game's own shape, small, read back whole.
        const std::string written = folder.read("xmlfile_pugi.xml");
        // Nine short flags stay far below this size, while the contents of the large cases would
        // not.
        EXPECT_LT(written.size(), 1000u);
        pugi::xml_document file;
        ASSERT_TRUE(file.load_string(written.c_str()));
        EXPECT_STREQ(file.first_child().name(), "root");
        EXPECT_FALSE(file.first_child().next_sibling());
        EXPECT_EQ(file.child("root").child("unlock_shop").attribute("value").as_string(), std::string("no"));
    }
}

TEST(UserDataFile, TheShapeTheGameWritesLoadsAsItIs) {
    ProfileFolder folder;
    // Tabs and line breaks between the entries are part of the shape save() writes, so white space
    // must not count as text in root, which would make the profile a damaged one.
    folder.write("xmlfile_pugi.xml", saveWith("\t<level_passed value=\"4\" />\n\t<unlock_shop value=\"yes\" />\n"));
    GameRun run(folder);
    EXPECT_EQ(UserData::shared().getInt("level_passed"), 4);
    EXPECT_TRUE(UserData::shared().getBool("unlock_shop"));
    EXPECT_FALSE(folder.exists("xmlfile_pugi.xml.bad"));
}

TEST(UserDataFile, ASaveInterruptedBeforeItsRenameLeavesTheOldProfile) {
    ProfileFolder folder;
    {
        GameRun run(folder);
        UserData::shared().setInt("level_passed", 4);
        ASSERT_TRUE(UserData::shared().save());
        EXPECT_FALSE(folder.exists("xmlfile_pugi.xml.tmp"));
    }
    // What a crash while writing leaves: a half temporary file beside the whole profile.
    folder.write("xmlfile_pugi.xml.tmp", "<?xml version=\"1.0\"?>\n<root>\n\t<level_pas");
    {
        GameRun run(folder);
        UserData& profile = UserData::shared();
        // Loading does not look at the temporary file left behind: the values come from the whole
        // profile, and nothing is put aside as damaged. The save that follows is not stopped by it
        // either.
        EXPECT_EQ(profile.getInt("level_passed"), 4);
        EXPECT_FALSE(folder.exists("xmlfile_pugi.xml.bad"));
        profile.setInt("level_passed", 5);
        EXPECT_TRUE(profile.save());
    }
    GameRun run(folder);
    EXPECT_EQ(UserData::shared().getInt("level_passed"), 5);
}

TEST(UserDataFile, EverySaveWritesThroughATemporaryFileOfItsOwn) {
    ProfileFolder folder;
    // Another writer's temporary file, under the name a fixed scheme would use.
    std::filesystem::create_directory(folder.file("xmlfile_pugi.xml.tmp"));
    GameRun run(folder);
    UserData& profile = UserData::shared();
    for (int level = 1; level <= 3; ++level) {
        profile.setInt("level_passed", level);
        // The directory made above cannot be opened as a file, so a save that used this fixed name
        // would fail here. Three in a row show that each save finds a free name.
        ASSERT_TRUE(profile.save()) << level;
    }
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find("<level_passed value=\"3\""), std::string::npos);
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        temporaries += entry.path().extension() == ".tmp";
    EXPECT_EQ(temporaries, 1);   // only the other writer's: none of ours is left behind
}

// Writing waits for the disk (a start-up saves the sound settings it has just read): a save that
// would write the bytes the file already holds is skipped. Every write replaces the file, so its
// inode tells whether one happened.
TEST(UserDataFile, ASaveThatChangesNothingLeavesTheFileAlone) {
    ProfileFolder folder;
    auto inode = [&] {
        struct stat info {};
        // Returns 0 for a missing file; the assertion on the first value rules that out before
        // anything is compared.
        return stat(folder.file("xmlfile_pugi.xml").c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    {
        GameRun run(folder);
        UserData& profile = UserData::shared();
        const ino_t first = inode();
        ASSERT_NE(first, ino_t(0));
        profile.setValue("sound_enabled", "yes");
        ASSERT_TRUE(profile.save());
        const ino_t written = inode();
        // The temporary file exists beside the old profile until the rename, so the two cannot
        // have the same inode number and the write shows.
        EXPECT_NE(written, first);
        profile.setValue("sound_enabled", "yes");
        EXPECT_TRUE(profile.save());
        EXPECT_EQ(inode(), written) << "the same bytes were written again";
        // Gone from under the game: written again.
        std::filesystem::remove(folder.file("xmlfile_pugi.xml"));
        // The values have not changed since the last save. A save that compared only with what it
        // last wrote would be skipped here and leave the player without a profile, so it has to
        // look at the file too.
        EXPECT_TRUE(profile.save());
        EXPECT_NE(folder.read("xmlfile_pugi.xml").find("<sound_enabled value=\"yes\""), std::string::npos);
    }
    {
        // Read back as written: nothing to write.
        const ino_t before = inode();
        GameRun run(folder);
        EXPECT_TRUE(UserData::shared().save());
        EXPECT_EQ(inode(), before);
    }
    // A hand-edited file, same values in another layout: the first save writes it in the game's.
    const std::string edited = folder.read("xmlfile_pugi.xml");
    std::string oneLine;
    for (char c : edited)
        if (c != '\n' && c != '\t') oneLine += c;
    folder.write("xmlfile_pugi.xml", oneLine);
    GameRun run(folder);
    EXPECT_EQ(UserData::shared().getValue("sound_enabled"), "yes");
    // The values are equal and only the layout differs, so this save must not be skipped: what
    // counts is the bytes in the file, not the values loaded from them.
    EXPECT_TRUE(UserData::shared().save());
    EXPECT_EQ(folder.read("xmlfile_pugi.xml"), edited);
}

// A hand-edited number that does not fit is held at the nearest value, with a log line, instead of
// being misread (99999999999 gold once loaded as 1215752191).
TEST(UserDataFile, NumbersThatDoNotFitAreClampedWithALogLine) {
    ProfileFolder folder;
    folder.write("xmlfile_pugi.xml", saveWith("\t<unlock_special_offer value=\"no\" />\n"
                                              "\t<scores_1 value=\"99999999999\" />\n"
                                              "\t<ScoreCounter_obtained_start_score value=\"yes\" />\n"));
    GameRun run(folder);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 2147483647);
    EXPECT_TRUE(platform::Log::contains("[scores_1] = 99999999999 does not fit"));
    UserData& profile = UserData::shared();
    // The ends of the range fit and log nothing; the first value past the top is held at it and
    // logged. Text after the digits is ignored, so 12abc gives 12, and text without digits gives
    // 0. Neither is a matter of range, so neither is logged.
    struct Case {
        const char* text;
        long long asInt;
        bool logged;
    } cases[] = {
        {"2147483647", 2147483647LL, false}, {"2147483648", 2147483647LL, true},
        {"-2147483648", -2147483648LL, false}, {"-99999999999", -2147483648LL, true},
        {"12abc", 12, false}, {"abc", 0, false},
    };
    for (const Case& c : cases) {
        // Cleared for each text, as the line of an earlier case would otherwise count for a later
        // one.
        platform::Log::clear();
        profile.setValue("number", c.text);
        EXPECT_EQ(profile.getInt("number"), c.asInt) << c.text;
        EXPECT_EQ(platform::Log::contains("does not fit"), c.logged) << c.text;
    }
    platform::Log::clear();
    // Twenty digits are too many even for 64 bits, and getInt64() holds them at its own end in the
    // same way.
    profile.setValue("number", "99999999999999999999");
    EXPECT_EQ(profile.getInt64("number"), 9223372036854775807LL);
    EXPECT_TRUE(platform::Log::contains("does not fit"));
}

TEST(UserDataFile, AFullDiskDuringASaveLeavesThePreviousProfileWhole) {
    ProfileFolder folder;
    GameRun run(folder);
    UserData& profile = UserData::shared();
    // With this note the profile still fits into the 4096 bytes allowed below; the second text of
    // 3000 characters takes it over.
    profile.setString("note", std::string(3000, 'a'));
    ASSERT_TRUE(profile.save());
    const std::string before = folder.read("xmlfile_pugi.xml");
    profile.setString("more", std::string(3000, 'b'));
    bool saved = true;
    {
        // Files may not grow past 4 KiB for the moment, as on a disk that is full.
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without special rights.
        small.rlim_cur = 4096;
        // By default this signal ends the process when a file would pass the limit. Ignored, it
        // lets the write fail with an error that save() can report. It has to be ignored before
        // the limit is set and restored only after the limit is lifted.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        saved = profile.save();
        // Lifted before the checks, since the limit holds for the whole process and would also hit
        // other files it writes.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(folder.read("xmlfile_pugi.xml"), before);
    EXPECT_FALSE(folder.exists("xmlfile_pugi.xml.tmp"));
    EXPECT_EQ(profile.getString("more").size(), 3000u);
    // The failed save must not count as written: the same values are saved again, now with
    // success.
    EXPECT_TRUE(profile.save());
}

TEST(UserDataFile, AFolderThatCannotBeWrittenLosesNothingInMemory) {
    ProfileFolder folder;
    folder.write("occupied", "a file where the folder should be");
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/app/base"};
    // The path leads through a plain file, so nothing can be created under it, whatever rights the
    // tests run with.
    options.writablePath = folder.file("occupied") + "/";
    platform::test::Harness h(options);
    UserData& profile = UserData::shared();
    // The first run could not write its flags either, yet they are present in memory.
    EXPECT_EQ(profile.getValue("unlock_shop"), "false");
    profile.setInt("level_passed", 3);
    EXPECT_FALSE(profile.save());
    EXPECT_TRUE(platform::Log::contains("UserData: cannot write"));
    EXPECT_EQ(profile.getInt("level_passed"), 3);
}

// Each test gets a fixture of its own, and so an empty folder and the values of a first run.
class UserDataValues : public ::testing::Test {
protected:
    ProfileFolder folder;
    GameRun run{folder};
    UserData& profile = UserData::shared();
};

TEST_F(UserDataValues, TypedFormsAndDefaults) {
    // A default comes back with two decimals as well: 0.333 gives 0.33.
    EXPECT_FLOAT_EQ(profile.getFloat("absent", 0.333f), 0.33f);
    profile.setValue("volume", "0.75");
    EXPECT_FLOAT_EQ(profile.getFloat("volume", 1.0f), 0.75f);
    profile.setValue("word", "abc");
    // The default stands in for a missing or empty value only. Text that is no number gives 0, not
    // the 9 passed here.
    EXPECT_EQ(profile.getInt("word", 9), 0);
    profile.setValue("empty", "");
    EXPECT_EQ(profile.getInt("empty", 9), 9);
    EXPECT_EQ(profile.getString("empty", "d"), "d");
    EXPECT_EQ(profile.getInt("never", -4), -4);
    EXPECT_TRUE(profile.getBool("never", true));
    profile.setInt64("big", 1234567890123LL);
    EXPECT_EQ(profile.getValue("big"), "1234567890123");
    EXPECT_EQ(profile.getInt64("big"), 1234567890123LL);
    profile.setBool("flag", true);
    EXPECT_EQ(profile.getValue("flag"), "yes");
    const std::pair<const char*, bool> texts[] = {{"yes", true}, {"Yes", true}, {"true", true}, {"True", true},
                                                  {"YES", false}, {"1", false},  {"no", false}};
    for (const auto& text : texts) {
        profile.setValue("flag", text.first);
        // The default is the opposite of the expected answer, so it cannot pass for a value that
        // was read. Case counts: Yes is true, but YES and 1 are false.
        EXPECT_EQ(profile.getBool("flag", !text.second), text.second) << text.first;
    }
}

TEST_F(UserDataValues, AKeyThatIsNoXmlNameIsRefusedAndTheFileStaysReadable) {
    // Keys become element names in the file, where a space or a < would break the markup and a
    // digit may not come first.
    profile.setInt("PlayServises_Leaderboard_record" + std::string("a b<c"), 5);
    profile.setInt("9lives", 9);
    EXPECT_EQ(profile.getInt("9lives", -1), -1);
    // One such key in the file would be enough to make the whole profile unreadable at the next
    // start, so the refusal has to come before the save.
    ASSERT_TRUE(profile.save());
    pugi::xml_document file;
    EXPECT_TRUE(file.load_file(folder.file("xmlfile_pugi.xml").c_str()));
}

// Saves asked for inside a batch (nested too) are one write at the outermost end; a batch that
// asked for none writes nothing.
TEST_F(UserDataValues, SavesInsideABatchAreOneWriteAtItsEnd) {
    const std::string before = folder.read("xmlfile_pugi.xml");
    {
        UserData::WriteBatch outer;
        profile.setInt("granted", 1);
        // Inside a batch true does not mean that the file is written; the bytes are still the old
        // ones when both inner scopes have had their say.
        EXPECT_TRUE(profile.save());
        {
            UserData::WriteBatch inner;
            profile.setInt("recorded", 2);
            profile.save();
        }
        // The inner batch has ended by now, and its end wrote nothing: the saves wait for the
        // outermost one.
        EXPECT_EQ(folder.read("xmlfile_pugi.xml"), before);
    }
    const std::string after = folder.read("xmlfile_pugi.xml");
    EXPECT_NE(after.find("granted"), std::string::npos);
    EXPECT_NE(after.find("recorded"), std::string::npos);
    {
        UserData::WriteBatch idle;
        profile.setInt("unsaved", 3);
    }
    EXPECT_EQ(folder.read("xmlfile_pugi.xml"), after);
}

TEST_F(UserDataValues, LevelCompleteRaisesLevelsPassedByOneAtMost) {
    profile.setLevelComplete(0);
    // The spelling of this key and its value is what profiles contain; a corrected one would not
    // find the entries already stored.
    EXPECT_EQ(profile.getValue("level_0complite_"), "complite_yes");
    EXPECT_EQ(profile.getInt("level_passed"), 1);
    profile.setLevelComplete(0);   // below: unchanged
    EXPECT_EQ(profile.getInt("level_passed"), 1);
    profile.setLevelComplete(6);   // far ahead: one more
    // A level raises the count only if its number is not below it, and then by one: level 0 takes
    // 0 to 1, again level 0 is below 1, and level 6 takes 1 to 2, not to 7.
    EXPECT_EQ(profile.getInt("level_passed"), 2);
}

TEST_F(UserDataValues, LevelScoreKeepsTheBestAndMakesTheStarsTheSumOfPassedLevels) {
    ScoreCounter& counter = ScoreCounter::shared();
    // Two levels passed means that levels 0 and 1 count for the stars.
    profile.setLevelPassed(2);
    profile.setLevelScore(0, 2);
    EXPECT_EQ(counter.getScore(kScoreStars), 2);
    profile.setLevelScore(1, 3);
    EXPECT_EQ(counter.getScore(kScoreStars), 5);
    profile.setLevelScore(1, 1);   // worse: nothing happens
    EXPECT_EQ(profile.getLevelScore(1), 3);
    profile.setLevelScore(5, 3);   // not passed yet: stored, not counted
    EXPECT_EQ(profile.getLevelScore(5), 3);
    EXPECT_EQ(counter.getScore(kScoreStars), 5);
    // An equal score recomputes: the stars follow a changed level count.
    profile.setLevelPassed(6);
    profile.setLevelScore(0, 2);
    // Levels 0 to 5 count now, and those without a score add nothing: 2 + 3 + 3 = 8. The change of
    // the level count needs this setLevelScore() call to reach the stars.
    EXPECT_EQ(counter.getScore(kScoreStars), 8);
    EXPECT_EQ(profile.getInt("scores_5"), 8);
}

TEST_F(UserDataValues, BonusItemsStayBetweenZeroAndIntsEnd) {
    EXPECT_EQ(profile.getBonusItem(2), 0);
    EXPECT_EQ(profile.addBonusItem(2, 3), 3);
    // 3 - 5 would be -2 and is held at 0. The call returns the new count, not the amount that was
    // really taken.
    EXPECT_EQ(profile.addBonusItem(2, -5), 0);
    EXPECT_EQ(profile.getValue("bonusitem2"), "0");
    EXPECT_EQ(profile.addBonusItem(2, 1), 1);
    // Counts from files may be anything: the sum stops at int's end.
    profile.addBonusItem(5, 2147483647);
    EXPECT_EQ(profile.addBonusItem(5, 2147483647), 2147483647);
    // The lowest int is written as a difference because 2147483648 by itself does not fit into
    // int. The sum is 2147483647 - 2147483648 = -1, which is held at 0.
    EXPECT_EQ(profile.addBonusItem(5, -2147483647 - 1), 0);
}

TEST_F(UserDataValues, HeroSelectionIsPaddedTrimmedAndRotated) {
    // heroesCountSelectMin and heroesCountSelectMax are both 2 in the fixture.
    struct Case {
        const char* stored;
        int select;
        const char* expected;
    } cases[] = {
        {"4", 5, "0,5"},
        {"4", 0, "4,0"},
        {"", 3, "1,3"},
        {"1,2,3", 2, "1,2"},
        {"7,7", 8, "7,8"},
    };
    // A list that is too short is filled up, one that is too long loses its end, and a new hero
    // goes to the back while the front one drops out. So 4 becomes 4,0, and choosing 5 pushes the
    // 4 out: 0,5. Choosing 0 changes nothing more, as it is already in. 1,2,3 is cut to 1,2, which
    // has the 2. In 7,7 one of the two makes room for 8.
    for (const auto& c : cases) {
        profile.setString("hero_current", c.stored);
        profile.selectHero(c.select);
        EXPECT_EQ(profile.getValue("hero_current"), c.expected) << c.stored << " + " << c.select;
    }
    profile.setString("hero_current", "4");
    // Reading fills up a short list too, with no selectHero() before it.
    EXPECT_EQ(profile.getSelectedHeroes(), (std::vector<int>{4, 0}));
}

TEST(UserDataHeroes, WithoutAMaximumTheStoredHeroReadsBackAsEmpty) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/nofuel");
    UserData& profile = UserData::shared();
    profile.selectHero(3);
    EXPECT_EQ(profile.getValue("hero_current"), "3");
    // The list is cut to the maximum when it is read, and here that leaves nothing although the 3
    // is stored. A caller has to be ready for an empty list.
    EXPECT_TRUE(profile.getSelectedHeroes().empty());
}

} // namespace
