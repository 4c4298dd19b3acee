#pragma once
// Makes the game's own classes known by the names its XML descriptions and scene files use.
namespace cocos2d {

// The game's XML type names with the Factory, then the scene readers. Once, at start-up, before
// any description is loaded.
void registerGameTypes();
// The custom classes of the scene files ("TitleLayer" is read by "TitleLayerReader", ...).
void registerCsbReaders();

} // namespace cocos2d
