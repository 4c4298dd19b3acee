#pragma once
// Glyphs of one TrueType font at one pixel size, rasterised on first use into
// GL textures (pages 1024 wide, the first a few lines of glyphs high and the others 1024; white
// with coverage in alpha, premultiplied).
// A new glyph has its place at once but reaches its page at commit(): the glyphs a frame needs go
// up together, before the frame draws with the page.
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

    // Needs commit() before a draw samples the glyph.
    const Glyph& glyph(uint32_t codePoint);
    // Uploads the glyphs placed since the last commit.
    void commit();
    float advance(uint32_t codePoint, uint32_t previous) const { return _rasteriser->advance(codePoint, previous); }
    float ascent() const { return _rasteriser->ascent(); }
    unsigned pageTexture(int page) const { return _pages[static_cast<size_t>(page)]; }

private:
    GlyphAtlas() = default;
    bool place(int w, int h, int* x, int* y);
    // Makes the page's rows above `rows` blank where they are not yet.
    void blankDownTo(int page, int rows);

    // A placed glyph's coverage waiting for its upload.
    struct Pending {
        int page, x, y, width, height;
        size_t offset;   // into _pendingCoverage
    };

    std::unique_ptr<GlyphRasteriser> _rasteriser;
    std::vector<unsigned> _pages;
    std::vector<int> _pageRows;    // per page: its height
    std::vector<int> _blankRows;   // per page: rows from the top known blank or drawn
    int _firstPageRows = 1024;
    int _penX = 0, _penY = 0, _rowH = 0;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    GlyphRasteriser::Bitmap _bitmap;
    std::vector<Pending> _pending;
    std::vector<unsigned char> _pendingCoverage;
    std::vector<unsigned char> _upload;
};

} // namespace platform::sdl
