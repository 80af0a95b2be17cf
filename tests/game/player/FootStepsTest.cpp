/*
 * Checks which footstep sounds a moving player starts, how loud they are and how far apart, for
 * the capsule walker and for the rigid body walker. Speed selects silence, walking or running, and
 * the tag of the touched ground selects the set of clips. Each step then closes the component's
 * step flag until its wait is over. The tests read the result from the audio system's list of
 * started sounds, filtered by a helper to those of the player.
 */
#include "Arena.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/player/FPSwalker2.h"
#include "game/player/FootSteps.h"
#include "game/player/FootStepsRigidbody.h"
#include "game/player/RigidController.h"

#include <gtest/gtest.h>

using namespace rm;
using playtest::Arena;

namespace {

// The footstep component is given pointers to these members, so the object must stay in scope
// while the arena runs.
struct Clips {
    AudioClip c1{"concrete1", 0.2f}, c2{"concrete2", 0.2f}, w1{"wood1", 0.2f}, d1{"dirt1", 0.2f}, m1{"metal1", 0.2f};
    void give(FootStepSounds& f) {
        f.concrete = {&c1, &c2};
        f.wood = {&w1};
        f.dirt = {&d1};
        f.metal = {&m1};
    }
};

// The sounds the player's source started, as (clip, volume, time).
std::vector<SoundStart> steps(Arena& arena) {
    // Sounds are matched by the object's name, so a player built by hand must also be called
    // "Player". One-shot sounds are left out because footsteps play on the source itself.
    std::vector<SoundStart> out;
    for (const auto& s : arena.world.system<AudioSystem>().starts())
        if (s.object == "Player" && !s.oneShot) out.push_back(s);
    return out;
}

}  // namespace

TEST(FootStepsTest, TheCapsuleWalkerStepsByItsSpeedAndTheSurface) {
    struct Case {
        float walkSpeed;
        const char* tag;
        const char* clip;  // nullptr: silent
        float volume;
        double gap;
    };
    // Speed 6 walks at volume 0.1 every 0.45 s and 10 runs at 0.3 every 0.25 s, while 7.5 falls
    // between the bands and 3 lies below them. Untagged ground sounds like concrete, and a tag
    // without a clip set of its own, such as Slide, is silent.
    for (Case k : {Case{6, "Wood", "wood1", 0.1f, 0.45}, Case{10, "Metal", "metal1", 0.3f, 0.25},
                   Case{6, "Untagged", "concrete", 0.1f, 0.45}, Case{7.5f, "Concrete", nullptr, 0, 0},
                   Case{3, "Dirt", nullptr, 0, 0}, Case{6, "Slide", nullptr, 0, 0}}) {
        Arena arena;
        arena.box("Floor", {0, -0.5f, 0}, {400, 1, 400}, k.tag);
        arena.player({0, 0, 0});
        Clips clips;
        auto* feet = arena.playerObject->addComponent<FootSteps>();
        clips.give(*feet);
        arena.walker->walkSpeed = k.walkSpeed;
        arena.steps(5);
        arena.world.input().setAxis("Vertical", 1);
        arena.steps(100);
        auto s = steps(arena);
        if (!k.clip) {
            EXPECT_TRUE(s.empty()) << k.walkSpeed << " " << k.tag;
            continue;
        }
        ASSERT_GE(s.size(), 3u) << k.tag;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Compares only the beginning, so that "concrete" accepts either of the two concrete
            // clips.
            EXPECT_EQ(s[i].clip.rfind(k.clip, 0), 0u) << k.tag;
            EXPECT_FLOAT_EQ(s[i].volume, k.volume) << k.tag;
            // The next step comes at the first contact after the wait ends: a frame or two later.
            if (i > 0) {
                EXPECT_GE(s[i].time - s[i - 1].time, k.gap - 1e-6) << k.tag;
                // The 0.041 is two frames of 0.02 s and a little slack for rounding.
                EXPECT_LE(s[i].time - s[i - 1].time, k.gap + 0.041) << k.tag;
            }
        }
    }
}

