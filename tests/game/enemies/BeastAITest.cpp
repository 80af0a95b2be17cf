// The beast: its running speed by distance, the strict range tests, the leap and its reach, and its
// death with the points it scores.
#include "DamageTaker.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/BeastAI.h"
#include "game/enemies/ScoreManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace rm;

namespace {

// One physics step a frame.
struct BeastLevel {
    World world{WorldOptions{.seed = 1, .frameTime = 0.02f}};
    AudioClip step{"step", 0.1f}, bite{"bite", 0.3f};
    SceneObject* player = nullptr;
    DamageTaker* health = nullptr;
    ScoreManager* score = nullptr;
    SceneObject* dead = nullptr;

    BeastLevel() {
        auto& sm = world.createObject("ScoreManager");
        sm.setTag("ScoreManager");
        score = sm.addComponent<ScoreManager>();
        player = &world.createObject("Player");
        player->setTag("Player");
        health = player->addComponent<DamageTaker>();
        dead = &world.createTemplateObject("BeastDead");
        dead->addComponent<RigidBody>()->setUseGravity(false);
    }
    // A beast `d` metres in front of the player, facing them. Kinematic: its leap's forces do not
    // carry it off, so the reach test sees where it stands.
    BeastAI* beast(float d, bool kinematic = true) {
        auto& o = world.createObject("Beast");
        o.setPosition({0, 0, -d});
        auto* body = o.addComponent<RigidBody>();
        body->setUseGravity(false);
        body->setKinematic(kinematic);
        o.addComponent<SphereCollider>();
        o.addComponent<AudioSource>();
        auto* b = o.addComponent<BeastAI>();
        b->gravity = 0;
        b->walkSound = {&step};
        b->attack = &bite;
        b->deadReplacement = ObjectRef(dead);
        world.step();  // start: finds the player and the score manager
        return b;
    }
};

}  // namespace

TEST(BeastAI, RunsInPlaceBetweenItsRangesAndFromThreeMetresAtAWholeSpeedDrawnEachStep) {
    struct Case {
        float d;
        bool advances;
    } cases[] = {{1.6f, false}, {2.9f, false}, {3.0f, true}, {8.0f, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.d);
        BeastLevel lv;
        BeastAI* b = lv.beast(c.d);
        b->chasing = true;
        std::set<int> speeds;
        for (int i = 0; i < 30 && speeds.size() < 3; ++i) {
            float before = b->object().position().z;
            lv.world.step();
            speeds.insert(b->moveSpeed);
            float moved = b->object().position().z - before;
            EXPECT_NEAR(moved, c.advances ? b->moveSpeed * 0.02f : 0.0f, 1e-4f);
            b->object().setPosition({0, 0, -c.d});  // keep the distance for the next step
        }
        if (c.advances) EXPECT_EQ(speeds, (std::set<int>{3, 4, 5}));
        else EXPECT_EQ(speeds, std::set<int>{0});
    }
}

TEST(BeastAI, RangesAreStrict) {
    // Exactly at chaseRange no chase starts; exactly at giveUpRange the chase goes on.
    BeastLevel lv;
    BeastAI* idle = lv.beast(10);
    lv.world.step();
    EXPECT_FALSE(idle->chasing);
    idle->object().setPosition({0, 0, -9.99f});
    lv.world.step();
    EXPECT_TRUE(idle->chasing);

    BeastLevel lv2;
    BeastAI* far = lv2.beast(20);
    far->chasing = true;
    far->object().setEulerAngles({0, 180, 0});  // facing away: its first step is measured at 20
    lv2.world.step();
    EXPECT_TRUE(far->chasing);
    lv2.world.step();  // now past 20
    EXPECT_FALSE(far->chasing);
}

