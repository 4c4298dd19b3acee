/*
 * Breaks text into lines, works out the size they take and hands the renderer one draw command for
 * them. Setters that affect layout store a value and set _contentDirty; the work waits until the
 * size, the lines, a transform or a draw is asked for, so several changes cost one layout.
 * updateContent() then takes character widths from metrics(), which picks the font by
 * _currentLabelType, fills _lines and sets the node's content size. Colours and effects stay out
 * of this path, since they change no width.
 */
#include "2d/Label.h"

#include <algorithm>

#include "2d/FontMetrics.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/PlatformState.h"
#include "base/Utf8.h"
#include "renderer/Renderer.h"

namespace cocos2d {

Label* Label::create() {
    auto* l = new Label();
    return autoreleasedIf(l, l->init());
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new Label();
    return autoreleasedIf(l, l->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* l = new Label();
    const bool ok = l->init() && l->setTTFConfig(ttfConfig);
    // Alignment, wrapping and text are applied only once the font has been accepted.
    if (ok) {
        l->setHorizontalAlignment(hAlignment);
        l->setMaxLineWidth(static_cast<float>(maxLineWidth));
        l->setString(text);
    }
    return autoreleasedIf(l, ok);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new Label();
    l->init();
    // The font fields are written directly, without markDirty(): a new label starts dirty, so its
    // first layout picks them up. The name is not checked here; metrics() falls back to another
    // font when it names no usable file.
    l->_systemFont = font;
    l->_systemFontSize = fontSize;
    l->_currentLabelType = LabelType::STRING_TEXTURE;
    l->setDimensions(dimensions.width, dimensions.height);
    l->setAlignment(hAlignment, vAlignment);
    l->setString(text);
    l->autorelease();
    return l;
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text,
                               const TextHAlignment& hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    auto* l = new Label();
    const bool ok = l->init() && l->setBMFontFilePath(bmfontPath, imageOffset);
    if (ok) {
        l->setHorizontalAlignment(hAlignment);
        l->setMaxLineWidth(static_cast<float>(maxLineWidth));
        l->setString(text);
    }
    return autoreleasedIf(l, ok);
}

Label::Label() { _anchorPoint = Vec2(0.5f, 0.5f); }
Label::~Label() = default;

bool Label::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return Node::init();
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    TTFConfig config(fontFilePath, fontSize);
    // The font comes first: if it is refused, the method returns with the text and the layout
    // settings untouched.
    if (!setTTFConfig(config)) return false;
    setDimensions(dimensions.width, dimensions.height);
    setAlignment(hAlignment, vAlignment);
    setString(text);
    return true;
}

// ---------------------------------------------------------------- fonts

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(ttfConfig.fontFilePath);
    // The font is tried before any field changes, so a failed call leaves the label with its
    // former font and type. A size of zero or less is tried as 12.
    if (full.empty() || !FontMetrics::forTTF(full, ttfConfig.fontSize > 0 ? ttfConfig.fontSize : 12)) {
        log("Label: cannot use font '%s'", ttfConfig.fontFilePath.c_str());
        return false;
    }
    _ttfConfig = ttfConfig;
    _ttfFullPath = full;
    // Zero in the config keeps the outline the label already has: after a size of 3, a config with
    // 0 leaves 3.
    if (ttfConfig.outlineSize > 0) _outlineSize = ttfConfig.outlineSize;
    _currentLabelType = LabelType::TTF;
    markDirty();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2&, float fontSize) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(bmfontFilePath);
    if (full.empty() || !FontMetrics::forBMFont(full, fontSize)) {
        log("Label: cannot use bitmap font '%s'", bmfontFilePath.c_str());
        return false;
    }
    // The path as given is kept for getBMFontFilePath(); measuring and drawing use the resolved
    // one.
    _bmFontPath = bmfontFilePath;
    _bmFontFullPath = full;
    _bmFontSize = fontSize;
    _currentLabelType = LabelType::BMFONT;
    markDirty();
    return true;
}

