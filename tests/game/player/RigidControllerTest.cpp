#include "Arena.h"

#include "engine/animation/Animation.h"
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/gui/Gui.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/player/PlayerDamageNew.h"
#include "game/player/RigidController.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>

using namespace rm;
using playtest::Arena;

namespace {

// A rigid-body player on a wide floor: capsule collider (height 2, radius 0.5), the walker, the
// health at 100, the two cameras at the standing height and a weapon holder.
struct RigidWalker : ::testing::Test {
    Arena arena;
    SceneObject* player = nullptr;
    RigidController* walker = nullptr;
    RigidBody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    PlayerDamageNew* health = nullptr;
    SceneObject* mainCamera = nullptr;
    SceneObject* weaponCamera = nullptr;
    AnimationClip fall{"Fall", 0.5f};

    // Objects made before the floor come first in the step's contact order (see the ladder test).
    virtual void beforeFloor() {}
    void SetUp() override {
        beforeFloor();
        arena.ground();
        arena.world.beginAwakeBatch();
        auto& p = arena.world.createObject("Player");
        p.setTag("Player");
        p.setPosition({0, 1.01f, 0});
        body = p.addComponent<RigidBody>();
        body->setMass(80);
        capsule = p.addComponent<CapsuleCollider>();
        auto* anim = p.addComponent<Animation>();
        anim->playAutomatically = false;
        anim->addClip(&fall);
        health = p.addComponent<PlayerDamageNew>();
        health->hitPoints = 100;
        auto& main = arena.world.createObject("Main Camera", &p);
        main.setTag("MainCamera");
        main.setLocalPosition({0, 0.5f, 0});
        auto& weapon = arena.world.createObject("Weapon Camera", &p);
        weapon.setTag("WeaponCamera");
        weapon.setLocalPosition({0, 0.5f, 0});
        walker = p.addComponent<RigidController>();
        walker->fallAnimGO = ObjectRef(p);
        arena.world.endAwakeBatch();
        player = &p;
        mainCamera = &main;
        weaponCamera = &weapon;
        arena.steps(10);  // settle on the floor
    }
    Input& in() { return arena.world.input(); }
};

}  // namespace

TEST_F(RigidWalker, WakingFreezesTheBodyAndTakesItsOwnGravityAway) {
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_FALSE(body->useGravity());
    EXPECT_FLOAT_EQ(walker->rayDistance, 1.5f);
    EXPECT_TRUE(walker->mainCamera && walker->weaponCamera);
    EXPECT_NEAR(player->position().y, 1.0f, 0.03f);  // standing on the floor under the walker's gravity
}

TEST_F(RigidWalker, WalkingAimsAtTheWalkSpeedAndAJumpLeavesAtTheRootOfEighty) {
    in().setAxis("Vertical", 1);
    arena.steps(20);
    EXPECT_NEAR(walker->targetVelocity.z, 8, 1e-4f);
    EXPECT_NEAR(body->velocity().z, 8, 0.2f);  // what the floor's friction leaves of each step's change
    in().setAxis("Vertical", 0);
    arena.steps(10);
    EXPECT_FLOAT_EQ(walker->CalculateJumpVerticalSpeed(), std::sqrt(80.0f));
    arena.press("Jump");
    arena.steps(1);
    // The jump's frame set the take-off speed; one step of the walker's gravity has been spent.
    EXPECT_NEAR(body->velocity().y, std::sqrt(80.0f) - 20 * 0.02f, 1e-3f);
    arena.steps(60);
    EXPECT_TRUE(walker->grounded);
}

TEST_F(RigidWalker, AJumpPressedInAFrameWithoutAPhysicsStepStillTakesOff) {
    // 60 frames a second against 50 steps: one frame in six runs no step. Ninety-five frames a
    // round moves the press through every frame of the six.
    arena.world.time().frameTime = 1.0f / 60;
    for (int round = 0; round < 6; ++round) {
        arena.steps(93);  // landed and still
        ASSERT_TRUE(walker->grounded) << round;
        arena.press("Jump");
        arena.steps(2);
        EXPECT_GT(body->velocity().y, 8) << "round " << round;
    }
}

TEST_F(RigidWalker, LandingFasterThanTwentyFiveHurtsByTheSpeedTimesTheMultiplier) {
    struct Case {
        float speed;
        float hitPointsAfter;
        const char* line;
    };
    // Without gravity the body keeps the speed it is given until it lands.
    walker->gravity = 0;
    for (Case k : {Case{25, 100, nullptr}, Case{30, 40, "FallDamage60"}}) {
        health->hitPoints = 100;
        player->getComponent<Animation>()->stop();
        player->setPosition({0, 3, 0});
        body->setVelocity({0, -k.speed, 0});
        arena.steps(1);
        ASSERT_FALSE(walker->grounded);
        LogCapture log;
        arena.steps(5);
        EXPECT_FLOAT_EQ(health->hitPoints, k.hitPointsAfter) << k.speed;
        if (k.line) EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{k.line});
        else EXPECT_TRUE(log.texts().empty()) << log.texts().front();
        EXPECT_TRUE(player->getComponent<Animation>()->isPlaying("Fall"));
        arena.steps(30);
    }
}

