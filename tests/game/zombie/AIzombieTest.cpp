#include "../player/Arena.h"

#include "engine/animation/Animation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/SphereCollider.h"
#include "engine/services/Waypoint.h"
#include "game/enemies/AIzombie.h"
#include "game/player/PlayerDamageNew.h"

#include <gtest/gtest.h>

using namespace rm;
using playtest::Arena;

namespace {

class ZombieTest : public ::testing::Test {
protected:
    void SetUp() override { arena.ground(); }

    // A zombie standing at `feet`, facing `yaw` degrees; its model carries "Idle" and "Fury".
    AIzombie& zombie(Vec3 feet, float yaw = 0) {
        World& w = arena.world;
        w.beginAwakeBatch();
        auto& z = w.createObject("Zombie");
        z.setPosition(feet + Vec3(0, 1, 0));
        z.setRotation(math::euler(0, yaw, 0));
        z.setTag("Enemy");
        z.addComponent<CharacterCapsule>();
        auto& m = w.createObject("Model", &z);
        auto* anim = m.addComponent<Animation>();
        anim->addClip(&idle);
        anim->addClip(&fury);
        anim->playAutomatically = false;
        auto* ai = z.addComponent<AIzombie>();
        ai->anim = ObjectRef(m);
        w.endAwakeBatch();
        zombieObject = &z;
        return *ai;
    }
    // The zombie's target: a capsule tagged "Player" with health 100, its centre at `centre`.
    PlayerDamageNew& target(Vec3 centre) {
        World& w = arena.world;
        auto& p = w.createObject("Player");
        p.setTag("Player");
        p.setPosition(centre);
        p.addComponent<CharacterCapsule>();
        auto* h = p.addComponent<PlayerDamageNew>();
        h->hitPoints = 100;
        targetObject = &p;
        return *h;
    }
    Waypoint& waypoint(const std::string& name, Vec3 at) {
        auto& o = arena.world.createObject(name);
        o.setPosition(at);
        return *o.addComponent<Waypoint>();
    }
    Animation& model() { return *zombieObject->find("Model")->getComponent<Animation>(); }
    static Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
    Vec3 here() const { return flat(zombieObject->position()); }
    // Runs until game time reaches `t` seconds.
    void until(double t) {
        while (arena.world.time().time < t - 1e-9) arena.steps(1);
    }

    Arena arena;
    AnimationClip idle{"Idle", 1}, fury{"Fury", 0.8f};
    SceneObject* zombieObject = nullptr;
    SceneObject* targetObject = nullptr;
};

}  // namespace

TEST_F(ZombieTest, StartTakesThePlayerAsTargetWhenNoneIsSet) {
    target({0, 1, 50});
    auto& ai = zombie({0, 0, 0});
    arena.steps(1);
    EXPECT_EQ(ai.target.get(), targetObject);
}

TEST_F(ZombieTest, SightReachesExactlyAttackRangeAndNeedsAClearLineToTheTargetItself) {
    auto& ai = zombie({0, 0, 0});
    target({0, 1, 30});
    ai.target = ObjectRef(targetObject);
    arena.steps(1);
    targetObject->setPosition({0, 1, 30});
    zombieObject->setPosition({0, 1, 0});
    EXPECT_TRUE(ai.CanSeeTarget());  // at exactly 30
    targetObject->setPosition({0, 1, 30.01f});
    EXPECT_FALSE(ai.CanSeeTarget());
    targetObject->setPosition({0, 1, 20});
    auto& wall = arena.box("Wall", {0, 1, 10}, {4, 3, 0.5f});
    EXPECT_FALSE(ai.CanSeeTarget());  // behind a wall
    wall.setActive(false);
    EXPECT_TRUE(ai.CanSeeTarget());
    targetObject->getComponent<CharacterCapsule>()->setEnabled(false);
    EXPECT_FALSE(ai.CanSeeTarget());  // the line hits nothing at all
    ai.target = ObjectRef();
    EXPECT_FALSE(ai.CanSeeTarget());
}

