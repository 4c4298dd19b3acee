#pragma once
#include <string>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// A decoded picture (PNG or JPEG), RGBA or RGB rows from the top. PNGs with alpha are
// premultiplied at load, so textures made from them blend with ALPHA_PREMULTIPLIED.
class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG };

    Image();
    ~Image() override;

    bool initWithImageFile(const std::string& path);
    // Decodes a file by its full path without FileUtils (the texture decoder thread uses it).
    bool initWithFullPath(const std::string& fullPath);
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    unsigned char* getData() { return _data.empty() ? nullptr : _data.data(); }
    ssize_t getDataLen() const { return static_cast<ssize_t>(_data.size()); }
    int getBitPerPixel() const { return _channels * 8; }
    bool hasAlpha() const { return _channels == 4 || _channels == 2; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    Format getFileType() const { return _format; }
    const std::string& getFilePath() const { return _filePath; }

    // Reads only the header: enough for a size, no pixels decoded.
    static bool readSizeFromHeader(const std::string& path, int* width, int* height);

private:
    std::vector<unsigned char> _data;
    int _width = 0;
    int _height = 0;
    int _channels = 0;
    bool _premultiplied = false;
    Format _format = Format::UNKNOWN;
    std::string _filePath;
};

} // namespace cocos2d
