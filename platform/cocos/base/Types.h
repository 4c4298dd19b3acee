/*
 * Defines the small value types shared by drawing code: colours in three forms, blend factors,
 * texture coordinates and text alignment. The colour types convert into one another only through
 * explicit constructors, so a loss of alpha or precision is visible where it happens. Byte
 * channels run from 0 to 255 and float channels from 0 to 1.
 */
#pragma once
#include <cstdint>
#include <string>

#include "base/GLConstants.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace cocos2d {

using GLubyte = uint8_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLenum = uint32_t;
using GLfloat = float;
using GLsizei = int32_t;
using GLboolean = uint8_t;

// Named early because Color3B's converting constructors take references to both types before
// either is defined.
struct Color4B;
struct Color4F;

// Has no alpha: converting from a four-channel colour drops it, and converting back makes the
// colour opaque unless an alpha is passed.
struct Color3B {
    GLubyte r = 0, g = 0, b = 0;
    Color3B() = default;
    Color3B(GLubyte rr, GLubyte gg, GLubyte bb) : r(rr), g(gg), b(bb) {}
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    bool equals(const Color3B& o) const { return *this == o; }
    static const Color3B WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4B {
    // The default is transparent black, not opaque black.
    GLubyte r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(GLubyte rr, GLubyte gg, GLubyte bb, GLubyte aa) : r(rr), g(gg), b(bb), a(aa) {}
    explicit Color4B(const Color3B& c, GLubyte aa = 255) : r(c.r), g(c.g), b(c.b), a(aa) {}
    explicit Color4B(const Color4F& c);
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    explicit Color4F(const Color3B& c, float aa = 1.0f) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    // Compares floats exactly. A byte channel of 127 becomes about 0.498, so it differs from a
    // channel written as 0.5.
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }
    static const Color4F WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

// An aggregate without default factors, so give both when creating one, as in {GL_ONE, GL_ZERO}.
struct BlendFunc {
    GLenum src;
    GLenum dst;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

// The getter returns a reference, so an implementer needs a stored BlendFunc that outlives the
// call.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

struct Tex2F {
    float u = 0, v = 0;
};

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

} // namespace cocos2d
