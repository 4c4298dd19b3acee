/*
 * Measures text from TrueType files, from .fnt descriptions or by a fixed rule. The factory
 * functions fill in a FontMetrics once, and advance then picks the calculation by its kind. Two
 * caches sit behind them: font files by path, shared by different sizes, and parsed bitmap fonts
 * by path and size. Failed loads are cached as null pointers too, so a file that turns up later is
 * not noticed until clearCache.
 */
#include "2d/FontMetrics.h"

#include <cctype>

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "2d/TrueTypeCheck.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/Numbers.h"
#include "base/Utf8.h"

namespace cocos2d {

const char* FontMetrics::SYSTEM_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool FontMetrics::isFontFileName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    // The cast matters because tolower is undefined for negative char values. Lowering the case
    // makes "Title.TTF" count as a font file.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf";
}

// The stb_truetype info refers to the bytes in data and does not own them, so both live together
// and the struct is shared by pointer, not copied.
struct FontMetrics::TrueTypeFile {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

namespace {

// Font files stay loaded for the engine's run: a game uses a handful. A rebuilt engine (tests,
// fuzzing) reads them again.
std::unordered_map<std::string, std::shared_ptr<FontMetrics::TrueTypeFile>>& trueTypeFiles() {
    static std::unordered_map<std::string, std::shared_ptr<FontMetrics::TrueTypeFile>> files;
    return files;
}

std::shared_ptr<FontMetrics::TrueTypeFile> loadTrueType(const std::string& fullPath) {
    auto& files = trueTypeFiles();
    auto it = files.find(fullPath);
    if (it != files.end()) return it->second;
    std::shared_ptr<FontMetrics::TrueTypeFile> file;
    auto f = std::make_shared<FontMetrics::TrueTypeFile>();
    if (cocos2d::FileUtils::readAll(fullPath, &f->data)) {
        if (platform::fonts::openTrueType(f->data, f->info)) {
            stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
            file = f;
        }
    }
    files[fullPath] = file;   // failures too, so a bad file is read once
    return file;
}

// "key=value" fields of one .fnt line; quoted values lose their quotes.
std::unordered_map<std::string, std::string> fntFields(const std::string& line) {
    std::unordered_map<std::string, std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        // The text before '=' can include the line's tag, so only the part after the last space is
        // the key: "char id" becomes "id".
        size_t sp = key.rfind(' ');
        if (sp != std::string::npos) key = key.substr(sp + 1);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            // A quoted value may contain spaces, as in file="my font.png". Without a closing quote
            // it runs to the end of the line.
            size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

} // namespace

std::shared_ptr<FontMetrics> FontMetrics::forTTF(const std::string& fullPath, float size) {
    if (fullPath.empty() || size <= 0) return nullptr;
    auto file = loadTrueType(fullPath);
    if (!file) return nullptr;
    auto m = std::make_shared<FontMetrics>();
    m->_kind = Kind::TrueType;
    m->_size = size;
    m->_ttf = file;
    // Maps the em square to size. In a font with 1000 units per em, size 20 gives a scale of 0.02.
    m->_scale = stbtt_ScaleForMappingEmToPixels(&file->info, size);
    // Descent is normally negative, so subtracting it adds to the height: ascent 800, descent -200
    // and line gap 90 at scale 0.02 give 1090 x 0.02 = 21.8.
    m->_lineHeight = (file->ascent - file->descent + file->lineGap) * m->_scale;
    return m;
}

namespace {
// Parsed once per file and size: a label reads its metrics again at every change of text.
std::unordered_map<std::string, std::shared_ptr<FontMetrics>>& bitmapFonts() {
    static std::unordered_map<std::string, std::shared_ptr<FontMetrics>> fonts;
    return fonts;
}
} // namespace

// Empties both caches. Metrics still held elsewhere keep working, because they share ownership of
// their font file.
void FontMetrics::clearCache() {
    bitmapFonts().clear();
    trueTypeFiles().clear();
}

std::shared_ptr<FontMetrics> FontMetrics::forBMFont(const std::string& fullPath, float fontSize) {
    // The size belongs in the key because the scale and line height stored in the metrics depend
    // on it.
    std::string key = fullPath + '\n' + std::to_string(fontSize);
    auto& cache = bitmapFonts();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto metrics = readBMFont(fullPath, fontSize);
    cache.emplace(std::move(key), metrics);
    return metrics;
}

std::shared_ptr<FontMetrics> FontMetrics::readBMFont(const std::string& fullPath, float fontSize) {
    if (FileUtils::isFolder(fullPath)) return nullptr;
    std::ifstream in(fullPath);
    if (!in) return nullptr;
    auto m = std::make_shared<FontMetrics>();
    m->_kind = Kind::BMFont;
    float infoSize = 0;
    bool sawCommon = false;
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
        // last unquoted value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto f = fntFields(line);
        if (tag == "info") {
            // The sign is dropped, so size=-32 counts as 32 when the scale is computed.
            infoSize = std::fabs(platform::numbers::leadingFloat(f["size"]));
        } else if (tag == "common") {
            m->_lineHeight = platform::numbers::leadingFloat(f["lineHeight"]);
            sawCommon = true;
        } else if (tag == "page") {
            // Only the first page is kept. Its name is taken relative to the .fnt file:
            // "fonts/a.fnt" gives "fonts/", and a path without a slash gives an empty folder,
            // since npos + 1 wraps to 0.
            if (m->_pageFile.empty()) {
                std::string dir = fullPath.substr(0, fullPath.find_last_of('/') + 1);
                m->_pageFile = dir + f["file"];
            }
        } else if (tag == "char") {
            auto id = static_cast<uint32_t>(platform::numbers::leadingInt(f["id"]));
            // Stored unscaled; advance applies the scale at each lookup.
            m->_bmAdvances[id] = platform::numbers::leadingFloat(f["xadvance"]);
            m->_bmGlyphs[id] = BMGlyph{platform::numbers::leadingFloat(f["x"]), platform::numbers::leadingFloat(f["y"]),
                                       platform::numbers::leadingFloat(f["width"]),
                                       platform::numbers::leadingFloat(f["height"]),
                                       platform::numbers::leadingFloat(f["xoffset"]),
                                       platform::numbers::leadingFloat(f["yoffset"])};
        }
    }
    // Without a "common" line there is no line height, so the file is rejected.
    if (!sawCommon) return nullptr;
    // A file made at size 32 and asked for at 16 gets scale 0.5, so a line height of 40 becomes
    // 20. A fontSize of 0 keeps the file's own size.
    if (fontSize > 0 && infoSize > 0) m->_scale = fontSize / infoSize;
    m->_lineHeight *= m->_scale;
    return m;
}

std::shared_ptr<FontMetrics> FontMetrics::fixed(float size) {
    auto m = std::make_shared<FontMetrics>();
    m->_kind = Kind::Fixed;
    m->_size = size;
    m->_lineHeight = size;
    return m;
}

// Returns how far the pen moves for one character. A previous of 0 means there is none; only
// TrueType fonts use it, for kerning.
float FontMetrics::advance(uint32_t codePoint, uint32_t previous) const {
    switch (_kind) {
    case Kind::Fixed:
        return 0.5f * _size;
    case Kind::BMFont: {
        auto it = _bmAdvances.find(codePoint);
        // A character the file does not list takes no width.
        return it == _bmAdvances.end() ? 0.0f : it->second * _scale;
    }
    case Kind::TrueType: {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&_ttf->info, static_cast<int>(codePoint), &adv, &lsb);
        int kern = previous ? stbtt_GetCodepointKernAdvance(&_ttf->info, static_cast<int>(previous),
                                                           static_cast<int>(codePoint))
                            : 0;
        // Both numbers are in font units, so they are added before scaling: 600 with a kerning of
        // -40 at scale 0.02 gives 11.2.
        return (adv + kern) * _scale;
    }
    }
    return 0;
}

std::vector<uint32_t> FontMetrics::decodeUtf8(const std::string& text) {
    std::u32string points = platform::utf8::decode(text);
    return std::vector<uint32_t>(points.begin(), points.end());
}

// Encodes the half-open range from..to. An end past the list is cut off, and a start at or beyond
// the end gives an empty string.
std::string FontMetrics::encodeUtf8(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < cps.size(); ++i) platform::utf8::append(out, cps[i]);
    return out;
}

} // namespace cocos2d
