/*
 * Builds the text in one pass over the format, copying plain characters and counting the numbers
 * put in, and judges that count at the end.
 */
#include "frontend/shop/NumberFormat.h"

#include "base/PlatformLog.h"

namespace cocos2d {

std::string formatWithNumber(const std::string& format, int number, size_t limit) {
    std::string result;
    int numbers = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            result += format[i];
            continue;
        }
        char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            result += '%';
        } else if (next == 'd') {
            result += std::to_string(number);
            ++numbers;
        } else {
            // Two is enough to fail the test below, so "slot%s" or a lone "%" at the end gives
            // empty text.
            numbers = 2;   // any other conversion refuses the text
            break;
        }
        ++i;
    }
    if (numbers != 1) {
        platform::Log::writef("format refused, one %%d expected: %s", format.c_str());
        return std::string();
    }
    if (result.size() > limit) result.resize(limit);
    return result;
}

} // namespace cocos2d
