// Skeletal animation: one skeleton with three animations, its tracks, queue, mixes and events.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "renderer/Renderer.h"
#include "spine/spine-cocos2dx.h"
#include "testing/Harness.h"

using spine::SkeletonAnimation;

namespace {

// Drives skeletal animation frame by frame and compares what the node reports with expected names,
// times, poses and draw records. The fixture starts a scene in the harness, load() adds a node
// whose listeners write to the shared log and events vectors, and run() advances time in fixed
// steps. Tests set or queue animations, run for an exact length and then read the current entry or
// those vectors. Others write small JSON and atlas files of their own to check parsing, or ask for
// a file that does not exist.
constexpr float kStep = 0.125f;   // exact in binary, so event times land on frames

class SpineTest : public ::testing::Test {
protected:
    // The harness member is built before this body runs, so the Director is used only after it.
    // The frame of zero length lets the Director take up the scene without moving time, and
    // elapsed stays at 0.
    SpineTest() : h(options()) {
        scene = cocos2d::Scene::create();
        cocos2d::Director::getInstance()->runWithScene(scene);
        h.step(0);
    }
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/spine"};
        return o;
    }
    // The scene keeps the node alive once it is added, so tests can hold the plain pointer. Event
    // names are stamped with elapsed, which std::to_string prints with six decimals, hence
    // expected strings such as "0.250000 step".
    SkeletonAnimation* load() {
        auto* node = SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas");
        scene->addChild(node);
        node->setStartListener([this](spTrackEntry* e) { note("start", e); });
        node->setEndListener([this](spTrackEntry* e) { note("end", e); });
        node->setCompleteListener([this](spTrackEntry* e) { note("complete", e); });
        node->setEventListener([this](spTrackEntry*, spEvent* ev) {
            events.push_back(std::to_string(elapsed) + " " + ev->data->name);
        });
        return node;
    }
    // Start, end and complete share one vector, so a test can check the order between different
    // kinds of callback and not just that each one came.
    void note(const char* what, spTrackEntry* e) { log.push_back(std::string(what) + " " + e->animation->name); }
    // Frames of kStep until `seconds`, keeping the total time the listeners see.
    void run(float seconds) {
        // The frame count is seconds divided by kStep: run(0.375f) gives three frames. A length
        // that is not a multiple of kStep would round up to one more whole frame.
        for (float t = 0; t < seconds; t += kStep) {
            // Added before the step, so a listener called inside it sees the time at which the
            // frame ends.
            elapsed += kStep;
            h.step(kStep);
        }
    }

    platform::test::Harness h;
    cocos2d::Scene* scene = nullptr;
    float elapsed = 0;
    // Holds the start, end and complete lines in the order they arrive; tests clear it when only
    // later callbacks matter.
    std::vector<std::string> log;
    std::vector<std::string> events;
};

TEST_F(SpineTest, ListsAnimationNamesAndDurations) {
    SkeletonAnimation* node = load();
    ASSERT_TRUE(node->isLoaded());
    const spSkeletonData* data = node->getSkeleton()->data;
    ASSERT_EQ(data->animationsCount, 3);
    std::vector<std::pair<std::string, float>> got;
    for (int i = 0; i < data->animationsCount; ++i) got.emplace_back(data->animations[i]->name, data->animations[i]->duration);
    // Sorting by name makes the comparison independent of the order in which the loader stores the
    // animations.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, float>>{{"attack", 0.5f}, {"idle", 1.0f}, {"walk", 0.75f}}));
    EXPECT_EQ(data->skinsCount, 2);
    // The message is written while load() parses the skeleton; the mesh is passed over and the
    // rest still loads.
    EXPECT_TRUE(platform::Log::contains("Spine: attachment type mesh skipped"));
}

