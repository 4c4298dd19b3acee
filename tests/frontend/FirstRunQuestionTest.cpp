// The bundled first-run question over the map: asked once, whatever the answer, across runs of
// the program.
#include <ostream>

#include <gtest/gtest.h>

#include "profile/UserData.h"
#include "tests/profile/AppTestUtil.h"
#include "tests/profile/tutorial/TutorialTestUtil.h"

using namespace cocos2d;

namespace {

struct Answer {
    const char* callback;
    const char* next;   // the window the answer leads to, or "" for none
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.callback; }

class FirstRunQuestion : public ::testing::TestWithParam<Answer> {
protected:
    tutorialtest::WorldOptions run() const {
        tutorialtest::WorldOptions options;
        options.roots = {"Resources"};
        options.writablePath = folder.path();
        return options;
    }
    apptest::ProfileFolder folder;
};

TEST_P(FirstRunQuestion, IsAskedOnceWhateverTheAnswer) {
    const Answer answer = GetParam();
    {
        tutorialtest::World world(run());
        TutorialManager& manager = world.manager();
        ASSERT_TRUE(manager.onEvent("map_oncreate"));
        ASSERT_NE(manager.getCurrent(), nullptr);
        ASSERT_EQ(manager.getCurrent()->getName(), "confirm");
        manager.getCurrent()->getCallbackByDescription(answer.callback)(nullptr);
        world.harness->step();
        const std::string shown = manager.getCurrent() ? manager.getCurrent()->getName() : "";
        EXPECT_EQ(shown, answer.next);
        // The program ends here without another save.
    }
    tutorialtest::World world(run());
    TutorialManager& manager = world.manager();
    manager.onEvent("map_oncreate");
    const std::string shown = manager.getCurrent() ? manager.getCurrent()->getName() : "";
    EXPECT_NE(shown, "confirm");
    // A player who wanted the guide and left before it finished still gets it.
    EXPECT_EQ(shown, answer.next);
}

INSTANTIATE_TEST_SUITE_P(Bundled, FirstRunQuestion,
                         ::testing::Values(Answer{"confirm_tutorial_no", ""},
                                           Answer{"confirm_tutorial_yes", "map_first_level"}),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.next).empty() ? "No" : "Yes";
                         });

} // namespace
