#pragma once
// The card tests build rewards and card widgets by their type names, which the game registers at
// start-up: the same registration runs once for each binary that includes this (through
// CardsTestUtil.h), an inline variable being one object per program.
#include <gtest/gtest.h>

#include "app/GameTypes.h"

namespace cardstest {

class GameTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { cocos2d::registerGameTypes(); }
};

inline const ::testing::Environment* const registeredGameTypes =
    ::testing::AddGlobalTestEnvironment(new GameTypesEnvironment);

} // namespace cardstest
