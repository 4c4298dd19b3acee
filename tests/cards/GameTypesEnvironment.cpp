// The card tests build rewards and card widgets by their type names, which the game registers at
// start-up: the same registration runs once for this binary.
#include <gtest/gtest.h>

#include "app/GameTypes.h"

namespace {

class GameTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { cocos2d::registerGameTypes(); }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new GameTypesEnvironment);

} // namespace
