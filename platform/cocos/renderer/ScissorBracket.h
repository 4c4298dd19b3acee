#pragma once
// Clips what is visited between begin and end to a world rectangle through the view's scissor,
// intersected with a scissor already in force (an outer clip), and restores what was there.
// Both halves run at render time, so nesting follows the drawing order.
#include <memory>

#include "math/Geometry.h"

namespace cocos2d {

class Renderer;

class ScissorBracket {
public:
    void begin(Renderer* renderer, float globalZ, const Rect& worldRegion);
    void end(Renderer* renderer, float globalZ);

private:
    struct Saved {
        bool wasEnabled = false;
        Rect outer;
    };
    std::shared_ptr<Saved> _saved;
};

} // namespace cocos2d
