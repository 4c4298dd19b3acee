/*
 * Stands in for a few GL calls by updating mirrored state and submitting matching commands to the
 * render backend. Blend state is held here, while scissor state lives in platform::state. Commands
 * go straight to the backend and not through the Renderer's queues, so their order among the draws
 * depends on when the call is made.
 */
#include "renderer/GLShim.h"

#include <cmath>

#include "base/Director.h"
#include "base/GLView.h"
#include "base/PlatformState.h"
#include "renderer/Renderer.h"

namespace cocos2d::gl {
namespace {
BlendFunc g_blend = BlendFunc::ALPHA_PREMULTIPLIED;
bool g_blendEnabled = true;


// Reads the mirrored state to fill the command, so callers must update that state first. Only the
// scissor-on and scissor-box kinds carry a box, taken from the view when there is one.
void record(platform::render::Kind kind) {
    platform::render::Command r;
    r.kind = kind;
    if (kind == platform::render::Kind::ScissorBox ||
        kind == platform::render::Kind::ScissorOn) {
        GLView* view = Director::getInstance()->getOpenGLView();
        r.box = view ? view->getScissorRect() : platform::state::scissorBox();
    }
    if (kind == platform::render::Kind::Blend) r.blend = g_blend;
    platform::render::submit(r);
}
} // namespace

void enable(GLenum capability) {
    if (capability == GL_SCISSOR_TEST) {
        platform::state::setScissorEnabled(true);
        record(platform::render::Kind::ScissorOn);
    } else if (capability == GL_BLEND) {
        // Blending on or off changes only the flag; no command is submitted, unlike for the
        // scissor test.
        g_blendEnabled = true;
    }
}

void disable(GLenum capability) {
    if (capability == GL_SCISSOR_TEST) {
        platform::state::setScissorEnabled(false);
        record(platform::render::Kind::ScissorOff);
    } else if (capability == GL_BLEND) {
        g_blendEnabled = false;
    }
}

GLboolean isEnabled(GLenum capability) {
    if (capability == GL_SCISSOR_TEST) return platform::state::scissorEnabled() ? GL_TRUE : GL_FALSE;
    if (capability == GL_BLEND) return g_blendEnabled ? GL_TRUE : GL_FALSE;
    // Capabilities that aren't mirrored always read as off, even after enable was called for them.
    return GL_FALSE;
}

void scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    platform::state::setScissorBox(Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                        static_cast<float>(height)));
    record(platform::render::Kind::ScissorBox);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    g_blend = BlendFunc{sfactor, dfactor};
    record(platform::render::Kind::Blend);
}

// The scissor box and viewport write four integers, so params needs room for four; any other name
// writes a single 0.
void getIntegerv(GLenum name, GLint* params) {
    if (!params) return;
    if (name == GL_SCISSOR_BOX) {
        Rect box = platform::state::scissorBox();
        // Rounds to the nearest integer, so 99.6 reads back as 100; a plain cast, as for the
        // viewport below, would give 99.
        params[0] = static_cast<GLint>(std::lround(box.origin.x));
        params[1] = static_cast<GLint>(std::lround(box.origin.y));
        params[2] = static_cast<GLint>(std::lround(box.size.width));
        params[3] = static_cast<GLint>(std::lround(box.size.height));
    } else if (name == GL_VIEWPORT) {
        GLView* view = Director::getInstance()->getOpenGLView();
        Rect vp = view ? view->getViewPortRect() : Rect();
        params[0] = static_cast<GLint>(vp.origin.x);
        params[1] = static_cast<GLint>(vp.origin.y);
        params[2] = static_cast<GLint>(vp.size.width);
        params[3] = static_cast<GLint>(vp.size.height);
    } else {
        params[0] = 0;
    }
}

BlendFunc currentBlendFunc() { return g_blend; }
bool blendEnabled() { return g_blendEnabled; }

// Restores only the blend mirror; the scissor state is not touched here.
void resetState() {
    g_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    g_blendEnabled = true;
}

} // namespace cocos2d::gl
