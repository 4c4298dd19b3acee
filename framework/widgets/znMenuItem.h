#pragma once
// The button of every screen: an image menu item described in XML. Its three state images are
// given by name (an atlas frame or a file) and kept centred on each other; an optional text is
// fitted onto each of them; activation plays a click sound, calls the callback (now or after a
// delay), runs the "activated" event list and tells the observers; pressing shrinks the images
// unless the item has "selected"/"unselected" lists of its own. A hot key from the hot-key table
// activates it too.
#include <functional>
#include <map>
#include <string>

#include "2d/MenuItem.h"
#include "base/EventKeyboard.h"
#include "framework/nodes/NodeExt.h"
#include "framework/nodes/Text.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"

namespace cocos2d {

class Sprite;

class znMenuItem : public MenuItemImage, public NodeExt {
public:
    using Callback = std::function<void(Ref*)>;
    // The labels shown on the state images: the framework's text, so texts pass the language.
    using LabelType = Text;

    static IntrusivePtr<znMenuItem> create(const std::string& normalImage, const std::string& selectedImage,
                                           const std::string& disabledImage, const std::string& font,
                                           const std::string& text, const Callback& callback);
    // The image serves as the normal and the selected image.
    static IntrusivePtr<znMenuItem> create(const std::string& image, const Callback& callback);
    static IntrusivePtr<znMenuItem> create();

    znMenuItem() = default;
    ~znMenuItem() override;

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disabledImage, const std::string& font, const std::string& text,
                      const Callback& callback);

    void setParent(Node* parent) override;
    void setName(const std::string& name) override;
    Rect rect() const override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // The engine's activation always arrives at onActivate; the callback is kept here.
    virtual void setCallback(const Callback& callback);
    virtual void locateImages();
    virtual void onActivate(Ref* sender);
    virtual const std::string& getImageNormal() const { return _imageNormal; }
    virtual const std::string& getImageSelected() const { return _imageSelected; }
    virtual const std::string& getImageDisabled() const { return _imageDisabled; }
    virtual float getActivationDelay() const { return _activationDelay; }
    virtual void setActivationDelay(float seconds) { _activationDelay = seconds; }
    // Replacing a label does not put the new one on an image.
    virtual IntrusivePtr<LabelType> getLabelNormal() const { return _labelNormal; }
    virtual void setLabelNormal(const IntrusivePtr<LabelType>& label) { _labelNormal = label; }
    virtual IntrusivePtr<LabelType> getLabelSelected() const { return _labelSelected; }
    virtual void setLabelSelected(const IntrusivePtr<LabelType>& label) { _labelSelected = label; }
    virtual IntrusivePtr<LabelType> getLabelDisabled() const { return _labelDisabled; }
    virtual void setLabelDisabled(const IntrusivePtr<LabelType>& label) { _labelDisabled = label; }

    // An equal name keeps the current image and its children.
    void setImageNormal(const std::string& name);
    void setImageSelected(const std::string& name);
    void setImageDisabled(const std::string& name);
    // An empty text hides the labels.
    void setText(const std::string& text);
    void setFont(const std::string& font);
    void setFontTTF(const std::string& font);
    // -1: not set; the TrueType font needs a size.
    void setFontSize(int size);
    // A panel button: its pictures are drawn nine-sliced (the cap insets are the stretching centre
    // of the picture, points from its top-left) and widened to hold the text with a margin; the text
    // keeps the height it has on the bare picture. An empty rectangle: fixed pictures, text fitted
    // into them.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    bool isPanel() const { return _capInsets.size.width > 0 && _capInsets.size.height > 0; }
    void setScaleEffect(bool enabled) { _scaleEffect = enabled; }
    // Expanded ("##sound_button##") when played; empty plays nothing.
    void setSound(const std::string& sound) {
        _sound = sound;
        _soundSet = true;
    }

    const std::string& getText() const { return _text; }
    const std::string& getFont() const { return _font; }
    const std::string& getFontTTF() const { return _fontTTF; }
    int getFontSize() const { return _fontSize; }
    bool isScaleEffect() const { return _scaleEffect; }
    const std::string& getSound() const { return _soundSet ? _sound : defaultSound(); }
    const Callback& getCallback() const { return _callback; }

    // Rebuilds the hot-key table from a file (the battle scene's "ini/hotkeys.xml").
    static void loadHotkeys(const std::string& path);
    // Looks the item up in the hot-key table, by node path first, then by name.
    void bindHotkey();
    // True when the key is the bound one and the item could be pressed: then it is activated.
    bool onHotkey(EventKeyboard::KeyCode key, EventKeyboard::KeyCode bound);

    Observer<void()> observerSelected;
    Observer<void()> observerUnselected;
    Observer<void()> observerActivated;

    // The tag of the press effect on the images.
    static constexpr int kPressActionTag = 291;

protected:
    void updateLabels();
    void updateLabel(IntrusivePtr<LabelType>& label, Node* image);
    void runPressEffect(float duration, float scale);
    // Sizes the panel pictures to the text (panel buttons only).
    void layoutPanel();
    void resizeImages(const Size& size);

private:
    enum class State { Normal, Selected, Disabled };
    static const std::string& defaultSound();
    void replaceImage(State state, const std::string& name);

    std::string _imageNormal;
    std::string _imageSelected;
    std::string _imageDisabled;
    std::string _font;
    std::string _fontTTF;
    std::string _text;
    // Until one is set, the default below: its name is one letter too long to sit in the string
    // itself, and every item would allocate it.
    std::string _sound;
    bool _soundSet = false;
    int _fontSize = -1;
    bool _scaleEffect = true;
    Callback _callback;
    float _activationDelay = 0;
    IntrusivePtr<LabelType> _labelNormal;
    IntrusivePtr<LabelType> _labelSelected;
    IntrusivePtr<LabelType> _labelDisabled;
    bool _hotkeyBound = false;
    Rect _capInsets;
};

} // namespace cocos2d
