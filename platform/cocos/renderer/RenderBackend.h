#pragma once
// Where executed draw commands go. The renderer sorts and executes; a backend turns each command
// into pixels (GL in a window), into nothing (headless runs), or into records (tests, chosen by
// the harness). Commands are compact: handles and views into what their nodes own, no strings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {
class Node;
class Texture2D;
class GLProgram;
class Image;
} // namespace cocos2d

namespace platform::render {

enum class Kind : uint8_t { Quad, Label, Triangles, Primitive, Custom, TargetBegin, TargetEnd, Clear, ScissorOn,
                            ScissorOff, ScissorBox, Blend };

// What a Kind::Primitive command draws.
enum PrimitiveKind { PRIMITIVE_DOT = 1, PRIMITIVE_LINE, PRIMITIVE_SEGMENT, PRIMITIVE_CIRCLE, PRIMITIVE_SOLID_CIRCLE,
                     PRIMITIVE_POLYGON, PRIMITIVE_POLY, PRIMITIVE_RECT, PRIMITIVE_SOLID_RECT };

// Views and pointers stay valid while the command executes: they point into the drawing node,
// its texture or program, or static text.
struct Command {
    Kind kind = Kind::Quad;
    bool rotated = false;               // the texture rectangle lies turned in its atlas
    uint8_t opacity = 255;
    cocos2d::Color3B color = cocos2d::Color3B::WHITE;
    const cocos2d::Node* node = nullptr;
    const cocos2d::Texture2D* texture = nullptr;
    const cocos2d::GLProgram* program = nullptr;
    std::string_view textureKey;        // without a texture: a font file, an atlas page path
    std::string_view programName;       // without a program object: the built-in one drawing it
    std::string_view text;              // a label's text (one command per label)
    cocos2d::Rect textureRect;
    // World points of the texture rectangle's bottom-left, bottom-right, top-right and top-left
    // corners (a flipped sprite's corners come swapped).
    cocos2d::Vec2 corners[4];
    cocos2d::BlendFunc blend = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
    float globalZ = 0;
    int targetId = 0;                   // the render target drawn into (0 = screen), set at execution
    int progressType = -1;
    float percentage = 0;
    cocos2d::Vec2 midpoint;
    cocos2d::Vec2 barChangeRate;
    cocos2d::Rect box;                  // scissor box, design points
    const cocos2d::Vec2* points = nullptr;   // triangles and primitives: world points
    size_t pointCount = 0;
    int primitive = 0;                  // a PrimitiveKind, for Kind::Primitive
    float size = 0;                     // a primitive's radius, half thickness or border width
    cocos2d::Color4F borderColor;       // a filled polygon's border (drawn when size > 0)
    cocos2d::Color4F clearColor;        // Kind::Clear
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void beginFrame() {}
    virtual void submit(const Command& command) = 0;
    // After each render (a frame may render more than once).
    virtual void endFrame() {}
    // The texture cache made `texture` from these decoded pixels. A backend that uploads textures
    // when they are first drawn may keep them (retained) until then, rather than decode the file
    // again; it lets them go by the end of the frame, drawn or not.
    virtual void textureDecoded(const cocos2d::Texture2D* texture, cocos2d::Image* image) {
        (void)texture;
        (void)image;
    }
};

// The backend in use; the null one (draws and keeps nothing) until another is set.
RenderBackend& backend();
// nullptr: back to the null backend. The caller keeps ownership.
void setBackend(RenderBackend* backend);

// Executes one command now: stamps the current target and hands it to the backend.
void submit(Command command);

int currentTarget();
void pushTarget(int targetId);
void popTarget();
// The director brackets each of its frames: renders in the middle of one (a layer that has what
// was queued so far drawn at once) add to that frame; a render outside is its own.
void openFrame();
void closeFrame();
bool frameOpen();
// The director's render of its frame, after everything else the frame rendered: a backend may
// then tell whether the frame differs from the one shown.
void setFinalRender(bool final);
bool finalRenderOfFrame();

} // namespace platform::render
