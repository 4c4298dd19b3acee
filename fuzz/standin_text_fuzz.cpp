// The engine's text readers on arbitrary bytes: the strict UTF-8 decoder (with a round trip
// through the encoder) and the number reader every data file goes through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Numbers.h"
#include "base/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::u32string points = platform::utf8::decode(text);
    std::string encoded;
    for (char32_t cp : points) platform::utf8::append(encoded, cp);
    // What the decoder gives is valid, so it comes back the same.
    if (platform::utf8::decode(encoded) != points) std::abort();

    float f = 0;
    double d = 0;
    int i = 0;
    platform::numbers::parseFloat(text, f);
    platform::numbers::parseDouble(text, d);
    platform::numbers::parseInt(text, i);
    size_t used = platform::numbers::parseFloatPrefix(text, f);
    if (used > size) std::abort();
    platform::numbers::leadingFloat(text);
    platform::numbers::leadingDouble(text);
    platform::numbers::leadingInt(text);
    return 0;
}
