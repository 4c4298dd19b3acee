#include "backend/sdl/GlyphRasteriser.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

#include "2d/TrueTypeCheck.h"
#include "base/FileUtils.h"
#include "base/ReadLimits.h"

namespace platform::sdl {

struct GlyphRasteriser::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Glyphs larger than this are not drawn: a damaged font cannot ask for a huge bitmap.
constexpr int kMaxGlyphPixels = limits::kGlyphPixels;

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::fromFile(const std::string& path, float emPixels) {
    if (cocos2d::FileUtils::isFolder(path)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    return fromData(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                    emPixels);
}

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::fromData(std::vector<unsigned char> data, float emPixels) {
    if (!(emPixels > 0) || emPixels > kMaxGlyphPixels) return nullptr;
    auto font = std::make_unique<Font>();
    font->data = std::move(data);
    if (!fonts::openTrueType(font->data, font->info)) return nullptr;
    std::unique_ptr<GlyphRasteriser> r(new GlyphRasteriser());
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
    out->top = -y0;
    return true;
}

} // namespace platform::sdl
