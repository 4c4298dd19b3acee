// The window backend's glyph rasteriser: real fonts give glyph bitmaps; damaged bytes are refused
// before the font library reads past them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "2d/FontMetrics.h"
#include "backend/sdl/GlyphRasteriser.h"

using platform::sdl::GlyphRasteriser;

namespace {

// A font file that cannot be opened gives an empty vector, not an error, so the tests notice it at
// their first ASSERT.
std::vector<unsigned char> systemFont() {
    std::ifstream in(cocos2d::FontMetrics::SYSTEM_FONT_FILE, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GlyphRasteriser, DrawsGlyphsOfARealFont) {
    auto font = GlyphRasteriser::fromData(systemFont(), 32);
    ASSERT_NE(font, nullptr);
    GlyphRasteriser::Bitmap bitmap;
    ASSERT_TRUE(font->rasterise('H', &bitmap));
    EXPECT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width * bitmap.height));
    EXPECT_GT(bitmap.height, 15);
    EXPECT_GT(bitmap.top, 15);   // a capital stands on the baseline
    // Counts pixels more than half covered, so a bitmap of the right size but left blank does not
    // pass.
    int inked = 0;
    for (unsigned char c : bitmap.coverage) inked += c > 128;
    EXPECT_GT(inked, 50);
    // A space has no pixels, so rasterise() returns false for it; its width still comes from
    // advance(), which text layout needs.
    EXPECT_FALSE(font->rasterise(' ', &bitmap));
    EXPECT_GT(font->advance(' ', 0), 0);
    EXPECT_GT(font->ascent(), 20);
}

TEST(GlyphRasteriser, RefusesDamagedFonts) {
    std::vector<unsigned char> full = systemFont();
    // Makes the cuts below valid: begin() + 1024 must lie inside the data, and half of it must
    // still be a real cut.
    ASSERT_GT(full.size(), 4096u);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut after the table directory", std::vector<unsigned char>(full.begin(), full.begin() + 1024)},
        {"cut in the middle", std::vector<unsigned char>(full.begin(), full.begin() + full.size() / 2)},
        {"a collection header without its offsets", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1}},
        {"a directory longer than the bytes", {0, 1, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Refusal is a null result, not an exception, so callers have to test the pointer.
    for (const Case& c : cases) EXPECT_EQ(GlyphRasteriser::fromData(c.bytes, 24), nullptr) << c.what;
}

} // namespace