void Label::setSystemFontName(const std::string& font) {
    // An equal name returns before the type is touched, so the call switches a label to a system
    // font only when the name differs. LabelTTF::applyFont() empties the stored name first, which
    // lets its call through.
    if (font == _systemFont) return;
    _systemFont = font;
    _currentLabelType = LabelType::STRING_TEXTURE;
    markDirty();
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == _systemFontSize) return;
    _systemFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    markDirty();
}

float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
    case LabelType::TTF: return _ttfConfig.fontSize;
    case LabelType::BMFONT: return _bmFontSize;
    default: return _systemFontSize;
    }
}

// Answers from _metrics while the type, size, font and fixed-metrics switch are unchanged, and
// otherwise picks anew. A font that yields nothing is replaced by fixed metrics of the same size,
// because callers use the result without a null check.
std::shared_ptr<FontMetrics> Label::metrics() const {
    const float size = getRenderingFontSize();
    // Bitmap fonts keep their own metrics even when fixedMetrics() is on.
    const bool fixed = _currentLabelType != LabelType::BMFONT && platform::state::fixedMetrics();
    const std::string& font = _currentLabelType == LabelType::TTF      ? _ttfFullPath
                              : _currentLabelType == LabelType::BMFONT ? _bmFontFullPath
                                                                       : _systemFont;
    // Kept while the font stays: a label laid out again at every change of text (damage
    // numbers) then reads nothing and builds nothing.
    if (_metrics && _metricsType == _currentLabelType && _metricsSize == size && _metricsFixed == fixed &&
        _metricsFont == font)
        return _metrics;
    std::shared_ptr<FontMetrics> m;
    bool keep = true;
    if (_currentLabelType == LabelType::BMFONT) {
        m = FontMetrics::forBMFont(_bmFontFullPath, _bmFontSize);
    } else if (fixed) {
        m = FontMetrics::fixed(size);
    } else if (_currentLabelType == LabelType::TTF) {
        m = FontMetrics::forTTF(_ttfFullPath, size);
    } else {
        // A system font name that is a font file measures with that file; any other name with
        // the one system font we ship against.
        std::string file;
        if (FontMetrics::isFontFileName(_systemFont)) {
            file = FileUtils::getInstance()->fullPathForFilename(_systemFont);
            // Found through the search paths, which may change: looked up each time.
            keep = false;
        }
        // The path is empty both for a plain font name and for a font file that the lookup did not
        // find.
        if (file.empty()) file = FontMetrics::SYSTEM_FONT_FILE;
        m = FontMetrics::forTTF(file, size);
    }
    // With keep set, the fallback is stored like a real font, so a font that failed is not tried
    // again until the type, size, font or switch changes.
    if (!m) m = FontMetrics::fixed(size);
    if (keep) {
        _metrics = m;
        _metricsType = _currentLabelType;
        _metricsSize = size;
        _metricsFixed = fixed;
        _metricsFont = font;
    } else {
        _metrics.reset();
    }
    return m;
}

// ---------------------------------------------------------------- text and layout settings

void Label::setString(const std::string& text) {
    // Setting the same text again costs no new layout.
    if (text == _utf8Text) return;
    _utf8Text = text;
    markDirty();
}

// Counts lines after wrapping, laying out first if needed. Empty text gives 0, and "a\n" gives 2.
int Label::getStringNumLines() { return static_cast<int>(getLines().size()); }

// Counts decoded characters rather than bytes, so a two-byte "é" counts as 1. The text is decoded
// again at each call, and no layout runs.
int Label::getStringLength() const { return static_cast<int>(FontMetrics::decodeUtf8(_utf8Text).size()); }

