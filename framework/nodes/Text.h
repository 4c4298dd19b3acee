#pragma once
// The framework's label ("label", "bmlabel"): texts pass the language lookup and refit the label
// to its stretch settings; the wrapping width follows the x scale; a language that draws with
// system fonts only replaces bitmap fonts by its own system font.
#include <string>

#include "2d/Label.h"
#include "framework/loader/ValueText.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Text : public Label, public NodeExt {
public:
    Text() = default;
    ~Text() override;
    static IntrusivePtr<Text> create();
    bool init() override;

    // The language's text of the given text (or id), then refitted.
    void setString(const std::string& text) override;
    using Label::setScale;
    void setScale(float scaleX, float scaleY) override;
    // False, and the language's system font instead, where the language draws no bitmap fonts.
    bool setBMFontFilePath(const std::string& path, const Vec2& imageOffset = Vec2::ZERO, float fontSize = 0) override;
    void setSystemFontName(const std::string& name) override;
    const std::string& getSystemFontName() const override { return _systemFontName; }
    virtual const std::string& getFontTTF() const { return _fontTTF; }
    virtual void setFontTTF(const std::string& file);

    // Applied to the font in use: the TrueType font when one is set, else the system font.
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    // Kept whole; applied after every text change.
    void setStretch(const StretchParams& stretch) { _stretch = stretch; }
    const StretchParams& getStretch() const { return _stretch; }
    // The wrapping width in the parent's units.
    void setTextWidth(float width);
    float getTextWidth() const { return _textWidth; }
    // The "text" value as the description gave it, before macros and the language.
    void setSourceText(const std::string& text) { _sourceText = text; }
    const std::string& getSourceText() const { return _sourceText; }

private:
    void applyTextWidth();

    StretchParams _stretch;
    Vec2 _scale{1, 1};
    float _textWidth = 0;
    std::string _fontTTF;
    std::string _systemFontName = "Tahoma";
    int _fontSize = 40;
    std::string _sourceText;
};

} // namespace cocos2d
