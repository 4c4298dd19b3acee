#pragma once
// How wide characters are and how tall lines are, without GL: TrueType fonts through
// stb_truetype, bitmap fonts from their .fnt text, or the fixed test metrics. Labels measure
// with this in every backend so layouts agree between tests and the window.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cocos2d {

class FontMetrics {
public:
    // The font that stands in for every system font name.
    static const char* SYSTEM_FONT_FILE;

    // A TrueType file at a size (em in points); null when the file cannot be used.
    static std::shared_ptr<FontMetrics> forTTF(const std::string& fullPath, float size);
    // A bitmap font description, read once per file and size; null when it cannot be parsed.
    static std::shared_ptr<FontMetrics> forBMFont(const std::string& fullPath, float fontSize = 0);
    // Forgets the bitmap fonts read so far (an engine reset).
    static void clearCache();
    // Every code point 0.5 x size wide, lines 1.0 x size tall (the test switch).
    static std::shared_ptr<FontMetrics> fixed(float size);

    float advance(uint32_t codePoint, uint32_t previous) const;
    float lineHeight() const { return _lineHeight; }
    // The BMFont's texture page (beside the .fnt); empty for TrueType.
    const std::string& pageFile() const { return _pageFile; }

    // Whether a font name names a TrueType/OpenType file rather than a system font.
    static bool isFontFileName(const std::string& name);

    static std::vector<uint32_t> decodeUtf8(const std::string& text);
    static std::string encodeUtf8(const std::vector<uint32_t>& codePoints, size_t from, size_t to);

    struct TrueTypeFile;

private:
    static std::shared_ptr<FontMetrics> readBMFont(const std::string& fullPath, float fontSize);
    enum class Kind { TrueType, BMFont, Fixed };
    Kind _kind = Kind::Fixed;
    float _size = 0;
    float _scale = 1;
    float _lineHeight = 0;
    std::shared_ptr<TrueTypeFile> _ttf;
    std::unordered_map<uint32_t, float> _bmAdvances;
    std::string _pageFile;
};

} // namespace cocos2d
