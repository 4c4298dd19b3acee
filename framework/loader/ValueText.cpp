#include "framework/loader/ValueText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "compat_crt.h"
#include "framework/loader/ParamCollection.h"

namespace cocos2d {

template <>
std::string toStr<int>(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return buffer;
}

template <>
std::string toStr<long long>(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%lld", value);
    return buffer;
}

template <>
std::string toStr<bool>(bool value) {
    return value ? "yes" : "no";
}

template <>
std::string toStr<float>(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.2f", value);
    return buffer;
}

template <>
std::string toStr<Point>(Point value) {
    return toStr<float>(value.x) + "x" + toStr<float>(value.y);
}

template <>
std::string toStr<std::string>(std::string value) {
    return value;
}

namespace {

// A blank as the C library reads it. The letters values start with are printable and never
// blank, so they are told apart without a call into the library per number.
bool isBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u <= ' ' || u >= 0x7F) && std::isspace(u);
}

} // namespace

template <>
int strTo<int>(std::string_view text) {
    // atoi's reading (blanks, one sign, digits), clamped instead of its undefined overflow.
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end && isBlank(*at)) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        magnitude = magnitude * 10 + (*at - '0');
        if (magnitude > limit) {
            magnitude = limit;
            // The rest of the digits cannot bring it back.
            break;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

template <>
bool strTo<bool>(std::string_view text) {
    return text == "yes" || text == "Yes" || text == "true" || text == "True";
}

namespace {

// The pieces of a text around each occurrence of a separator, in a loop: a text from a file may
// chain any number of them.
// Views into the text: screens read thousands of values, most of them one piece.
std::vector<std::string_view> piecesAround(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, begin)) {
        pieces.push_back(text.substr(begin, at - begin));
        begin = at + separator.size();
    }
    pieces.push_back(text.substr(begin));
    return pieces;
}

// Most numbers in descriptions are a few digits with a point: read exactly without the general
// parser. A float holds every integer below 2^24 and every power of ten up to 10^7 exactly, so
// one division rounds as correctly as the parser would. Where the number ends, or null: left to
// the general parser (no digits, too many, or an exponent).
const char* shortDecimal(const char* at, const char* end, float& value) {
    static const float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    uint32_t mantissa = 0;
    int digits = 0, decimals = 0;
    for (; at < end && *at >= '0' && *at <= '9' && digits <= 7; ++at, ++digits)
        mantissa = mantissa * 10 + static_cast<uint32_t>(*at - '0');
    if (at < end && *at == '.') {
        for (++at; at < end && *at >= '0' && *at <= '9' && digits <= 7; ++at, ++digits, ++decimals)
            mantissa = mantissa * 10 + static_cast<uint32_t>(*at - '0');
    }
    // Seven digits stay below 2^24.
    if (digits == 0 || digits > 7) return nullptr;
    if (at < end && (*at == 'e' || *at == 'E')) return nullptr;
    const float magnitude = static_cast<float>(mantissa) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return at;
}

// A stream's reading without a stream per number (screens read thousands of them): blanks and
// one sign first, then digits; a dangling exponent or an unreadable text reads 0.
float plainFloat(std::string_view text) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end && isBlank(*at)) ++at;
    if (at < end && *at == '+') {
        ++at;
        if (at < end && *at == '-') return 0;
    }
    const char* digits = (at < end && *at == '-') ? at + 1 : at;
    if (digits >= end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return 0;
    float value = 0;
    if (shortDecimal(at, end, value)) return value;
    const std::from_chars_result result = std::from_chars(at, end, value);
    if (result.ec != std::errc()) return 0;
    const size_t read = static_cast<size_t>(result.ptr - at);
    if (result.ptr < end && (*result.ptr == 'e' || *result.ptr == 'E') && !std::memchr(at, 'e', read) &&
        !std::memchr(at, 'E', read))
        return 0;
    return value;
}

float floatOf(std::string_view text) {
    // The common case first: the whole text one short number, so no range either.
    float plain = 0;
    const char* end = text.data() + text.size();
    if (!text.empty() && shortDecimal(text.data(), end, plain) == end) return plain;
    if (text.find("..") == std::string_view::npos) return plainFloat(text);
    // "a..b..c" reads as a..(b..c), the rightmost range drawn first.
    std::vector<std::string_view> ends = piecesAround(text, "..");
    float value = plainFloat(ends.back());
    for (size_t i = ends.size() - 1; i-- > 0;) {
        float lo = plainFloat(ends[i]);
        value = lo + static_cast<float>(compat::rand()) / compat::kRandMax * (value - lo);
    }
    return value;
}

} // namespace

template <>
float strTo<float>(std::string_view text) {
    return floatOf(text);
}