TEST_F(ZombieTest, ItsOwnHeadDoesNotBlindIt) {
    auto& ai = zombie({0, 0, 0});
    auto& head = arena.world.createObject("Head", zombieObject);
    head.setLocalPosition({0, 0.8f, 0.3f});
    head.addComponent<SphereCollider>()->setRadius(0.3f);
    target({0, 9, 12});  // up high: the line leaves through the head
    ai.target = ObjectRef(targetObject);
    arena.steps(1);
    EXPECT_TRUE(ai.CanSeeTarget());
}

TEST_F(ZombieTest, InsideDontComeCloserRangeItTurnsOnTheSpot) {
    auto& ai = zombie({0, 0, 0}, 180);  // facing away
    target({3, 1, 0});
    ai.target = ObjectRef(targetObject);
    arena.steps(5);
    Vec3 start = here();
    arena.steps(100);
    EXPECT_NEAR(math::distance(here(), start), 0, 0.02f);
    EXPECT_LT(math::angle(zombieObject->forward(), Vec3(1, 0, 0)), 2.0f);  // now facing the target
}

TEST_F(ZombieTest, OutsideItWalksSlowedByHowFarItFacesAway) {
    auto& ai = zombie({0, 0, 0});
    arena.steps(2);
    for (float yaw : {0.0f, 60.0f, 120.0f}) {
        zombieObject->setRotation(math::euler(0, yaw, 0));
        ai.MoveTowards(zombieObject->position() + Vec3(0, 0, 10));
        float factor = math::clamp01(math::dot(zombieObject->forward(), Vec3(0, 0, 1)));
        Vec3 v = zombieObject->getComponent<CharacterCapsule>()->velocity();
        EXPECT_NEAR(math::length(flat(v)), 3 * factor, 0.05f) << yaw;
    }
    // The turn keeps it upright: only the yaw changes.
    EXPECT_NEAR(zombieObject->eulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(zombieObject->eulerAngles().z, 0, 1e-3f);
}

TEST_F(ZombieTest, WithinHalfAMetreOfItsGoalItFadesToIdleAndStops) {
    auto& ai = zombie({0, 0, 0});
    arena.steps(2);
    model().play("Fury");
    Vec3 start = here();
    for (int i = 0; i < 30; ++i) {
        ai.MoveTowards(zombieObject->position() + Vec3(0.3f, 5, 0.3f));  // 0.42 m away on the ground
        arena.steps(1);
    }
    EXPECT_EQ(here(), start);
    EXPECT_GT(model().state("Idle")->weight, 0.8f);
}

TEST_F(ZombieTest, AStrikeLands035SecondsLaterEvenIfThePlayerHasMovedAway) {
    auto& ai = zombie({0, 0, 0});
    ai.HitDistance = 2;
    ai.damage = 10;
    auto& health = target({0, 1, 1.5f});  // in front, in reach, straight ahead
    arena.steps(1);                        // the strike starts at once, at game time 0
    EXPECT_EQ(model().state("Fury")->time, 0.0f);  // rewound
    targetObject->setPosition({0, 1, 28});
    until(0.34);
    EXPECT_EQ(health.hitPoints, 100);
    until(0.36);
    EXPECT_EQ(health.hitPoints, 90);
}

TEST_F(ZombieTest, ASearchThatNeverSeesThePlayerEndsAfterTenSecondsAndThePatrolGoesOn) {
    waypoint("Post", {0, 1, -20});
    auto& ai = zombie({0, 0, 0});
    target({0, 1, 10});
    arena.steps(1);  // sees the target: the chase begins, the patrol's waypoint stays "Post"
    ASSERT_EQ(ai.currentWaypoint->object().name(), "Post");
    arena.box("Wall", {0, 1.5f, 5}, {10, 3, 0.5f});  // the target is hidden from now on
    double hidden = arena.world.time().time;
    until(hidden + 9.9);
    // Searching: it went to where it last saw the target (before the wall) and waits there.
    EXPECT_GT(zombieObject->position().z, 3.0f);
    Vec3 atSearch = here();
    until(hidden + 10.4);
    EXPECT_LT(zombieObject->position().z, atSearch.z - 0.3f);  // walking back towards "Post"
    EXPECT_EQ(ai.currentWaypoint->object().name(), "Post");
}

TEST_F(ZombieTest, WithDefaultsAVisibleTargetBeyondTheGiveUpDistanceIsNeverChased) {
    waypoint("Post", {-20, 1, 0});
    auto& ai = zombie({0, 0, 0});
    ai.attackRange = 100;  // sees as far as 100 m, but gives up beyond 45
    target({0, 1, 50});
    arena.steps(100);
    EXPECT_LT(zombieObject->position().x, -2.0f);  // patrolling, not chasing
    EXPECT_NEAR(zombieObject->position().z, 0, 0.5f);
}

TEST_F(ZombieTest, PickNextWaypointTakesTheOneMostNearlyAheadAndTheFirstOfEquals) {
    auto& ai = zombie({0, 0, 0});
    auto& current = waypoint("Current", {0, 1, 0});
    auto& left = waypoint("Left", {-5, 1, 5});
    auto& right = waypoint("Right", {5, 1, 5});
    auto& behind = waypoint("Behind", {0, 1, -5});
    auto& alone = waypoint("Alone", {50, 1, 50});
    current.changeConnections({Ref<Waypoint>(&behind), Ref<Waypoint>(&left), Ref<Waypoint>(&right)});
    arena.steps(1);
    EXPECT_EQ(ai.PickNextWaypoint(&current), &left);  // left and right score alike: scene order decides
    zombieObject->setRotation(math::euler(0, 90, 0));
    EXPECT_EQ(ai.PickNextWaypoint(&current), &right);
    EXPECT_EQ(ai.PickNextWaypoint(&alone), &alone);  // no connections: stays
}

TEST_F(ZombieTest, PatrolWalksFromWaypointToWaypoint) {
    auto& a = waypoint("A", {0, 1, 0});
    auto& b = waypoint("B", {0, 1, 12});
    auto& c = waypoint("C", {12, 1, 12});
    b.changeConnections({Ref<Waypoint>(&a), Ref<Waypoint>(&c)});
    auto& ai = zombie({0, 0, 1});
    arena.steps(1);
    EXPECT_EQ(ai.currentWaypoint.get(), &b);  // A was within 2 m: the next one ahead is B
    float closestToC = 1e9f;
    while (ai.currentWaypoint.get() != &b || closestToC > 2) {  // through B to C, and back to B
        ASSERT_LT(arena.world.time().time, 20.0);
        arena.steps(1);
        if (ai.currentWaypoint.get() == &a) FAIL() << "A lies behind B and C; the zombie never turns back to it first";
        closestToC = std::min(closestToC, math::distance(here(), Vec3(12, 0, 12)));
    }
    EXPECT_LT(closestToC, 2.0f);  // C is a dead end: the only way on is back to B
}

TEST_F(ZombieTest, InALevelWithoutWaypointsItStandsStillYetStillHunts) {
    auto& wall = arena.box("Wall", {0, 1.5f, 5}, {10, 3, 0.5f});
    target({0, 1, 12});
    auto& ai = zombie({0, 0, 0});
    arena.steps(50);
    EXPECT_LT(math::length(here()), 0.01f);
    EXPECT_FALSE(ai.currentWaypoint);
    wall.setActive(false);
    arena.steps(50);
    EXPECT_GT(zombieObject->position().z, 2.0f);  // chasing
}

TEST_F(ZombieTest, ItStrikesUntilThePlayerDies) {
    auto& ai = zombie({0, 0, 0});
    ai.HitDistance = 2;
    ai.dontComeCloserRange = 1.5f;  // closer than its reach, or it would never strike
    ai.damage = 30;
    auto& health = target({0, 1, 6});
    until(5);
    EXPECT_LE(health.hitPoints, 0);
    EXPECT_TRUE(health.callFunction);
    EXPECT_FALSE(health.enabled());
}

TEST(ZombieWithoutCapsule, SaysSoAndDoesNotFail) {
    World world;
    LogCapture log;
    auto& z = world.createObject("Zombie");
    z.addComponent<AIzombie>();
    world.run(5);
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Error)[0].find("CharacterCapsule"), std::string::npos);
}