TEST_F(RigidWalker, ALandingWhileStillGroundedIsNoFall) {
    // A box dropped beside the player touches it while the floor keeps it grounded.
    player->getComponent<Animation>()->stop();
    walker->grounded = true;
    Collision c;
    c.relativeVelocity = {0, 40, 0};
    LogCapture log;
    walker->onCollisionEnter(c);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_FALSE(player->getComponent<Animation>()->isPlaying("Fall"));
}

TEST_F(RigidWalker, PosturesReshapeTheColliderAndMoveTheCameras) {
    struct Expect {
        int state;
        float height;
        int direction;
        float centreY;
    };
    auto check = [&](Expect e, const char* when) {
        EXPECT_EQ(walker->state, e.state) << when;
        EXPECT_FLOAT_EQ(capsule->height(), e.height) << when;
        EXPECT_EQ(capsule->direction(), e.direction) << when;
        EXPECT_FLOAT_EQ(capsule->centre().y, e.centreY) << when;
    };
    arena.press("Crouch");
    arena.steps(1);
    check({1, 1.5f, 1, -0.25f}, "crouched");
    arena.steps(30);
    EXPECT_FLOAT_EQ(mainCamera->localPosition().y, -0.2f);  // lowered at 3 m/s, stopping there
    EXPECT_FLOAT_EQ(weaponCamera->localPosition().y, -0.2f);
    arena.press("GoProne");
    arena.steps(2);
    check({2, 0.5f, 2, -0.5f}, "prone");
    arena.steps(60);
    EXPECT_FLOAT_EQ(mainCamera->localPosition().y, -0.7f);  // kept at the prone height
    arena.press("Crouch");  // prone goes to crouched, not to standing
    arena.steps(1);
    check({1, 1.5f, 1, -0.25f}, "crouched from prone");
    arena.press("Jump");  // crouched: a jump stands up instead
    arena.steps(2);
    check({0, 2, 1, 0}, "standing");
    EXPECT_NEAR(body->velocity().y, 0, 0.5f);  // and did not leave the ground
    arena.steps(60);
    EXPECT_FLOAT_EQ(mainCamera->localPosition().y, 0.5f);
}

namespace {
// A "Ladder" volume the player stands in. Made before the floor, the volume reports before the
// floor's contact in each step; made last, after it: either way the floor grounds the player and
// "Use" can start the climb.
struct LadderWalker : RigidWalker {
    SceneObject* ladder = nullptr;
    virtual bool ladderFirst() const { return true; }
    void makeLadder() {
        ladder = &arena.box("Ladder", {0, 3, 0.5f}, {1, 6, 2}, "Ladder");
        ladder->getComponent<BoxCollider>()->setTrigger(true);
    }
    void beforeFloor() override {
        if (ladderFirst()) makeLadder();
    }
    void SetUp() override {
        RigidWalker::SetUp();
        if (ladderFirst()) return;
        makeLadder();
        arena.steps(1);  // the step the player enters the volume in
    }
    bool hintShown() {
        for (auto& item : arena.world.system<Gui>().drawList())
            if (item.text == "Press key >>E<< to Climb") {
                EXPECT_EQ(item.rect, (Rect{1280 - 1280 / 1.7f, 720 - 720 / 1.4f, 800, 100}));
                return true;
            }
        return false;
    }
    void climbAndLeave();
};
struct LadderMadeLast : LadderWalker {
    bool ladderFirst() const override { return false; }
};
}  // namespace

TEST_F(LadderWalker, UseStartsTheClimbAtTenMetresASecondAndLeavingEndsIt) { climbAndLeave(); }
TEST_F(LadderMadeLast, UseStartsTheClimbAtTenMetresASecondAndLeavingEndsIt) { climbAndLeave(); }

void LadderWalker::climbAndLeave() {
    arena.steps(1);
    EXPECT_TRUE(walker->onLadder);
    EXPECT_TRUE(hintShown());
    in().buttonDown("Use");
    in().setAxis("Vertical", 1);
    arena.steps(2);
    EXPECT_TRUE(walker->canClimb);
    EXPECT_FALSE(hintShown());
    arena.steps(3);
    EXPECT_NEAR(body->velocity().y, 10, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 0, 1e-3f);
    in().setAxis("Horizontal", 1);  // both axes: 0.7071 of the climb
    arena.steps(2);
    EXPECT_NEAR(body->velocity().y, 7.071f, 1e-3f);
    in().buttonUp("Use");
    arena.steps(60);  // up and out of the top of the volume
    EXPECT_FALSE(walker->canClimb);
    EXPECT_FALSE(walker->onLadder);
    EXPECT_FALSE(hintShown());
}

