// Pictures whose header claims a size far beyond anything drawn, or whose chunks claim more bytes
// than the file holds, are refused before decoding: the decoder would allocate for the claim.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/PlatformLog.h"
#include "renderer/Image.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// ball.png (10x10) with the width and height of its header replaced.
std::vector<unsigned char> ballClaiming(uint32_t width, uint32_t height) {
    std::ifstream in(platform::test::sourceRoot() + "/tests/fixtures/engine/graphics/ball.png", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 24u);
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    return bytes;
}

TEST(ImageBoundsTest, HeadersClaimingHugeSizesAreRefusedWithALogLine) {
    struct Row {
        uint32_t width, height;
        bool refused;
    };
    const Row rows[] = {
        {16385, 1, true},        // one side too long
        {1, 16385, true},
        {5000, 5000, true},      // too many pixels
        {4096, 4096, false},     // at the bounds: decoded, and fails only on the missing data
        {16384, 1024, false},
    };
    platform::test::Harness h;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        platform::Log::clear();
        std::vector<unsigned char> bytes = ballClaiming(row.width, row.height);
        Image image;
        EXPECT_FALSE(image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())));
        EXPECT_EQ(row.refused, platform::Log::contains("is larger than any picture we draw"));
    }
    // Found by fuzzing: a data chunk claiming 2 GB, which the decoder reserved.
    std::vector<unsigned char> bytes = ballClaiming(10, 10);
    const size_t idat = 33;
    ASSERT_EQ(0, std::string(bytes.begin() + idat + 4, bytes.begin() + idat + 8).compare("IDAT"));
    bytes[idat] = 0x7E;
    bytes[idat + 1] = 0xA9;
    platform::Log::clear();
    Image broken;
    EXPECT_FALSE(broken.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())));
    EXPECT_TRUE(platform::Log::contains("a PNG chunk runs past the end of the file"));

    // The picture itself still loads.
    bytes = ballClaiming(10, 10);
    Image image;
    ASSERT_TRUE(image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())));
    EXPECT_EQ(10, image.getWidth());
}

} // namespace