TEST(BeastAI, ALeapHurtsOnlyWithinOneAndAHalfMetresWhateverTheAttackRange) {
    struct Case {
        float d, attackRange;
        size_t hits;
    } cases[] = {{1.0f, 1.5f, 1}, {1.7f, 2.0f, 0}, {1.5f, 1.5f, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.d);
        BeastLevel lv;
        BeastAI* b = lv.beast(c.d);
        b->attackRange = c.attackRange;
        b->chasing = true;
        lv.world.runSeconds(0.05);
        bool leapt = b->checking;
        lv.world.runSeconds(1.8);  // delayBeforeJump 1 + attackdelay 0.8
        ASSERT_EQ(lv.health->hits.size(), c.hits);
        if (c.hits) {
            EXPECT_FLOAT_EQ(lv.health->hits[0], 5.0f);  // min = max = 5
            EXPECT_NEAR(lv.health->times[0], 1.8 + 0.02, 0.05);
        }
        EXPECT_EQ(leapt, c.d < c.attackRange);
        EXPECT_EQ(lv.world.system<AudioSystem>().startsOf("bite").size(), c.hits);
        EXPECT_FALSE(b->attemptToJump);
    }
}

TEST(BeastAI, DyingIgnoresHitsAndScoresTenOnce) {
    BeastLevel lv;
    BeastAI* b = lv.beast(15);
    b->detonationDelay = 0.5f;
    ObjectRef beast(b->object());
    b->object().sendMessage("ApplyDamage", 100.0f, SendOptions::RequireReceiver);
    b->object().sendMessage("ApplyDamage", 100.0f, SendOptions::RequireReceiver);
    EXPECT_FLOAT_EQ(b->hitPoints, 0.0f);
    lv.world.runSeconds(0.3);
    EXPECT_TRUE(beast);
    EXPECT_EQ(lv.score->currentScore, 0);
    lv.world.runSeconds(0.4);
    EXPECT_FALSE(beast);
    EXPECT_EQ(lv.score->currentScore, 10);
    int bodies = 0;
    for (auto* o : lv.world.allObjects()) bodies += o->name() == "BeastDead";
    EXPECT_EQ(bodies, 1);
}

TEST(BeastAI, APlayerStraightAboveLeavesItsHeadingAlone) {
    BeastLevel lv;
    BeastAI* b = lv.beast(0);
    b->object().setPosition({0, -2, 0});
    b->object().setEulerAngles({0, 30, 0});
    b->chasing = true;
    lv.world.step();
    Vec3 e = b->object().eulerAngles();
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(e.x));
}

TEST(BeastAI, StepsSoundOnlyWhileItRunsOnTheGround) {
    BeastLevel lv;
    BeastAI* b = lv.beast(8, false);
    auto& floor = lv.world.createObject("Floor");
    floor.setPosition({0, -1.5f, 0});
    floor.addComponent<BoxCollider>()->setSize({100, 1, 100});
    b->object().getComponent<RigidBody>()->setUseGravity(true);
    b->chasing = true;
    lv.world.runSeconds(1.0);
    // Grounded from the first contact on: a step every 0.25 s.
    size_t steps = lv.world.system<AudioSystem>().startsOf("step").size();
    EXPECT_GE(steps, 2u);
    EXPECT_LE(steps, 4u);
}

TEST(BeastAI, ALeapAtAPlayerMadeInactiveStillBitesTheAirAndRebounds) {
    // The player's object switched off while the leap is in the air (a level that hides the player
    // on foot while they drive): the leap lands as always, its PlayerDamage finds no receiver.
    BeastLevel lv;
    BeastAI* b = lv.beast(1.0f);
    b->chasing = true;
    lv.world.runSeconds(0.05);
    ASSERT_TRUE(b->checking);
    LogCapture log;
    lv.player->setActive(false);
    lv.world.runSeconds(1.8);
    EXPECT_TRUE(lv.health->hits.empty());
    EXPECT_EQ(lv.world.system<AudioSystem>().startsOf("bite").size(), 1u);
    EXPECT_EQ(log.count("'PlayerDamage'"), 1u);
    EXPECT_FALSE(b->checking);
}
