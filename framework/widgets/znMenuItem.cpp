/*
 * A menu button built from up to three state pictures, each carrying its own copy of the text
 * label. Changes of picture, text, font or cap insets end in layoutPanel, which for a panel widens
 * the pictures to fit the text. Taps and hotkeys meet in onActivate, which plays the sound, runs
 * the callback at once or after a delay, and then tells the event and observer listeners. Hotkeys
 * are looked up by node path or name, so they are bound whenever the parent or the name is set.
 */
#include "framework/widgets/znMenuItem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/HotkeyTable.h"
#include "framework/services/KeyboardListener.h"

namespace cocos2d {

namespace {

// The part of the image a label may cover.
const float kLabelBox = 0.8f;
// A panel's text height and its margin left and right of the text, as parts of the picture's
// height: every panel button of one picture shows its text at one size.
const float kPanelText = 0.6f;
const float kPanelMargin = 0.35f;

// The picture's own size, whatever size a panel has been given.
Size pictureSize(const Node* image) {
    // A nine-sliced sprite's content size is the stretched one, while its texture rectangle keeps
    // the size of the picture.
    const auto* sprite = dynamic_cast<const Sprite*>(image);
    return sprite && sprite->isNineSliced() ? sprite->getTextureRect().size : image->getContentSize();
}

} // namespace

IntrusivePtr<znMenuItem> znMenuItem::create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disabledImage, const std::string& font,
                                            const std::string& text, const Callback& callback) {
    return make<znMenuItem>(normalImage, selectedImage, disabledImage, font, text, callback);
}

IntrusivePtr<znMenuItem> znMenuItem::create(const std::string& image, const Callback& callback) {
    return create(image, image, "", "", "", callback);
}

IntrusivePtr<znMenuItem> znMenuItem::create() { return create("", "", "", "", "", Callback()); }

znMenuItem::~znMenuItem() {
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    // The hotkey handler captures this and is registered under _ID, so it has to go before the
    // item does.
    if (_hotkeyBound) Singlton<KeyboardListener>::shared().observer().remove(static_cast<int>(_ID));
}

bool znMenuItem::init() { return init("", "", "", "", "", Callback()); }

bool znMenuItem::init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disabledImage, const std::string& font, const std::string& text,
                      const Callback& callback) {
    MenuItem::initWithCallback(callback);
    // Replaces the callback just given to the base with a wrapper around onActivate; without it a
    // tap would skip the sound, the delay and the events.
    setCallback(callback);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setImageNormal(normalImage);
    setImageSelected(selectedImage);
    setImageDisabled(disabledImage);
    setFont(font);
    setText(text);
    return true;
}

void znMenuItem::replaceImage(State state, const std::string& name) {
    std::string& stored = state == State::Normal ? _imageNormal
                        : state == State::Selected ? _imageSelected
                                                   : _imageDisabled;
    if (name == stored) return;
    stored = name;

    IntrusivePtr<Sprite> sprite = createImageSprite(name);
    Node* old = state == State::Normal ? _normalImage : state == State::Selected ? _selectedImage : _disabledImage;

    // The label and whatever else sits on the old image move to the new one.
    std::vector<IntrusivePtr<Node>> children;
    if (old) {
        for (Node* child : old->getChildren()) children.emplace_back(child);
        // The vector's references keep the children alive between the two parents, and removal
        // without cleanup leaves their actions and schedules in place.
        old->removeAllChildrenWithCleanup(false);
    }

    switch (state) {
    case State::Normal: setNormalImage(sprite); break;
    case State::Selected: setSelectedImage(sprite); break;
    case State::Disabled: setDisabledImage(sprite); break;
    }

    if (sprite) {
        for (const IntrusivePtr<Node>& child : children) sprite->addChild(child);
        sprite->setName(state == State::Normal ? "normal" : state == State::Selected ? "selected" : "disabled");
        if (isPanel()) sprite->setCenterRect(_capInsets);
    }
    // The base setters anchor a new image at its lower left corner, so the images are centred
    // again before a panel is fitted to its text.
    locateImages();
    layoutPanel();
}

void znMenuItem::setCapInsets(const Rect& capInsets) {
    // A panel goes back to its picture's own size; it is fitted to the text again below.
    if (isPanel() && _normalImage) resizeImages(pictureSize(_normalImage));
    // Changed only after the sizes are back: pictureSize can tell the picture from its stretched
    // form only while the sprite is still nine-sliced.
    _capInsets = capInsets;
    for (Node* image : {_normalImage, _selectedImage, _disabledImage}) {
        if (auto* sprite = dynamic_cast<Sprite*>(image)) sprite->setCenterRect(isPanel() ? _capInsets : Rect());
    }
    updateLabels();
}

