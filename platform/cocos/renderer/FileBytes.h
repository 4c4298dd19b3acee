#pragma once
// A whole file's bytes in one read: images and fonts are read whole before they are decoded, and
// a read through stream iterators (a byte at a time into a growing vector) costs them milliseconds.
#include <string>
#include <vector>

namespace platform::files {

// False for a folder, a file that cannot be opened, or an empty one (`out` is then empty). A file
// that cannot tell its size (a pipe) is read to its end.
bool readAll(const std::string& fullPath, std::vector<unsigned char>* out);

} // namespace platform::files
