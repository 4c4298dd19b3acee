// The battle model reaches the screen only through its view interface: no source of battle/
// includes a header of the battle screen.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ModelIndependence, NoBattleSourceIncludesTheBattleScreen) {
    const std::filesystem::path root = std::filesystem::path(SOURCE_ROOT) / "battle";
    ASSERT_TRUE(std::filesystem::is_directory(root));
    std::vector<std::string> offenders;
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("#include") != std::string::npos && line.find("battlescreen/") != std::string::npos)
                offenders.push_back(entry.path().string() + ": " + line);
        }
    }
    EXPECT_GT(files, 10u);
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}

} // namespace
