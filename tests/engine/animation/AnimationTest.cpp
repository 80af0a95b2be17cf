/*
 * Runs Animation components in a world with frames of a tenth of a second and checks what plays,
 * the time and weight of each state, and the pose that reaches the object. Requests such as play
 * and crossFade change what is playing at once, while times, weights and poses move only when the
 * world steps. Most tests share four clips without keys, so timing is checked apart from poses;
 * tests about poses build their own keyed clips. Two small components act from inside a frame, one
 * to ask for a fade and one to record the pose. The last test hands JSON straight to the clip
 * loader and needs no world.
 */
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// Asks for a cross-fade from its per-frame entry or from a routine, in the frame it is told to.
class FadeAsker : public Component {
    RM_COMPONENT_CLASS(FadeAsker)
public:
    Animation* anim = nullptr;
    // Compared with the world's frame count. The per-frame entry asks only on an exact match, the
    // routine as soon as the count is no longer below it.
    std::uint64_t frame = 0;
    bool fromRoutine = false;
    void start() override {
        if (fromRoutine) startRoutine(Ask());
    }
    void update() override {
        if (!fromRoutine && time().frameCount == frame) anim->crossFade("Walk");
    }
    // Asks in the routine step of its frame, after the animations have advanced.
    Routine Ask() {
        while (time().frameCount < frame) co_await waitFrame();
        anim->crossFade("Walk");
    }
};

// Records the object's pose as the late entries see it.
class PoseWatcher : public Component {
    RM_COMPONENT_CLASS(PoseWatcher)
public:
    // One height for each late entry, so the last element belongs to the latest frame.
    std::vector<float> heights;
    void lateUpdate() override { heights.push_back(object().localPosition().y); }
};

}  // namespace

RM_DESCRIBE(FadeAsker, "TestFadeAsker") {}
RM_DESCRIBE(PoseWatcher, "TestPoseWatcher") {}

