/*
 * Declares the widget form of a label: text, font, area, alignment and effects are set here and
 * forwarded to a single label. The widget keeps its own copy of the font name, font size, type and
 * area; string, colour and alignments are read back from the label, so there is no second value to
 * keep in step.
 */
#pragma once
#include <string>

#include "2d/Label.h"
#include "ui/UIWidget.h"

namespace cocos2d::ui {

// A text widget over a label; its content size follows the text.
class Text : public Widget {
public:
    enum class Type { SYSTEM, TTF };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    bool init() override;
    // Runs the plain init first, then sets size, font and text in that order.
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const;
    ssize_t getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    Type getType() const { return _type; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _textAreaSize; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);

    Node* getVirtualRenderer() override { return _labelRenderer; }
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override { return "<Text>"; }

protected:
    Text() = default;
    // Run after a change that may alter the label's extent; it overwrites the widget's content
    // size.
    void updateSize();

    Label* _labelRenderer = nullptr;
    // After setFontName this holds the name asked for, even when a font file was refused.
    std::string _fontName = "Thonburi";
    float _fontSize = 10;
    Type _type = Type::SYSTEM;
    Size _textAreaSize;
};

} // namespace cocos2d::ui
