#pragma once
// The one UTF-8 codec of the layer. Decoding is strict: overlong forms, surrogates, values past
// U+10FFFF, stray continuation bytes and cut sequences each give U+FFFD, one per bad byte.
#include <string>
#include <string_view>

namespace platform::utf8 {

std::u32string decode(std::string_view text);
// Appends one code point; invalid ones are written as U+FFFD.
void append(std::string& out, char32_t codePoint);

} // namespace platform::utf8