namespace {

Size viewSize() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getDesignResolutionSize() : Size();
}

struct Anchor {
    const char* prefix;
    float kx, ky;   // multiples of the view size added to the point
};
const Anchor kAnchors[] = {
    {"right:", 1, 0},      {"top:", 0, 1},       {"righttop:", 1, 1},  {"halfbottom:", 0.5f, 0},
    {"halftop:", 0.5f, 1}, {"lefthalf:", 0, 0.5f}, {"righthalf:", 1, 0.5f},
};

} // namespace

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

namespace {

// One "add:" piece: "XxY" under any stack of screen prefixes ("frame:right:..."), the innermost
// prefix applied first; gathered in a loop, as a file may stack any number.
Point plainPoint(std::string_view text) {
    std::vector<const Anchor*> prefixes;   // null stands for "frame:"
    size_t at = 0;
    // Every prefix starts with a letter; a number does not.
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
        if (text.compare(at, 6, "frame:") == 0) {
            prefixes.push_back(nullptr);
            at += 6;
            continue;
        }
        const Anchor* found = nullptr;
        for (const Anchor& anchor : kAnchors) {
            if (text.compare(at, std::strlen(anchor.prefix), anchor.prefix) == 0) {
                found = &anchor;
                break;
            }
        }
        if (!found) break;
        prefixes.push_back(found);
        at += std::strlen(found->prefix);
    }

    Point point;
    size_t cross = text.find('x', at);
    if (cross != std::string_view::npos) {
        point.x = floatOf(text.substr(at, cross - at));
        point.y = floatOf(text.substr(cross + 1));
    }
    if (prefixes.empty()) return point;
    Size view = viewSize();
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
        if (!*it) {
            point.x *= view.width;
            point.y *= view.height;
        } else {
            point.x += view.width * (*it)->kx;
            point.y += view.height * (*it)->ky;
        }
    }
    return point;
}

} // namespace

template <>
Point strTo<Point>(std::string_view text) {
    // The common case first, read straight into the two numbers: "XxY", each a short number.
    const char* end = text.data() + text.size();
    float x = 0, y = 0;
    if (const char* cross = shortDecimal(text.data(), end, x); cross && cross < end && *cross == 'x') {
        if (shortDecimal(cross + 1, end, y) == end) return Point(x, y);
    }
    // Every "add:" adds one more piece, read from the right as "a add:(b add:c)" reads.
    if (text.find("add:") == std::string_view::npos) return plainPoint(text);
    std::vector<std::string_view> pieces = piecesAround(text, "add:");
    Point point = plainPoint(pieces.back());
    for (size_t i = pieces.size() - 1; i-- > 0;) point = plainPoint(pieces[i]) + point;
    return point;
}

template <>
Size strTo<Size>(std::string_view text) {
    Point point = strTo<Point>(text);
    return Size(point.x, point.y);
}

template <>
Rect strTo<Rect>(std::string_view text) {
    std::vector<std::string> pieces;
    split(pieces, std::string(text), ',');
    Point origin = strTo<Point>(pieces.size() > 0 ? pieces[0] : std::string());
    Size size = strTo<Size>(pieces.size() > 1 ? pieces[1] : std::string());
    return Rect(origin, size);
}

namespace {

// A channel reads the hexadecimal digits standing at its place (at most two). A channel with
// nothing readable there is 0, except a missing alpha, which is opaque.
// Read as scanf's "%x" reads them (blanks, a sign, then digits), without its cost: screens set
// thousands of colours.
GLubyte channel(std::string_view text, size_t index, GLubyte missing) {
    size_t at = index * 2;
    if (at >= text.size()) return missing;
    const std::string_view digits = text.substr(at, 2);
    size_t i = 0;
    while (i < digits.size() && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    unsigned int value = 0;
    bool any = false;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned int>(digit);
        any = true;
    }
    if (!any) return 0;
    if (negative) value = 0u - value;
    return static_cast<GLubyte>(value & 0xFF);
}

} // namespace

namespace {

int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// "RRGGBB" as written nearly everywhere: six hexadecimal digits, each pair a channel.
bool sixHexDigits(std::string_view text, Color3B& color) {
    if (text.size() != 6) return false;
    int digits[6];
    for (int i = 0; i < 6; ++i)
        if ((digits[i] = hexDigit(text[i])) < 0) return false;
    color = Color3B(static_cast<GLubyte>(digits[0] * 16 + digits[1]), static_cast<GLubyte>(digits[2] * 16 + digits[3]),
                    static_cast<GLubyte>(digits[4] * 16 + digits[5]));
    return true;
}

} // namespace

