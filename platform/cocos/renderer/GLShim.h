#pragma once
// The few raw GL calls the game makes, routed to our state mirror. Headless they update the
// mirror and append to the draw list; the window backend also calls real GL (render time only).
// Backend sources include the real GL headers and never this one.
#include "base/GLConstants.h"
#include "base/Types.h"

#ifndef GL_VIEWPORT
#define GL_VIEWPORT 0x0BA2
#endif

namespace cocos2d::gl {

void enable(GLenum capability);
void disable(GLenum capability);
GLboolean isEnabled(GLenum capability);
// Frame pixels, bottom-left origin, as glScissor takes them.
void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
void blendFunc(GLenum sfactor, GLenum dfactor);
void getIntegerv(GLenum name, GLint* params);
// The blend mirror (tests).
BlendFunc currentBlendFunc();
bool blendEnabled();
void resetState();

} // namespace cocos2d::gl

#define glEnable(cap) cocos2d::gl::enable(cap)
#define glDisable(cap) cocos2d::gl::disable(cap)
#define glIsEnabled(cap) cocos2d::gl::isEnabled(cap)
#define glScissor(x, y, w, h) cocos2d::gl::scissor((x), (y), (w), (h))
#define glBlendFunc(s, d) cocos2d::gl::blendFunc((s), (d))
#define glGetIntegerv(name, params) cocos2d::gl::getIntegerv((name), (params))
