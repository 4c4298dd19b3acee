// Damage numbers: small amounts add up within 0.8 s of each other, large ones show alone,
// rounding half up, and the component a unit description attaches last is the one that shows.
#include "BattleScreenTestUtil.h"

#include <limits>

#include "2d/Label.h"
#include "battle/units/Unit.h"
#include "battlescreen/DamageNumberPool.h"
#include "battlescreen/ShowDamageComponent.h"
#include "compat_crt.h"

namespace battlescreentest {
namespace {

// Each test builds a creep from inline XML, puts it in the running scene and feeds amounts to
// onDamaged; the results are read back as the unit's children named "damage" and as the
// component's pending sum. Two states outlast a single hit: the sum a component holds while it is
// under min_damage, and the pool of number nodes, which hangs in the running scene and is looked
// up there by name. The clock decides when a sum is forgotten, and run or step lets the number
// animations play, so the order of hits and time steps is part of each case.
class ShowDamageComponentTest : public BattleScreenTest {
protected:
    // Gives null when the text yields no unit, so callers assert the result before using it. The
    // scene holds its own reference to the unit until removeFromParent.
    IntrusivePtr<Unit> dummy(const std::string& components) {
        const std::string text = R"(<unit type="unit" name="dummy" unittype="creep" health="100"><components>)" +
                                 components + "</components></unit>";
        IntrusivePtr<Unit> unit = battletest::unitFromText(text.c_str());
        if (unit) Director::getInstance()->getRunningScene()->addChild(unit);
        return unit;
    }
    // Lists texts in child order, which the tests read as the order of the hits. A number that has
    // left the unit is no longer a child, so an empty list also means that all animations have
    // ended.
    static std::vector<std::string> shown(Unit* unit, const std::string& name = "damage") {
        std::vector<std::string> numbers;
        for (Node* child : unit->getChildren()) {
            if (child->getName() != name) continue;
            if (auto* label = dynamic_cast<Label*>(child)) numbers.push_back(label->getString());
        }
        return numbers;
    }
};

// With min_damage 10 a sum of 4 + 6 = 10 already shows, since reaching the threshold is enough.
// The offset "3x40" is the position (3, 40).
const char* const kComponent =
    R"(<show_damage_component nodepath="ini/gamescene/damage.xml" offset="3x40" min_damage="10"/>)";

TEST_F(ShowDamageComponentTest, SmallAmountsAddUpWhileTheyKeepComing) {
    struct Hit {
        // Counted from the preceding hit, not from the start of the case.
        int afterMs;
        float amount;
    };
    struct Case {
        const char* name;
        std::vector<Hit> hits;
        std::vector<std::string> numbers;
        // What the component still holds after the last hit.
        float pending;
    };
    // First case: 4, then 8, then 12, which passes 10 and clears the sum. Second: 900 ms is beyond
    // the window, so the 4 is dropped and only 7 waits. Third: 15 shows without touching the
    // pending 4, and 4 + 6 then gives "10". Fourth: a gap of 800 ms still counts as inside the
    // window.
    const Case cases[] = {
        {"three small ones make one", {{0, 4}, {100, 4}, {100, 4}}, {"12"}, 0},
        {"a pause forgets the sum", {{0, 4}, {900, 7}}, {}, 7},
        {"a large one shows alone", {{0, 4}, {100, 15}, {500, 6}}, {"15", "10"}, 0},
        {"exactly the window still adds", {{0, 4}, {800, 6}}, {"10"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntrusivePtr<Unit> unit = dummy(kComponent);
        ASSERT_TRUE(unit);
        ASSERT_EQ(unit->getComponents().size(), 1u);
        auto* component = dynamic_cast<ShowDamageComponent*>(unit->getComponents().front().get());
        ASSERT_TRUE(component);
        for (const Hit& hit : c.hits) {
            // The clock moves before the hit, because the component compares the time of this hit
            // with that of earlier ones.
            harness.advanceClockMs(hit.afterMs);
            unit->onDamaged(hit.amount);
        }
        EXPECT_EQ(shown(unit), c.numbers);
        EXPECT_FLOAT_EQ(component->getPending(), c.pending);
        unit->removeFromParent();
    }
}

TEST_F(ShowDamageComponentTest, NumbersAreRoundedHalfUpAndPlacedAtTheOffset) {
    // Without min_damage nothing is held back: each hit gets its own number at once, even an
    // amount of 0.
    IntrusivePtr<Unit> unit = dummy(R"(<show_damage_component nodepath="ini/gamescene/damage.xml" offset="3x40"/>)");
    ASSERT_TRUE(unit);
    unit->onDamaged(2.5f);
    unit->onDamaged(2.4f);
    unit->onDamaged(0);
    EXPECT_EQ(shown(unit), (std::vector<std::string>{"3", "2", "0"}));
    for (Node* child : unit->getChildren())
        if (child->getName() == "damage") EXPECT_EQ(child->getPosition(), Vec2(3, 40));
    // The macro keeps the text of the latest number, here from the hit of 0.
    EXPECT_EQ(xmlLoader::macroses()["damage"], "0");
}

TEST_F(ShowDamageComponentTest, AmountsBeyondAnIntShowTheirWholeValueAndNoNumberShowsNothing) {
    IntrusivePtr<Unit> unit = dummy(R"(<show_damage_component nodepath="ini/gamescene/damage.xml"/>)");
    ASSERT_TRUE(unit);
    // A float holds 3e9 exactly, so the digits can be compared as text.
    unit->onDamaged(3e9f);
    // The nearest float to 2147483647 is 2147483648, one more than a 32-bit int can hold, hence
    // the expected text.
    unit->onDamaged(2147483647.0f);
    unit->onDamaged(std::numeric_limits<float>::infinity());
    unit->onDamaged(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(shown(unit), (std::vector<std::string>{"3000000000", "2147483648"}));
}

TEST_F(ShowDamageComponentTest, TheLaterComponentTakesTheUnitsDamage) {
    // A min_damage of 0 lets the second component show a 4 at once, so the two components would
    // give different results for the same hit.
    IntrusivePtr<Unit> unit = dummy(std::string(kComponent) +
                                    R"(<show_damage_component nodepath="ini/gamescene/damage.xml" min_damage="0"/>)");
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->getComponents().size(), 2u);
    auto* first = dynamic_cast<ShowDamageComponent*>(unit->getComponents()[0].get());
    unit->onDamaged(4);
    // The first (threshold 10) would have kept it pending.
    EXPECT_EQ(shown(unit), (std::vector<std::string>{"4"}));
    // Had the hit reached the first component as well, 4 would be waiting here.
    EXPECT_FLOAT_EQ(first->getPending(), 0);
}

TEST_F(ShowDamageComponentTest, MissingNumberFileShowsNothingAndConsumesTheAmount) {
    // The threshold is met by the second hit, 6 + 6 = 12, and only then is a number asked for from
    // the file that is not there.
    IntrusivePtr<Unit> unit =
        dummy(R"(<show_damage_component nodepath="ini/gamescene/none.xml" min_damage="10"/>)");
    ASSERT_TRUE(unit);
    const size_t children = unit->getChildrenCount();
    unit->onDamaged(6);
    unit->onDamaged(6);
    EXPECT_EQ(unit->getChildrenCount(), children);
    auto* component = dynamic_cast<ShowDamageComponent*>(unit->getComponents().front().get());
    // The sum is cleared although no number could be shown; otherwise 12 would still be pending.
    EXPECT_FLOAT_EQ(component->getPending(), 0);
}

// Numbers whose animation has ended are used again: shown with the new amount, at the offset,
// fully opaque, their animation running anew; none is built while a free one waits.
TEST_F(ShowDamageComponentTest, NumbersAreReusedOnceTheirAnimationHasEnded) {
    IntrusivePtr<Unit> unit = dummy(R"(<show_damage_component nodepath="ini/gamescene/damage_fading.xml" offset="3x40"/>)");
    ASSERT_TRUE(unit);
    // Both numbers are on the unit at the same time, so they must be two different nodes.
    unit->onDamaged(11);
    unit->onDamaged(12);
    ASSERT_EQ(shown(unit), (std::vector<std::string>{"11", "12"}));
    // These pointers are only compared by address later, never followed.
    std::vector<Node*> first;
    for (Node* child : unit->getChildren())
        if (child->getName() == "damage") first.push_back(child);
    // Long enough for any number's animation to end and take it off its unit.
    harness.run(3.0f);
    ASSERT_TRUE(shown(unit).empty());
    unit->onDamaged(13);
    const std::vector<std::string> again = shown(unit);
    ASSERT_EQ(again, (std::vector<std::string>{"13"}));
    Node* reused = nullptr;
    for (Node* child : unit->getChildren())
        if (child->getName() == "damage") reused = child;
    // Either of the two may be handed out first; the order is not fixed.
    EXPECT_TRUE(reused == first[0] || reused == first[1]);
    EXPECT_EQ(reused->getPosition(), Vec2(3, 40));
    EXPECT_EQ(reused->getOpacity(), 255);
    // The position is checked at the offset before this step and above it afterwards, which shows
    // both the reset and the restarted movement.
    harness.step();
    EXPECT_GT(reused->getPosition().y, 40) << "its animation runs anew";
    auto* pool = dynamic_cast<DamageNumberPool*>(
        Director::getInstance()->getRunningScene()->getChildByName(DamageNumberPool::kName));
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->pooledCount("ini/gamescene/damage_fading.xml"), 2u);
}

// A unit keeps room for its numbers: several shown at once, on a unit whose description adds
// children after its components, never move its child list.
TEST_F(ShowDamageComponentTest, NumbersJoinTheirUnitWithoutGrowingItsChildList) {
    const std::string text =
        R"(<unit type="unit" name="dummy" unittype="creep" health="100"><components>)" + std::string(kComponent) +
        R"(</components><children><node type="node" name="a"/><node type="node" name="b"/>)"
        R"(<node type="node" name="c"/></children></unit>)";
    IntrusivePtr<Unit> unit = battletest::unitFromText(text.c_str());
    ASSERT_TRUE(unit);
    Director::getInstance()->getRunningScene()->addChild(unit);
    // A reference, so the capacity and storage read after the hits belong to the live list and not
    // to a copy.
    Vector<Node*>& children = unit->getChildren();
    const ssize_t capacity = children.capacity();
    // Taking the first element's address needs a list that is not empty; the nodes a, b and c see
    // to that. An unchanged address and capacity together mean the list was not reallocated, which
    // would have invalidated iterators into it.
    Node* const* storage = &*children.begin();
    // Amounts run from 20 to 31, all above min_damage, so none are added up and twelve hits give
    // twelve numbers.
    for (int hit = 0; hit < 12; ++hit) unit->onDamaged(static_cast<float>(20 + hit));
    EXPECT_EQ(shown(unit).size(), 12u);
    EXPECT_EQ(children.capacity(), capacity);
    EXPECT_EQ(&*children.begin(), storage);
}

// Numbers are view only: they draw from the battle's generator no more than their description
// asks (a range draws once per number shown, as ever), however the pool grows. A pool that ran out
// builds spares, so a later wave as large builds nothing.
TEST_F(ShowDamageComponentTest, ThePoolGrowsAheadAndNumbersDrawNothingTheirDescriptionDoesNot) {
    struct Row {
        const char* file;
        // Values taken from the battle's generator each time a number is shown.
        int drawsPerNumber;
        bool growsAhead;
    };
    const Row rows[] = {
        {"ini/gamescene/damage_fading.xml", 0, true},
        {"ini/gamescene/damage_ranged.xml", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        IntrusivePtr<Unit> unit = dummy(std::string(R"(<show_damage_component nodepath=")") + row.file +
                                        R"(" offset="3x40"/>)");
        ASSERT_TRUE(unit);
        auto* pool = dynamic_cast<DamageNumberPool*>(
            Director::getInstance()->getRunningScene()->getChildByName(DamageNumberPool::kName));
        // There may be no pool in the scene yet, which counts as none built.
        const size_t before = pool ? pool->pooledCount(row.file) : 0;
        // Seeded after the unit is loaded, so only the draws made by the waves are compared.
        compat::srand(5);
        int shownCount = 0;
        // All hits of a wave land before any time passes, so it needs as many nodes at once as it
        // has hits. The 3 seconds then free them all for the next wave.
        auto wave = [&](int count) {
            for (int hit = 0; hit < count; ++hit, ++shownCount) unit->onDamaged(static_cast<float>(20 + hit));
            EXPECT_EQ(shown(unit).size(), static_cast<size_t>(count));
            harness.run(3.0f);
            EXPECT_TRUE(shown(unit).empty());
        };
        wave(5);
        pool = dynamic_cast<DamageNumberPool*>(
            Director::getInstance()->getRunningScene()->getChildByName(DamageNumberPool::kName));
        ASSERT_TRUE(pool);
        const size_t afterFirst = pool->pooledCount(row.file);
        wave(8);
        // Replays the sequence from the same seed: 5 + 8 = 13 numbers make 0 draws for the fading
        // file and 13 for the ranged one. The value after those must equal this one; one extra
        // draw while building a node would shift it.
        const int next = compat::rand();
        compat::srand(5);
        for (int draw = 0; draw < shownCount * row.drawsPerNumber; ++draw) compat::rand();
        EXPECT_EQ(next, compat::rand());
        // With spares built during the first wave, the wave of 8 leaves the count as it was.
        // Without them the count is the largest number shown at once, 8, or what was there before
        // if that was more.
        if (row.growsAhead) EXPECT_EQ(pool->pooledCount(row.file), afterFirst);
        else EXPECT_EQ(pool->pooledCount(row.file), std::max<size_t>(before, 8));
    }
}

// A number used again looks and moves frame by frame as it did when new, whether its description
// is plain, sets macros, or builds on a template.
TEST_F(ShowDamageComponentTest, AReusedNumberShowsTheAnimationOfANewOne) {
    const char* const files[] = {
        "ini/gamescene/damage_fading.xml",
        "ini/gamescene/damage_rising.xml",
        "ini/gamescene/damage_macroses.xml",
        "ini/gamescene/damage_template.xml",
    };
    struct Frame {
        std::string text;
        Vec2 position;
        float scaleX, scaleY;
        int opacity;
        Color3B color;
        // Floats are compared exactly, as both runs go through the same steps from the same start.
        bool operator==(const Frame& o) const {
            return text == o.text && position == o.position && scaleX == o.scaleX && scaleY == o.scaleY &&
                   opacity == o.opacity && color == o.color;
        }
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        IntrusivePtr<Unit> unit = dummy(std::string(R"(<show_damage_component nodepath=")") + file +
                                        R"(" offset="3x40"/>)");
        ASSERT_TRUE(unit);
        // Frames from the hit until the number has left its unit.
        auto play = [&](Node*& number) {
            const size_t before = unit->getChildrenCount();
            unit->onDamaged(11);
            EXPECT_EQ(unit->getChildrenCount(), before + 1);
            // The number just shown is the last child added.
            number = unit->getChildren().back();
            std::vector<Frame> frames;
            // Each frame is recorded before the step, so the first one is the state right after
            // the hit. The limit of 120 makes an animation that never ends fail the check below
            // instead of looping forever.
            for (int frame = 0; frame < 120 && number->getParent() == unit.get(); ++frame) {
                auto* label = dynamic_cast<Label*>(number);
                frames.push_back({label ? label->getString() : std::string(), number->getPosition(),
                                  number->getScaleX(), number->getScaleY(), number->getOpacity(), number->getColor()});
                harness.step();
            }
            EXPECT_NE(number->getParent(), unit.get()) << "its animation takes it off";
            harness.step();
            return frames;
        };
        Node* first = nullptr;
        Node* second = nullptr;
        const std::vector<Frame> fresh = play(first);
        const std::vector<Frame> reused = play(second);
        EXPECT_EQ(second, first) << "the number is used again";
        ASSERT_GT(fresh.size(), 10u);
        // Searched for, not compared whole, so a description may put other text around the amount.
        EXPECT_EQ(fresh.front().text.find("11") != std::string::npos, true);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ(reused.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) EXPECT_TRUE(reused[i] == fresh[i]) << "frame " << i;
        unit->removeFromParent();
    }
}

} // namespace
} // namespace battlescreentest

