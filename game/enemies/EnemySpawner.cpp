#include "game/enemies/EnemySpawner.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/weapons/RunningFlag.h"

using namespace rm;

RM_DESCRIBE(EnemySpawner, "EnemySpawner") {
    c.about("A trigger volume that spawns enemies at its points in timed batches while the player stays inside.");
    c.field("spawnPoints", &EnemySpawner::spawnPoints).means("where enemies appear, one drawn per enemy; at least one");
    c.field("enemyPrefabs", &EnemySpawner::enemyPrefabs).means("templates of the enemies, one drawn per enemy; at least one");
    c.field("amountEnemies", &EnemySpawner::amountEnemies).means("batches still to spawn; at 0 the next start removes the spawner");
    c.field("yieldTimeMin", &EnemySpawner::yieldTimeMin).means("least wait before a batch, whole seconds");
    c.field("yieldTimeMax", &EnemySpawner::yieldTimeMax).means("the wait stays below this, whole seconds; equal to the least: exactly that");
    c.field("enemiesToSpawnAtTheSameTime", &EnemySpawner::enemiesToSpawnAtTheSameTime).means("enemies in one batch");
    c.state("wait", &EnemySpawner::wait).means("a batch is pending");
    c.field("disableRenderers", &EnemySpawner::disableRenderers).means("renderers switched off when the spawner starts");
    c.method<&EnemySpawner::Spawn>("Spawn");
    // The lists are references, so they are checked once the scene is built and wired. A spawner
    // made in code with an empty list spawns nothing (see Spawn).
    c.validateAttached([](const EnemySpawner& s, std::vector<FieldProblem>& out) {
        if (s.spawnPoints.empty()) out.push_back({"spawnPoints", "a spawner needs at least one spawn point"});
        if (s.enemyPrefabs.empty()) out.push_back({"enemyPrefabs", "a spawner needs at least one enemy template"});
    });
}

void EnemySpawner::start() {
    for (auto& r : disableRenderers)
        if (Renderer* renderer = r.get()) renderer->setEnabled(false);
}

void EnemySpawner::onTriggerStay(Collider& other) {
    // Every physics step with the player inside; a start that finds a batch pending ends at once.
    if (other.object().compareTag("Player")) startRoutine(Spawn());
}

Routine EnemySpawner::Spawn() {
    if (wait) co_return;
    if (amountEnemies <= 0) {
        world().destroy(object());
        co_return;
    }
    // Switching the spawner off ends a pending batch in its wait; the next one may still come.
    RunningFlag pending(wait);
    co_await waitSeconds(static_cast<float>(random().range(yieldTimeMin, yieldTimeMax)));
    for (int i = 0; i < enemiesToSpawnAtTheSameTime; ++i) {
        // Each enemy draws anew: two of one batch may share a point.
        if (enemyPrefabs.empty() || spawnPoints.empty()) break;
        int p = random().range(0, static_cast<int>(enemyPrefabs.size()));
        int s = random().range(0, static_cast<int>(spawnPoints.size()));
        SceneObject* at = spawnPoints[static_cast<std::size_t>(s)].get();
        if (!at) {
            log().error("EnemySpawner on '" + object().path() + "': spawn point " + std::to_string(s) + " is missing");
            continue;
        }
        world().spawn(enemyPrefabs[static_cast<std::size_t>(p)], at->position(), at->rotation());
    }
    --amountEnemies;
    pending.lower();
}
