#pragma once
// One TrueType font's glyphs as coverage bitmaps at one pixel size (stb_truetype), with the
// advances and kerning to place them. No GL: the glyph atlas uploads what this draws.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::sdl {

class GlyphRasteriser {
public:
    struct Bitmap {
        std::vector<unsigned char> coverage;   // width x height, rows from the top
        int width = 0, height = 0;
        int left = 0, top = 0;                 // from the pen on the baseline, y up
    };

    // Null when the bytes are not a font this can read. Rasterisers of one file share its bytes.
    static std::unique_ptr<GlyphRasteriser> fromFile(const std::string& path, float emPixels);
    static std::unique_ptr<GlyphRasteriser> fromData(std::vector<unsigned char> data, float emPixels);
    ~GlyphRasteriser();

    // False for glyphs with nothing to draw (spaces); `out` keeps its storage.
    bool rasterise(uint32_t codePoint, Bitmap* out) const;
    float advance(uint32_t codePoint, uint32_t previous) const;   // pixels, kerning included
    float ascent() const { return _ascent; }

    struct Font;

private:
    GlyphRasteriser() = default;
    static std::shared_ptr<const Font> openFont(std::vector<unsigned char> data);
    static std::unique_ptr<GlyphRasteriser> withFont(std::shared_ptr<const Font> font, float emPixels);
    std::shared_ptr<const Font> _font;
    float _scale = 1;
    float _ascent = 0;
};

} // namespace platform::sdl
