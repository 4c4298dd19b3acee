/*
 * Turns image names into one Animation whose frames share the given duration equally. The prefix
 * and suffix overload builds numbered names and hands them to the list overload, which resolves
 * each name first as a known frame, then as an image file. Names that resolve to nothing drop out
 * before the delay is computed, so the total time holds.
 */
#include "framework/nodes/FrameAnimation.h"

#include <algorithm>

#include "2d/Animation.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/Vector.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/ValueText.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

Animation* createAnimation(std::vector<std::string> names, float duration) {
    Vector<SpriteFrame*> frames;
    for (const std::string& name : names) {
        if (SpriteFrame* frame = findImageFrame(name)) {
            frames.pushBack(frame);
            continue;
        }
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
        if (!texture) continue;
        const Size size = texture->getContentSize();
        if (SpriteFrame* frame = SpriteFrame::create(name, Rect(0, 0, size.width, size.height))) frames.pushBack(frame);
    }
    // Without frames there is nothing to spread the time over.
    const float delay = frames.empty() ? 0.f : duration / static_cast<float>(frames.size());
    // With a duration of 1.6 and 16 frames found out of 19 names, each frame lasts 0.1.
    return Animation::createWithSpriteFrames(frames, delay, 1);
}

Animation* createAnimation(const std::string& prefix, const std::string& suffix, float duration) {
    const int first = 1;
    const int last = 19;
    // The longer bound sets the width, here 2, so 1 is padded to "01" while 10 stays as it is.
    const size_t width = std::max(toStr<int>(first).size(), toStr<int>(last).size());
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        std::string number = toStr<int>(i);
        if (number.size() < width) number.insert(0, width - number.size(), '0');
        names.push_back(prefix + number + suffix);
    }
    return createAnimation(std::move(names), duration);
}

} // namespace cocos2d
