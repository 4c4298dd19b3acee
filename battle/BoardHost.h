#pragma once
// A scene that shows a battle board. Commands that act on "the battle on screen" find its board
// through this, so the model never needs to know the screen's classes.
namespace cocos2d {

class GameBoard;

class BoardHost {
public:
    virtual ~BoardHost() = default;
    // The board the player plays on; null while there is none.
    virtual GameBoard* getHostedBoard() const = 0;
};

} // namespace cocos2d
