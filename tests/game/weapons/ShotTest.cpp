// The hit-scan shot: ray, push, impact effects by surface tag, damage up the hierarchy, the enemy
// pause with blood and a second push, and the muzzle flash.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/enemies/AIdamageHEAD.h"
#include "game/enemies/ZombieDamage.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::WeaponRig;

using weapons_test::DamageRecorder;

namespace {

// A firearm with every impact template, sound and clip set, aimed down +z from (0, 1.6, 0).
struct Range : WeaponRig {
    AudioClip fire{"fire", 0.2f};
    AnimationClip fireClip{"Fire", 0.3f}, drawClip{"Draw", 1.0f};
    Animation* anim = nullptr;
    SceneObject* kick = nullptr;

    Range() {
        weapons_test::giveImpactTemplates(world, *gun);
        gun->layerMask = LayerMask::all();
        gun->soundFire = &fire;
        auto& model = world.createObject("Model", gunObj);
        anim = model.addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&fireClip, &drawClip};
        // The same model plays the clips and takes the recoil, so pitchOf(*kick) reads the kick
        // from the object that is animated.
        gun->weaponAnim = ObjectRef(model);
        kick = &model;
        gun->kickGO = ObjectRef(model);
    }
    // A test that reads the box's RigidBody passes a mass; the others leave it at 0.
    SceneObject& box(const char* name, const char* tag, Vec3 at, SceneObject* parent = nullptr, float mass = 0) {
        return weapons_test::box(world, name, tag, at, parent, mass);
    }
    // Exactly one frame runs, so the checks that follow see the state at the end of the shot's own
    // frame, before any pause has passed.
    void fireOnce() {
        press("CheckFireSemi");
        frames(1);
    }
    std::vector<SceneObject*> named(const std::string& n) const { return weapons_test::objectsNamed(world, n); }
    std::size_t firesHeard() { return world.system<AudioSystem>().startsOf("fire").size(); }
};

float pitchOf(const SceneObject& o) {
    // Euler angles can come back in the range 0 to 360, where a kick of -0.5 reads as 359.5.
    // Values above 180 are shifted down by 360 to restore the sign.
    float x = o.localEulerAngles().x;
    return x > 180 ? x - 360 : x;
}

}  // namespace

TEST(WeaponScriptNEWShot, WoodCrateIsPushedOnceHoledAndDamagedUpTheHierarchy) {
    Range r;
    // The parent has no collider, so damage can reach its recorder only by being passed up from
    // the crate.
    auto& stack = r.world.createObject("Stack");
    auto* stackDamage = stack.addComponent<DamageRecorder>();
    auto& crate = r.box("Crate", "Wood", {0, 1.6f, 10}, &stack, 2.0f);
    auto* crateDamage = crate.addComponent<DamageRecorder>();
    r.drawAndWait();
    r.fireOnce();
    EXPECT_EQ(crateDamage->got, std::vector<float>{50});
    EXPECT_EQ(stackDamage->got, std::vector<float>{50});
    auto holes = r.named("HoleWood");
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0]->parent(), &crate);
    // Bullet's convex ray test meets the box a few millimetres early and tilts its normal a little.
    EXPECT_NEAR(holes[0]->position().z, 9.5f, 0.01f);
    // The hole's up axis is the face's normal, toward the shooter.
    EXPECT_NEAR(math::distance(holes[0]->up(), Vec3(0, 0, -1)), 0.0f, 0.02f);
    EXPECT_EQ(r.named("Blood").size(), 0u);
    // Sound, clip, recoil and the bullet in the same frame.
    EXPECT_EQ(r.firesHeard(), 1u);
    EXPECT_TRUE(r.anim->isPlaying("Fire"));
    EXPECT_NEAR(pitchOf(*r.kick), -0.5f, 1e-4f);
    EXPECT_EQ(r.gun->bulletsLeft, 49);

    // A frame lasts 1/60 s and a physics step 0.02 s, so a single frame may contain no step. Two
    // frames are sure to contain one, which applies the push.
    r.frames(2);
    auto* body = crate.getComponent<RigidBody>();
    float v = body->velocity().z;
    // 200 x 0.02 / 2 = 2 m/s for the 2 kg crate.
    EXPECT_NEAR(v, 200.0f * 0.02f / 2.0f, 0.05f);  // one step of the force, once
    r.frames(10);
    // The speed is unchanged ten frames later, so a surface that is not an enemy gets no second
    // push.
    EXPECT_NEAR(body->velocity().z, v, 1e-4f);
    EXPECT_EQ(holes[0]->parent(), &crate);  // it moves with the crate
    // The face started at 9.5. Some 0.2 s at 2 m/s carries the hole well past 9.6.
    EXPECT_GT(holes[0]->position().z, 9.6f);
}