namespace {

class AnimationTest : public ::testing::Test {
protected:
    // With this frame time a count of frames reads as tenths of a second: Fire, 0.5 s long, takes
    // five frames at normal speed.
    AnimationTest() : world(WorldOptions{.seed = 1, .frameTime = 0.1f}) {}
    // Makes a new object at each call and gives it all four clips. The clips are handed over by
    // pointer and belong to the fixture.
    Animation& animated(const char* name = "Model") {
        auto* a = world.createObject(name).addComponent<Animation>();
        for (auto* c : {&fire, &idle, &walk, &reload}) a->addClip(c);
        return *a;
    }
    World world;
    AnimationClip fire{"Fire", 0.5f};
    AnimationClip idle{"Idle", 1.0f, WrapMode::Loop};
    AnimationClip walk{"Walk", 1.0f, WrapMode::Loop};
    AnimationClip reload{"Reload", 0.4f};
};

TEST_F(AnimationTest, AClipPlayedOnceEndsAndReportsNotPlaying) {
    struct Case {
        WrapMode wrap;
        float speed;
        int frames;
        bool playing;
        float time;
    } cases[] = {
        {WrapMode::Once, 1, 4, true, 0.4f},
        {WrapMode::Once, 1, 5, false, 0},          // ended and rewound
        {WrapMode::Once, 2, 3, false, 0},
        {WrapMode::Once, -1, 3, true, 0.2f},       // backwards from the end
        {WrapMode::Once, -1, 5, false, 0},
        {WrapMode::ClampForever, 1, 9, true, 0.5f},  // holds the last frame and goes on playing
        {WrapMode::Loop, 1, 7, true, 0.7f},        // time counts on past the length
        {WrapMode::PingPong, 1, 12, true, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << rmEnumName(c.wrap) << " speed " << c.speed << " frames " << c.frames);
        Animation& a = animated();
        a["Fire"]->wrapMode = c.wrap;
        a["Fire"]->speed = c.speed;
        ASSERT_TRUE(a.play("Fire"));
        // Each frame moves the time by 0.1 s times the speed. At speed 2 three frames come to 0.6
        // s, past the end at 0.5 s, so the clip stops and reads 0. At speed -1 three frames go
        // back from 0.5 to 0.2 s.
        world.run(static_cast<std::uint64_t>(c.frames));
        EXPECT_EQ(a.isPlaying("Fire"), c.playing);
        EXPECT_EQ(a.isPlaying(), c.playing);
        EXPECT_NEAR(a["Fire"]->time, c.time, 1e-4f);
        // Each case gets an object of its own, so the wrap mode and speed set on this one's state
        // go with it.
        world.destroyNow(a.object());
    }
}

TEST_F(AnimationTest, CrossFadeTakesItsLengthAndStopsWhatFadedOut) {
    Animation& a = animated();
    a.play("Idle");
    world.step();
    a.crossFade("Walk");  // the default fade, 0.3 s
    world.step();
    // One frame is 0.1 s of a 0.3 s fade, so Walk has gained a third and Idle has lost as much.
    EXPECT_NEAR(a["Walk"]->weight, 1.0f / 3, 1e-4f);
    EXPECT_NEAR(a["Idle"]->weight, 2.0f / 3, 1e-4f);
    EXPECT_TRUE(a.isPlaying("Idle"));
    world.run(2);
    EXPECT_NEAR(a["Walk"]->weight, 1.0f, 1e-5f);
    EXPECT_FALSE(a.isPlaying("Idle"));
    // Fading out to nothing stops a clip just as its end does: it is rewound too.
    EXPECT_FLOAT_EQ(a["Idle"]->time, 0);
    // Walk's own time has run since the request, three frames, and did not wait for the fade to
    // finish.
    EXPECT_NEAR(a["Walk"]->time, 0.3f, 1e-4f);
}

TEST_F(AnimationTest, AFadeAskedForEveryFrameKeepsItsPace) {
    Animation& a = animated();
    a.play("Idle");
    a.crossFade("Walk", 0.3f);
    world.step();
    a.crossFade("Idle", 0.3f);  // back: from 2/3 Idle at a whole weight per 0.3 s
    // Idle lacks one third, which a single frame supplies. The requests repeated after each step
    // must not start the fade over and so stretch it. The second frame shows that the full weight
    // holds.
    for (int i = 0; i < 2; ++i) {
        world.step();
        a.crossFade("Idle", 0.3f);
    }
    EXPECT_NEAR(a["Idle"]->weight, 1.0f, 1e-5f);
    EXPECT_FALSE(a.isPlaying("Walk"));
}

TEST_F(AnimationTest, ARequestCountsFromTheStartOfItsFrameWhereverItIsMade) {
    for (bool fromRoutine : {false, true}) {
        SCOPED_TRACE(fromRoutine ? "from a routine" : "from a per-frame entry");
        // A world of its own for each pass, so the frame count starts afresh and frame 2 means the
        // same moment both times.
        World w(WorldOptions{.seed = 1, .frameTime = 0.1f});
        SceneObject& o = w.createObject("Model");
        auto* a = o.addComponent<Animation>();
        a->addClip(&idle);
        a->addClip(&walk);
        a->play("Idle");
        auto* asker = o.addComponent<FadeAsker>();
        asker->anim = a;
        asker->frame = 2;
        asker->fromRoutine = fromRoutine;
        w.run(4);  // asked in frame 2; by the start of frame 4 two frames of the fade have passed
        // Two frames at a third each. If one way of asking got a step more than the other, it
        // would read 1 or 1/3 here.
        EXPECT_NEAR((*a)["Walk"]->weight, 2.0f / 3, 1e-4f);
        EXPECT_NEAR((*a)["Walk"]->time, 0.2f, 1e-4f);
        // The third frame completes the fade, which is what stops Idle.
        w.step();
        EXPECT_FALSE(a->isPlaying("Idle"));
    }
}

TEST_F(AnimationTest, QueuedCrossFadeStartsWhenWhatPlaysHasFinished) {
    Animation& a = animated();
    a.play("Fire");  // 0.5 s, once
    // The result is the state of a copy, not Reload's own state. Asking by the name Reload still
    // finds the copy once it plays.
    AnimationState* q = a.crossFadeQueued("Reload", 0.2f);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isQueuedClone());
    // Four frames bring Fire to 0.4 of its 0.5 s, so the queue must still wait.
    world.run(4);
    EXPECT_FALSE(a.isPlaying("Reload"));
    world.step();  // Fire reaches its end in this frame; the queued reload starts at its end
    EXPECT_FALSE(a.isPlaying("Fire"));
    EXPECT_TRUE(a.isPlaying("Reload"));
    // The copy starts at the end of this frame, so none of the frame counts towards its time or
    // its fade.
    EXPECT_FLOAT_EQ(q->weight, 0);
    EXPECT_FLOAT_EQ(q->time, 0);
    world.run(2);
    // Two frames are the whole 0.2 s fade, and the copy's time has moved by the same amount.
    EXPECT_NEAR(q->weight, 1, 1e-5f);
    EXPECT_NEAR(q->time, 0.2f, 1e-4f);
    world.run(2);  // the copy ends like its clip and goes away
    EXPECT_FALSE(a.isPlaying("Reload"));
    // The copy's state is gone from the animation, so q must not be read from here on.
    EXPECT_EQ(a.state("Reload - Queued Clone"), nullptr);
    // The copy does not stay behind as a fifth clip.
    EXPECT_EQ(a.clipCount(), 4);
}

