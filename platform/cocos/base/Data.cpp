/*
 * Manages one malloc'd block per object: copying allocates a second block, while moving hands over
 * the pointer and leaves the source null with size 0.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace cocos2d {

const Data Data::Null;

Data::Data(const Data& other) { copy(other._bytes, other._size); }
Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}
Data::~Data() { clear(); }
Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}
Data& Data::operator=(Data&& other) noexcept {
    // Without this check a self-move would clear the buffer before reading it and lose the
    // contents.
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

// The source may lie inside our own buffer: copy first, free after.
void Data::copy(const unsigned char* bytes, ssize_t size) {
    unsigned char* fresh = nullptr;
    // Null input, a size of zero or less, or a failed allocation leaves the object empty, not
    // holding its old bytes.
    if (bytes && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh) std::memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    clear();
    if (fresh) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    clear();
    _bytes = bytes;
    _size = size;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace cocos2d