void znMenuItem::resizeImages(const Size& size) {
    for (Node* image : {_normalImage, _selectedImage, _disabledImage}) {
        if (!image) continue;
        const Size old = image->getContentSize();
        image->setContentSize(size);
        // A label left at the middle of its image stays there.
        for (LabelType* label : {_labelNormal.get(), _labelSelected.get(), _labelDisabled.get()}) {
            // The exact comparison works because updateLabel sets the middle by the same
            // expression from the same size. A label placed elsewhere by its owner is not moved.
            if (label && label->getParent() == image && label->getPosition() == Vec2(old.width / 2, old.height / 2))
                label->setPosition(Vec2(size.width / 2, size.height / 2));
        }
    }
    setContentSize(size);
    locateImages();
}

void znMenuItem::layoutPanel() {
    if (!isPanel() || !_normalImage) return;
    const Size picture = pictureSize(_normalImage);
    Size panel = picture;
    if (_labelNormal && !_text.empty()) {
        const float textWidth = _labelNormal->getContentSize().width * std::fabs(_labelNormal->getScaleX());
        // A panel grows in width only and is never narrower than its picture. For a picture 120
        // wide and 100 high, text 200 wide gives 200 + 2 * 35 = 270, while text 40 wide gives 110
        // and the width stays 120. The normal label is measured for all three images.
        panel.width = std::max(picture.width, textWidth + 2 * kPanelMargin * picture.height);
    }
    resizeImages(panel);
}

void znMenuItem::setImageNormal(const std::string& name) { replaceImage(State::Normal, name); }
void znMenuItem::setImageSelected(const std::string& name) { replaceImage(State::Selected, name); }
void znMenuItem::setImageDisabled(const std::string& name) { replaceImage(State::Disabled, name); }

void znMenuItem::locateImages() {
    if (!_normalImage) return;
    const Size size = _normalImage->getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    for (Node* image : {_normalImage, _selectedImage, _disabledImage}) {
        if (!image) continue;
        // Anchored in the middle so that the press effect shrinks an image about its centre. The
        // normal image's middle serves all three, which keeps images of different sizes
        // concentric.
        image->setAnchorPoint(Vec2(0.5f, 0.5f));
        image->setPosition(centre);
        image->setCascadeColorEnabled(true);
        image->setCascadeOpacityEnabled(true);
    }
}

void znMenuItem::setText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    updateLabels();
}

void znMenuItem::setFont(const std::string& font) {
    if (font == _font) return;
    _font = font;
    updateLabels();
}

void znMenuItem::setFontTTF(const std::string& font) {
    if (font == _fontTTF) return;
    _fontTTF = font;
    updateLabels();
}

void znMenuItem::setFontSize(int size) {
    if (size == _fontSize) return;
    _fontSize = size;
    updateLabels();
}

void znMenuItem::updateLabels() {
    if (_normalImage) updateLabel(_labelNormal, _normalImage);
    if (_selectedImage) updateLabel(_labelSelected, _selectedImage);
    if (_disabledImage) updateLabel(_labelDisabled, _disabledImage);
    for (LabelType* label : {_labelNormal.get(), _labelSelected.get(), _labelDisabled.get()})
        if (label) label->setVisible(!_text.empty());
    // Comes after the labels because the panel's width is taken from the normal label as just laid
    // out.
    layoutPanel();
}

void znMenuItem::updateLabel(IntrusivePtr<LabelType>& label, Node* image) {
    const Size size = image->getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    const Size picture = pictureSize(image);
    if (!label) {
        label = Text::create();
        image->addChild(label);
        label->setName("text");
        label->setCascadeColorEnabled(true);
        label->setCascadeOpacityEnabled(true);
    }
    // The box follows the image the label sits on now.
    StretchParams fit;
    fit.mode = StretchParams::Min;
    // A plain picture of 200 by 50 gives its label a box of 160 by 40; a panel of that height
    // allows 30 in height and any width.
    fit.size = Size(size.width * kLabelBox, size.height * kLabelBox);
    // A panel widens to its text: only the picture's height bounds the text.
    if (isPanel()) fit.size = Size(std::numeric_limits<float>::max(), picture.height * kPanelText);

    // A bitmap font wins when both kinds are set. The TrueType font is used once a size other than
    // -1 has been given too.
    if (!_font.empty()) label->setBMFontFilePath(_font, Vec2::ZERO, 0);
    else if (!_fontTTF.empty() && _fontSize != -1) label->setTTFConfig(TTFConfig(_fontTTF, static_cast<float>(_fontSize)));

    // The label refits itself to the box on every text.
    label->setStretch(fit);
    label->setString(_text);
    // A position of exactly zero counts as not yet placed, so a position chosen by the owner
    // survives later changes of text and font.
    if (label->getPosition() == Vec2::ZERO) label->setPosition(centre);
    // Lays the text out now, since layoutPanel reads the label's size straight afterwards.
    label->updateContent();
}

