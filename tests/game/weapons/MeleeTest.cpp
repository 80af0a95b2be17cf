// The melee weapon: what a swing strikes and when, and that a swing cut short by a put-away never
// blocks the next one.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/weapons/MeleeScript.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::DamageRecorder;

namespace {

// A knife under the holder at eye height, its forward axis down +z.
struct Knife {
    World world;
    SceneObject* holder = nullptr;
    SceneObject* knifeObj = nullptr;
    MeleeScript* knife = nullptr;
    Animation* anim = nullptr;
    weapons_test::HubButton* fire = nullptr;
    AudioClip slash{"slash", 0.2f}, swing{"swing", 0.3f}, drawn{"drawn", 0.4f};
    AnimationClip idle{"Idle", 2.0f}, hit{"HitAnim", 0.5f}, drawClip{"DrawAXE", 0.45f};

    Knife() {
        auto& player = world.createObject("Player");
        player.setTag("Player");
        holder = &world.createObject("WeaponHolder", &player);
        holder->setLocalPosition({0, 1.6f, 0});
        knifeObj = &world.createObject("Knife", holder);
        knifeObj->addComponent<AudioSource>()->playOnAwake = false;
        knife = knifeObj->addComponent<MeleeScript>();
        knife->layerMask = LayerMask::all();
        knife->meleeSlash = &slash;
        knife->soundAxeSlash = &swing;
        knife->soundDraw = &drawn;
        knife->meleeHitUntagged = ObjectRef(world.createTemplateObject("Chip"));
        knife->meleeHitEnemy = ObjectRef(world.createTemplateObject("Cut"));
        auto& model = world.createObject("Model", knifeObj);
        anim = model.addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&idle, &hit, &drawClip};
        knife->weaponAnim = ObjectRef(model);
        fire = world.createObject("Buttons").addComponent<weapons_test::HubButton>();
        fire->notification = "CheckFireSemi";
    }
    void drawAndWait() {
        world.step();
        knifeObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
        world.runSeconds(0.65);
    }
    void press() {
        fire->pressFrames = 1;
        world.step();
    }
    // Steps until `t` seconds after the last press (which ran in the frame just stepped).
    void until(double t) {
        while (world.time().time < pressedAt + t - 1e-6) world.step();
    }
    double pressedAt = 0;
    void pressNow() {
        press();
        pressedAt = world.time().time;
    }
    std::size_t heard(const char* clip) { return world.system<AudioSystem>().startsOf(clip).size(); }
    std::vector<SceneObject*> named(const std::string& n) const { return weapons_test::objectsNamed(world, n); }
};

}  // namespace

// What one swing does to what stands at a distance ahead.
TEST(MeleeScript, TheStrikeDependsOnTagAndReach) {
    struct Case {
        const char* tag;
        float distance;  // to the near face
        bool damaged;
        const char* effect;  // spawned, or nullptr
        bool slashHeard;
    } cases[] = {
        {"Concrete", 2.5f, true, "Chip", true},
        {"Wood", 2.9f, true, "Chip", true},
        {"Enemy", 2.5f, true, "Cut", false},
        {"Enemy", 3.5f, false, nullptr, false},
        {"canBeUsed", 2.0f, true, nullptr, false},
        {"Radar", 2.0f, true, nullptr, false},  // any tag takes the damage
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.distance));
        Knife k;
        auto& target = weapons_test::box(k.world, "Target", c.tag, {0, 1.6f, c.distance + 0.5f});
        auto* got = target.addComponent<DamageRecorder>();
        k.drawAndWait();
        k.pressNow();
        k.until(0.55);
        EXPECT_EQ(got->got, c.damaged ? std::vector<float>{300} : std::vector<float>{});
        EXPECT_EQ(k.named("Chip").size(), c.effect && std::string(c.effect) == "Chip" ? 1u : 0u);
        EXPECT_EQ(k.named("Cut").size(), c.effect && std::string(c.effect) == "Cut" ? 1u : 0u);
        EXPECT_EQ(k.heard("slash"), c.slashHeard ? 1u : 0u);
        if (c.effect && std::string(c.effect) == "Chip") {
            SceneObject* chip = k.named("Chip")[0];
            EXPECT_NEAR(chip->position().z, c.distance - 0.02f, 0.01f);  // just off the wall
            EXPECT_EQ(chip->parent(), nullptr);
        }
    }
}

TEST(MeleeScript, ASwingLandsAtHalfASecondAndTheNextPressCountsOnlyAfterOne) {
    Knife k;
    auto& wall = weapons_test::box(k.world, "Wall", "Concrete", {0, 1.6f, 2.5f});
    auto* got = wall.addComponent<DamageRecorder>();
    k.drawAndWait();
    k.pressNow();
    EXPECT_TRUE(k.knife->inAttack);
    EXPECT_TRUE(k.anim->isPlaying("HitAnim"));
    EXPECT_FLOAT_EQ(k.anim->state("HitAnim")->speed, 0.5f);  // its length: one second whatever it is
    k.until(0.28);
    EXPECT_EQ(k.heard("swing"), 0u);
    k.until(0.32);
    EXPECT_EQ(k.heard("swing"), 1u);
    k.until(0.48);
    EXPECT_TRUE(got->got.empty());
    k.until(0.52);
    EXPECT_EQ(got->got.size(), 1u);

    double first = k.pressedAt;
    k.until(0.6);
    k.press();  // 0.6 s into the swing: ignored
    k.pressedAt = first;
    k.until(1.05);
    EXPECT_FALSE(k.knife->inAttack);
    EXPECT_EQ(k.heard("swing"), 1u);
    k.until(1.1);
    k.pressNow();  // 1.1 s: a new swing
    EXPECT_TRUE(k.knife->inAttack);
    k.until(0.55);
    EXPECT_EQ(got->got.size(), 2u);
}

TEST(MeleeScript, APutAwayMidSwingLeavesTheWeaponAbleToSwingAfterTheNextDraw) {
    Knife k;
    auto& wall = weapons_test::box(k.world, "Wall", "Concrete", {0, 1.6f, 2.5f});
    auto* got = wall.addComponent<DamageRecorder>();
    k.drawAndWait();
    k.pressNow();
    k.until(0.2);
    k.knifeObj->sendMessage("Deselect", {}, SendOptions::DontRequireReceiver);
    k.knifeObj->setActive(false);  // the weapon manager's put-away ends the swing's routines
    k.world.runSeconds(1.0);
    EXPECT_TRUE(k.knife->inAttack);  // cut short, never cleared
    EXPECT_TRUE(got->got.empty());
    k.knifeObj->setActive(true);
    k.knifeObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    k.world.runSeconds(0.65);
    EXPECT_FALSE(k.knife->inAttack);
    EXPECT_TRUE(k.knife->draw);  // set by every draw, cleared by nothing
    k.pressNow();
    k.until(0.55);
    EXPECT_EQ(got->got, std::vector<float>{300});
}

TEST(MeleeScript, IdlesBetweenSwingsOnlyWhenSelected) {
    Knife k;
    k.world.step();
    EXPECT_FALSE(k.anim->isPlaying("Idle"));
    k.press();
    EXPECT_FALSE(k.knife->inAttack);  // not drawn: the press does nothing
    k.knifeObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    EXPECT_TRUE(k.anim->isPlaying("DrawAXE"));
    EXPECT_NEAR(k.anim->state("DrawAXE")->speed, 0.5f, 1e-5f);  // 0.45 s played in 0.9 s
    k.world.runSeconds(0.65);
    k.world.step();
    EXPECT_TRUE(k.anim->isPlaying("Idle"));
}
