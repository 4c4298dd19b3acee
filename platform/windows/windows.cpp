#include "windows.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/Application.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "base/Utf8.h"
#include "compat_crt.h"

namespace {

POINT g_origin{0, 0};
POINT g_pointer{0, 0};
bool g_clipped = false;
RECT g_clip{0, 0, 0, 0};
std::function<bool(int)>& keyQuery() {
    static std::function<bool(int)> query;
    return query;
}
_se_translator_function g_translator = nullptr;


char g_desktopTag;
char g_otherWindowTag;
HWND desktopHandle() { return reinterpret_cast<HWND>(&g_desktopTag); }

HWND ourHandle() {
    cocos2d::GLView* view = cocos2d::Director::getInstance()->getOpenGLView();
    if (!view) return nullptr;
    return static_cast<cocos2d::GLViewImpl*>(view)->getWin32Window();
}

// Window runs ask SDL about the desktop and the mouse once its video part is up.
bool sdlVideo() { return !platform::state::headless() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::u32string decodeUtf8(const char* text, size_t size) { return platform::utf8::decode(std::string_view(text, size)); }
void appendUtf8(std::string& out, char32_t cp) { platform::utf8::append(out, cp); }

// Wide text may hold UTF-16 surrogate pairs when it came from the game's own converters.
std::string encodeWide(const wchar_t* wide, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = static_cast<char32_t>(wide[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count) {
            char32_t low = static_cast<char32_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string narrow(LPCWSTR text) {
    if (!text) return std::string();
    return encodeWide(text, std::wcslen(text));
}

// The fatal-signal handler may run while the faulting thread holds the log's lock or is inside
// malloc: it only writes preformatted text with write(2), with no lock and no allocation.
struct FatalMessage {
    int signal;
    char text[48];
    size_t size;
};
FatalMessage g_fatalMessages[] = {{SIGSEGV, {}, 0}, {SIGFPE, {}, 0}, {SIGILL, {}, 0}, {SIGBUS, {}, 0}};

void prepareFatalMessages() {
    for (FatalMessage& m : g_fatalMessages) {
        const char* name = m.signal == SIGSEGV ? "SIGSEGV" : m.signal == SIGFPE ? "SIGFPE" : m.signal == SIGILL ? "SIGILL" : "SIGBUS";
        int n = std::snprintf(m.text, sizeof m.text, "fatal signal %d (%s)\n", m.signal, name);
        m.size = n > 0 ? static_cast<size_t>(n) : 0;
    }
}

void translateSignal(int signal) {
    for (const FatalMessage& m : g_fatalMessages) {
        if (m.signal != signal) continue;
        ssize_t ignored = ::write(STDERR_FILENO, m.text, m.size);
        (void)ignored;
    }
    if (g_translator) {
        static EXCEPTION_RECORD record;
        static EXCEPTION_POINTERS pointers;
        record.ExceptionCode = static_cast<DWORD>(signal);
        record.ExceptionAddress = nullptr;
        pointers.ExceptionRecord = &record;
        pointers.ContextRecord = nullptr;
        g_translator(static_cast<unsigned int>(signal), &pointers);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int wideCount, LPSTR out, int outSize, LPCSTR, BOOL* usedDefaultChar) {
    if (usedDefaultChar) *usedDefaultChar = FALSE;
    if (!wide || wideCount == 0 || wideCount < -1 || outSize < 0) return 0;
    // -1: the text ends at its terminator, which is converted and counted too
    size_t count = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideCount);
    std::string text = encodeWide(wide, count);
    if (outSize == 0 || !out) return static_cast<int>(text.size());
    if (text.size() > static_cast<size_t>(outSize)) return 0;
    std::memcpy(out, text.data(), text.size());
    return static_cast<int>(text.size());
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int textCount, LPWSTR out, int outCount) {
    if (!text || textCount == 0 || textCount < -1 || outCount < 0) return 0;
    size_t count = textCount == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textCount);
    std::u32string points = decodeUtf8(text, count);
    if (outCount == 0 || !out) return static_cast<int>(points.size());
    if (points.size() > static_cast<size_t>(outCount)) return 0;
    for (size_t i = 0; i < points.size(); ++i) out[i] = static_cast<wchar_t>(points[i]);
    return static_cast<int>(points.size());
}

BOOL IsDebuggerPresent() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0 ? TRUE : FALSE;
    }
    return FALSE;
}

_se_translator_function _set_se_translator(_se_translator_function translator) {
    _se_translator_function previous = g_translator;
    g_translator = translator;
    prepareFatalMessages();
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGBUS}) {
        struct sigaction action {};
        action.sa_handler = translateSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
    return previous;
}

HWND GetDesktopWindow() { return desktopHandle(); }

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!rect || !window) return FALSE;
    if (window == desktopHandle()) {
        SDL_DisplayMode mode;
        if (sdlVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *rect = RECT{0, 0, mode.w, mode.h};
            return TRUE;
        }
        cocos2d::Size desktop = platform::state::desktopSize();
        *rect = RECT{0, 0, static_cast<LONG>(desktop.width), static_cast<LONG>(desktop.height)};
        return TRUE;
    }
    if (window == ourHandle()) {
        cocos2d::Size frame = cocos2d::Director::getInstance()->getOpenGLView()->getFrameSize();
        *rect = RECT{g_origin.x, g_origin.y, g_origin.x + static_cast<LONG>(frame.width),
                     g_origin.y + static_cast<LONG>(frame.height)};
        return TRUE;
    }
    return FALSE;
}

