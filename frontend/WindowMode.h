#pragma once
// The window takes the player's fullscreen choice through the engine's view, so a choice left
// stored by the settings is also the window's state.

namespace cocos2d {

// Switches the open view (nothing without one) and the cursor confinement that goes with it.
void applyWindowFullscreen(bool on);

} // namespace cocos2d
