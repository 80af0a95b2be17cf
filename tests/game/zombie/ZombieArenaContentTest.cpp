/*
 * Checks the shipped zombie arena in three stages: its JSON files validate, the loaded scene is
 * wired together after one step, and 12 simulated seconds of play end in the player's death. The
 * last two tests each load the scene into a World of their own, so neither depends on the other.
 * The play-through steers through the input axis alone and reads the outcome from the components.
 */
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/services/Waypoint.h"
#include "game/enemies/AIzombie.h"
#include "game/player/FPSwalker2.h"
#include "game/player/PlayerDamageNew.h"

#include <gtest/gtest.h>

using namespace rm;

TEST(ZombieArenaContent, TheTemplatesAndTheArenaValidate) {
    for (const char* f : {"/templates/player.json", "/templates/zombie.json", "/scenes/zombie-arena.json"}) {
        auto r = validateContentFile(std::string(RM_CONTENT_DIR) + f);
        // Non-fatal, so one invalid file does not keep the rest from being validated.
        EXPECT_TRUE(r.ok) << f << "\n" << r.diagnostics.text();
    }
}

TEST(ZombieArenaContent, TheArenaLoadsWithAPatrolGraphAPlayerAndAZombie) {
    World world;
    auto r = loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/zombie-arena.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    world.step();
    ASSERT_EQ(Waypoint::all(world).size(), 4u);
    for (Waypoint* w : Waypoint::all(world)) EXPECT_EQ(w->connected().size(), 2u) << w->object().name();
    SceneObject* player = world.find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->getComponent<FPSwalker2>()->playerWeapons.get(), nullptr);
    EXPECT_EQ(player->getComponent<PlayerDamageNew>()->maxHitPoints, 100);
    auto* zombie = world.find("Zombie")->getComponent<AIzombie>();
    EXPECT_EQ(zombie->target.get(), player);
    EXPECT_EQ(zombie->currentWaypoint->object().name(), "NorthEast");  // on its first post, facing east
}

TEST(ZombieArenaContent, TheZombieSeesThePlayerStepOutOfCoverChasesAndStrikesUntilTheyDie) {
    World world;
    auto r = loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/zombie-arena.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    SceneObject* player = world.find("Player");
    SceneObject* zombie = world.find("Zombie");
    // Looked up once and read again after the death, so the player object has to stay in the world
    // when it dies; PlayerDead is a separate object.
    auto* health = player->getComponent<PlayerDamageNew>();
    // Out of cover, eastwards, between 1 and 2.5 seconds; the zombie cannot see behind the wall.
    world.runSeconds(1.0);
    world.input().setAxis("Horizontal", 1);
    world.runSeconds(1.5);
    world.input().setAxis("Horizontal", 0);
    EXPECT_GT(player->position().x, 8.0f);
    // At 2.5 s the walk is over and no strike has landed.
    EXPECT_EQ(health->hitPoints, 100);
    world.runSeconds(9.5);  // 12 s in all
    EXPECT_LE(health->hitPoints, 0);
    EXPECT_TRUE(health->callFunction);
    EXPECT_FALSE(player->getComponent<FPSwalker2>()->enabled());
    EXPECT_LT(math::distance(zombie->position(), player->position()), 2.5f);
    EXPECT_NE(world.find("PlayerDead"), nullptr);
}
