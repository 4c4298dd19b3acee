/*
 * Implements menu entries that keep an enabled flag, a selected flag and a callback, and show
 * those flags as a swap of images or as a zoom and tint of a label. Whoever handles the touch
 * calls selected, unselected and activate; the overrides first let the base class update its flag
 * and then refresh the look. The image classes funnel their changes through one slot routine and
 * one visibility routine. The label class keeps its resting scale and colour, so that both can be
 * restored.
 */
#include "2d/MenuItem.h"

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"

namespace cocos2d {

// ---------------------------------------------------------------- MenuItem

MenuItem* MenuItem::create() { return create(ccMenuCallback()); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new MenuItem();
    item->initWithCallback(callback);
    item->autorelease();
    return item;
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

// Scale and rotation play no part. An item at (100, 50) of size 40x20 with a middle anchor gives
// the rect (80, 40, 40, 20).
Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
                _contentSize.width, _contentSize.height);
}

void MenuItem::activate() {
    // Calling an empty std::function throws, so an item without a callback is tested for here.
    if (_enabled && _callback) _callback(this);
}

void MenuItem::selected() { _selected = true; }
void MenuItem::unselected() { _selected = false; }

// ---------------------------------------------------------------- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, ccMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback) {
    auto* item = new MenuItemSprite();
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback) {
    // Comes first because the image setters below pick the visible image from the flags it sets.
    MenuItem::initWithCallback(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // Enabled once the images are children, so switching it on carries the item's colour down to
    // them.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The slot is a reference to one of the three image members, which lets one routine serve them
// all. The slot itself holds no reference count: the child list keeps the image alive.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (image) {
        addChild(image, 0, tag);
        // Puts the image's lower-left corner on the item's own, so that image and touch area start
        // at the same point.
        image->setAnchorPoint(Vec2(0, 0));
    }
    // Removal with cleanup also stops the actions and schedules of the old image.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == _normalImage) return;
    replaceImage(_normalImage, image, NORMAL_TAG);
    // Clearing the normal image keeps the last size, so the item can still be hit.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    if (image == _selectedImage) return;
    replaceImage(_selectedImage, image, SELECTED_TAG);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (image == _disabledImage) return;
    replaceImage(_disabledImage, image, DISABLED_TAG);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    // The flag must change first, since updateImagesVisibility reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Picks one image and hides the others. A disabled item without a disabled image falls back to the
// normal one, even while selected, because the selected image also needs _enabled. If the chosen
// slot is empty, nothing is shown.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normalImage;
    if (!_enabled && _disabledImage) shown = _disabledImage;
    else if (_enabled && _selected && _selectedImage) shown = _selectedImage;
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(image == shown);
}

// ---------------------------------------------------------------- MenuItemImage

MenuItemImage* MenuItemImage::create() { return create("", "", "", ccMenuCallback()); }

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
    return create(normalImage, selectedImage, "", ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
    return create(normalImage, selectedImage, disabledImage, ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ccMenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback) {
    auto* item = new MenuItemImage();
    return autoreleasedIf(item, item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback));
}

bool MenuItemImage::init() { return initWithNormalImage("", "", "", ccMenuCallback()); }

// A missing file leaves its state empty (the texture cache logs it); the item itself still works.
bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback) {
    auto load = [](const std::string& name) -> Node* { return name.empty() ? nullptr : Sprite::create(name); };
    // A null from load goes straight through: the image setters accept it and leave that slot
    // empty.
    return initWithNormalSprite(load(normalImage), load(selectedImage), load(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A frame gets a new sprite on each call, so passing the same frame again still replaces the
    // image. A null frame removes it.
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

// ---------------------------------------------------------------- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, ccMenuCallback()); }

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
    auto* item = new MenuItemLabel();
    item->initWithLabel(label, callback);
    item->autorelease();
    return item;
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
    MenuItem::initWithCallback(callback);
    // The scale to return to; selected reads it afresh when no zoom is under way.
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == _label) return;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2(0, 0));
        // The item takes the label's size, so the touch area matches the text. A null label leaves
        // the old size in place.
        setContentSize(label->getContentSize());
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::setString(const std::string& text) {
    // The cast of a null label is null as well, so an item without a label takes the same way out.
    auto* protocol = dynamic_cast<LabelProtocol*>(_label);
    if (!protocol) {
        log("MenuItemLabel: the label cannot take a string");
        return;
    }
    protocol->setString(text);
    // New text may be wider or narrower, and the touch area has to follow.
    setContentSize(_label->getContentSize());
}

std::string MenuItemLabel::getString() const {
    auto* protocol = dynamic_cast<LabelProtocol*>(_label);
    return protocol ? protocol->getString() : std::string();
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    // The menu calls unselected just before this, which starts a zoom back. Stopping it and
    // setting the scale directly means the callback finds the item at rest.
    stopAllActionsByTag(ZOOM_ACTION_TAG);
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    // During a zoom the current scale is only an intermediate value, so the remembered one is
    // kept. With a base of 1 caught at 1.1, reading it anew would make the target 1.32 instead of
    // 1.2.
    if (Action* zoom = getActionByTag(ZOOM_ACTION_TAG)) stopAction(zoom);
    else _originalScale = getScale();
    Action* zoomIn = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoomIn->setTag(ZOOM_ACTION_TAG);
    runAction(zoomIn);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    // The zoom in may still be running, and two scale actions at once would fight over the scale.
    stopAllActionsByTag(ZOOM_ACTION_TAG);
    Action* zoomOut = ScaleTo::create(0.1f, _originalScale);
    // The way back carries the tag too, so a quick new selection recognises it and keeps the base
    // scale.
    zoomOut->setTag(ZOOM_ACTION_TAG);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Also protects the colour backup: disabling twice would otherwise save the disabled colour as
    // the one to restore.
    if (_enabled == enabled) return;
    if (_label) {
        if (!enabled) {
            // Saved at the moment of disabling, so colour changes made while the item was enabled
            // are restored later.
            _colorBackup = _label->getColor();
            _label->setColor(_disabledColor);
        } else {
            _label->setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace cocos2d