// Needs no markDirty(): the colour is read in draw() and has no part in the layout.
void Label::setTextColor(const Color4B& color) { _textColor = color; }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setHorizontalAlignment(hAlignment);
    setVerticalAlignment(vAlignment);
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) {
    if (hAlignment == _hAlignment) return;
    _hAlignment = hAlignment;
    markDirty();
}

void Label::setVerticalAlignment(TextVAlignment vAlignment) {
    if (vAlignment == _vAlignment) return;
    _vAlignment = vAlignment;
    markDirty();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == _lineBreakWithoutSpaces) return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    markDirty();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    if (maxLineWidth == _maxLineWidth) return;
    _maxLineWidth = maxLineWidth;
    markDirty();
}

void Label::setDimensions(float width, float height) {
    if (width == _labelWidth && height == _labelHeight) return;
    _labelWidth = width;
    _labelHeight = height;
    markDirty();
}

void Label::setLineHeight(float height) {
    // Zero or less goes back to the line height of the font.
    _lineHeightOverride = height;
    markDirty();
}

float Label::getLineHeight() const {
    // Makes the same choice as updateContent(), without laying out. The two must stay alike, or
    // the reported height would differ from the spacing used.
    return _lineHeightOverride > 0 ? _lineHeightOverride : metrics()->lineHeight();
}

// ---------------------------------------------------------------- effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _shadowEnabled = true;
    _shadowColor = shadowColor;
    _shadowOffset = offset;
    _shadowBlurRadius = blurRadius;
    // An outline or glow already set stays the reported effect; the shadow then shows in
    // _shadowEnabled alone.
    if (_currLabelEffect == LabelEffect::NORMAL) _currLabelEffect = LabelEffect::SHADOW;
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _effectColor = outlineColor;
    // The default of -1, like 0, changes the colour and keeps the size set before.
    if (outlineSize > 0) _outlineSize = outlineSize;
    _currLabelEffect = LabelEffect::OUTLINE;
}

void Label::enableGlow(const Color4B& glowColor) {
    _glowEnabled = true;
    // Glow and outline share this one colour, so the one enabled last decides it.
    _effectColor = glowColor;
    _currLabelEffect = LabelEffect::GLOW;
}

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
    case LabelEffect::NORMAL: break;
    case LabelEffect::OUTLINE:
        _outlineSize = 0;
        // The reported effect falls back to NORMAL only if it is the one being turned off:
        // removing the outline from a label that reports GLOW leaves GLOW.
        if (_currLabelEffect == LabelEffect::OUTLINE) _currLabelEffect = LabelEffect::NORMAL;
        break;
    case LabelEffect::SHADOW:
        _shadowEnabled = false;
        if (_currLabelEffect == LabelEffect::SHADOW) _currLabelEffect = LabelEffect::NORMAL;
        break;
    case LabelEffect::GLOW:
        _glowEnabled = false;
        if (_currLabelEffect == LabelEffect::GLOW) _currLabelEffect = LabelEffect::NORMAL;
        break;
    case LabelEffect::ITALICS: _ttfConfig.italics = false; break;
    case LabelEffect::BOLD: _ttfConfig.bold = false; break;
    case LabelEffect::UNDERLINE: _ttfConfig.underline = false; break;
    case LabelEffect::STRIKETHROUGH: _ttfConfig.strikethrough = false; break;
    case LabelEffect::ALL:
        _outlineSize = 0;
        _shadowEnabled = false;
        _glowEnabled = false;
        _ttfConfig.italics = _ttfConfig.bold = _ttfConfig.underline = _ttfConfig.strikethrough = false;
        _currLabelEffect = LabelEffect::NORMAL;
        break;
    }
}

// ---------------------------------------------------------------- layout