TEST_F(AnimationTest, QueuedAfterALoopWaitsForTheCycleAndPlayNowDoesNot) {
    Animation& a = animated();
    a.play("Idle");  // loops every second
    world.run(3);
    a.playQueued("Reload");
    // Three frames before the request and six after it make 0.9 s, just short of the end of Idle's
    // cycle.
    world.run(6);
    EXPECT_FALSE(a.isPlaying("Reload"));
    world.step();  // the frame that reaches 1.0 s ends Idle's cycle
    EXPECT_TRUE(a.isPlaying("Reload"));
    EXPECT_FALSE(a.isPlaying("Idle"));

    Animation& b = animated("Other");
    b.play("Idle");
    // PlayNow does not wait for the cycle: Fire plays before the world has stepped and fades in
    // over the three frames below, while Idle fades out.
    AnimationState* now = b.crossFadeQueued("Fire", 0.3f, QueueMode::PlayNow);
    EXPECT_TRUE(b.isPlaying("Fire"));
    world.run(3);
    EXPECT_NEAR(now->weight, 1, 1e-5f);
    EXPECT_FALSE(b.isPlaying("Idle"));

    Animation& c = animated("Third");
    c.play("Idle");
    c.crossFadeQueued("Fire");
    c.stop("Fire");  // drops the queued copy
    // Idle's cycle ends at 1.0 s, when the queued copy would have started. At 1.2 s that copy
    // would still be playing, so this moment shows that it was dropped.
    world.run(12);
    EXPECT_FALSE(c.isPlaying("Fire"));
    EXPECT_TRUE(c.isPlaying("Idle"));
}

TEST_F(AnimationTest, PlayStopsItsLayerOrEverythingAndWrapDefaultsCanBeOverridden) {
    LogCapture logs;
    Animation& a = animated();
    a.setWrapMode(WrapMode::Loop);
    // Set after the default for the whole animation, so Fire keeps its own mode.
    a["Fire"]->wrapMode = WrapMode::Once;
    a["Fire"]->layer = 1;
    a.play("Idle");
    a.play("Fire");
    EXPECT_TRUE(a.isPlaying("Idle"));  // another layer
    // Walk and Idle share a layer, so Walk stops Idle. Fire is on layer 1 and plays on.
    a.play("Walk");
    EXPECT_FALSE(a.isPlaying("Idle"));
    EXPECT_TRUE(a.isPlaying("Fire"));
    // Two seconds: well past Fire's 0.5 s, and two full rounds of Walk.
    world.run(20);
    EXPECT_FALSE(a.isPlaying("Fire"));  // once, though the animation loops by default
    EXPECT_TRUE(a.isPlaying("Walk"));
    a.play("Fire");
    // StopAll reaches across layers: both Walk and the restarted Fire must end.
    a.play("Reload", PlayMode::StopAll);
    EXPECT_EQ(a.playingNames(), std::vector<std::string>{"Reload"});
    EXPECT_FALSE(a.play("Sprint"));
    EXPECT_FALSE(a.crossFade("Sprint"));
    // Two requests failed, but the missing name is logged just once.
    EXPECT_EQ(logs.count("no clip named 'Sprint'"), 1u);
}