TEST(WeaponScriptNEWShot, EnemyHitBleedsAndPushesTheDeadBodyAHundredthLater) {
    Range r;
    auto& dead = r.world.createTemplateObject("Dead");
    dead.addComponent<BoxCollider>()->setSize({1, 1, 1});
    dead.addComponent<RigidBody>()->setUseGravity(false);
    auto& enemy = r.box("Zombie", "Enemy", {0, 1.6f, 10}, nullptr, 70);
    auto* z = enemy.addComponent<ZombieDamage>();
    // Exactly one shot's damage, so the first hit kills and the replacement is already in place
    // when the pause ends.
    z->hitPoints = 50;
    z->deadReplacement = ObjectRef(dead);
    z->GOPos = ObjectRef(enemy);
    // The enemy is destroyed by the shot, so its fate is read through this reference and no longer
    // through enemy.
    ObjectRef enemyRef(enemy);
    r.drawAndWait();

    r.fireOnce();
    EXPECT_FALSE(enemyRef);  // killed and replaced in the shot's frame
    EXPECT_EQ(r.named("Dead").size(), 1u);
    EXPECT_TRUE(r.named("Blood").empty());
    EXPECT_TRUE(r.named("HoleUntagged").empty());
    EXPECT_EQ(r.gun->bulletsLeft, 50);  // feedback waits for the pause
    EXPECT_EQ(r.firesHeard(), 0u);
    EXPECT_NEAR(pitchOf(*r.kick), 0.0f, 1e-4f);

    // The pause of 0.01 s is shorter than a frame of 1/60 s, so it is over in the next frame.
    r.frames(1);
    auto blood = r.named("Blood");
    ASSERT_EQ(blood.size(), 1u);
    // The blood has no parent, so it does not depend on the enemy, which is already gone.
    EXPECT_EQ(blood[0]->parent(), nullptr);
    EXPECT_NEAR(blood[0]->position().z, 9.5f, 0.01f);
    EXPECT_EQ(r.gun->bulletsLeft, 49);
    EXPECT_EQ(r.firesHeard(), 1u);
    EXPECT_NEAR(pitchOf(*r.kick), -0.5f, 1e-4f);
    r.frames(2);
    // The second ray found the dead body on the line of fire and pushed it.
    auto* body = r.named("Dead")[0]->getComponent<RigidBody>();
    EXPECT_GT(body->velocity().z, 1.0f);
}

TEST(WeaponScriptNEWShot, HeadShotReachesHeadThenBody) {
    Range r;
    auto& enemy = r.world.createObject("Zombie");
    enemy.setTag("Enemy");
    // The body's height of 0.6 plus the head's local 1.0 puts the head at 1.6, on the line of
    // fire. The head's sphere is the only collider, so the ray can meet nothing else.
    enemy.setPosition({0, 0.6f, 10});
    enemy.addComponent<RigidBody>()->setUseGravity(false);
    auto* body = enemy.addComponent<ZombieDamage>();
    body->hitPoints = 200;
    auto& head = r.world.createObject("Head", &enemy);
    head.setTag("Enemy");
    head.setLocalPosition({0, 1.0f, 0});
    head.addComponent<SphereCollider>()->setRadius(0.3f);
    auto* headHp = head.addComponent<AIdamageHEAD>();
    r.drawAndWait();
    r.fireOnce();
    EXPECT_FLOAT_EQ(headHp->hitPoints, 50.0f);
    // 200 - 50 = 150: the body loses the shot's damage once, passed up from the head.
    EXPECT_FLOAT_EQ(body->hitPoints, 150.0f);
}

TEST(WeaponScriptNEWShot, UsableDoorIsDamagedWithoutAHole) {
    Range r;
    auto& door = r.box("Door", "canBeUsed", {0, 1.6f, 5});
    auto* got = door.addComponent<DamageRecorder>();
    r.drawAndWait();
    r.fireOnce();
    EXPECT_EQ(got->got, std::vector<float>{50});
    // A hole becomes a child of the object it is on, so a door without children has none.
    EXPECT_EQ(door.childCount(), 0u);
    EXPECT_EQ(r.firesHeard(), 1u);
}

TEST(WeaponScriptNEWShot, OtherTagsArePushedButGetNoEffectAndNoDamage) {
    Range r;
    auto& thing = r.box("Sign", "Radar", {0, 1.6f, 5}, nullptr, 1.0f);
    auto* got = thing.addComponent<DamageRecorder>();
    r.drawAndWait();
    r.fireOnce();
    r.frames(2);
    EXPECT_TRUE(got->got.empty());
    EXPECT_EQ(thing.childCount(), 0u);
    // The push does not depend on the tag: 200 x 0.02 / 1 gives about 4 m/s for the 1 kg sign.
    EXPECT_GT(thing.getComponent<RigidBody>()->velocity().z, 1.0f);
}

