// Whole files read in one go: every byte as it is on disk, and nothing from what is not a file
// with bytes in it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "base/FileUtils.h"

namespace {

TEST(FileBytes, AWholeFileComesBackByteForByte) {
    auto dir = std::filesystem::temp_directory_path() / ("file-bytes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Zero bytes, high bytes and a size past any stream buffer.
    std::vector<unsigned char> written(70000);
    for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<unsigned char>((i * 131) ^ (i >> 8));
    const auto full = (dir / "bytes.bin").string();
    std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                static_cast<std::streamsize>(written.size()));
    const auto empty = (dir / "empty.bin").string();
    std::ofstream(empty, std::ios::binary).flush();

    struct Case {
        std::string path;
        bool read;
        const char* what;
    };
    const Case cases[] = {
        {full, true, "a file"},
        {empty, false, "an empty file"},
        {(dir / "missing.bin").string(), false, "a missing file"},
        {dir.string(), false, "a folder"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_EQ(cocos2d::FileUtils::readAll(c.path, &out), c.read) << c.what;
        if (c.read) EXPECT_EQ(out, written) << c.what;
        else EXPECT_TRUE(out.empty()) << c.what;
    }

    // A pipe cannot tell its size: it is read to its end.
    const auto pipe = (dir / "pipe.bin").string();
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::thread writer([&] {
        std::ofstream(pipe, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                    static_cast<std::streamsize>(written.size()));
    });
    std::vector<unsigned char> out;
    EXPECT_TRUE(cocos2d::FileUtils::readAll(pipe, &out));
    writer.join();
    EXPECT_EQ(out, written) << "a pipe";
    std::filesystem::remove_all(dir);
}

} // namespace
