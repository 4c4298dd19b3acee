/*
 * Converts colours between their float and byte forms and defines the named colour and blend
 * constants that the header declares.
 */
#include "base/Types.h"

namespace cocos2d {

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
// The cast cuts the fraction off instead of rounding: 0.5 gives 127.5 and is stored as 127.
// Nothing is clamped here, so channels must lie within 0 to 1.
Color3B::Color3B(const Color4F& c)
    : r(static_cast<GLubyte>(c.r * 255)), g(static_cast<GLubyte>(c.g * 255)), b(static_cast<GLubyte>(c.b * 255)) {}
Color4B::Color4B(const Color4F& c)
    : r(static_cast<GLubyte>(c.r * 255)), g(static_cast<GLubyte>(c.g * 255)),
      b(static_cast<GLubyte>(c.b * 255)), a(static_cast<GLubyte>(c.a * 255)) {}

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::YELLOW(1, 1, 0, 1);
const Color4F Color4F::GREEN(0, 1, 0, 1);
const Color4F Color4F::BLUE(0, 0, 1, 1);
const Color4F Color4F::RED(1, 0, 0, 1);
const Color4F Color4F::MAGENTA(1, 0, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
// Converts to 127 in bytes, the same green as the byte ORANGE.
const Color4F Color4F::ORANGE(1, 0.5f, 0, 1);
// Converts to 165 in bytes (165.75 cut off), so it does not compare equal to the byte GRAY of 166.
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1);

// The source replaces what is already there.
const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
// The colour already carries its alpha, so the source is not scaled again.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// The destination keeps its full weight, so overlapping draws get brighter.
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

} // namespace cocos2d
