// Batches of enemies from a spawner, started as its trigger starts them while the player is inside.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "game/enemies/EnemySpawner.h"

#include <gtest/gtest.h>

#include <set>

using namespace rm;

namespace {

struct SpawnerLevel {
    World world{WorldOptions{7, 0.02f, 0.02f}};
    EnemySpawner* spawner = nullptr;
    // Turns false when the spawner object is destroyed. The raw spawner pointer gives no such
    // sign, so check this before using it.
    ObjectRef spawnerObj;

    explicit SpawnerLevel(int points = 2, int kinds = 2) {
        auto& s = world.createObject("Spawner");
        spawner = s.addComponent<EnemySpawner>();
        spawnerObj = ObjectRef(s);
        for (int i = 0; i < points; ++i) {
            auto& p = world.createObject("Point" + std::to_string(i));
            p.setPosition({static_cast<float>(10 * i), 0, 20});
            spawner->spawnPoints.emplace_back(p);
        }
        // Templates are not listed by allObjects(), so enemies() starts at zero although their
        // names begin with "Enemy" too.
        for (int i = 0; i < kinds; ++i) spawner->enemyPrefabs.emplace_back(world.createTemplateObject("Enemy" + std::to_string(i)));
        world.step();
    }
    // What the trigger does in each physics step with the player inside.
    void playerInside(double seconds) {
        // Adding 0.5 rounds to the nearest step. Plain truncation could lose one when the division
        // comes out a hair below a whole number.
        int steps = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < steps && spawnerObj; ++i) {
            // Called in each step, even while a batch is pending. The spawner has to turn those
            // extra starts away, or batches would pile up. The loop ends once the spawner has
            // removed itself, since its pointer is dead from then on.
            spawner->startRoutine("Spawn");
            world.step();
        }
    }
    std::vector<SceneObject*> enemies() const {
        std::vector<SceneObject*> out;
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        for (auto* o : world.allObjects())
            if (o->name().rfind("Enemy", 0) == 0) out.push_back(o);
        return out;
    }
};

}  // namespace

// amountEnemies counts batches, not enemies: 20 batches with 3 enemies each give 60.
TEST(EnemySpawner, TwentyBatchesOfThreeAreSixtyEnemies) {
    SpawnerLevel lv;
    lv.spawner->enemiesToSpawnAtTheSameTime = 3;
    while (lv.spawner->amountEnemies > 0 && lv.world.time().time < 100) lv.playerInside(0.02);
    EXPECT_EQ(lv.enemies().size(), 60u);
    // Each batch takes up to 4 s plus the one step until the next start, so 20 * 4.02 = 80.4 s,
    // well inside the loop's limit of 100 s.
    EXPECT_LE(lv.world.time().time, 20 * 4.02 + 0.1);  // at most 4 s a batch
    std::set<float> xs;
    std::set<std::string> kinds;
    for (auto* e : lv.enemies()) {
        xs.insert(e->position().x);
        kinds.insert(e->name());
    }
    EXPECT_EQ(xs, (std::set<float>{0.0f, 10.0f}));  // every point and every kind drawn
    EXPECT_EQ(kinds.size(), 2u);
}

TEST(EnemySpawner, BatchWaitsAreWholeSecondsBetweenTheBounds) {
    SpawnerLevel lv;
    std::vector<double> waits;
    double last = lv.world.time().time;
    std::size_t count = 0;
    while (waits.size() < 12) {
        lv.playerInside(0.02);
        // A batch holds one enemy here, so a change in the count marks exactly one batch.
        if (lv.enemies().size() != count) {
            count = lv.enemies().size();
            waits.push_back(lv.world.time().time - last);
            last = lv.world.time().time;
        }
    }
    std::set<long> seen;
    // A measured wait includes up to a step or so of 0.02 s, for example 3.02. Rounding drops that
    // and leaves the whole seconds drawn.
    for (double w : waits) seen.insert(std::lround(w));
    EXPECT_TRUE(seen.count(2) || seen.count(3) || seen.count(4));
    for (long w : seen) EXPECT_TRUE(w >= 2 && w <= 4) << w;
}