TEST(WeaponScriptNEWShot, MissGivesTheFullFeedback) {
    // No box is placed, so the ray hits nothing, and sound, clip, kick and the spent bullet must
    // come without a hit.
    Range r;
    r.drawAndWait();
    r.fireOnce();
    EXPECT_EQ(r.firesHeard(), 1u);
    EXPECT_TRUE(r.anim->isPlaying("Fire"));
    EXPECT_NEAR(pitchOf(*r.kick), -0.5f, 1e-4f);
    EXPECT_EQ(r.gun->bulletsLeft, 49);
}

TEST(WeaponScriptNEWShot, LayerMaskAndRangeLimitTheRay) {
    Range r;
    auto& far = r.box("Far", "Wood", {0, 1.6f, 30});
    auto& masked = r.box("Masked", "Wood", {0, 1.6f, 5});
    masked.setLayer(4);
    // The far box has its face at z = 29.5, beyond the range of 20, and the near one is on layer
    // 4, outside the mask. One shot thus tests both limits.
    r.gun->range = 20;
    r.gun->layerMask = LayerMask::of(0);
    r.drawAndWait();
    r.fireOnce();
    EXPECT_EQ(far.childCount() + masked.childCount(), 0u);
    r.gun->range = 250;
    // The wait lets the fire rate allow another shot.
    r.frames(10);
    r.fireOnce();
    // The ray now reaches the far box, passing through the masked one that stands on the same line
    // in front of it.
    EXPECT_EQ(far.childCount(), 1u);
}

TEST(WeaponScriptNEWShot, UnsetTemplateOfAMatchedRowSpawnsNothingAndStillDamages) {
    Range r;
    // The row for the tag still matches and only its template is unset, unlike a tag that has no
    // row, which gets no damage either.
    r.gun->untagged = ObjectRef();
    auto& wall = r.box("Wall", "Untagged", {0, 1.6f, 5});
    auto* got = wall.addComponent<DamageRecorder>();
    r.drawAndWait();
    LogCapture logs;
    r.fireOnce();
    EXPECT_EQ(got->got, std::vector<float>{50});
    EXPECT_EQ(wall.childCount(), 0u);
    EXPECT_TRUE(logs.texts(LogLevel::Error).empty());
    EXPECT_EQ(r.gun->bulletsLeft, 49);
}

TEST(WeaponScriptNEWShot, HipMaximumSpreadStaysWithinFiveHundredthsPerMetre) {
    Range r;
    r.gun->baseInaccuracyHIP = r.gun->maxInaccuracyHIP = 5;  // hold the spread at 5
    // A zero interval allows a shot in every frame, and a magazine of 400 outlasts the 300 frames
    // of held fire, so no reload interrupts the series.
    r.gun->fireRateFirstMode = 0.0f;
    r.gun->bulletsPerMag = 400;
    r.world.createObject("Wall").addComponent<BoxCollider>()->setSize({40, 40, 1});
    r.world.find("Wall")->setPosition({0, 1.6f, 10.5f});  // face at z = 10
    r.drawAndWait();
    // triggerTime holds the current spread. If it were not 5 here, the bounds below would not
    // apply.
    ASSERT_FLOAT_EQ(r.gun->triggerTime, 5.0f);
    r.holdFire(true);
    r.frames(300);
    float maxX = 0, maxY = 0;
    auto holes = r.named("HoleUntagged");
    // The spread is random, so its extremes show only over many shots; too few holes would make
    // the lower bounds below meaningless.
    ASSERT_GE(holes.size(), 250u);
    for (auto* h : holes) {
        maxX = std::max(maxX, std::abs(h->position().x));
        maxY = std::max(maxY, std::abs(h->position().y - 1.6f));
    }
    EXPECT_LE(maxX, 0.5f + 1e-3f);  // 10 m x 0.01 x 5
    EXPECT_LE(maxY, 0.5f + 1e-3f);
    // The upper bounds alone would also pass with no spread at all. These lower ones require that
    // most of the 0.5 m is really used on both axes.
    EXPECT_GT(maxX, 0.4f);
    EXPECT_GT(maxY, 0.4f);
}

TEST(WeaponScriptNEWShot, MuzzleFlashShowsOnlyInTheFrameOfAShot) {
    Range r;
    auto& flash = r.world.createObject("Flash", r.gunObj);
    auto* renderer = flash.addComponent<Renderer>();
    auto* light = flash.addComponent<Light>();
    r.gun->muzzleFlash = Ref<Renderer>(renderer);
    r.gun->muzzleLight = Ref<Light>(light);
    r.drawAndWait();
    // Both were enabled when created, so the gun itself must have switched them off before the
    // first shot.
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(light->enabled());
    r.fireOnce();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(light->enabled());
    // The rotation is kept from the first shot to compare with the second.
    Quat first = flash.localRotation();
    r.frames(1);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(light->enabled());
    r.frames(10);
    r.fireOnce();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_GT(math::angle(first, flash.localRotation()), 0.01f);  // a new angle
    EXPECT_NEAR(math::angle(Vec3(0, 0, 1), flash.forward()), 0.0f, 1e-3f);  // about its forward axis
}
