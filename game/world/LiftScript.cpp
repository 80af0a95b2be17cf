#include "game/world/LiftScript.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(LiftScript, "LiftScript") {
    c.field("platform", &LiftScript::platform);
    c.state("player", &LiftScript::player);
}

void LiftScript::onTriggerEnter(Collider&) {
    if (!platform) return;
    SceneObject* p = world().find("Player");
    if (!p) return;
    player = ObjectRef(p);
    p->setParent(platform.get());
}

void LiftScript::onTriggerExit(Collider&) {
    if (player) player->setParent(nullptr);
}