TEST_F(SpineTest, MixesForEveryOrderedPairAndTheQueueHonoursThem) {
    SkeletonAnimation* node = load();
    const spSkeletonData* data = node->getSkeleton()->data;
    // Ordered pairs, because a mix from one animation to another is separate from the mix back:
    // three animations give 3 * 2 = 6.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < data->animationsCount; ++i)
        for (int j = 0; j < data->animationsCount; ++j)
            if (i != j) pairs.emplace_back(data->animations[i]->name, data->animations[j]->name);
    ASSERT_EQ(pairs.size(), 6u);
    float mix = 0.125f;
    // Each pair gets its own value, 0.25, 0.375 and so on up to 0.875. A lookup that swapped the
    // two names or overwrote another pair would return a wrong number.
    for (const auto& p : pairs) node->setMix(p.first, p.second, mix += 0.125f);
    mix = 0.125f;
    // Starting again from 0.125 and walking the pairs in the same order rebuilds the same values
    // without storing them.
    for (const auto& p : pairs) EXPECT_FLOAT_EQ(node->getMix(p.first, p.second), mix += 0.125f) << p.first << ">" << p.second;

    // walk (0.75 s) into attack with a 0.25 s mix: attack starts when walk reaches 0.5 s
    node->setMix("walk", "attack", 0.25f);
    // No delay is passed for attack, so its start is worked out from walk's length less the mix:
    // 0.75 - 0.25 = 0.5 s. The mix must therefore be set before the queueing.
    node->setAnimation(0, "walk", false);
    node->addAnimation(0, "attack", false);
    run(0.375f);
    EXPECT_STREQ(node->getCurrent()->animation->name, "walk");
    run(0.125f);
    EXPECT_STREQ(node->getCurrent()->animation->name, "attack");
    ASSERT_NE(node->getCurrent()->mixingFrom, nullptr);   // walk fades out under it
    // The fade lasts 0.25 s, two frames, after which the outgoing entry is let go.
    run(0.25f);
    EXPECT_EQ(node->getCurrent()->mixingFrom, nullptr);
}

TEST_F(SpineTest, AQueuedAnimationStartsWhenTheFirstEnds) {
    SkeletonAnimation* node = load();
    node->setAnimation(0, "attack", false);
    // With a delay of 0 and no mix set for this pair, idle takes over exactly at attack's end, 0.5
    // s. The two runs stop one frame before that point and right on it.
    node->addAnimation(0, "idle", true, 0);
    run(0.375f);
    EXPECT_STREQ(node->getCurrent()->animation->name, "attack");
    run(0.125f);
    EXPECT_STREQ(node->getCurrent()->animation->name, "idle");
    EXPECT_TRUE(node->getCurrent()->loop);
    // The finished animation reports complete and then end before its successor reports start.
    EXPECT_EQ(log, (std::vector<std::string>{"start attack", "complete attack", "end attack", "start idle"}));
}

// Queued behind an entry that ended long ago, a new one starts from its beginning, not part-way.
TEST_F(SpineTest, QueuedBehindAFinishedEntryStartsFromItsBeginning) {
    SkeletonAnimation* node = load();
    node->setAnimation(0, "attack", false);
    // Attack lasts 0.5 s, so it has been over for 1.5 s when walk is queued. Carrying that surplus
    // into walk, which lasts 0.75 s, would finish it in its first frame.
    run(2.0f);
    log.clear();
    node->addAnimation(0, "walk", false);
    run(0.125f);
    ASSERT_STREQ(node->getCurrent()->animation->name, "walk");
    // Exactly one frame of time, with nothing left over from the wait.
    EXPECT_FLOAT_EQ(node->getCurrent()->time, 0.125f);
    EXPECT_EQ(log, (std::vector<std::string>{"end attack", "start walk"}));   // not completed at once
    // Brings walk to 0.125 + 0.75 = 0.875 s, past its end at 0.75 s, so it completes now and not
    // earlier.
    run(0.75f);
    EXPECT_EQ(log.back(), "complete walk");
}

TEST_F(SpineTest, ListenersMaySetAnimationsWhileTheStateAdvances) {
    SkeletonAnimation* node = load();
    // Takes the place of the complete listener from load(), so it has to call note() itself to
    // keep the log filled. It changes tracks from inside the state's own update, which must cope
    // with entries being replaced and tracks being added under it.
    node->setCompleteListener([&](spTrackEntry* e) {
        note("complete", e);
        if (std::string(e->animation->name) == "attack") {
            node->setAnimation(0, "idle", true);
            node->setAnimation(2, "walk", true);   // a new track while track 0 is in hand
        }
    });
    node->setAnimation(0, "attack", false);
    // This queued walk never starts: setting idle on track 0 at 0.5 s drops the queue. The single
    // "start walk" in the log comes from track 2.
    node->addAnimation(0, "walk", false);
    // Six frames: attack completes at 0.5 s, and the remaining 0.25 s is too short for idle or the
    // walk on track 2 to complete a lap.
    run(0.75f);
    EXPECT_STREQ(node->getCurrent(0)->animation->name, "idle");
    EXPECT_STREQ(node->getCurrent(2)->animation->name, "walk");
    EXPECT_EQ(log, (std::vector<std::string>{"start attack", "complete attack", "end attack", "start idle", "start walk"}));
}

