// The view's full-screen state without a window: a full-screen view reports itself so, a
// windowed one not, and a switch is recorded.
#include <gtest/gtest.h>

#include "base/Director.h"
#include "base/GLView.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

TEST(FullScreenChoice, TheHeadlessViewRecordsItsState) {
    platform::test::Harness harness;
    GLView* windowed = GLViewImpl::createWithRect("windowed", Rect(0, 0, 320, 240));
    EXPECT_FALSE(windowed->isFullScreen());
    GLView* full = GLViewImpl::createWithFullScreen("full");
    EXPECT_TRUE(full->isFullScreen());
    windowed->setFullScreen(true);
    EXPECT_TRUE(windowed->isFullScreen());
    full->setFullScreen(false);
    EXPECT_FALSE(full->isFullScreen());
}

} // namespace