TEST(FootStepsTest, TheRigidWalkerIsSilentOnTheBandEdgesInTheAirAndWithoutAWalker) {
    Arena arena;
    auto& floor = arena.box("Floor", {0, -0.5f, 0}, {400, 1, 400}, "Dirt");
    auto& p = arena.world.createObject("Player");
    p.setPosition({0, 20, 0});  // away from everything: the contacts below are made by hand
    auto* body = p.addComponent<RigidBody>();
    // Without gravity the body stays clear of the floor, and the velocity set for a case is not
    // altered by falling.
    body->setUseGravity(false);
    p.addComponent<CapsuleCollider>();
    p.addComponent<AudioSource>()->playOnAwake = false;
    auto* walker = p.addComponent<RigidController>();
    Clips clips;
    auto* feet = p.addComponent<FootStepsRigidbody>();
    clips.give(*feet);
    arena.steps(1);
    Collision onFloor;
    onFloor.collider = floor.getComponent<BoxCollider>();
    struct Case {
        float speed;
        bool grounded;
        const char* clip;
        float volume;
    };
    // Both band edges are silent here: 8 walks and 12 runs, but exactly 6 and exactly 10 give
    // nothing. The last case repeats a running speed in the air, so only the missing ground can
    // silence it.
    for (Case k : {Case{8, true, "dirt1", 0.1f}, Case{12, true, "dirt1", 0.3f}, Case{10, true, nullptr, 0},
                   Case{6, true, nullptr, 0}, Case{12, false, nullptr, 0}}) {
        arena.world.system<AudioSystem>().clearStarts();
        body->setVelocity({0, 0, k.speed});
        walker->grounded = k.grounded;
        feet->onCollisionStay(onFloor);
        auto s = steps(arena);
        if (!k.clip) {
            EXPECT_TRUE(s.empty()) << k.speed;
        } else {
            ASSERT_EQ(s.size(), 1u) << k.speed;
            EXPECT_EQ(s[0].clip, k.clip);
            EXPECT_FLOAT_EQ(s[0].volume, k.volume);
            // Grounded is set again because a frame has no part in this check: the second contact
            // must be refused by the running wait and by nothing else.
            walker->grounded = true;
            feet->onCollisionStay(onFloor);  // a step is sounding: no second one
            EXPECT_EQ(steps(arena).size(), 1u);
        }
        // Thirty frames are 0.6 s, longer than the walking wait of 0.45 s, so the flag is open
        // again for the next case.
        arena.steps(30);  // past any wait
        EXPECT_TRUE(feet->step);
    }
    // No walker on the object: never grounded.
    arena.world.destroy(*walker);
    arena.steps(1);
    arena.world.system<AudioSystem>().clearStarts();
    // This speed sounded in the first case, so the silence now comes from the missing walker.
    body->setVelocity({0, 0, 8});
    feet->onCollisionStay(onFloor);
    EXPECT_TRUE(steps(arena).empty());
}

TEST(FootStepsTest, AnEmptyClipSetPlaysNothingButKeepsTheStepTiming) {
    Arena arena;
    arena.box("Floor", {0, -0.5f, 0}, {400, 1, 400}, "Wood");
    arena.player({0, 0, 0});
    auto* feet = arena.playerObject->addComponent<FootSteps>();
    arena.steps(5);
    arena.world.input().setAxis("Vertical", 1);
    // Both loops stop after 50 frames, so a flag that never changes fails a check instead of
    // hanging the test.
    int frames = 0;
    while (feet->step && frames < 50) arena.steps(1), ++frames;
    ASSERT_FALSE(feet->step);  // a silent step holds off the next as a sounding one would
    int held = 0;
    while (!feet->step && held < 50) arena.steps(1), ++held;
    // The wait of 0.45 s is 22.5 frames, and the tolerance admits exactly 22 or 23.
    EXPECT_NEAR(held * 0.02, 0.45, 0.021);
    EXPECT_TRUE(steps(arena).empty());
}

TEST(FootStepsTest, TheRigidWalkerStepsWhicheverOfTheTwoComesFirstOnThePlayer) {
    for (bool feetFirst : {true, false}) {
        Arena arena;
        arena.box("Floor", {0, -0.5f, 0}, {400, 1, 400}, "Wood");
        // Everything is added and the clips are handed over inside the batch, so the two rounds
        // differ only in the order of the components.
        arena.world.beginAwakeBatch();
        auto& p = arena.world.createObject("Player");
        p.setPosition({0, 1.01f, 0});
        p.addComponent<RigidBody>()->setMass(80);
        p.addComponent<CapsuleCollider>();
        p.addComponent<AudioSource>()->playOnAwake = false;
        Clips clips;
        FootStepsRigidbody* feet = nullptr;
        if (feetFirst) feet = p.addComponent<FootStepsRigidbody>();
        p.addComponent<RigidController>();
        if (!feetFirst) feet = p.addComponent<FootStepsRigidbody>();
        clips.give(*feet);
        arena.world.endAwakeBatch();
        arena.steps(10);
        arena.world.input().setAxis("Vertical", 1);  // walking at 8 m/s, the middle of the walking band
        arena.steps(100);
        auto s = steps(arena);
        // The 100 frames last 2 s, which holds at least three steps 0.45 s apart.
        ASSERT_GE(s.size(), 3u) << (feetFirst ? "footsteps first" : "walker first");
        for (const auto& x : s) {
            EXPECT_EQ(x.clip, "wood1");
            EXPECT_FLOAT_EQ(x.volume, 0.1f);
        }
    }
}
