#pragma once
// The one way a TrueType file read from disk is opened: stb_truetype trusts the table directory,
// so the bytes are checked first and a truncated or damaged file is refused rather than read
// past its end. Used by the headless metrics and the window's glyph rasteriser alike.
#include <stb/stb_truetype.h>

#include <vector>

namespace platform::fonts {

// Fills `info` for the file's first font; false when the bytes are no usable font.
bool openTrueType(const std::vector<unsigned char>& data, stbtt_fontinfo& info);

} // namespace platform::fonts
