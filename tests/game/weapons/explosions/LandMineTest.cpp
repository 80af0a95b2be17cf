// Land mines: a step by an enemy or the player, damage from anything, and mines that set each
// other off.
#include "BlastYard.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/weapons/explosions/Explosion.h"
#include "game/weapons/explosions/LandMineDamage.h"

#include <gtest/gtest.h>

using namespace rm;
using blast_test::BlastYard;
using Heard = std::vector<std::string>;

namespace {

struct MineField : BlastYard {
    SceneObject* blast = nullptr;  // the mines' explosion template

    MineField() {
        blast = &explosionTemplate("ExplosionScript");
        blast->getComponent<Explosion>()->explosionRadius = 3;
    }
    LandMineDamage& mine(const std::string& name, Vec3 at) {
        auto& o = world.createObject(name);
        o.setPosition(at);
        auto* trigger = o.addComponent<SphereCollider>();
        trigger->setRadius(0.3f);
        trigger->setTrigger(true);
        auto* m = o.addComponent<LandMineDamage>();
        m->explosion = ObjectRef(*blast);
        return *m;
    }
    // Something that walks: a kinematic box, out of every mine's way until moved.
    SceneObject& walker(const std::string& tag) {
        auto& o = box(tag, {0, 10, 0}, {0.5f, 1.8f, 0.5f});
        o.setTag(tag);
        o.addComponent<RigidBody>()->setKinematic(true);
        return o;
    }
    // The time of the first frame in which an explosion is in the scene.
    double untilBlast(double limit) {
        while (world.time().time < limit) {
            world.step();
            if (count("Blast") > 0) return world.time().time;
        }
        return -1;
    }
};

}  // namespace

TEST(LandMineDamage, WhoeverStepsOnItTakesItsHitPointsAtOnceThenTheBlast) {
    for (const char* tag : {"Player", "Enemy"}) {
        SCOPED_TRACE(tag);
        MineField f;
        f.mine("Mine", {0, 0, 0});
        auto& who = f.walker(tag);
        auto& hurt = f.probe(who);
        f.frames(1);
        who.setPosition({0, 0.5f, 0});
        f.frames(2);
        const Heard once = {std::string(tag) == "Player" ? "PlayerDamage 300" : "ApplyDamage 300"};
        EXPECT_EQ(hurt.heard, once) << "the step alone";
        EXPECT_EQ(f.count("Mine"), 1);
        f.seconds(0.12);
        EXPECT_EQ(f.count("Mine"), 0);
        ASSERT_EQ(f.count("Blast"), 1);
        // The blast, 0.1 s later, adds its own share (ExplosionScript: ApplyDamage, PlayerDamage).
        ASSERT_EQ(hurt.heard.size(), 3u);
        EXPECT_EQ(hurt.heard[1].rfind("ApplyDamage ", 0), 0u);
        EXPECT_EQ(hurt.heard[2].rfind("PlayerDamage ", 0), 0u);
    }
}

TEST(LandMineDamage, SomethingElseSteppingOnItSetsNothingOff) {
    MineField f;
    f.mine("Mine", {0, 0, 0});
    auto& crate = f.walker("Wood");
    auto& hurt = f.probe(crate);
    f.frames(1);
    crate.setPosition({0, 0.5f, 0});
    f.seconds(1);
    EXPECT_TRUE(hurt.heard.empty());
    EXPECT_EQ(f.count("Mine"), 1);
}

TEST(LandMineDamage, DamageSetsItOffSixTenthsOfASecondLaterAndOnlyOnce) {
    MineField f;
    auto& m = f.mine("Mine", {0, 0, 0});
    f.frames(1);
    const double t0 = f.world.time().time;
    m.object().sendMessage("ApplyDamage", 40.0f, SendOptions::DontRequireReceiver);
    f.frames(5);
    m.object().sendMessage("ApplyDamage", 40.0f, SendOptions::DontRequireReceiver);  // a second shot
    const double at = f.untilBlast(3);
    EXPECT_NEAR(at - t0, 0.6, 0.041);
    EXPECT_EQ(f.count("Mine"), 0);
    f.seconds(0.5);
    EXPECT_EQ(f.count("Blast"), 1) << "one mine, one blast";
}

TEST(LandMineDamage, AMineInAnotherMinesBlastGoesOffSixTenthsOfASecondAfterIt) {
    MineField f;
    f.mine("Mine A", {0, 0, 0});
    f.mine("Mine B", {2, 0, 0});  // inside A's blast radius of 3
    f.mine("Mine C", {9, 0, 0});  // out of everyone's reach
    auto& player = f.walker("Player");
    f.frames(1);
    player.setPosition({0, 0.5f, 0});
    const double first = f.untilBlast(2);
    ASSERT_GT(first, 0);
    EXPECT_EQ(f.count("Mine A"), 0);
    EXPECT_EQ(f.count("Mine B"), 1);
    // B heard A's blast in the blast's first frame and goes 0.6 s after it.
    double second = -1;
    while (f.world.time().time < first + 2) {
        f.world.step();
        if (f.count("Mine B") == 0) {
            second = f.world.time().time;
            break;
        }
    }
    EXPECT_NEAR(second - first, 0.62, 0.041);
    f.seconds(1);
    EXPECT_EQ(f.count("Mine C"), 1);
}