TEST(EnemySpawner, EqualBoundsWaitExactlyThatLong) {
    SpawnerLevel lv;
    lv.spawner->yieldTimeMin = lv.spawner->yieldTimeMax = 3;
    std::vector<double> at;  // start of the wait, then each spawn
    at.push_back(lv.world.time().time);
    while (at.size() < 4) {
        std::size_t before = lv.enemies().size();
        lv.playerInside(0.02);
        if (lv.enemies().size() != before) at.push_back(lv.world.time().time);
    }
    // Each batch waits 3 s from the physics step after the last one (the next start).
    EXPECT_NEAR(at[1] - at[0], 3.0, 0.021);
    // 3 s of waiting plus the 0.02 s step in which the next routine starts.
    EXPECT_NEAR(at[2] - at[1], 3.02, 0.021);
    EXPECT_NEAR(at[3] - at[2], 3.02, 0.021);
}

TEST(EnemySpawner, PendingBatchComesEvenAfterThePlayerLeft) {
    SpawnerLevel lv;
    lv.playerInside(0.02);
    EXPECT_TRUE(lv.spawner->wait);
    // 5 s outlast the longest wait of 4 s, and no further start comes in that time, so exactly one
    // batch can arrive.
    lv.world.runSeconds(5.0);
    EXPECT_EQ(lv.enemies().size(), 1u);
    EXPECT_FALSE(lv.spawner->wait);
}

TEST(EnemySpawner, ABatchCutShortBySwitchingTheSpawnerOffDoesNotHoldOffTheNextOnes) {
    SpawnerLevel lv;
    lv.spawner->yieldTimeMin = lv.spawner->yieldTimeMax = 1;
    lv.playerInside(0.02);
    ASSERT_TRUE(lv.spawner->wait);
    lv.spawnerObj->setActive(false);  // ends the pending batch in its wait
    // Twice the wait of 1 s, so a batch that had survived the switching off would have come by
    // now.
    lv.world.runSeconds(2.0);
    lv.spawnerObj->setActive(true);
    EXPECT_FALSE(lv.spawner->wait);
    EXPECT_TRUE(lv.enemies().empty());
    EXPECT_EQ(lv.spawner->amountEnemies, 20);  // the lost batch is not counted
    // Just over one wait. Had the flag stayed set from the lost batch, these starts would be
    // turned away and no enemy would come.
    lv.playerInside(1.1);
    EXPECT_EQ(lv.enemies().size(), 1u);
    EXPECT_EQ(lv.spawner->amountEnemies, 19);
}

TEST(EnemySpawner, GoesOnlyWhenThePlayerIsBackAfterTheLastBatch) {
    SpawnerLevel lv;
    lv.spawner->amountEnemies = 1;
    lv.playerInside(0.02);  // and out again
    // The one batch comes and uses up the count, but nothing starts the routine again, so the
    // spawner remains.
    lv.world.runSeconds(10.0);
    EXPECT_EQ(lv.enemies().size(), 1u);
    EXPECT_EQ(lv.spawner->amountEnemies, 0);
    EXPECT_TRUE(lv.spawnerObj);
    // Removal needs a new start that finds no batches left; reaching zero does not bring it about
    // by itself.
    lv.playerInside(0.04);
    EXPECT_FALSE(lv.spawnerObj);
}

TEST(EnemySpawner, MissingSpawnPointIsReportedAndSkipped) {
    SpawnerLevel lv(1, 1);
    // The list keeps its entry, now an empty reference, so index 0 can still be drawn and has to
    // be checked before spawning.
    lv.world.destroyNow(*lv.spawner->spawnPoints[0]);
    lv.spawner->yieldTimeMin = lv.spawner->yieldTimeMax = 1;
    LogCapture logs;
    lv.playerInside(1.1);
    EXPECT_TRUE(lv.enemies().empty());
    EXPECT_TRUE(logs.contains("spawn point 0 is missing"));
    // The batch is used up although nothing appeared, unlike one cut short in its wait, which is
    // not counted.
    EXPECT_EQ(lv.spawner->amountEnemies, 19);
}

namespace {

// A floating solid box moved by hand.
SceneObject& mover(World& world, const char* name, const char* tag, Vec3 at) {
    auto& o = world.createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    o.addComponent<BoxCollider>()->setSize({1, 2, 1});
    auto* rb = o.addComponent<RigidBody>();
    // Without gravity the box stays at the height it was given, so it leaves the trigger only when
    // the test moves it.
    rb->setUseGravity(false);
    return o;
}

}  // namespace

