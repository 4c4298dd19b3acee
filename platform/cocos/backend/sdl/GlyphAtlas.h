#pragma once
// Glyphs of one TrueType font at one pixel size, rasterised on first use into
// GL textures (pages of 1024 x 1024, white with coverage in alpha, premultiplied).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/sdl/GlyphRasteriser.h"

namespace platform::sdl {

class GlyphAtlas {
public:
    struct Glyph {
        int page = -1;            // -1: nothing to draw (a space)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float width = 0, height = 0;   // pixels
        float left = 0, top = 0;       // bitmap's top-left from the pen on the baseline, y up
    };

    // Null when the file cannot be read or is not a font.
    static std::unique_ptr<GlyphAtlas> create(const std::string& fontPath, float emPixels);
    ~GlyphAtlas();

    const Glyph& glyph(uint32_t codePoint);
    float advance(uint32_t codePoint, uint32_t previous) const { return _rasteriser->advance(codePoint, previous); }
    float ascent() const { return _rasteriser->ascent(); }
    unsigned pageTexture(int page) const { return _pages[static_cast<size_t>(page)]; }

private:
    GlyphAtlas() = default;
    bool place(int w, int h, int* x, int* y);

    std::unique_ptr<GlyphRasteriser> _rasteriser;
    std::vector<unsigned> _pages;
    int _penX = 0, _penY = 0, _rowH = 0;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    GlyphRasteriser::Bitmap _bitmap;
    std::vector<unsigned char> _upload;
};

} // namespace platform::sdl