void Label::updateContent() {
    // Decodes the text, breaks it into lines, derives the content size from them and then places
    // each line. The order matters: alignment needs the final width and height, and those need
    // every line's width.
    auto m = metrics();
    float lineHeight = _lineHeightOverride > 0 ? _lineHeightOverride : m->lineHeight();
    // A box width wins over the maximum line width. With both at 0 there is no limit, and lines
    // end only at "\n".
    float limit = _labelWidth > 0 ? _labelWidth : _maxLineWidth;
    // The code points and the lines keep their room from one layout to the next.
    platform::utf8::decode(_utf8Text, _codePoints);
    const std::u32string& cps = _codePoints;

    std::vector<Line>& lines = _lines;
    size_t lineCount = 0;
    // Adds up the advances, passing each character its predecessor. The first one of a range gets
    // 0, so a line's width does not depend on what stood before the break.
    auto measure = [&](size_t from, size_t to) {
        // Trailing spaces do not count towards a line's width.
        while (to > from && cps[to - 1] == ' ') --to;
        float w = 0;
        for (size_t k = from; k < to; ++k) w += m->advance(cps[k], k > from ? cps[k - 1] : 0);
        return w;
    };
    auto emit = [&](size_t from, size_t to) {
        while (to > from && cps[to - 1] == ' ') --to;
        // Entries from the last layout are reused by index, and the vector grows only when they
        // run out. Until the resize below, lineCount and not lines.size() is the number of lines.
        if (lineCount == lines.size()) lines.emplace_back();
        Line& line = lines[lineCount++];
        line.text.clear();
        for (size_t k = from; k < to; ++k) platform::utf8::append(line.text, cps[k]);
        line.width = measure(from, to);
        line.x = 0;
        line.top = 0;
    };

    // Empty text yields no lines, so without a box the content size becomes 0 by 0.
    if (!cps.empty()) {
        size_t start = 0;
        while (start <= cps.size()) {
            size_t end = start;
            while (end < cps.size() && cps[end] != '\n') ++end;
            // One paragraph [start, end): greedy breaking at the last space before the limit.
            size_t i = start;
            // A paragraph with no characters still gives a line, so "a\n\nb" takes three line
            // heights.
            if (i == end) emit(i, i);
            while (i < end) {
                // i is the line's first character, j the one being tried, and lastSpace the latest
                // space on this line, or -1. With 10 per character and a limit of 50, "ab cdef"
                // stops at j = 5, since "ab cde" would take 60, and lastSpace is then 2.
                size_t j = i;
                float width = 0;
                long lastSpace = -1;
                while (j < end) {
                    float next = width + m->advance(cps[j], j > i ? cps[j - 1] : 0);
                    // The test j > i gives each line at least one character, so a limit narrower
                    // than a character cannot stall the loop. A space may pass the limit because
                    // emit() trims it from the end of the line.
                    if (limit > 0 && next > limit && j > i && cps[j] != ' ') break;
                    if (cps[j] == ' ') lastSpace = static_cast<long>(j);
                    width = next;
                    ++j;
                }
                if (j == end) {
                    emit(i, end);
                    break;
                }
                // In the example above the line becomes "ab" and the next starts at "cdef"; with
                // _lineBreakWithoutSpaces it becomes "ab cd" and leaves "ef". A space at i itself
                // does not count, as breaking there would give an empty line.
                if (lastSpace > static_cast<long>(i) && !_lineBreakWithoutSpaces) {
                    emit(i, static_cast<size_t>(lastSpace));
                    i = static_cast<size_t>(lastSpace) + 1;
                } else {
                    emit(i, j);   // a word longer than the line breaks between characters
                    i = j;
                }
                while (i < end && cps[i] == ' ') ++i;   // the next line starts with a word
            }
            // The paragraph ran to the end of the text with no "\n" after it, so no further line
            // is due.
            if (end >= cps.size()) break;
            start = end + 1;
            if (start == cps.size()) {   // text ending in "\n" has an empty last line
                emit(start, start);
                break;
            }
        }
    }

    // Drops entries left from an earlier, longer text; the code below goes by lines.size().
    lines.resize(lineCount);
    float longest = 0;
    for (const Line& l : lines) longest = std::max(longest, l.width);
    // A box width is taken as it is. Otherwise the content is as wide as the longest line, even
    // under a larger _maxLineWidth.
    float width = _labelWidth > 0 ? _labelWidth : longest;
    float textHeight = lineHeight * static_cast<float>(lines.size());
    float height = _labelHeight > 0 ? _labelHeight : textHeight;

    // Tops count upwards from the bottom edge. In a box 100 high with two lines of 20, the first
    // top is 100 for TOP, 70 for CENTER and 40 for BOTTOM, and the second is 20 lower. Without a
    // box height the text fills the content, so vertical alignment changes nothing.
    float top = height;
    if (_labelHeight > 0) {
        if (_vAlignment == TextVAlignment::CENTER) top = height - (height - textHeight) / 2;
        else if (_vAlignment == TextVAlignment::BOTTOM) top = textHeight;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        Line& l = lines[k];
        // In a width of 200, a line of 50 gets x = 75 when centred and 150 when right-aligned. A
        // line wider than the box gets a negative x in both cases.
        if (_hAlignment == TextHAlignment::CENTER) l.x = (width - l.width) / 2;
        else if (_hAlignment == TextHAlignment::RIGHT) l.x = width - l.width;
        else l.x = 0;
        l.top = top - lineHeight * static_cast<float>(k);
    }
    // Cleared before the size is passed on, so a getContentSize() call made during
    // Node::setContentSize() would not start a second layout.
    _contentDirty = false;
    Node::setContentSize(Size(width, height));
}

