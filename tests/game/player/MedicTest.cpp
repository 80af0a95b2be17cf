/*
 * Checks that a medical pick-up heals the player who walks into it, sounds where it lay and
 * disappears, and that it ignores a body with another tag.
 */
#include "Arena.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/player/Medic.h"
#include "game/player/PlayerDamageNew.h"

#include <gtest/gtest.h>

using namespace rm;
using playtest::Arena;

namespace {

Medic& medkit(Arena& arena, Vec3 at, AudioClip* sound) {
    auto& o = arena.box("Medkit", at, {1, 1, 1});
    // As a trigger the box lets the player walk in instead of stopping him.
    o.getComponent<BoxCollider>()->setTrigger(true);
    auto* m = o.addComponent<Medic>();
    m->sound = sound;
    return *m;
}

}  // namespace

TEST(MedicTest, ThePlayerWalkingInIsHealedUpToTheMaximumAndThePickUpGoes) {
    Arena arena;
    arena.ground();
    arena.player({0, 0, 0});
    AudioClip chime("Chime", 0.3f);
    Ref<Medic> kit(&medkit(arena, {0, 0.5f, 3}, &chime));
    arena.steps(2);
    // Set only after the first frames, because the maximum is taken from the hit points at start
    // and would otherwise be 80.
    arena.health->hitPoints = 80;
    arena.world.input().setAxis("Vertical", 1);
    arena.steps(40);
    EXPECT_FALSE(kit);
    EXPECT_EQ(arena.health->hitPoints, 100);  // 80 + 50, cut at the maximum
    auto sounds = arena.world.system<AudioSystem>().startsOf("Chime");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].position, Vec3(0, 0.5f, 3));
}

TEST(MedicTest, OnlyTheTagPlayerTakesIt) {
    Arena arena;
    arena.ground();
    auto& walker = arena.player({0, 0, 0});
    walker.setTag("Untagged");
    Ref<Medic> kit(&medkit(arena, {0, 0.5f, 3}, nullptr));
    arena.steps(2);
    // Healing would show as 100, so an unchanged 60 proves that nothing was given.
    arena.health->hitPoints = 60;
    arena.world.input().setAxis("Vertical", 1);
    arena.steps(40);
    EXPECT_TRUE(kit);
    EXPECT_EQ(arena.health->hitPoints, 60);
}
