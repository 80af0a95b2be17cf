/*
 * Carries the player by reparenting: an entry looks up "Player" by name and hangs it under
 * platform, an exit moves it to the top level.
 */
#include "game/world/LiftScript.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(LiftScript, "LiftScript") {
    c.about("A lift platform's trigger: anything entering makes \"Player\" ride the platform; anything leaving sets it free.");
    c.field("platform", &LiftScript::platform).means("the moving platform the player rides on");
    c.field("player", &LiftScript::player).means("the player riding, found by the name \"Player\" (a value set here is replaced at the next entry)");
}

void LiftScript::onTriggerEnter(Collider&) {
    if (!platform) return;
    SceneObject* p = world().find("Player");
    if (!p) return;
    // Remembered so that the exit can free the same object without another search.
    player = ObjectRef(p);
    p->setParent(platform.get());
}

void LiftScript::onTriggerExit(Collider&) {
    if (player) player->setParent(nullptr);
}
