/*
 * Spawns copies of a template by calling the spawner directly, with no world step, and checks
 * where they stand, their name and rotation, and what comes back when the template or the
 * destinations are absent.
 */
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/PlayerSpawner.h"

#include <gtest/gtest.h>

using namespace rm;

TEST(PlayerSpawnerTest, PlacesANewPlayerAtOneOfTheDestinationsAndHidesItsOwnMesh) {
    World world;
    auto& body = world.createTemplateObject("PlayerTemplate");
    // Lies away from every destination, so a copy that kept its template's position would fail the
    // lookup below.
    body.setPosition({9, 9, 9});
    std::vector<Vec3> places = {{1, 0, 1}, {-4, 0, 2}, {0, 3, -7}};
    auto& spawnerObject = world.createObject("Spawner");
    auto* mesh = spawnerObject.addComponent<MeshRenderer>();
    auto* spawner = spawnerObject.addComponent<PlayerSpawner>();
    spawner->Player = ObjectRef(body);
    for (Vec3 p : places) {
        auto& o = world.createObject("Spot");
        o.setPosition(p);
        spawner->destination.push_back(ObjectRef(o));
    }
    std::set<std::size_t> used;
    // With even, independent picks among three places, 30 spawns miss one of them about once in
    // 60,000 runs.
    for (int i = 0; i < 30; ++i) {
        SceneObject* p = spawner->SpawnPlayer();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name(), "Player");
        EXPECT_EQ(p->rotation(), math::identity());
        auto at = std::find(places.begin(), places.end(), p->position());
        ASSERT_NE(at, places.end());
        used.insert(static_cast<std::size_t>(at - places.begin()));
    }
    EXPECT_EQ(used.size(), places.size());
    EXPECT_FALSE(mesh->enabled());
}

TEST(PlayerSpawnerTest, WithoutDestinationsAtTheOriginAndWithoutATemplateNothing) {
    World world;
    LogCapture log;
    auto& body = world.createTemplateObject("PlayerTemplate");
    auto* spawner = world.createObject("Spawner").addComponent<PlayerSpawner>();
    EXPECT_EQ(spawner->SpawnPlayer(), nullptr);
    // Counted before the template is set, so the one error belongs to the call that returned null.
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    spawner->Player = ObjectRef(body);
    SceneObject* p = spawner->SpawnPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position(), Vec3(0.0f));
}