template <>
Color3B strTo<Color3B>(std::string_view text) {
    if (text.empty()) return Color3B::WHITE;
    if (Color3B color; sixHexDigits(text, color)) return color;
    return Color3B(channel(text, 0, 0), channel(text, 1, 0), channel(text, 2, 0));
}

template <>
Color4B strTo<Color4B>(std::string_view text) {
    if (text.empty()) return Color4B::WHITE;
    return Color4B(channel(text, 0, 0), channel(text, 1, 0), channel(text, 2, 0), channel(text, 3, 255));
}

template <>
BlendFunc strTo<BlendFunc>(std::string_view text) {
    if (text == "additive") return BlendFunc::ADDITIVE;
    if (text == "alphapremultiplied") return BlendFunc::ALPHA_PREMULTIPLIED;
    if (text == "alphanonpremultiplied") return BlendFunc::ALPHA_NON_PREMULTIPLIED;
    return BlendFunc::DISABLE;
}

template <>
std::string strTo<std::string>(std::string_view text) {
    return std::string(text);
}

std::list<std::string> split(const std::string& text, char delimiter) {
    std::list<std::string> pieces;
    std::string rest = text;
    while (!rest.empty()) {
        size_t at = rest.find(delimiter);
        if (at == std::string::npos) {
            pieces.push_back(rest);
            break;
        }
        pieces.push_back(rest.substr(0, at));
        rest = rest.substr(at + 1);
    }
    return pieces;
}

void split(std::vector<std::string>& out, const std::string& text, char delimiter) {
    std::list<std::string> pieces = split(text, delimiter);
    out.assign(pieces.begin(), pieces.end());
}

StretchParams parseStretch(const std::string& text) {
    StretchParams params;
    size_t bracket = text.rfind('[');
    std::string head = bracket == std::string::npos ? text : text.substr(0, bracket);
    size_t colon = head.rfind(':');
    std::string mode;
    if (colon != std::string::npos) {
        mode = head.substr(colon + 1);
        head = head.substr(0, colon);
    }
    params.size = strTo<Size>(head);

    if (mode == "min") params.mode = StretchParams::Min;
    else if (mode == "max") params.mode = StretchParams::Max;
    else if (mode == "x") params.mode = StretchParams::X;
    else if (mode == "y") params.mode = StretchParams::Y;
    else if (mode == "xy") params.mode = StretchParams::XY;
    else params.mode = StretchParams::Keep;

    if (bracket != std::string::npos) {
        size_t close = text.rfind(']');
        std::string inner = close != std::string::npos && close > bracket ? text.substr(bracket + 1, close - bracket - 1)
                                                                          : text.substr(bracket + 1);
        ParamCollection pc(inner);
        if (pc.has("maxx")) params.maxScaleX = strTo<float>(pc.get("maxx"));
        if (pc.has("maxu")) params.maxScaleY = strTo<float>(pc.get("maxu"));
        if (pc.has("minx")) params.minScaleX = strTo<float>(pc.get("minx"));
        if (pc.has("miny")) params.minScaleY = strTo<float>(pc.get("miny"));
        if (pc.has("max")) params.maxScaleX = params.maxScaleY = strTo<float>(pc.get("max"));
        if (pc.has("min")) params.minScaleX = params.minScaleY = strTo<float>(pc.get("min"));
    }
    return params;
}

void applyStretch(Node* node, const StretchParams& params) {
    if (!node) return;
    const Size& content = node->getContentSize();
    if (content.width == 0 || content.height == 0 || params.size.width == 0 || params.size.height == 0) return;

    float sx = params.size.width / content.width;
    float sy = params.size.height / content.height;
    float cx = node->getScaleX();
    float cy = node->getScaleY();
    float x = std::fabs(cx);
    float y = std::fabs(cy);
    switch (params.mode) {
        case StretchParams::Min: x = y = std::min(sx, sy); break;
        case StretchParams::Max: x = y = std::max(sx, sy); break;
        case StretchParams::X: x = sx; break;
        case StretchParams::Y: y = sy; break;
        case StretchParams::XY: x = sx; y = sy; break;
        default: break;
    }
    // Bounds work on the size of the scale; a mirrored node stays mirrored on its own axis.
    if (params.maxScaleX != -1 && x > params.maxScaleX) x = params.maxScaleX;
    if (params.maxScaleY != -1 && y > params.maxScaleY) y = params.maxScaleY;
    if (params.minScaleX != -1 && x < params.minScaleX) x = params.minScaleX;
    if (params.minScaleY != -1 && y < params.minScaleY) y = params.minScaleY;
    if (cx < 0) x = -x;
    if (cy < 0) y = -y;
    node->setScale(x, y);
}

} // namespace cocos2d
