/*
 * Reads decimal numbers from text and turns doubles into integers without leaving the target
 * type's range. The float readers share prefix(), which reads a number at the start and tells how
 * many characters it took; whole() accepts that only if nothing is left over. The integer readers
 * call from_chars themselves, and the lenient ones skip blanks first. Nothing is kept between
 * calls.
 */
#include "base/Numbers.h"

#include <charconv>
#include <climits>
#include <limits>
#include <cmath>
#include <system_error>

namespace platform::numbers {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes a '-' but no '+'; both are a sign here. Only digits or a point may follow.
std::string_view unsign(std::string_view text, bool& plus) {
    plus = !text.empty() && text[0] == '+';
    return plus ? text.substr(1) : text;
}

// Keeps out the "inf" and "nan" that from_chars would accept. A lone "." passes here and is
// refused by from_chars.
bool startsNumber(std::string_view text) {
    size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    return i < text.size() && (isDigit(text[i]) || text[i] == '.');
}

template <class T>
size_t prefix(std::string_view text, T& out) {
    bool plus = false;
    std::string_view rest = unsign(text, plus);
    // Without this "+-5" would read as -5, since from_chars takes the minus left after the plus.
    if (plus && !rest.empty() && rest[0] == '-') return 0;
    if (!startsNumber(rest)) return 0;
    T value{};
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    // Out of range: the number is still all read; keep what from_chars gives (no value).
    if (result.ec == std::errc::result_out_of_range) return 0;
    out = value;
    // The plus was cut off before parsing and is counted back in: "+1.5px" takes 3 characters of
    // `rest` and returns 4.
    return static_cast<size_t>(result.ptr - rest.data()) + (plus ? 1 : 0);
}

template <class T>
bool whole(std::string_view text, T& out) {
    T value{};
    size_t used = prefix(text, value);
    if (used == 0 || used != text.size()) return false;
    out = value;
    return true;
}

std::string_view skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    return text.substr(i);
}

} // namespace

bool parseFloat(std::string_view text, float& out) { return whole(text, out); }
bool parseDouble(std::string_view text, double& out) { return whole(text, out); }

bool parseInt(std::string_view text, int& out) {
    bool plus = false;
    std::string_view rest = unsign(text, plus);
    if (rest.empty() || (plus && rest[0] == '-')) return false;
    int value = 0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, 10);
    // Both checks are needed: "12.5" parses without an error but stops at the point, and a value
    // past int sets the error.
    if (result.ec != std::errc() || result.ptr != rest.data() + rest.size()) return false;
    out = value;
    return true;
}

size_t parseFloatPrefix(std::string_view text, float& out) { return prefix(text, out); }

float leadingFloat(std::string_view text) {
    float value = 0;
    prefix(skipBlanks(text), value);
    return value;
}

double leadingDouble(std::string_view text) {
    double value = 0;
    prefix(skipBlanks(text), value);
    return value;
}

int leadingInt(std::string_view text) {
    bool plus = false;
    std::string_view rest = unsign(skipBlanks(text), plus);
    if (rest.empty() || (plus && rest[0] == '-')) return 0;
    // Read wider than int so that "3000000000" arrives as a value and is clamped below; only a
    // number past long long needs its sign looked up in the text.
    long long value = 0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, 10);
    if (result.ec == std::errc::result_out_of_range) return (!rest.empty() && rest[0] == '-') ? INT_MIN : INT_MAX;
    if (result.ec != std::errc()) return 0;
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

namespace {

// Compared in double: every int end is exact there, and 2^63 is the first double past long long.
template <class T>
T saturate(double value, double low, double high) {
    // NaN compares false with both ends and would otherwise reach the cast.
    if (std::isnan(value)) return 0;
    if (value <= low) return static_cast<T>(low);
    // Not a cast of `high`: for long long that is 2^63, one more than the type holds.
    if (value >= high) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

} // namespace

int toInt(double value) { return saturate<int>(value, INT_MIN, INT_MAX); }
long long toInt64(double value) { return saturate<long long>(value, -9223372036854775808.0, 9223372036854775808.0); }
unsigned int toUInt(double value) { return saturate<unsigned int>(value, 0.0, UINT_MAX); }

} // namespace platform::numbers
