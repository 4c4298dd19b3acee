/*
 * Walks a font's table directory against the buffer size before handing the bytes to stb_truetype,
 * which keeps a pointer to them, so `data` must outlive `info`.
 */
#include "2d/TrueTypeCheck.h"

#include <cstddef>
#include <cstdint>

namespace platform::fonts {
namespace {

uint32_t read32(const std::vector<unsigned char>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Every table stb_truetype may read must lie inside the bytes.
bool tablesInside(const std::vector<unsigned char>& d, size_t font) {
    if (font + 12 > d.size()) return false;
    // The directory is a 12-byte header plus 16 bytes a table: 10 tables at offset 0 need 172
    // bytes.
    size_t tables = (size_t{d[font + 4]} << 8) | d[font + 5];
    if (font + 12 + tables * 16 > d.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        size_t record = font + 12 + i * 16;
        // Summed in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
        uint64_t offset = read32(d, record + 8), length = read32(d, record + 12);
        if (offset + length > d.size()) return false;
    }
    return true;
}

} // namespace

bool openTrueType(const std::vector<unsigned char>& data, stbtt_fontinfo& info) {
    if (data.size() < 12) return false;
    // A collection names its first font's offset at byte 12.
    const bool collection = data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f';
    // The lookup below reads bytes 12 to 15 of a collection.
    if (collection && data.size() < 16) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    return offset >= 0 && tablesInside(data, static_cast<size_t>(offset)) && stbtt_InitFont(&info, data.data(), offset);
}

} // namespace platform::fonts
