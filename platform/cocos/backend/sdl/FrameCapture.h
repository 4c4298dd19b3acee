#pragma once
// Saving what the window shows as a PNG: for tests under Xvfb and for checking screens by eye.
#include <string>

namespace platform::capture {

// The window saves the next frame it shows to `path` (RGB, no alpha); false without a window.
bool saveNextFrame(const std::string& path);
// Whether the last requested save succeeded (after the frame was shown).
bool lastSaveSucceeded();

// Writes the pixels drawn so far into the bound GL framebuffer (between render and swap).
bool writeFramebufferPng(const std::string& path, int width, int height);

} // namespace platform::capture