void znMenuItem::setCallback(const Callback& callback) {
    // The base always gets the wrapper and the caller's function is kept apart, so it can be
    // replaced without losing the steps around it.
    MenuItem::setCallback([this](Ref* sender) { onActivate(sender); });
    _callback = callback;
}

void znMenuItem::onActivate(Ref* sender) {
    // A callback may take the item off the screen.
    IntrusivePtr<znMenuItem> keep(this);
    if (const std::string& sound = getSound(); !sound.empty()) AudioEngine::shared().playEffect(sound, false);
    if (_callback) {
        if (_activationDelay == 0) {
            _callback(sender);
        } else {
            // Stopping the item's actions before it fires cancels the call.
            Callback callback = _callback;
            // The action holds its own copy of the callback, so a new one set during the delay
            // does not change this call. It is the sender's pointer that is captured, not a
            // reference to it.
            runAction(Sequence::create(DelayTime::create(_activationDelay),
                                       CallFunc::create([callback, sender] { callback(sender); }), nullptr));
        }
    }
    // Sent without waiting for the delay: with a delayed callback the listeners hear of the
    // activation first, otherwise after the callback has run.
    runEvent("activated");
    observerActivated.pushevent();
}

void znMenuItem::runPressEffect(float duration, float scale) {
    for (Node* image : {_normalImage, _selectedImage}) {
        if (!image) continue;
        Action* effect = EaseIn::create(ScaleTo::create(duration, scale), 2.0f);
        effect->setTag(kPressActionTag);
        // Stopped before the new effect starts, since both carry the same tag. A quick release
        // thus replaces the shrinking with the growing instead of running beside it.
        image->stopActionByTag(kPressActionTag);
        image->runAction(effect);
    }
}

void znMenuItem::selected() {
    MenuItemImage::selected();
    // A true result from runEvent takes the place of the built-in effect. Otherwise the images
    // shrink to 0.8 here, and unselected brings them back to 1.0.
    if (!runEvent("selected") && _scaleEffect) runPressEffect(0.3f, 0.8f);
    observerSelected.pushevent();
}

void znMenuItem::unselected() {
    MenuItemImage::unselected();
    if (!runEvent("unselected") && _scaleEffect) runPressEffect(0.2f, 1.0f);
    observerUnselected.pushevent();
}

void znMenuItem::setEnabled(bool enabled) {
    if (isEnabled() != enabled) MenuItemImage::setEnabled(enabled);
}

Rect znMenuItem::rect() const {
    const Node* reference = _normalImage ? _normalImage : this;
    const Size size = reference->getContentSize();
    const Vec2 anchor = reference->getAnchorPoint();
    // The item's position is combined with the normal image's size and anchor. An image of 100 by
    // 40 anchored in its middle, on an item at (200, 100), gives a rectangle from (150, 80). Scale
    // is not counted.
    return Rect(_position.x - anchor.x * size.width, _position.y - anchor.y * size.height, size.width, size.height);
}

void znMenuItem::setParent(Node* parent) {
    MenuItemImage::setParent(parent);
    // The node path depends on the parent as well as the name, so either change calls for a new
    // lookup.
    bindHotkey();
}

void znMenuItem::setName(const std::string& name) {
    MenuItemImage::setName(name);
    bindHotkey();
}

const std::string& znMenuItem::defaultSound() {
    static const std::string sound = "##sound_button##";
    return sound;
}

void znMenuItem::loadHotkeys(const std::string& path) { HotkeyTable::load(path); }

void znMenuItem::bindHotkey() {
    const std::map<std::string, int>& table = HotkeyTable::table();
    if (table.empty()) return;
    // The full path is tried before the bare name, so an entry for one place wins over a shared
    // one. A path entry of 0 ends the lookup without binding, even if the name has a key.
    auto entry = table.find(getNodePath(this));
    if (entry == table.end()) entry = table.find(getName());
    if (entry == table.end() || entry->second == 0) return;

    const auto bound = static_cast<EventKeyboard::KeyCode>(entry->second);
    KeyboardListener::shared().observer().add(static_cast<int>(_ID), [this, bound](EventKeyboard::KeyCode key) {
        return onHotkey(key, bound);
    });
    _hotkeyBound = true;
}

bool znMenuItem::onHotkey(EventKeyboard::KeyCode key, EventKeyboard::KeyCode bound) {
    if (key != bound) return false;
    Scene* running = Director::getInstance()->getRunningScene();
    // Handlers stay registered while their item is off the screen, so a key counts just for an
    // item in the running scene. A detached item has no scene and fails the comparison too.
    if (!running || getScene() != running) return false;
    if (!isVisible() || !isEnabled()) return false;
    IntrusivePtr<znMenuItem> keep(this);
    // Skips the menu's own press handling, so no selected or unselected effect is played; the item
    // itself is the sender.
    onActivate(this);
    return true;
}

} // namespace cocos2d
