#include "game/enemies/ZombieDamage.h"

#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "game/enemies/ScoreManager.h"

using namespace rm;

RM_DESCRIBE(ZombieDamage, "ZombieDamage") {
    c.about("An enemy's body health: each hit flashes the marker; at zero the enemy is replaced by its dead body for 20 points.");
    c.field("hitPoints", &ZombieDamage::hitPoints).means("hit points left; at 0 or less the enemy is replaced");
    c.field("deadReplacement", &ZombieDamage::deadReplacement).means("template of the dead body; empty: the enemy vanishes and scores nothing");
    c.field("GOPos", &ZombieDamage::GOPos).means("the dead body takes its position and rotation; empty: the enemy's own");
    c.state("scoreManager", &ZombieDamage::scoreManager).means("the level's score manager, found at start");
    c.method<&ZombieDamage::ApplyDamage>("ApplyDamage");
    c.method<&ZombieDamage::Replace>("Replace");
}

void ZombieDamage::start() { scoreManager = Ref<ScoreManager>(ScoreManager::find(world())); }

void ZombieDamage::ApplyDamage(float damage) {
    // A dead enemy takes no more damage; one already replaced this frame waits only to go.
    if (hitPoints <= 0.0f || object().pendingDestroy()) return;
    hitPoints -= damage;
    // The marker routine is ours: if this hit kills, the enemy goes before the marker shows.
    if (ScoreManager* sm = scoreManager.get()) startRoutine(sm->DrawCrosshair());
    if (hitPoints <= 0.0f) Replace();
}

void ZombieDamage::Replace() {
    // A head and a body may both ask in one frame; the enemy is replaced once.
    if (object().pendingDestroy()) return;
    world().system<RunCounters>().count("kills");
    if (deadReplacement) {
        SceneObject* at = GOPos.get();
        if (!at) at = &object();
        SceneObject* body = world().spawn(deadReplacement, at->position(), at->rotation());
        if (ScoreManager* sm = scoreManager.get()) sm->addScore(20);
        // The dead body goes on in the enemy's motion.
        RigidBody* from = getComponent<RigidBody>();
        RigidBody* to = body ? body->getComponent<RigidBody>() : nullptr;
        if (from && to) {
            to->setVelocity(from->velocity());
            to->setAngularVelocity(from->angularVelocity());
        }
    }
    world().destroy(object());
}
