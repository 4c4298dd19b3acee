// The window backend's glyph rasteriser on arbitrary font bytes: loading, advances, kerning and
// coverage bitmaps of a few code points (Latin, a descender, CJK, a space, an absent one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "backend/sdl/GlyphRasteriser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto rasteriser = platform::sdl::GlyphRasteriser::fromData(std::vector<unsigned char>(data, data + size), 24);
    if (!rasteriser) return 0;
    platform::sdl::GlyphRasteriser::Bitmap bitmap;
    uint32_t previous = 0;
    for (uint32_t cp : {0x41u, 0x67u, 0x4E2Du, 0x20u, 0x10FFFFu}) {
        rasteriser->advance(cp, previous);
        if (rasteriser->rasterise(cp, &bitmap) &&
            bitmap.coverage.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height))
            std::abort();
        previous = cp;
    }
    return 0;
}
