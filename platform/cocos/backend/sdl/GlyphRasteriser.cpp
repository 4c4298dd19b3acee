/*
 * Turns code points of a font into coverage bitmaps and pixel metrics through stb_truetype. Both
 * factories check the size, obtain a parsed font and hand it to withFont(), which fixes the scale
 * that later measuring and drawing use. Fonts loaded by path are shared through a mutex-guarded
 * map, while those from memory stay out of it. After construction a rasteriser only reads its
 * font.
 */
#include "backend/sdl/GlyphRasteriser.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <map>
#include <mutex>

#include "2d/TrueTypeCheck.h"
#include "base/FileUtils.h"
#include "base/ReadLimits.h"

namespace platform::sdl {

struct GlyphRasteriser::Font {
    std::vector<unsigned char> data;
    // Points into the bytes of `data`, so the two live and die together and `data` must not change
    // once parsed.
    stbtt_fontinfo info{};
};

// Glyphs larger than this are not drawn: a damaged font cannot ask for a huge bitmap.
constexpr int kMaxGlyphPixels = limits::kGlyphPixels;

namespace {
// Every size of a font shares its file's bytes, read and checked once while any size is in use.
std::mutex& openFontsMutex() {
    static std::mutex m;
    return m;
}
// Weak entries: the rasterisers own the font, and its bytes go with the last of them.
std::map<std::string, std::weak_ptr<const GlyphRasteriser::Font>>& openFonts() {
    static std::map<std::string, std::weak_ptr<const GlyphRasteriser::Font>> fonts;
    return fonts;
}

} // namespace

std::shared_ptr<const GlyphRasteriser::Font> GlyphRasteriser::openFont(std::vector<unsigned char> data) {
    auto font = std::make_shared<Font>();
    font->data = std::move(data);
    if (!fonts::openTrueType(font->data, font->info)) return nullptr;
    return font;
}

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::fromFile(const std::string& path, float emPixels) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(emPixels > 0) || emPixels > kMaxGlyphPixels) return nullptr;
    std::lock_guard<std::mutex> lock(openFontsMutex());
    // A new path gets an empty entry here; that and an expired one both lock to null and lead to a
    // read. The mutex is held throughout, so two threads cannot load one file twice.
    std::shared_ptr<const Font> font = openFonts()[path].lock();
    if (!font) {
        std::vector<unsigned char> data;
        if (!cocos2d::FileUtils::readAll(path, &data)) return nullptr;
        font = openFont(std::move(data));
        if (!font) return nullptr;
        openFonts()[path] = font;
    }
    return withFont(std::move(font), emPixels);
}

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::fromData(std::vector<unsigned char> data, float emPixels) {
    if (!(emPixels > 0) || emPixels > kMaxGlyphPixels) return nullptr;
    std::shared_ptr<const Font> font = openFont(std::move(data));
    if (!font) return nullptr;
    return withFont(std::move(font), emPixels);
}

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::withFont(std::shared_ptr<const Font> font, float emPixels) {
    std::unique_ptr<GlyphRasteriser> r(new GlyphRasteriser());
    // Pixels per font unit: at 2048 units per em and 32 pixels it is 1/64, so an ascent of 1536
    // becomes 24.
    r->_scale = stbtt_ScaleForMappingEmToPixels(&font->info, emPixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
    r->_ascent = static_cast<float>(ascent) * r->_scale;
    r->_font = std::move(font);
    return r;
}

GlyphRasteriser::~GlyphRasteriser() = default;

float GlyphRasteriser::advance(uint32_t codePoint, uint32_t previous) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&_font->info, static_cast<int>(codePoint), &adv, &lsb);
    // A `previous` of 0 means no left neighbour, hence no kerning.
    int kern = previous ? stbtt_GetCodepointKernAdvance(&_font->info, static_cast<int>(previous),
                                                        static_cast<int>(codePoint))
                        : 0;
    return static_cast<float>(adv + kern) * _scale;
}

bool GlyphRasteriser::rasterise(uint32_t codePoint, Bitmap* out) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&_font->info, static_cast<int>(codePoint), _scale, _scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || w > kMaxGlyphPixels || h > kMaxGlyphPixels) return false;
    out->coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeCodepointBitmap(&_font->info, out->coverage.data(), w, h, w, _scale, _scale, static_cast<int>(codePoint));
    out->width = w;
    out->height = h;
    out->left = x0;
    // The box has y down, the bitmap's `top` y up: a box from -12 to 3 gives height 15 and top 12.
    out->top = -y0;
    return true;
}

} // namespace platform::sdl