const std::vector<Label::Line>& Label::getLines() {
    if (_contentDirty) updateContent();
    return _lines;
}

const Size& Label::getContentSize() const {
    // The cast lets a const size query run the pending layout, so a caller that has just changed
    // the text gets the new size.
    if (_contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Called only to run a pending layout, so that the box is taken from the current size.
    getContentSize();
    return Node::getBoundingBox();
}

const Mat4& Label::getNodeToParentTransform() const {
    // The anchor's place depends on the laid-out size.
    getContentSize();
    return Node::getNodeToParentTransform();
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The size decides the anchor's place, so lay out before the transform is taken.
    if (_contentDirty) updateContent();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (_contentDirty) updateContent();
    if (_utf8Text.empty()) return;
    DrawCommand* command = renderer->commandFor(&_drawCommand);
    platform::render::Command& r = command->command;
    // Starts from a default command, so no field set for an earlier draw carries over.
    r = platform::render::Command();
    r.kind = platform::render::Kind::Label;
    Renderer::fillFromNode(&r, this, transform, Rect(0, 0, _contentSize.width, _contentSize.height));
    // The text colour tints the node's colour channel by channel: 128 * 128 / 255 gives 64, and
    // white leaves the node's colour as it is. The product is formed as an int, so it does not
    // wrap at 255.
    r.color = Color3B(static_cast<GLubyte>(_displayedColor.r * _textColor.r / 255),
                      static_cast<GLubyte>(_displayedColor.g * _textColor.g / 255),
                      static_cast<GLubyte>(_displayedColor.b * _textColor.b / 255));
    r.opacity = static_cast<GLubyte>(_displayedOpacity * _textColor.a / 255);
    // The command gets the text as it was set, without the breaks that wrapping chose.
    r.text = _utf8Text;
    // The key is the resolved path for a TrueType or bitmap font and the plain name for a system
    // font.
    switch (_currentLabelType) {
    case LabelType::TTF: r.textureKey = _ttfFullPath; break;
    case LabelType::BMFONT: r.textureKey = _bmFontFullPath; break;
    default: r.textureKey = _systemFont; break;
    }
    r.blend = _blendFunc;
    renderer->addDraw(command);
}

std::string Label::getDescription() const { return "<Label | Text = " + _utf8Text + ">"; }

} // namespace cocos2d
