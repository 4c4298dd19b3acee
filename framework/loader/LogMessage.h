#pragma once
// printf-style log lines. The loader and the property setter use the "once" form so that a bad
// description loaded again and again says so one time.
namespace cocos2d {

void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes each distinct formatted text once per process.
void logMessageOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace cocos2d