TEST(EnemySpawner, ItsTriggerStartsBatchesOnlyForThePlayer) {
    SpawnerLevel lv;
    lv.spawner->amountEnemies = 1;
    lv.spawner->yieldTimeMin = lv.spawner->yieldTimeMax = 1;
    auto* volume = lv.spawnerObj->addComponent<BoxCollider>();
    // Reaches 3 metres from the spawner along x and z, so x = 1 is inside and x = 20 well outside.
    volume->setSize({6, 4, 6});
    volume->setTrigger(true);
    auto& crate = mover(lv.world, "Crate", "Untagged", {0, 0, 0});
    auto& player = mover(lv.world, "Player", "Player", {20, 0, 0});
    lv.world.runSeconds(2.0);
    EXPECT_FALSE(lv.spawner->wait);  // a crate inside starts nothing
    player.setPosition({1, 0, 0});
    // Long enough for the trigger to notice the player, but far short of the 1 s wait, so the
    // batch is still pending.
    lv.world.runSeconds(0.1);
    EXPECT_TRUE(lv.spawner->wait);
    player.setPosition({20, 0, 0});  // out again before the batch comes
    lv.world.runSeconds(1.0);
    EXPECT_EQ(lv.enemies().size(), 1u);
    lv.world.runSeconds(3.0);
    EXPECT_TRUE(lv.spawnerObj);  // spent, but the player is away
    // Coming back in gives the spent spawner the start it needs to remove itself.
    player.setPosition({0, 0, 1});
    lv.world.runSeconds(0.1);
    EXPECT_FALSE(lv.spawnerObj);
    EXPECT_TRUE(ObjectRef(crate));
}

TEST(EnemySpawner, SensesAPlayerWalkingInByTheCharacterCapsule) {
    SpawnerLevel lv;
    auto* volume = lv.spawnerObj->addComponent<BoxCollider>();
    volume->setSize({6, 4, 6});
    volume->setTrigger(true);
    auto& player = lv.world.createObject("Player");
    player.setTag("Player");
    player.setPosition({10, 0, 0});
    auto* capsule = player.addComponent<CharacterCapsule>();
    lv.world.step();
    // The near side lies at x = 3, so at half a metre a move the capsule's centre needs (10 - 3) /
    // 0.5 = 14 moves to reach it. 30 moves leave ample room, and the loop stops as soon as a batch
    // is pending.
    for (int i = 0; i < 30 && !lv.spawner->wait; ++i) {
        capsule->move({-0.5f, 0, 0});
        lv.world.step();
    }
    EXPECT_TRUE(lv.spawner->wait);
}

TEST(EnemySpawner, SwitchesOffItsMarkerRenderersWhenItStarts) {
    // Built by hand because SpawnerLevel already steps in its constructor, and the renderer list
    // has to be filled before the spawner starts.
    World world;
    auto& s = world.createObject("Spawner");
    auto* sp = s.addComponent<EnemySpawner>();
    auto* marker = world.createObject("Marker", &s).addComponent<Renderer>();
    auto* other = world.createObject("Other").addComponent<Renderer>();
    sp->disableRenderers.emplace_back(marker);
    world.step();
    EXPECT_FALSE(marker->enabled());
    EXPECT_TRUE(other->enabled());
}

TEST(EnemySpawnerLoad, ASpawnerWithNothingToSpawnOrNowhereToSpawnIsRefusedAtLoad) {
    struct Case {
        const char* lists;
        const char* expect;  // empty: loads
    };
    const Case cases[] = {
        {R"("spawnPoints": ["point"], "enemyPrefabs": ["enemy"])", ""},
        {R"("enemyPrefabs": ["enemy"])", "field \"spawnPoints\": a spawner needs at least one spawn point"},
        {R"("spawnPoints": ["point"])", "field \"enemyPrefabs\": a spawner needs at least one enemy template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lists);
        rm::World world;
        rm::LogCapture log;
        // The lists of each case are spliced into the spawner's component, so the three scenes
        // differ in nothing else.
        std::string scene = std::string(R"({"objects": [
            {"name": "Point", "id": "point"},
            {"name": "Enemy", "id": "enemy"},
            {"name": "Spawner", "components": [{"type": "EnemySpawner", )") + c.lists + "}]}]}";
        rm::SceneLoadResult r = rm::loadSceneText(world, scene, "spawner.json");
        if (!*c.expect) {
            EXPECT_TRUE(r.ok) << r.diagnostics.text();
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.diagnostics.text().find(c.expect), std::string::npos) << r.diagnostics.text();
        // A refused scene leaves nothing behind, not even the Point and Enemy objects, which have
        // no error of their own.
        EXPECT_TRUE(world.roots().empty());
    }
}
