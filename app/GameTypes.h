#pragma once
// Makes the game's own classes known by the names its XML descriptions and scene files use.
namespace cocos2d {

// The game's XML type names with the Factory, then the scene readers and the handlers. Once, at
// start-up, before any description is loaded.
void registerGameTypes();
// What the framework and the title leave to the game: the shop a dialog's "yes" opens, where a
// loading bar reports its percentage (the match server), the developer menu's test scene.
void registerGameHandlers();
// The custom classes of the scene files ("TitleLayer" is read by "TitleLayerReader", ...).
void registerCsbReaders();

} // namespace cocos2d
