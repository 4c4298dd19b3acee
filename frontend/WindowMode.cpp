/*
 * Switches the open view only when its mode differs, then records what the view reports, not what
 * was asked.
 */
#include "frontend/WindowMode.h"

#include "base/Director.h"
#include "base/GLView.h"
#include "framework/services/MouseCursor.h"

namespace cocos2d {

void applyWindowFullscreen(bool on) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || view->isFullScreen() == on) return;
    view->setFullScreen(on);
    fullscreenMode = view->isFullScreen();
}

} // namespace cocos2d
