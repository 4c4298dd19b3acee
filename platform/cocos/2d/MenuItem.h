#pragma once
#include <functional>
#include <string>

#include "2d/Node.h"

namespace cocos2d {

class SpriteFrame;

using ccMenuCallback = std::function<void(Ref*)>;

// A touchable entry of a Menu. The menu hit-tests `rect()` and drives selected / unselected /
// activate.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);
    bool initWithCallback(const ccMenuCallback& callback);

    // Position minus anchor times size, and the content size: in the parent's space.
    virtual Rect rect() const;
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value) { _enabled = value; }
    virtual bool isSelected() const { return _selected; }
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    const ccMenuCallback& getCallback() const { return _callback; }

protected:
    MenuItem() = default;
    bool _selected = false;
    bool _enabled = true;
    ccMenuCallback _callback;
};

// Shows one of three images: disabled, else selected, else normal. Images become children at
// anchor (0, 0); the normal image gives the item its size.
class MenuItemSprite : public MenuItem {
public:
    static constexpr int NORMAL_TAG = 1;
    static constexpr int SELECTED_TAG = 2;
    static constexpr int DISABLED_TAG = 3;

    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback);
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image, int tag);
    virtual void updateImagesVisibility();

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// A MenuItemSprite whose images are sprites made from files (or, through the sprite-frame
// setters, from frames). An empty name leaves that state without an image.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);
    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage() = default;
};

// An item showing a label node. Selecting zooms it to 1.2x; disabled it turns grey.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);
    static MenuItemLabel* create(Node* label);
    bool initWithLabel(Node* label, const ccMenuCallback& callback);

    Node* getLabel() const { return _label; }
    void setLabel(Node* label);
    // Through the label's LabelProtocol; the item takes the label's new size. A label node
    // without the protocol is left alone (logged).
    void setString(const std::string& text);
    std::string getString() const;
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    static constexpr int ZOOM_ACTION_TAG = 0x4d49;   // "MI": the zoom of a selected label item
    Node* _label = nullptr;
    Color3B _colorBackup = Color3B::WHITE;
    Color3B _disabledColor = Color3B(126, 126, 126);
    float _originalScale = 1;
};

} // namespace cocos2d