TEST_F(AnimationTest, PoseKeysMoveTheObjectBeforeTheLateEntries) {
    AnimationClip up{"LiftUp", 2.0f};
    up.positionKeys = {{0, Vec3(0, 0, 0)}, {2, Vec3(0, 4, 0)}};
    AnimationClip open{"Open", 1.0f};
    open.rotationKeys = {{0, math::identity()}, {1, math::euler(0, 90, 0)}};
    SceneObject& lift = world.createObject("Lift");
    auto* anim = lift.addComponent<Animation>();
    anim->addClip(&up);
    auto* watcher = lift.addComponent<PoseWatcher>();
    SceneObject& door = world.createObject("Door");
    auto* doorAnim = door.addComponent<Animation>();
    doorAnim->addClip(&open);

    anim->play("LiftUp");
    doorAnim->play("Open");
    // Half a second. The lift climbs 4 units in 2 s and so stands at 1, and the door is halfway to
    // 90 degrees.
    world.run(5);
    EXPECT_NEAR(lift.localPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(door.localEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(watcher->heights.back(), 1.0f, 1e-4f);  // this frame's pose, not the last one
    // 2.5 s in all, past the end of both clips.
    world.run(20);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(lift.localPosition().y, 4.0f, 1e-5f);  // the last key stays when the clip stops
    EXPECT_NEAR(door.localEulerAngles().y, 90.0f, 1e-3f);
    lift.setLocalPosition(Vec3(7, 0, 0));  // nothing plays: scripts own the pose again
    world.step();
    EXPECT_EQ(lift.localPosition(), Vec3(7, 0, 0));
}

TEST_F(AnimationTest, CrossFadingKeyedClipsBlendsTheirPoses) {
    AnimationClip low{"Low", 1.0f, WrapMode::ClampForever};
    // A single key makes the pose constant, and ClampForever keeps the clip playing, so the height
    // below depends on the weights alone.
    low.positionKeys = {{0, Vec3(0, 0, 0)}};
    AnimationClip high{"High", 1.0f, WrapMode::ClampForever};
    high.positionKeys = {{0, Vec3(0, 3, 0)}};
    SceneObject& o = world.createObject("Platform");
    auto* a = o.addComponent<Animation>();
    a->addClip(&low);
    a->addClip(&high);
    a->play("Low");
    world.step();
    a->crossFade("High", 0.3f);
    world.step();
    // A third of the way into the fade: 2/3 of height 0 and 1/3 of height 3 make 1.
    EXPECT_NEAR(o.localPosition().y, 1.0f, 1e-4f);
    world.run(2);
    EXPECT_NEAR(o.localPosition().y, 3.0f, 1e-4f);
}

TEST_F(AnimationTest, AnAnimationThatIsOffDoesNotAdvance) {
    Animation& a = animated();
    a.play("Fire");
    a.object().setActive(false);
    world.run(10);
    a.object().setActive(true);
    EXPECT_TRUE(a.isPlaying("Fire"));
    // The ten frames spent inactive did not count, and Fire is still marked as playing.
    EXPECT_FLOAT_EQ(a["Fire"]->time, 0);
    a.setEnabled(false);
    world.run(10);
    a.setEnabled(true);
    // Disabling the component holds the time in the same way. Only these two frames count, hence
    // 0.2 s.
    world.run(2);
    EXPECT_NEAR(a["Fire"]->time, 0.2f, 1e-4f);
}

TEST(AnimationClipManifest, ReadsKeysAndNamesEveryFault) {
    struct Case {
        const char* json;
        std::vector<std::string> faultyKeys;
    } cases[] = {
        {R"({"type": "AnimationClip", "length": 2, "wrapMode": "Loop",
             "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [0, 4, 0], "rotation": [0, 90, 0]}]})", {}},
        {R"({"length": 1, "wrapMode": "sometimes"})", {"wrapMode"}},
        {R"({"length": 1, "keys": [{"time": 0.5, "position": [0, 1]}, {"time": 0.2, "rotation": [0, 0, 0]}]})",
         {"keys/0/position", "keys/1/time"}},
        {R"({"length": 1, "keys": [{"time": -1, "position": [0, 0, 0]}, {"time": 0.5}]})", {"keys/0/time", "keys/1"}},
        {R"({"lenght": 1})", {"lenght", "length"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value entry;
        ASSERT_TRUE(Json::Reader().parse(c.json, entry));
        std::vector<AssetProblem> problems;
        // The loader is looked up by its type name and called with the asset's name, its JSON
        // entry and a list that it adds problems to.
        auto asset = (*AssetKinds::find("AnimationClip"))("LiftUp", entry, problems);
        std::vector<std::string> keys;
        for (auto& p : problems) keys.push_back(p.field);
        // Compares the order as well as the fields. Both faults of a file must be reported: the
        // misspelt "lenght" counts once as an unknown field and once more because the length is
        // then missing.
        EXPECT_EQ(keys, c.faultyKeys);
        if (!c.faultyKeys.empty()) {
            // One problem is enough for the loader to return no clip.
            EXPECT_EQ(asset, nullptr);
            continue;
        }
        auto* clip = dynamic_cast<AnimationClip*>(asset.get());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
        // Time 1 lies halfway between heights 0 and 4.
        EXPECT_NEAR(clip->positionAt(1).y, 2.0f, 1e-5f);
        EXPECT_NEAR(math::eulerAngles(clip->rotationAt(2)).y, 90.0f, 1e-3f);
        // Positions and rotations are kept in separate lists. Only the second key has a rotation,
        // so that list holds one entry, though the file has two keys.
        EXPECT_EQ(clip->rotationKeys.size(), 1u);
    }
}

}  // namespace
