// Saves what the window shows as a PNG. saveNextFrame() leaves a path with the SDL view for its
// next swap, and lastSaveSucceeded() asks that view how it went; both return false without such a
// view. writeFramebufferPng() reads back the bound framebuffer, turns the rows over and writes the
// file.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "backend/sdl/FrameCapture.h"

#include <stb/stb_image_write.h>

#include <vector>

#include "backend/sdl/SdlGLView.h"
#include "base/Director.h"
#include "base/Macros.h"

namespace platform::capture {

bool saveNextFrame(const std::string& path) {
    auto* view = dynamic_cast<platform::sdl::SdlGLView*>(cocos2d::Director::getInstance()->getOpenGLView());
    if (!view) return false;
    view->captureAtNextSwap(path);
    return true;
}

bool lastSaveSucceeded() {
    auto* view = dynamic_cast<platform::sdl::SdlGLView*>(cocos2d::Director::getInstance()->getOpenGLView());
    return view && view->lastCaptureSucceeded();
}

bool writeFramebufferPng(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0 || path.empty()) return false;
    size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    // Rows must be packed tight: at width 5 a row is 15 bytes, and the default alignment of 4
    // would pad it to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run from the bottom, PNG rows from the top.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<long>(row) * (height - 1 - y), row,
                    flipped.begin() + static_cast<long>(row) * y);
    if (!stbi_write_png(path.c_str(), width, height, 3, flipped.data(), static_cast<int>(row))) {
        cocos2d::log("capture: cannot write '%s'", path.c_str());
        return false;
    }
    return true;
}

} // namespace platform::capture
