#pragma once
// A trigger volume that spawns enemies in timed batches while the player stays inside it. At most
// one batch is pending at a time; after the last batch the spawner goes the next time the player
// is inside.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class Renderer;
}

class EnemySpawner : public rm::Component {
    RM_COMPONENT_CLASS(EnemySpawner)
public:
    std::vector<rm::ObjectRef> spawnPoints;
    std::vector<rm::ObjectRef> enemyPrefabs;
    int amountEnemies = 20;  // batches still to spawn
    int yieldTimeMin = 2;    // whole seconds, inclusive
    int yieldTimeMax = 5;    // whole seconds, exclusive
    int enemiesToSpawnAtTheSameTime = 1;
    bool wait = false;
    std::vector<rm::Ref<rm::Renderer>> disableRenderers;

    void start() override;
    void onTriggerStay(rm::Collider& other) override;
    rm::Routine Spawn();
};
