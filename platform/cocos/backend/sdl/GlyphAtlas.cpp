#include "backend/sdl/GlyphAtlas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {
constexpr int kPage = 1024;
constexpr int kPad = 1;

// The driver clears every new texture in full, and at first use of its memory: a full page costs
// milliseconds, while a screen or two of text at one size needs only a few rows of glyphs. So an
// atlas's first page is as wide as any but only about four lines of glyphs high; later pages are
// whole.
int firstPageRows(float emPixels) {
    int want = static_cast<int>(emPixels * 4.0f) + 1;
    int rows = 64;
    while (rows < want && rows < kPage) rows *= 2;
    return rows;
}
} // namespace

std::unique_ptr<GlyphAtlas> GlyphAtlas::create(const std::string& fontPath, float emPixels) {
    auto rasteriser = GlyphRasteriser::fromFile(fontPath, emPixels);
    if (!rasteriser) return nullptr;
    std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas());
    atlas->_rasteriser = std::move(rasteriser);
    atlas->_firstPageRows = firstPageRows(emPixels);
    return atlas;
}

GlyphAtlas::~GlyphAtlas() {
    if (!_pages.empty()) glDeleteTextures(static_cast<GLsizei>(_pages.size()), _pages.data());
}

bool GlyphAtlas::place(int w, int h, int* x, int* y) {
    if (w + kPad > kPage || h + kPad > kPage) return false;
    if (_pages.empty() || _penX + w + kPad > kPage) {
        _penX = 0;
        _penY += _rowH;
        _rowH = 0;
    }
    if (_pages.empty() || _penY + h + kPad > _pageRows.back()) {
        int rows = _pages.empty() ? _firstPageRows : kPage;
        if (h + kPad > rows) rows = kPage;
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Blank only as far down as glyphs reach (commit() sees to it): a whole blank page costs
        // the driver a conversion of all of it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kPage, rows, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     nullptr);
        _pages.push_back(tex);
        _pageRows.push_back(rows);
        _blankRows.push_back(0);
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
    int px = 0, py = 0;
    if (_rasteriser->rasterise(codePoint, &_bitmap) && place(_bitmap.width, _bitmap.height, &px, &py)) {
        int w = _bitmap.width, h = _bitmap.height;
        _pending.push_back(Pending{static_cast<int>(_pages.size()) - 1, px, py, w, h, _pendingCoverage.size()});
        _pendingCoverage.insert(_pendingCoverage.end(), _bitmap.coverage.begin(), _bitmap.coverage.end());
        g.page = static_cast<int>(_pages.size()) - 1;
        const float rows = static_cast<float>(_pageRows.back());
        g.u0 = static_cast<float>(px) / kPage;
        g.v0 = static_cast<float>(py) / rows;
        g.u1 = static_cast<float>(px + w) / kPage;
        g.v1 = static_cast<float>(py + h) / rows;
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
        g.left = static_cast<float>(_bitmap.left);
        g.top = static_cast<float>(_bitmap.top);
    }
    return _glyphs.emplace(codePoint, g).first->second;
}

void GlyphAtlas::blankDownTo(int page, int rows) {
    int& blank = _blankRows[static_cast<size_t>(page)];
    if (rows <= blank) return;
    // Whole rows, below every glyph placed so far: the pads a glyph's filtered edge samples are
    // blank before the glyph arrives.
    _upload.assign(static_cast<size_t>(kPage) * static_cast<size_t>(rows - blank) * 2, 0);
    glBindTexture(GL_TEXTURE_2D, _pages[static_cast<size_t>(page)]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, blank, kPage, rows - blank, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    _upload.data());
    blank = rows;
}

void GlyphAtlas::commit() {
    if (_pending.empty()) return;
    GLint oldAlign = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Glyphs placed one after another on one row of a page go up as one rectangle: from the first
    // one's left to the last one's right, as tall as the tallest. Glyphs placed earlier lie left
    // of it or on rows above, so the rest of the rectangle is still the page's blank.
    size_t first = 0;
    while (first < _pending.size()) {
        const Pending& head = _pending[first];
        size_t end = first + 1;
        while (end < _pending.size() && _pending[end].page == head.page && _pending[end].y == head.y) ++end;
        const Pending& last = _pending[end - 1];
        int x0 = head.x, x1 = last.x + last.width, y0 = head.y, y1 = head.y;
        for (size_t i = first; i < end; ++i) y1 = std::max(y1, _pending[i].y + _pending[i].height);
        blankDownTo(head.page, std::min(_pageRows[static_cast<size_t>(head.page)], y1 + kPad));
        int rw = x1 - x0, rh = y1 - y0;
        // Luminance and alpha both carry coverage: white, premultiplied.
        _upload.assign(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 2, 0);
        for (size_t i = first; i < end; ++i) {
            const Pending& p = _pending[i];
            const unsigned char* src = _pendingCoverage.data() + p.offset;
            for (int row = 0; row < p.height; ++row) {
                unsigned char* dst =
                    _upload.data() + (static_cast<size_t>(p.y - y0 + row) * rw + static_cast<size_t>(p.x - x0)) * 2;
                for (int col = 0; col < p.width; ++col) dst[2 * col] = dst[2 * col + 1] = src[row * p.width + col];
            }
        }
        glBindTexture(GL_TEXTURE_2D, _pages[static_cast<size_t>(head.page)]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, rw, rh, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, _upload.data());
        first = end;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
    _pending.clear();
    _pendingCoverage.clear();
}

} // namespace platform::sdl
