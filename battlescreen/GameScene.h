#pragma once
// The battle scene. This much of it so far: the scene that shows a board, so that commands run
// anywhere can tell whether a battle is on screen and reach its board.
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

class GameBoard;

class GameScene : public SmartScene {
public:
    static IntrusivePtr<GameScene> create();

    GameBoard* getBoard() const { return _board; }
    void setBoard(GameBoard* board) { _board = board; }

private:
    GameBoard* _board = nullptr;
};

} // namespace cocos2d
