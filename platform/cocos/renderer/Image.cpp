#include "renderer/Image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/ReadLimits.h"

namespace cocos2d {
namespace {

Image::Format sniff(const unsigned char* data, ssize_t len) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (len >= 8 && std::equal(png, png + 8, data)) return Image::Format::PNG;
    if (len >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Image::Format::JPG;
    return Image::Format::UNKNOWN;
}

// A damaged or hostile header may claim any size, and the decoder allocates for the claim before
// it finds the data missing. Nothing we draw comes near these bounds.
const int kMaxImageSide = limits::kImageSide;
const long long kMaxImagePixels = limits::kImagePixels;

// Every chunk of a PNG must lie within the file: the decoder reserves room for a chunk's claimed
// length before reading it, so one damaged length asks for gigabytes.
bool pngChunksFit(const unsigned char* data, ssize_t len) {
    ssize_t at = 8;
    while (at + 12 <= len) {
        uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
                          uint32_t(data[at + 3]);
        if (length > static_cast<uint64_t>(len - at - 12)) return false;
        if (std::equal(data + at + 4, data + at + 8, "IEND")) return true;
        at += 12 + static_cast<ssize_t>(length);
    }
    return false;
}

} // namespace

Image::Image() = default;
Image::~Image() = default;

bool Image::initWithImageFile(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return false;
    return initWithFullPath(full);
}

bool Image::initWithFullPath(const std::string& fullPath) {
    std::vector<unsigned char> bytes;
    if (!cocos2d::FileUtils::readAll(fullPath, &bytes)) return false;
    _filePath = fullPath;
    return initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 0) return false;
    Format format = sniff(data, dataLen);
    if (format == Format::UNKNOWN) return false;
    if (format == Format::PNG && !pngChunksFit(data, dataLen)) {
        log("Image: a PNG chunk runs past the end of the file, not decoded");
        return false;
    }
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(data, static_cast<int>(dataLen), &w, &h, &n) &&
        (w > kMaxImageSide || h > kMaxImageSide || static_cast<long long>(w) * h > kMaxImagePixels)) {
        log("Image: %dx%d is larger than any picture we draw (%d a side, %lld pixels), not decoded", w, h,
            kMaxImageSide, kMaxImagePixels);
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(dataLen), &w, &h, &n, 0);
    if (!pixels) return false;
    // Grey images widen to RGB(A), as textures only come in the colour layouts.
    int outChannels = (n == 1) ? 3 : (n == 2) ? 4 : n;
    _data.resize(static_cast<size_t>(w) * h * outChannels);
    for (size_t i = 0, count = static_cast<size_t>(w) * h; i < count; ++i) {
        const stbi_uc* src = pixels + i * n;
        unsigned char* dst = _data.data() + i * outChannels;
        if (n <= 2) {
            dst[0] = dst[1] = dst[2] = src[0];
            if (n == 2) dst[3] = src[1];
        } else {
            for (int c = 0; c < n; ++c) dst[c] = src[c];
        }
    }
    stbi_image_free(pixels);
    _width = w;
    _height = h;
    _channels = outChannels;
    _format = format;
    _premultiplied = false;
    if (format == Format::PNG && outChannels == 4) {
        for (size_t i = 0; i < _data.size(); i += 4) {
            unsigned a = _data[i + 3];
            for (int c = 0; c < 3; ++c) _data[i + c] = static_cast<unsigned char>((_data[i + c] * a + 127) / 255);
        }
        _premultiplied = true;
    }
    return true;
}

bool Image::readSizeFromHeader(const std::string& path, int* width, int* height) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || FileUtils::isFolder(full)) return false;
    // The header sits in the first bytes for PNG; JPEG may need more, so read a generous prefix.
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.empty()) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(head.data(), static_cast<int>(head.size()), &w, &h, &n)) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

} // namespace cocos2d