TEST(RigidWalkerParts, WithoutCollidersOrCamerasItSaysSoOnceAndStillRuns) {
    Arena arena;
    LogCapture log;
    auto& p = arena.world.createObject("Player");
    p.addComponent<RigidController>();
    arena.steps(3);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 4u);  // body, capsule, two cameras
    arena.world.input().buttonDown("Crouch");
    arena.steps(3);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 4u);
}

TEST_F(RigidWalker, GroundSteeperThanThirtyDegreesPushesAStandingPlayerDown) {
    struct Case {
        float slope;
        int state;
        bool pushed;
    };
    for (Case k : {Case{30, 0, false}, Case{40, 0, true}, Case{40, 1, false}}) {
        auto& ramp = arena.box("Ramp", {50, 0, 0}, {10, 1, 10});
        ramp.setEulerAngles({k.slope, 0, 0});
        arena.steps(1);
        // Just above the ramp's middle, in reach of the ground ray but touching nothing; the
        // step's contacts would have said grounded.
        player->setPosition({50, 0.5f + 1.0f / std::cos(k.slope * 3.14159265f / 180) + 0.1f, 0});
        body->setVelocity({0, 0, 0});
        walker->state = k.state;
        walker->grounded = true;
        arena.steps(1);
        float gravityOnly = -20 * 0.02f, withPush = -(20 + 500 / 80.0f) * 0.02f;
        EXPECT_NEAR(body->velocity().y, k.pushed ? withPush : gravityOnly, 1e-3f) << k.slope << " state " << k.state;
        arena.world.destroy(ramp);
        walker->state = 0;
        arena.steps(1);
    }
}

TEST_F(RigidWalker, OnlyContactsWithinFortyFiveDegreesOfUpGround) {
    struct Case {
        Vec3 normal;
        bool grounds;
    };
    for (Case k : {Case{{0, 1, 0}, true}, Case{{0, 0.8f, 0.6f}, true}, Case{{0, 0.6f, 0.8f}, false}, Case{{1, 0, 0}, false}}) {
        walker->grounded = false;
        Collision c;
        ContactPoint p;
        p.normal = math::normalized(k.normal);
        c.contacts = {p};
        walker->onCollisionStay(c);
        EXPECT_EQ(walker->grounded, k.grounds) << k.normal.y;
    }
}

TEST_F(RigidWalker, TheWeaponHolderFollowsTheSpeedOnTheGround) {
    AnimationClip idle{"IdleAnim", 1}, walk{"Walk", 1}, run{"Run", 1}, crouchAim{"CrouchAim", 1};
    auto& holder = arena.world.createObject("WeaponHolder", mainCamera);
    auto* anim = holder.addComponent<Animation>();
    anim->playAutomatically = false;
    for (auto* c : {&idle, &walk, &run, &crouchAim}) anim->addClip(c);
    walker->playerWeapons = ObjectRef(holder);
    struct Case {
        float speed;
        bool grounded, aiming;
        const char* clip;
    };
    for (Case k : {Case{8, true, false, "Walk"}, Case{8, true, true, "IdleAnim"}, Case{19, true, false, "Run"},
                   Case{2, true, true, "CrouchAim"}, Case{8, false, false, "IdleAnim"}}) {
        body->setVelocity({0, 0, k.speed});
        walker->grounded = k.grounded;
        if (k.aiming) in().buttonDown("Fire2");
        else in().buttonUp("Fire2");
        walker->update();
        auto* state = anim->state(k.clip);
        ASSERT_TRUE(state);
        EXPECT_TRUE(anim->isPlaying(k.clip)) << k.speed << " " << k.clip;
        anim->stop();
    }
}

TEST(RigidWalkerParts, ThePostureIsAFieldAScenePlacesAndADumpShowsUnderItsOwnName) {
    World w;
    const char* scene = R"({"objects": [{"name": "Player", "components": [{"type": "RigidBody"},
        {"type": "CapsuleCollider"}, {"type": "RigidController", "state": 2, "walkSpeed": 6}]}]})";
    SceneLoadResult r = loadSceneText(w, scene, "prone.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    w.step();
    auto* walker = w.find("Player")->getComponent<RigidController>();
    EXPECT_EQ(walker->state, 2);
    EXPECT_EQ(w.find("Player")->getComponent<CapsuleCollider>()->height(), 0.5f);  // lying prone from the start

    Json::Value dump;
    ASSERT_TRUE(Json::Reader().parse(dumpWorld(w), dump));
    Json::Value c;
    for (const auto& o : dump["objects"])
        for (const auto& x : o["components"])
            if (x["type"].asString() == "RigidController") c = x;
    EXPECT_EQ(c["state"], Json::Value(2)) << c;
    World again;
    SceneLoadResult back = loadSceneText(again, dumpWorld(w), "dump.json");
    ASSERT_TRUE(back.ok) << back.diagnostics.text();
    EXPECT_EQ(again.find("Player")->getComponent<RigidController>()->state, 2);
}
