#include "backend/sdl/GlyphAtlas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

namespace platform::sdl {
namespace {
constexpr int kPage = 1024;
constexpr int kPad = 1;
} // namespace

struct GlyphAtlas::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

std::unique_ptr<GlyphAtlas> GlyphAtlas::create(const std::string& fontPath, float emPixels) {
    std::ifstream in(fontPath, std::ios::binary);
    if (!in || emPixels <= 0) return nullptr;
    auto font = std::make_unique<Font>();
    font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font->data.empty()) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) return nullptr;
    std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas());
    atlas->_scale = stbtt_ScaleForMappingEmToPixels(&font->info, emPixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
    atlas->_ascent = static_cast<float>(ascent) * atlas->_scale;
    atlas->_font = std::move(font);
    return atlas;
}

GlyphAtlas::~GlyphAtlas() {
    if (!_pages.empty()) glDeleteTextures(static_cast<GLsizei>(_pages.size()), _pages.data());
}

float GlyphAtlas::advance(uint32_t codePoint, uint32_t previous) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&_font->info, static_cast<int>(codePoint), &adv, &lsb);
    int kern = previous ? stbtt_GetCodepointKernAdvance(&_font->info, static_cast<int>(previous),
                                                        static_cast<int>(codePoint))
                        : 0;
    return static_cast<float>(adv + kern) * _scale;
}

bool GlyphAtlas::place(int w, int h, int* x, int* y) {
    if (w + kPad > kPage || h + kPad > kPage) return false;
    if (_pages.empty() || _penX + w + kPad > kPage) {
        _penX = 0;
        _penY += _rowH;
        _rowH = 0;
    }
    if (_pages.empty() || _penY + h + kPad > kPage) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        std::vector<unsigned char> zero(static_cast<size_t>(kPage) * kPage * 2, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kPage, kPage, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     zero.data());
        _pages.push_back(tex);
        _penX = _penY = _rowH = 0;
    }
    *x = _penX;
    *y = _penY;
    _penX += w + kPad;
    if (h + kPad > _rowH) _rowH = h + kPad;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(uint32_t codePoint) {
    auto it = _glyphs.find(codePoint);
    if (it != _glyphs.end()) return it->second;
    Glyph g;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&_font->info, static_cast<int>(codePoint), _scale, _scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    int px = 0, py = 0;
    if (w > 0 && h > 0 && place(w, h, &px, &py)) {
        _bitmap.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        stbtt_MakeCodepointBitmap(&_font->info, _bitmap.data(), w, h, w, _scale, _scale, static_cast<int>(codePoint));
        // Luminance and alpha both carry coverage: white, premultiplied.
        _upload.resize(_bitmap.size() * 2);
        for (size_t i = 0; i < _bitmap.size(); ++i) _upload[2 * i] = _upload[2 * i + 1] = _bitmap[i];
        GLint oldAlign = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, _pages.back());
        glTexSubImage2D(GL_TEXTURE_2D, 0, px, py, w, h, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, _upload.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
        g.page = static_cast<int>(_pages.size()) - 1;
        g.u0 = static_cast<float>(px) / kPage;
        g.v0 = static_cast<float>(py) / kPage;
        g.u1 = static_cast<float>(px + w) / kPage;
        g.v1 = static_cast<float>(py + h) / kPage;
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
        g.left = static_cast<float>(x0);
        g.top = static_cast<float>(-y0);
    }
    return _glyphs.emplace(codePoint, g).first->second;
}

} // namespace platform::sdl
