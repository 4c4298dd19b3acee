#pragma once
// The few Win32 names the game uses, on top of our own implementations.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned int;
using SHORT = int16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HANDLE = void*;
using __time64_t = int64_t;

struct RECT {
    LONG left, top, right, bottom;
};
using LPRECT = RECT*;
struct POINT {
    LONG x, y;
};
using LPPOINT = POINT*;

// The translator gets the signal number as its code; the records stay empty here.
struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    void* ExceptionAddress;
};
struct CONTEXT;
struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};
using _se_translator_function = void (*)(unsigned int, EXCEPTION_POINTERS*);

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define WINAPI
#define APIENTRY
#define CALLBACK
#define _In_
#define _In_opt_
#define SW_SHOWNORMAL 1
#define IDOK 1
#define MB_OK 0x00000000
#define MB_ICONERROR 0x00000010
#define MB_ICONWARNING 0x00000030
#define MB_ICONINFORMATION 0x00000040
#define CP_ACP 0
#define CP_UTF8 65001

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3

int APIENTRY wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// Text: CP_ACP and CP_UTF8 both mean UTF-8; a null output asks for the size.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR out, int outSize,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textCount, LPWSTR out, int outCount);

BOOL IsDebuggerPresent();
_se_translator_function _set_se_translator(_se_translator_function translator);

HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
HWND GetForegroundWindow();
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL ClipCursor(const RECT* rect);
SHORT GetAsyncKeyState(int vk);

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
void Sleep(DWORD milliseconds);

__time64_t _time64(__time64_t* out);
struct tm* _localtime64(const __time64_t* time);

// Our side of the stand-in: what the headless backend and the input module feed in and read.
namespace platform::windows {

// The desktop's size in pixels (headless; default 1920x1080).
void setDesktopSize(LONG width, LONG height);

// The window's top-left corner on the desktop (headless; default 0, 0).
void setWindowOrigin(LONG x, LONG y);
POINT windowOrigin();
// Last pointer position in window pixels (top-left origin), as the input module saw it.
void setPointer(LONG x, LONG y);
POINT pointer();
// The rectangle ClipCursor confined the pointer to, in screen pixels; null while free.
const RECT* clipRect();
// Clamps a window-pixel position into the clip rectangle (right and bottom exclusive); false when
// the pointer is free and nothing changed.
bool clampToClip(float& x, float& y);
// Whether a virtual key is down; the input module installs the query. Empty: nothing is down.
void setKeyStateQuery(std::function<bool(int vk)> query);
// Back to the start-up state (tests).
void reset();

// The command line the entry hands to wWinMain: argv[1..] joined with single blanks, from UTF-8.
std::wstring commandLine(int argc, char** argv);

} // namespace platform::windows
