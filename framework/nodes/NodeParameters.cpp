/*
 * Builds a single row of icon and text pairs from property values. Font, font size and icon scale
 * are stored as they arrive, and addPair reads them at once, so they must come before the pairs
 * they shape and leave earlier pairs unchanged. The node's content width serves as the cursor:
 * each pair starts there and moves it on.
 */
#include "framework/nodes/NodeParameters.h"

#include <cstdlib>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {
namespace {

// Room after each pair, before the next icon.
const float kPairGap = 10;

} // namespace

IntrusivePtr<NodeParameters> NodeParameters::create() { return make<NodeParameters>(); }

bool NodeParameters::init() { return Node::init(); }

bool NodeParameters::setProperty(int id, const std::string& value) {
    if (id == xmlLoader::kPropertyFontTTF) {
        _font = value;
        return true;
    }
    if (id == xmlLoader::kPropertyFontSize) {
        _fontSize = value.empty() ? 0 : strTo<int>(value);
        return true;
    }
    return NodeExt::setProperty(id, value);
}

bool NodeParameters::setProperty(const std::string& name, const std::string& value) {
    if (name == "scale_icons") {
        _iconScale = strTo<Point>(value);
        return false;
    }
    if (name == "clear") {
        // The width goes back to zero with the children, so the next pair starts at the left
        // again; font and scale stay.
        removeAllChildren();
        setContentSize(Size::ZERO);
        return false;
    }
    if (startsWith(name, "pair")) {
        // Only the first colon splits: "a:b:c" gives text "a" and icon "b:c". Without a colon the
        // whole value serves as both.
        size_t colon = value.find(':');
        if (colon == std::string::npos) return addPair(value, value);
        return addPair(value.substr(0, colon), value.substr(colon + 1));
    }
    return NodeExt::setProperty(name, value);
}

bool NodeParameters::addPair(const std::string& text, const std::string& icon) {
    const float x0 = getContentSize().width;
    Sprite* sprite = ImageManager::shared().createSprite(xmlLoader::substituteMacroses(icon));
    // Both objects are made before either is added, so a failure leaves the row and its width as
    // they were.
    if (!sprite) return false;
    // Without a font file of its own the row takes the system font, as other labels do.
    const std::string shown = xmlLoader::substituteMacroses(text);
    Label* label = _font.empty()
                       ? Label::createWithSystemFont(shown, "", static_cast<float>(_fontSize), Size::ZERO,
                                                     TextHAlignment::LEFT, TextVAlignment::TOP)
                       : Label::createWithTTF(shown, _font, static_cast<float>(_fontSize), Size::ZERO,
                                              TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!label) return false;
    addChild(label, 0);
    addChild(sprite, 0);

    // Both stay centred on the row's line: the icon first, its text right after the scaled icon.
    const float halfIcon = _iconScale.x * sprite->getContentSize().width * 0.5f;
    sprite->setPositionX(x0 + halfIcon);
    sprite->setScale(_iconScale.x, _iconScale.y);
    const float labelWidth = label->getContentSize().width;
    label->setPositionX(x0 + 2 * halfIcon + labelWidth * 0.5f);
    // From x0 = 0, a 40 wide icon at scale 0.5 is centred at 10, a 60 wide label at 50, and the
    // width becomes 90, where the next pair starts.
    setContentSize(Size(x0 + 2 * halfIcon + labelWidth + kPairGap, 0));
    return true;
}

} // namespace cocos2d
