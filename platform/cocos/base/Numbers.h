#pragma once
// The one number reader of the layer (std::from_chars: no locale, no allocation). Data files
// and scene attributes all come through here.
#include <cstddef>
#include <string_view>

namespace platform::numbers {

// The whole text is one decimal number, an optional sign first, nothing else: no blanks, no
// hex, no inf or nan. False leaves `out` alone.
bool parseFloat(std::string_view text, float& out);
bool parseDouble(std::string_view text, double& out);
bool parseInt(std::string_view text, int& out);

// A decimal number at the very start of the text (an optional sign first); the characters it
// took, 0 when there is none.
size_t parseFloatPrefix(std::string_view text, float& out);

// What a data file means by a number field: blanks skipped, then the leading number; 0 when
// there is none. Integers past the int range clamp.
float leadingFloat(std::string_view text);
double leadingDouble(std::string_view text);
int leadingInt(std::string_view text);

// The one way a float becomes an integer: truncated toward zero like a cast, but a value past the
// type's range gives its nearest end and NaN gives 0, where a bare cast is undefined. Numbers from
// files and the network are converted only through these.
int toInt(double value);
long long toInt64(double value);
unsigned int toUInt(double value);

} // namespace platform::numbers
