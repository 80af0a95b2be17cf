// The simple chasers: where the frame-driven one stands and how often it strikes, its strict
// ranges, its jittering pace; and the rigid-body pusher.
#include "DamageTaker.h"

#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/AI.h"
#include "game/enemies/AIRigidbody.h"

#include <gtest/gtest.h>

#include <set>

using namespace rm;

namespace {

// The player is never moved from where it was created, so distance() can measure from the origin.
struct ChaseLevel {
    World world{WorldOptions{.seed = 4, .frameTime = 0.02f}};
    DamageTaker* health = nullptr;
    ChaseLevel() {
        auto& p = world.createObject("Player");
        p.setTag("Player");
        health = p.addComponent<DamageTaker>();
    }
    // The step taken here lets the chaser start before a test changes its fields, so it has
    // already lived one frame when it is returned.
    AI* chaser(float d) {
        auto& o = world.createObject("Chaser");
        o.setPosition({0, 0, -d});
        auto* ai = o.addComponent<AI>();
        world.step();
        return ai;
    }
    float distance(AI* ai) { return math::distance(ai->object().position(), Vec3(0.0f)); }
};

}  // namespace

TEST(AI, StandsThreeToFourMetresOffAndStrikesForFiveEveryOneAndAHalfSecondsOnlyWithinThree) {
    ChaseLevel lv;
    AI* ai = lv.chaser(8);
    lv.world.runSeconds(4);
    EXPECT_TRUE(ai->chasing);
    EXPECT_GE(lv.distance(ai), 3.0f);
    EXPECT_LT(lv.distance(ai), 4.0f);
    EXPECT_TRUE(lv.health->hits.empty());  // between 3 and 4 metres: no strike

    // Put inside 3 metres by hand, because left alone it halts farther out. Strikes then fall at
    // about 0, 1.5 and 3 s; a fourth would be due at 4.5 s, after the 4 s run has ended.
    ai->object().setPosition({0, 0, -2});
    lv.world.runSeconds(4.0);
    ASSERT_EQ(lv.health->hits.size(), 3u);  // at once, then 1.5 s and 3 s later
    for (float h : lv.health->hits) EXPECT_FLOAT_EQ(h, 5.0f);
    EXPECT_NEAR(lv.health->times[1] - lv.health->times[0], 1.5, 0.03);
    EXPECT_NEAR(lv.health->times[2] - lv.health->times[1], 1.5, 0.03);
}

TEST(AI, RangesAreStrictAndThePaceJitters) {
    ChaseLevel lv;
    AI* idle = lv.chaser(10);
    lv.world.step();
    EXPECT_FALSE(idle->chasing);
    // One centimetre decides: 10 starts nothing, 9.99 starts the chase, so the comparison must be
    // a strict less-than.
    idle->object().setPosition({0, 0, -9.99f});
    lv.world.step();
    EXPECT_TRUE(idle->chasing);

    ChaseLevel lv2;
    AI* far = lv2.chaser(20);
    far->chasing = true;
    far->object().setEulerAngles({0, 180, 0});
    lv2.world.step();
    EXPECT_TRUE(far->chasing);

    ChaseLevel lv3;
    AI* walker = lv3.chaser(30);
    walker->chasing = true;
    std::set<int> paces;
    // Both paces can turn up in the set only if moveSpeed changes during these 40 steps.
    for (int i = 0; i < 40; ++i) {
        lv3.world.step();
        paces.insert(walker->moveSpeed);
    }
    EXPECT_EQ(paces, (std::set<int>{4, 5}));
}

TEST(AIRigidbody, PushesForwardAndRightUntilItsSpeedLimit) {
    World world{WorldOptions{.seed = 1, .frameTime = 0.02f}};
    auto& o = world.createObject("Crate");
    auto* body = o.addComponent<RigidBody>();
    body->setUseGravity(false);
    o.addComponent<SphereCollider>();
    auto* push = o.addComponent<AIRigidbody>();
    push->maxSpeed = 2;
    world.runSeconds(3);
    Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, v.z, 1e-4f);  // equal pushes forward (z) and right (x)
    EXPECT_GE(math::length(v), 2.0f);
    // The last push may begin just below the limit, so the speed can overshoot by one step's gain.
    // Two equal pushes at right angles add up to about 1.41 times force / mass * 0.02, which the
    // factor 1.5 covers.
    EXPECT_LT(math::length(v), 2.0f + push->force / body->mass() * 0.02f * 1.5f);
    EXPECT_TRUE(body->freezeRotation());
}
