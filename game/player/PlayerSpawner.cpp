#include "game/player/PlayerSpawner.h"

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

using namespace rm;

RM_DESCRIBE(PlayerSpawner, "PlayerSpawner") {
    c.about("Places a new player at one of its candidate places when sent SpawnPlayer.");
    c.field("destination", &PlayerSpawner::destination).means("candidate places, one drawn at random");
    c.field("Player", &PlayerSpawner::Player).means("the player's template");
    c.method<&PlayerSpawner::SpawnPlayer>("SpawnPlayer");
}

SceneObject* PlayerSpawner::SpawnPlayer() {
    SceneObject* p = world().spawn(Player, Vec3(0.0f), math::identity());
    if (!p) return nullptr;
    p->setName("Player");
    if (!destination.empty()) {
        // Drawn over every entry, as the level lists them; an entry whose object is gone leaves
        // the player at the origin rather than failing.
        const ObjectRef& place = destination[static_cast<std::size_t>(random().range(0, static_cast<int>(destination.size())))];
        if (place) p->setPosition(place->position());
    }
    if (auto* mesh = getComponent<MeshRenderer>()) mesh->setEnabled(false);
    return p;
}