TEST_F(SpineTest, AFinishedEntryStaysCurrentHoldingItsLastPose) {
    SkeletonAnimation* node = load();
    node->setAnimation(0, "attack", false);
    // Twice attack's length. With nothing queued and no loop, the entry is neither cleared nor
    // ended, so the log holds no "end attack".
    run(1.0f);
    ASSERT_NE(node->getCurrent(), nullptr);
    EXPECT_STREQ(node->getCurrent()->animation->name, "attack");
    EXPECT_EQ(log, (std::vector<std::string>{"start attack", "complete attack"}));
    // A reference into the live skeleton, read after the run, so it shows the pose the last frame
    // applied.
    const spSlot& weapon = *node->getSkeleton()->slots[1];
    EXPECT_EQ(weapon.attachment, nullptr);          // hidden from 0.25 s on
    EXPECT_FLOAT_EQ(weapon.color.g, 0.0f);          // last colour key
    EXPECT_FLOAT_EQ(node->getSkeleton()->bones[2]->scaleX, 2.0f);
}

TEST_F(SpineTest, EventsFireAtTheirTimesOnEveryLap) {
    SkeletonAnimation* node = load();
    node->setAnimation(0, "walk", true);
    // Two laps of 0.75 s. The steps lie at 0.25 and 0.625 s in a lap, so the second lap gives 0.75
    // + 0.25 = 1.0 and 0.75 + 0.625 = 1.375. The run ends on the lap boundary, which counts as the
    // second completion.
    run(1.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"0.250000 step", "0.625000 step", "1.000000 step", "1.375000 step"}));
    EXPECT_EQ(log, (std::vector<std::string>{"start walk", "complete walk", "complete walk"}));
    events.clear();
    node->setAnimation(0, "attack", false);
    node->setTimeScale(2);
    // Restarts the clock the event stamps use, so the expected time counts from attack's start.
    elapsed = 0;
    // Each frame now moves the animation 0.25 s. The first reaches 0.25, short of the event at
    // 0.375; the second reaches 0.5 and fires it, so the stamp is that frame's end, 0.25.
    run(0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"0.250000 hit"});   // 0.375 s of animation at double speed
}

TEST_F(SpineTest, AnUnknownNameIsLoggedAndChangesNothing) {
    SkeletonAnimation* node = load();
    spTrackEntry* idle = node->setAnimation(0, "idle", true);
    node->addAnimation(0, "walk", true);
    // A successful setAnimation would replace idle and drop the queued walk, so the name has to be
    // looked up before the track is touched. The pointer check below shows that the very same
    // entry is still current.
    EXPECT_EQ(node->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(node->addAnimation(0, "swim", false), nullptr);
    EXPECT_TRUE(platform::Log::contains("Spine: Animation not found: fly"));
    EXPECT_TRUE(platform::Log::contains("Spine: Animation not found: swim"));
    EXPECT_EQ(node->getCurrent(), idle);
    // One full lap of idle. A looping entry gives way to its queued follower at the end of a lap,
    // so walk is current at 1.0 s.
    run(1.0f);
    EXPECT_STREQ(node->getCurrent()->animation->name, "walk");   // the queue survived
}

TEST_F(SpineTest, SkinsAndFlipChangeWhatIsDrawn) {
    SkeletonAnimation* node = load();
    node->setPosition(100, 100);
    h.step(kStep);
    // Keeps only this node's quads, which leaves out the debug bones record added later. The
    // records are copied, so the first set can still be compared after another frame is drawn.
    auto quadsOf = [&] {
        std::vector<platform::render::DrawRecord> out;
        for (const auto& r : platform::render::lastFrame())
            if (r.node == node && r.kind == platform::render::DrawRecord::Kind::Quad) out.push_back(r);
        return out;
    };
    auto plain = quadsOf();
    ASSERT_EQ(plain.size(), 2u);   // body and sword
    EXPECT_NE(plain[0].textureKey.find("hero.png"), std::string::npos);
    EXPECT_EQ(plain[1].textureRect.origin.x, 44);

    EXPECT_TRUE(node->setSkin("gold"));
    // An unknown skin is refused and the gold one stays on, as the sword's region in the next
    // frame shows.
    EXPECT_FALSE(node->setSkin("silver"));
    node->getSkeleton()->flipX = 1;
    node->setDebugBonesEnabled(true);
    h.step(kStep);
    auto flipped = quadsOf();
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_EQ(flipped[1].textureRect.origin.x, 56);   // the gold sword's region
    for (int i = 0; i < 4; ++i) {
        // The flip mirrors about the skeleton's own origin at x = 100, so a corner at 90 moves to
        // 110 while y stays the same.
        EXPECT_FLOAT_EQ(flipped[0].corners[i].x - 100, -(plain[0].corners[i].x - 100));
        EXPECT_FLOAT_EQ(flipped[0].corners[i].y, plain[0].corners[i].y);
    }
    bool debugRecorded = false;
    for (const auto& r : platform::render::lastFrame()) debugRecorded |= r.node == node && r.text == "debug bones";
    EXPECT_TRUE(debugRecorded);
    EXPECT_TRUE(node->setSkin(""));
}

TEST_F(SpineTest, BothSkinFormsGiveTheSameSkeleton) {
    // Here skins is an object keyed by skin name; the second text gives the same content as an
    // array of named entries with an attachments object.
    std::string objectForm = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"a"}],
        "skins":{"default":{"s":{"a":{"width":10,"height":20}}}},"animations":{"x":{}}})";
    std::string arrayForm = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"a"}],
        "skins":[{"name":"default","attachments":{"s":{"a":{"width":10,"height":20}}}}],"animations":{"x":{}}})";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(h.writablePath() + "form.atlas") << "form.png\nsize: 8,8\na\n  xy: 0, 0\n  size: 8, 8\n";
    // one file per form: parsed skeletons are shared by file name
    int form = 0;
    for (const auto& json : {objectForm, arrayForm}) {
        std::string file = h.writablePath() + "form" + std::to_string(form++) + ".json";
        std::ofstream(file) << json;
        auto* node = SkeletonAnimation::createWithJsonFile(file, h.writablePath() + "form.atlas");
        EXPECT_TRUE(node->isLoaded());
        // The bounds come from the attachment's 10 by 20, not the atlas region's 8 by 8. The
        // picture is centred on the root bone, so the left edge is at -10 / 2 = -5.
        cocos2d::Rect bounds = node->getSkeletonBounds();
        EXPECT_FLOAT_EQ(bounds.size.width, 10);
        EXPECT_FLOAT_EQ(bounds.size.height, 20);
        EXPECT_FLOAT_EQ(bounds.origin.x, -5);
    }
}

