#pragma once
// Formats from data files that take one number ("%d gems", "slot%d/icon"): the text is built
// here, never handed to printf, so a stray "%s" in a file cannot read what is not there.
#include <string>

namespace cocos2d {

// The format with its one "%d" replaced by the number ("%%" stays a percent sign). A format
// with no "%d", more than one, or any other conversion is refused: empty, logged. The result
// is cut to `limit` characters.
std::string formatWithNumber(const std::string& format, int number, size_t limit = 63);

} // namespace cocos2d
