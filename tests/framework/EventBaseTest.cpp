// The target of an event command, its base parameters, and running a list.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

#include "base/Application.h"
#include "framework/events/EventBase.h"
#include "framework/nodes/NodeExt_.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// context "ctx"
//   a (tag 3)
//     b (tag 7)
//   c (tag 7)
class EventBaseTest : public ::testing::Test {
protected:
    // The message boxes are global and the tests compare the whole list, so leftovers from an
    // earlier test would fail them.
    void SetUp() override {
        registerTestTypes();
        records().clear();
        platform::app::clearMessageBoxes();
        context = makeCommandContext();
    }
    platform::test::Harness harness;
    IntrusivePtr<NodeExt_> context;
};

TEST_F(EventBaseTest, TargetByTagsThenPathThenTheContext) {
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        Params params;
        const char* expected;   // name of the target, nullptr for none
    };
    // Each tag picks a child of the node found so far. "3,7" goes to a and then to b, while "7,3"
    // reaches c, which has no child tagged 3, and ends with no target. A failed lookup does not
    // fall back to the context.
    const Row rows[] = {
        {{}, "ctx"},
        {{{"target", "a/b"}}, "b"},
        {{{"target", "nowhere"}}, nullptr},
        {{{"targettags", "3,7"}}, "b"},
        {{{"targettags", "3"}, {"targettags", "7"}}, "b"},   // appended to the chain
        {{{"targettags", "7"}}, "c"},
        {{{"targettags", "7,3"}}, nullptr},
        {{{"target", "c"}, {"targettags", "3,7"}}, "b"},     // tags win
        {{{"target", ""}}, "ctx"},
    };
    for (const Row& row : rows) {
        // A new command for each row, because repeated "targettags" add to one chain and would
        // carry over to the next row.
        IntrusivePtr<RecordCommand> command = RecordCommand::create();
        std::string trace;
        for (const auto& param : row.params) {
            command->setParam(param.first, param.second);
            trace += param.first + "=" + param.second + " ";
        }
        SCOPED_TRACE(trace);
        Node* target = command->getTarget(context.get());
        if (!row.expected) {
            EXPECT_EQ(nullptr, target);
        } else {
            ASSERT_TRUE(target);
            EXPECT_EQ(row.expected, target->getName());
        }
    }
    // A path or tag that leads nowhere is silent; boxes are for unknown parameters.
    EXPECT_TRUE(platform::app::messageBoxes().empty());
}

// The bad attribute costs one message box and nothing more: the command keeps its id, joins the
// list and runs.
TEST_F(EventBaseTest, UnknownParameterSaysSoAndTheCommandStays) {
    pugi::xml_document doc;
    doc.load_string(R"(<p><events><event name="go"><record id="x" colour="red"/></event></events></p>)");
    context->load(doc.document_element());
    EXPECT_EQ(std::vector<std::string>{"EventBase: unknown param :colour"}, platform::app::messageBoxes());
    context->runEvent("go");
    EXPECT_EQ(std::vector<std::string>{"x@ctx"}, records());
}

// Drops every list of its context while it runs.
class SelfDroppingCommand : public EventBase {
public:
    void execute(NodeExt* context) override {
        records().push_back("drop");
        // Releases the list's references in the middle of the run, including the one to this
        // command and to the next.
        lists->clear();
        (void)context;
    }
    std::string getParam(const std::string&) override { return std::string(); }
    // Not owned; it points at a list on the test's stack.
    EventList* lists = nullptr;
};

TEST_F(EventBaseTest, ListRunsToItsEndWhenACommandDropsIt) {
    EventList list;
    IntrusivePtr<SelfDroppingCommand> dropper = makeIntrusive<SelfDroppingCommand>();
    dropper->lists = &list;
    IntrusivePtr<RecordCommand> after = RecordCommand::create();
    after->setParam("id", "after");
    list.push_back(IntrusivePtr<EventBase>(dropper));
    list.push_back(IntrusivePtr<EventBase>(after));
    // Leaves the list as the only owner. With these handles alive the commands would survive the
    // clear() anyway and the test would prove nothing.
    dropper.reset();
    after.reset();

    // The runner has to hold the commands itself while it goes through them, or "after" would be
    // gone before its turn.
    executeEvents(list, context.get());
    EXPECT_EQ((std::vector<std::string>{"drop", "after@ctx"}), records());
}

} // namespace
