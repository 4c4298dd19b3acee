/*
 * Checks how FileUtils turns a relative name into file content and how it writes files back. A
 * harness sets the resource roots, the tests read small fixture files through the shared FileUtils
 * instance, and the returned text shows which root won. The instance remembers earlier lookups,
 * found and missing, so several tests change the search paths, write a file or purge between two
 * reads to see when that memory is dropped. The write tests use the harness's writable folder and
 * provoke failures with a full device, a missing folder and a file size limit.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Takes the list by value and moves it on, so a braced list can be passed straight to the Harness
// constructor.
platform::test::HarnessOptions roots(std::vector<std::string> r) {
    platform::test::HarnessOptions o;
    o.resourceRoots = std::move(r);
    return o;
}

TEST(FileSearch, FirstRootWithTheFileWins) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootA", "tests/fixtures/engine/files/rootB"}));
    auto* files = FileUtils::getInstance();
    // same.txt is asked for by a name both roots can answer, so the text tells which one was used;
    // onlyb.txt shows that a miss in the first root goes on to the second.
    EXPECT_EQ(files->getStringFromFile("data/same.txt"), "from A");
    EXPECT_EQ(files->getStringFromFile("data/onlyb.txt"), "only B");
    EXPECT_EQ(files->getStringFromFile("data\\same.txt"), "from A");   // backslashes read as slashes

    // The same two roots in reverse order. The name was already resolved to root A above, so a
    // stale cache entry would still give "from A" here.
    files->setSearchPaths({"tests/fixtures/engine/files/rootB", "tests/fixtures/engine/files/rootA"});
    // The entry was given as a relative path without a final slash; finding it with a slash on
    // both sides shows that both were added.
    EXPECT_TRUE(files->getSearchPaths().front().find("/tests/fixtures/engine/files/rootB/") != std::string::npos);
    EXPECT_EQ(files->getStringFromFile("data/same.txt"), "from B");   // the cache follows the list
}

TEST(FileSearch, SearchPathListKeepsEntriesAndAppendsTheDefaultRoot) {
    platform::test::Harness h;
    auto* files = FileUtils::getInstance();
    std::string root = files->getDefaultResourceRootPath();
    files->setSearchPaths({"a", "a", "/abs/b/"});
    auto paths = files->getSearchPaths();
    // Three entries given plus the default root at the end make four. Relative entries get the
    // default root in front, while the absolute one stays as it is.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], root + "a/");
    EXPECT_EQ(paths[1], root + "a/");   // duplicates stay as given
    EXPECT_EQ(paths[2], "/abs/b/");
    EXPECT_EQ(paths[3], root);
    files->addSearchPath("front", true);
    EXPECT_EQ(files->getSearchPaths().front(), root + "front/");
}

TEST(FileSearch, MissingFileGivesEmptyResultsAndOneLogLine) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootA"}));
    auto* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("nope.txt"), "");
    EXPECT_EQ(files->fullPathForFilename("nope.txt"), "");
    EXPECT_FALSE(files->isFileExist("nope.txt"));
    EXPECT_EQ(files->getStringFromFile("nope.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("nope.txt").isNull());
    EXPECT_TRUE(files->getValueMapFromFile("nope.txt").empty());
    // Six calls above asked for the same missing name, through different getters. The miss is
    // logged for the first and not repeated for the others, so the count is 1 and not 6.
    int lines = 0;
    for (const auto& l : platform::Log::captured())
        if (l.find("nope.txt") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(FileSearch, WrongCaseResolvesWithAWarning) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootB"}));
    auto* files = FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("mixed/case.TXT"), "mixed");
    ASSERT_EQ(files->caseWarnings().size(), 1u);
    EXPECT_NE(files->caseWarnings()[0].find("mixed/case.TXT"), std::string::npos);
    EXPECT_EQ(files->getStringFromFile("Mixed/Case.txt"), "mixed");
    // The exact spelling adds no warning, so the count stays at the one left by the wrong
    // spelling.
    EXPECT_EQ(files->caseWarnings().size(), 1u);
}

// The wrong-case retry happens under each search path in turn, as a case-blind file system
// would find it: an earlier path's file wins over a later path's exact spelling.
TEST(FileSearch, WrongCaseUnderAnEarlierPathWinsOverAnExactOneLater) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootA", "tests/fixtures/engine/files/rootB"}));
    auto* files = FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("lang/button.txt"), "wrong case, first root");
    ASSERT_EQ(files->caseWarnings().size(), 1u);
    // Drops the remembered path, so the next read has to search again. The list of warnings
    // survives the purge, which is why the repeated wrong-case hit adds nothing to it.
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("lang/button.txt"), "wrong case, first root");
    EXPECT_EQ(files->caseWarnings().size(), 1u);   // named once
}

TEST(FileSearch, StrictCaseRefusesWrongSpellings) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootA", "tests/fixtures/engine/files/rootB"}));
    auto* files = FileUtils::getInstance();
    files->setStrictCase(true);
    // Without strict case this spelling resolves to "mixed"; here it counts as not found.
    EXPECT_EQ(files->getStringFromFile("mixed/case.TXT"), "");
    EXPECT_EQ(files->getStringFromFile("lang/button.txt"), "exact, second root");
    // One warning for each name: the refused mixed/case.TXT, and lang/button.txt, whose wrong-case
    // match in the first root was passed over for the exact one in the second.
    EXPECT_EQ(files->caseWarnings().size(), 2u);
}

TEST(FileSearch, PlistValueMap) {
    platform::test::Harness h(roots({"tests/fixtures/engine/files/rootA"}));
    ValueMap map = FileUtils::getInstance()->getValueMapFromFile("data/values.plist");
    EXPECT_EQ(map["name"].asString(), "tower");
    // The type is checked as well as the value, since asInt() alone would not show how the plist
    // number was stored.
    EXPECT_EQ(map["level"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["level"].asInt(), 3);
    EXPECT_DOUBLE_EQ(map["speed"].asDouble(), 1.5);
    EXPECT_TRUE(map["enabled"].asBool());
    EXPECT_FALSE(map["hidden"].asBool());
    ASSERT_EQ(map["list"].asValueVector().size(), 2u);
    EXPECT_EQ(map["list"].asValueVector()[1].asInt(), 2);
    EXPECT_EQ(map["nested"].asValueMap().at("inner").asString(), "x");
}

TEST(FileSearch, WritableFolderIsCreatedAndWritten) {
    platform::test::Harness h;
    auto* files = FileUtils::getInstance();
    std::string dir = files->getWritablePath();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(files->writeStringToFile("saved", dir + "save.xml"));
    EXPECT_EQ(files->getStringFromFile(dir + "save.xml"), "saved");
    // Three nested levels are made in one call, with none of the parents there beforehand.
    EXPECT_TRUE(files->createDirectory(dir + "a/b/c"));
    EXPECT_TRUE(files->isDirectoryExist(dir + "a/b/c"));
}

// A write that cannot reach the disk says so, also when the failure only shows at the flush.
TEST(FileSearch, WriteThatCannotBeStoredReportsFailure) {
    platform::test::Harness h;
    auto* files = FileUtils::getInstance();
    // /dev/full can be opened for writing, but writes to it fail with "no space left". A few
    // buffered bytes therefore meet the error only when they are flushed.
    EXPECT_FALSE(files->writeStringToFile("saved", "/dev/full"));
    Data data;
    const unsigned char bytes[] = {1, 2, 3};
    data.copy(bytes, 3);
    EXPECT_FALSE(files->writeDataToFile(data, "/dev/full"));
    // A write does not create missing parent folders; createDirectory has to come first.
    EXPECT_FALSE(files->writeStringToFile("saved", files->getWritablePath() + "missing/dir/save.xml"));
}

// A name found nowhere is remembered as missing until the files or the search paths change.
TEST(FileSearch, AMissingNameIsFoundOnceWrittenOrOnceTheSearchPathsChange) {
    platform::test::Harness h;
    auto* files = FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + "later/";
    ASSERT_TRUE(files->createDirectory(folder));
    files->setSearchPaths({folder});
    // Both lookups miss, so the name is now remembered as missing. The write below goes through
    // FileUtils, which must forget that miss for the next lookup to succeed.
    EXPECT_FALSE(files->isFileExist("note.txt"));
    EXPECT_EQ("", files->fullPathForFilename("note.txt"));
    ASSERT_TRUE(files->writeStringToFile("hello", folder + "note.txt"));
    EXPECT_TRUE(files->isFileExist("note.txt"));
    EXPECT_EQ("hello", files->getStringFromFile("note.txt"));

    EXPECT_FALSE(files->isFileExist("other.txt"));
    std::ofstream(folder + "other.txt") << "plain";   // written behind FileUtils' back
    // The list is the same as before, yet setting it again is enough to forget remembered misses.
    files->setSearchPaths({folder});
    EXPECT_TRUE(files->isFileExist("other.txt"));
}

// A write that fails halfway (here: the file size limit) leaves the old file as it was, and no
// temporary file behind.
TEST(FileSearch, AFailedWriteKeepsTheOldFile) {
    platform::test::Harness h;
    auto* files = FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "save.xml";
    ASSERT_TRUE(files->writeStringToFile("old save", path));

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that FileUtils can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again. At 4096 bytes, a 65536-byte write can start but not finish.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool stringWritten = files->writeStringToFile(std::string(64 * 1024, 'x'), path);
    Data big;
    std::vector<unsigned char> bytes(64 * 1024, 7);
    big.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    bool dataWritten = files->writeDataToFile(big, path);
    // The limit and the signal handler belong to the whole process, so they are put back before
    // any check can end the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(stringWritten);
    EXPECT_FALSE(dataWritten);
    EXPECT_EQ(files->getStringFromFile(path), "old save");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files->getWritablePath())) {
        (void)entry;
        ++entries;
    }
    // save.xml alone: a second entry would be a temporary file left by one of the two failed
    // writes.
    EXPECT_EQ(entries, 1);

    ASSERT_TRUE(files->writeStringToFile("new save", path));
    EXPECT_EQ(files->getStringFromFile(path), "new save");
}

} // namespace