HWND GetForegroundWindow() {
    HWND ours = ourHandle();
    if (ours && platform::state::hasFocus()) return ours;
    return reinterpret_cast<HWND>(&g_otherWindowTag);
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    if (sdlVideo()) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        *point = POINT{x, y};
        return TRUE;
    }
    *point = POINT{g_pointer.x + g_origin.x, g_pointer.y + g_origin.y};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!point || !window) return FALSE;
    if (window == desktopHandle()) return TRUE;
    point->x -= g_origin.x;
    point->y -= g_origin.y;
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (!rect) return FALSE;
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL ClipCursor(const RECT* rect) {
    if (rect) {
        g_clip = *rect;
        g_clipped = true;
    } else {
        g_clipped = false;
    }
    return TRUE;
}

SHORT GetAsyncKeyState(int vk) {
    auto& query = keyQuery();
    return query && query(vk) ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

namespace {
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}
} // namespace

void OutputDebugStringA(LPCSTR text) { platform::Log::write("[debug] " + withoutLineEnd(text ? text : "")); }
void OutputDebugStringW(LPCWSTR text) { platform::Log::write("[debug] " + withoutLineEnd(narrow(text))); }

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    cocos2d::MessageBox(text ? text : "", caption ? caption : "");
    return IDOK;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    cocos2d::MessageBox(narrow(text).c_str(), narrow(caption).c_str());
    return IDOK;
}

void Sleep(DWORD milliseconds) { platform::sleepFor(milliseconds); }

__time64_t _time64(__time64_t* out) {
    __time64_t now = compat::time64();
    if (out) *out = now;
    return now;
}

struct tm* _localtime64(const __time64_t* time) {
    thread_local std::tm result;
    if (!time || *time < 0) return nullptr;
    result = compat::localtime64(*time);
    return &result;
}

namespace platform::windows {

void setDesktopSize(LONG width, LONG height) {
    state::setDesktopSize(cocos2d::Size(static_cast<float>(width), static_cast<float>(height)));
}
void setWindowOrigin(LONG x, LONG y) { g_origin = POINT{x, y}; }
POINT windowOrigin() { return g_origin; }
void setPointer(LONG x, LONG y) { g_pointer = POINT{x, y}; }
POINT pointer() { return g_pointer; }
const RECT* clipRect() { return g_clipped ? &g_clip : nullptr; }

bool clampToClip(float& x, float& y) {
    if (!g_clipped) return false;
    float left = static_cast<float>(g_clip.left - g_origin.x), top = static_cast<float>(g_clip.top - g_origin.y);
    float right = static_cast<float>(g_clip.right - g_origin.x) - 1, bottom = static_cast<float>(g_clip.bottom - g_origin.y) - 1;
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    x = x < left ? left : x > right ? right : x;
    y = y < top ? top : y > bottom ? bottom : y;
    return true;
}

void setKeyStateQuery(std::function<bool(int vk)> query) { keyQuery() = std::move(query); }

std::wstring commandLine(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    // UTF-8 to wide characters (wchar_t is 32-bit here); a malformed byte becomes U+FFFD and
    // never takes the blank after it
    std::u32string points = decodeUtf8(joined.data(), joined.size());
    std::wstring wide(points.begin(), points.end());
    return wide;
}

void reset() {
    g_origin = POINT{0, 0};
    g_pointer = POINT{0, 0};
    g_clipped = false;
    g_clip = RECT{0, 0, 0, 0};
}

} // namespace platform::windows
