/*
 * Converts UTF-8 bytes to code points and back, with one validity test shared by both directions
 * so that they reject the same values.
 */
#include "base/Utf8.h"

namespace platform::utf8 {
namespace {
bool isValidScalar(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }
} // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    // Each code point uses up at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    size_t i = 0;
    const size_t size = text.size();
    while (i < size) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) { out.push_back(c); ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // Checks that the last continuation byte exists before the loop reads any of them.
        bool ok = i + static_cast<size_t>(extra) < size;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (n & 0x3F);
        }
        // The smallest code point that needs each length, indexed by extra. C0 80 decodes to 0,
        // which is below 0x80, so it is rejected as overlong.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Only the lead byte is skipped, and the next byte is examined afresh: E2 82 41 gives two
        // U+FFFD and then the letter A.
        if (!ok || cp < minimum[extra] || !isValidScalar(cp)) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void append(std::string& out, char32_t cp) {
    // Must come before the length is chosen, since the replacement takes three bytes.
    if (!isValidScalar(cp)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top bits go in the lead byte, the low six in the next.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace platform::utf8
