#pragma once
// Hashing of short names (node, type and property names: a few letters each) eight letters at a
// time: the library's out-of-line byte hash was most of a look-up.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::namehash {

constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

// Up to seven letters as one word, without reading past them.
inline uint64_t tail(const char* name, size_t size) {
    uint64_t rest = 0;
    if (size & 4) {
        uint32_t part;
        std::memcpy(&part, name, 4);
        rest = part;
        name += 4;
    }
    if (size & 2) {
        uint16_t part;
        std::memcpy(&part, name, 2);
        rest = rest << 16 | part;
        name += 2;
    }
    if (size & 1) rest = rest << 8 | static_cast<unsigned char>(*name);
    return rest;
}

// The 64-bit mix of the name's words after `start`; callers fold it to the width they use.
inline uint64_t mix(const char* name, size_t size, uint64_t start) {
    uint64_t hash = start;
    for (; size >= 8; name += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, name, 8);
        hash = (hash ^ word) * kMix;
    }
    return (hash ^ tail(name, size)) * kMix;
}

// A table hash: the high half folded onto the low bits a table's mask keeps.
inline size_t hash(const char* name, size_t size) {
    const uint64_t h = mix(name, size, (static_cast<uint64_t>(size) ^ 0x243F6A8885A308D3ull) * kMix);
    return static_cast<size_t>(h ^ (h >> 32));
}

} // namespace platform::namehash
