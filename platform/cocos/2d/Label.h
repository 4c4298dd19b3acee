/*
 * Declares a text node, the settings for its TrueType fonts and a small interface for objects that
 * hold a string. The font setters switch _currentLabelType, which decides which group of font
 * fields is used for measuring and drawing. Layout settings raise _contentDirty, and the getters
 * that depend on the size lay out first. The last metrics used are cached with the values they
 * were chosen by, in mutable fields because the lookup is const.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/Renderer.h"

namespace cocos2d {

class FontMetrics;

enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };
// Label reports only NORMAL, OUTLINE, SHADOW or GLOW as its current effect. The four text styles
// live as flags in TTFConfig, and ALL serves as an argument to disableEffect().
enum class LabelEffect { NORMAL, OUTLINE, SHADOW, GLOW, ITALICS, BOLD, UNDERLINE, STRIKETHROUGH, ALL };

// A label keeps its own copy, so changing a config after setTTFConfig() has no effect until it is
// passed in again.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // Copying the config copies this pointer and not the characters, so whoever supplies the
    // string must keep it alive.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    // Copied to the label's _outlineSize when above 0; getOutlineSize() reads that copy and not
    // this field.
    int outlineSize = 0;
    // The label's enable and disable methods write these style flags in its own copy, and the next
    // setTTFConfig() replaces them.
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    // Not explicit, and every argument has a default, so a std::string alone converts to a config
    // of size 12.
    TTFConfig(const std::string& filePath = "", float size = 12, const GlyphCollection& glyphCollection =
                  GlyphCollection::DYNAMIC, const char* customGlyphCollection = nullptr, bool useDistanceField = false,
              int outline = 0, bool useItalics = false, bool useBold = false, bool useUnderline = false,
              bool useStrikethrough = false)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphCollection), customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField), outlineSize(outline), italics(useItalics), bold(useBold),
          underline(useUnderline), strikethrough(useStrikethrough) {}
};

// Lets code set and read a text without knowing the class behind it. The virtual destructor makes
// deletion through this type valid.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

// Text in a TrueType font, a system font (measured with DejaVu Sans) or a bitmap font. Layout is
// lazy: it runs before the size is read or the label is drawn, or on updateContent().
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    // Selects the font fields in use. Types other than TTF and BMFONT are handled as a system
    // font.
    enum class LabelType { TTF, BMFONT, CHARMAP, STRING_TEXTURE };
    enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };

    // One laid-out line: its text, width, and where alignment put it (x from the left edge, the
    // top of the line from the bottom of the content).
    struct Line {
        std::string text;
        // Leaves out trailing spaces, which are cut from the text as well.
        float width = 0;
        float x = 0;
        // Falls by one line height from each line to the next.
        float top = 0;
    };

    static Label* create();
    // A zero in dimensions leaves that side to the text; a width above 0 also wraps it.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;

    // --- fonts ---
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    // Returns false and keeps the former font if the file cannot be used.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    LabelType getLabelType() const { return _currentLabelType; }
    // The size as set for the current type, so it changes when the type does, even if no size was
    // set.
    float getRenderingFontSize() const;

    // --- text ---
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    // Not const, because it may have to lay out.
    int getStringNumLines();
    int getStringLength() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // --- layout ---
    void setAlignment(TextHAlignment hAlignment) { setHorizontalAlignment(hAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment);
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Limits wrapping only while the box width is 0, and does not widen the content: with a limit
    // of 200 and a longest line of 150 the content is 150 wide, whereas a box width of 200 makes
    // it 200.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    // Sets the box that text is wrapped and aligned in. Zero on a side means that side follows the
    // text. Lines that do not fit the height are still laid out.
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(_labelWidth, _labelHeight); }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setOverflow(Overflow overflow) { _overflow = overflow; }
    Overflow getOverflow() const { return _overflow; }

    // --- effects (no effect on the size) ---
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    // Sets a flag without asking for a layout, as the measured widths do not depend on it.
    virtual void enableItalics() { _ttfConfig.italics = true; }
    virtual void enableBold() { _ttfConfig.bold = true; }
    virtual void enableUnderline() { _ttfConfig.underline = true; }
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }
    Color4F getShadowColor() const { return Color4F(_shadowColor); }
    int getOutlineSize() const { return _outlineSize; }
    Color4F getEffectColor() const { return Color4F(_effectColor); }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Lays out now.
    void updateContent();
    // The reference stays tied to the label, and the next layout rewrites the lines behind it;
    // copy them to keep them.
    const std::vector<Line>& getLines();
    // May lay out although it is const, so the first call after a change costs more than the next.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    const Mat4& getNodeToParentTransform() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    Label();
    ~Label() override;
    std::shared_ptr<FontMetrics> metrics() const;
    // Only raises the flag, so it is cheap to call repeatedly. A subclass that writes layout
    // fields directly must call it, as LabelTTF::applyFont() does.
    void markDirty() { _contentDirty = true; }
    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    TTFConfig _ttfConfig;
    // The resolved path, used for measuring and as the draw key, while _ttfConfig keeps the path
    // as given.
    std::string _ttfFullPath;
    std::string _bmFontPath;
    std::string _bmFontFullPath;
    float _bmFontSize = 0;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12;

    std::string _utf8Text;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    float _labelWidth = 0;
    float _labelHeight = 0;
    // Used only when above 0; otherwise the font's line height applies.
    float _lineHeightOverride = 0;
    Overflow _overflow = Overflow::NONE;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color4B _shadowColor = Color4B::BLACK;
    int _outlineSize = 0;
    // One colour for both outline and glow.
    Color4B _effectColor = Color4B::BLACK;
    bool _glowEnabled = false;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // Starts true, so the first size query lays out even if no setter has run.
    mutable bool _contentDirty = true;
    // Matches the text only while _contentDirty is false; read it through getLines().
    mutable std::vector<Line> _lines;
    std::u32string _codePoints;   // the text decoded, kept for the next layout
    // The metrics of the font last measured with, and what it was.
    mutable std::shared_ptr<FontMetrics> _metrics;
    // This and the three fields below form the cache key. Their first values cannot give a false
    // match, since _metrics is tested for null before them.
    mutable LabelType _metricsType = LabelType::STRING_TEXTURE;
    mutable float _metricsSize = 0;
    mutable bool _metricsFixed = false;
    mutable std::string _metricsFont;
    DrawCommand _drawCommand;   // filled again at each visit
};

} // namespace cocos2d