// Keys the skeleton cannot place still belong to the animation and count towards its length.
TEST_F(SpineTest, KeysOnUnknownBonesSlotsAndEventsCountTowardsTheDuration) {
    struct Row {
        const char* label;
        const char* animation;
        float duration;
    };
    // The bone and event rows also hold a key at 0.5 s on the known root. Counting only the keys
    // that can be placed would give 0.5 there instead of 2 and 3.
    const Row rows[] = {
        {"bone", R"({"bones":{"root":{"rotate":[{"time":0.5}]},"ghost":{"rotate":[{"time":2}]}}})", 2.0f},
        {"slot", R"({"slots":{"phantom":{"color":[{"time":1.5,"color":"ffffffff"}]}}})", 1.5f},
        {"event", R"({"bones":{"root":{"rotate":[{"time":0.5}]}},"events":[{"time":3,"name":"nobody"}]})", 3.0f},
    };
    std::ofstream(h.writablePath() + "ghost.atlas") << "ghost.png\nsize: 8,8\na\n  xy: 0, 0\n  size: 8, 8\n";
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string file = h.writablePath() + "ghost" + std::to_string(n++) + ".json";
        // The row's text becomes the body of animation "x", and the two braces written after it
        // close the animations object and the document.
        std::ofstream(file) << R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"animations":{"x":)"
                            << row.animation << "}}";
        auto* node = SkeletonAnimation::createWithJsonFile(file, h.writablePath() + "ghost.atlas");
        ASSERT_TRUE(node->isLoaded());
        ASSERT_EQ(node->getSkeleton()->data->animationsCount, 1);
        EXPECT_FLOAT_EQ(node->getSkeleton()->data->animations[0]->duration, row.duration);
    }
}

TEST_F(SpineTest, AMissingFileLeavesAnEmptySkeleton) {
    // The node is created even though its file is missing, with a skeleton and data that can be
    // read and hold no animations. Callers must check isLoaded(), not the pointer.
    auto* node = SkeletonAnimation::createWithJsonFile("nobody.json", "hero.atlas");
    scene->addChild(node);
    EXPECT_FALSE(node->isLoaded());
    EXPECT_EQ(node->getSkeleton()->data->animationsCount, 0);
    EXPECT_EQ(node->setAnimation(0, "idle", true), nullptr);
    EXPECT_TRUE(platform::Log::contains("Spine: skeleton not found: nobody.json"));
    // Two frames are updated and drawn with the empty skeleton in the scene, to show that neither
    // step needs loaded data.
    run(0.25f);
}

} // namespace
